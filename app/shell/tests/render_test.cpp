// Renders every page, dialog and notice to a PNG under the build tree
// (artifacts/), for people to look at, and checks the pictures' sizes.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QTabBar>

#include "about_dlg.h"
#include "advanced_dlg.h"
#include "app_test_support.h"
#include "device_set_dlg.h"
#include "message_dlg.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"

namespace {

// SaveShot creates the artifact directory if needed, grabs the widget and saves it. On a failed
// save it records a test failure but still returns the image size for the caller to check.
QSize SaveShot(QWidget* widget, const QString& name) {
  QDir().mkpath(VATRO_ARTIFACT_DIR);
  const QImage image = widget->grab().toImage();
  EXPECT_TRUE(image.save(QStringLiteral(VATRO_ARTIFACT_DIR "/") + name)) << name.toStdString();
  return image.size();
}

TEST(Render, EveryPageDialogAndNotice) {
  apptest::PtyLink com6("COM6");
  ASSERT_TRUE(com6.Link());
  CVatrolinkDlg window;
  window.show();
  const char* names[] = {"page_local_device_settings.png", "page_device_pairing.png",
                         "page_device_connection.png"};
  for (int tab = 0; tab < 3; ++tab) {
    // Selecting and settling before each grab shows the page. Only the page's size is checked, not
    // the whole window's.
    window.m_tab->Select(tab);
    apptest::Settle();
    EXPECT_EQ(SaveShot(window.Page(tab), names[tab]), QSize(800, 548));
    SaveShot(&window, QStringLiteral("main_window_tab%1.png").arg(tab));
  }
  // The window-menu equivalent with its Korean entry.
  window.m_windowMenu->popup(window.mapToGlobal(QPoint(10, 10)));
  apptest::Settle();
  SaveShot(window.m_windowMenu, "window_menu_about_entry.png");
  window.m_windowMenu->hide();

  // The Advanced dialog is built from the window session's current settings.
  CAdvancedDlg advanced(window.WindowSession().CurrentSettings);
  advanced.show();
  EXPECT_EQ(SaveShot(&advanced, "dialog_advanced_settings.png"), QSize(530, 291));
  CAboutDlg about;
  about.show();
  EXPECT_EQ(SaveShot(&about, "dialog_about.png"), QSize(298, 116));
  // The wait notice belongs to the settings page. It is shown only for the picture and hidden
  // afterwards.
  CMessageDlg* notice = window.m_deviceSetPage->WaitNotice();
  notice->show();
  EXPECT_EQ(SaveShot(notice, "notice_wait.png"), QSize(294, 171));
  notice->hide();
}

}  // namespace
