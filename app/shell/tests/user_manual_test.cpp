// Help > User Manual: which copy of the manual the viewer gets, through the
// recorder seam, and that nothing happens without one.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "message_box.h"
#include "resource.h"
#include "user_manual.h"
#include "vatrolink_dlg.h"

namespace {

const QString kName = QStringLiteral("Vatrolink_manual.pdf");

// A program folder bin/ with the installed manual in share/doc/vatrolink/
// beside it (or not), and a separate current directory (with a manual or not).
class ManualPlaces : public ::testing::Test {
 protected:
  QString Bin() const { return root_.filePath(QStringLiteral("usr/bin")); }
  QString Here() const { return here_.path(); }
  QString Installed() const { return root_.filePath(QStringLiteral("usr/share/doc/vatrolink/")) + kName; }
  QString InHere() const { return QDir(here_.path()).filePath(kName); }

  void SetUp() override { ASSERT_TRUE(QDir().mkpath(Bin())); }
  static void Touch(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
  }

  QTemporaryDir root_;
  QTemporaryDir here_;
};

TEST_F(ManualPlaces, CurrentDirectoryFirstThenInstalledCopyElseNone) {
  struct Case {
    const char* name;
    bool in_here;
    bool installed;
    bool folder_in_here;  // a folder of the manual's name is no manual
    int expect;           // 0 none, 1 the current directory's, 2 the installed one
  };
  const Case cases[] = {
      {"both", true, true, false, 1},
      {"only here", true, false, false, 1},
      {"only installed", false, true, false, 2},
      {"none", false, false, false, 0},
      {"a folder here", false, true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(InHere());
    QDir(InHere()).removeRecursively();
    QFile::remove(Installed());
    if (c.in_here) Touch(InHere());
    if (c.folder_in_here) {
      ASSERT_TRUE(QDir().mkpath(InHere()));
    }
    if (c.installed) Touch(Installed());
    const QString expected[] = {QString(), InHere(), Installed()};
    EXPECT_EQ(FindUserManual(Here(), Bin()), QDir::cleanPath(expected[c.expect]));
  }
}

// The menu command hands the viewer the current directory's manual, else the
// copy beside the program (the build tree's here), and shows no box.
TEST_F(ManualPlaces, HelpUserManualHandsTheFoundFileToTheViewer) {
  const QString build_copy = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/../share/doc/vatrolink/") + kName);
  ASSERT_TRUE(QFileInfo(build_copy).isFile()) << "the build makes the manual";
  CVatrolinkDlg window;
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Here()));
  dlg::MessageRecorder boxes;
  ManualOpenRecorder viewer;
  window.CommandAction(res::ID_HELP_USER_MANUAL)->trigger();
  Touch(InHere());
  window.CommandAction(res::ID_HELP_USER_MANUAL)->trigger();
  QDir::setCurrent(before);
  EXPECT_EQ(viewer.Opened(), QStringList({build_copy, QDir::cleanPath(InHere())}));
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
