// The Advanced Settings dialog's mapping to the settings record, the About
// box and the wait notice.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "about_dlg.h"
#include "advanced_dlg.h"
#include "app_test_support.h"
#include "bitmap_button.h"
#include "device_set_dlg.h"
#include "message_dlg.h"
#include "modal_seam.h"
#include "picture_control.h"
#include "module_settings.h"
#include "resource.h"

namespace {

// The five check boxes, in the same order as MappingCase::checked, so checked[i] is the expected
// state of kChecks[i].
constexpr int kChecks[] = {res::IDC_AUTO_CONNECT, res::IDC_ECHO_MODE, res::IDC_COMMAND_RESPONSE,
                           res::IDC_ESCAPE_MODE, res::IDC_SLEEP_MODE};

// One starting record: ATO, ATE, ATQ and ATX as single characters and ATG as a string.
struct MappingCase {
  const char* name;
  char ato, ate, atq, atx;
  const char* atg;
  bool checked[5];      // as the dialog opens
  const char* written;  // ATO ATE ATQ ATX and ATG after OK without changes
};

class AdvancedDlgTest : public ::testing::Test {
 protected:
  // Four one-character fields, a space, then ATG up to its first zero byte or its full size. For
  // example, ATO '0', ATE '1', ATQ '0', ATX '1' and ATG "00060" give "0101 00060".
  std::string Written() const {
    return std::string{record_.ATO, record_.ATE, record_.ATQ, record_.ATX, ' '} +
           std::string(record_.ATG, strnlen(record_.ATG, sizeof record_.ATG));
  }

  // Value-initialised, so it starts as all zero bytes, which is the "fresh record" row.
  ModuleSettings record_{};  // the record the dialog edits
};

TEST_F(AdvancedDlgTest, OpensFromTheRecordAndWritesItBackOnOk) {
  // After OK the record holds what the boxes show, not what it held. In the "sleep 30" row, ATG
  // "00030" checks Sleep but is written back as "00060", and ATO '2' leaves Auto Connect unchecked
  // and is written as '1'.
  const MappingCase cases[] = {
      {"fresh record", 0, 0, 0, 0, "", {false, true, false, true, false}, "1111 00000"},
      {"all on", '0', '1', '0', '1', "00060", {true, true, true, true, true}, "0101 00060"},
      {"all off", '1', '0', '1', '0', "00000", {false, false, false, false, false}, "1010 00000"},
      {"sleep 30, other auto-connect", '2', '0', '1', '0', "00030", {false, false, false, false, true}, "1010 00060"},
      {"sleep without digits", '1', '0', '1', '0', "AB", {false, false, false, false, false}, "1010 00000"},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog writes into record_ on OK, so each row must start from a zeroed record.
    std::memset(&record_, 0, sizeof record_);
    record_.ATO = c.ato;
    record_.ATE = c.ate;
    record_.ATQ = c.atq;
    record_.ATX = c.atx;
    // Copying at most size-1 characters keeps the last byte at the zero set by memset.
    std::strncpy(record_.ATG, c.atg, sizeof record_.ATG - 1);
    CAdvancedDlg dialog(record_);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.IsChecked(kChecks[i]), c.checked[i]) << kChecks[i];
    dialog.OnOK();
    EXPECT_EQ(Written(), c.written);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // ATG takes five characters; its terminator is not written.
  std::memcpy(record_.ATG, "000000", 6);
  CAdvancedDlg dialog(record_);
  dialog.OnOK();
  EXPECT_EQ(std::string(record_.ATG, 6), "000000");
}

TEST_F(AdvancedDlgTest, ClicksThenOkWriteCancelAndEscapeDoNot) {
  const ModuleSettings before = record_;
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_unknown}) {
    CAdvancedDlg dialog(record_);
    dialog.show();
    // Every box is toggled, so any write on Escape or Cancel would change the bytes compared
    // below.
    for (int id : kChecks) QTest::mouseClick(dialog.Item(id), Qt::LeftButton);
    if (key == Qt::Key_Escape) {
      QTest::keyClick(&dialog, key);
    } else {
      QTest::mouseClick(dialog.Item(res::IDCANCEL), Qt::LeftButton);
    }
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(std::memcmp(&before, &record_, sizeof before), 0);
  }
  // From the all-zero record, Sleep and Auto Connect start unchecked. Turning them on changes the
  // fresh "1111 00000" into "0111 00060".
  CAdvancedDlg dialog(record_);
  dialog.show();
  QTest::mouseClick(dialog.Item(res::IDC_SLEEP_MODE), Qt::LeftButton);
  QTest::mouseClick(dialog.Item(res::IDC_AUTO_CONNECT), Qt::LeftButton);
  QTest::keyClick(&dialog, Qt::Key_Return);  // Enter is OK here
  EXPECT_EQ(Written(), "0111 00060");
}

TEST_F(AdvancedDlgTest, SkinnedButtonsAndTheSettingsPageButton) {
  CAdvancedDlg dialog(record_);
  EXPECT_EQ(dialog.ItemAs<dlg::BitmapButton>(res::IDOK)->size(), QSize(70, 28));
  EXPECT_EQ(dialog.ItemAs<dlg::BitmapButton>(res::IDCANCEL)->size(), QSize(100, 28));
  EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);

  Session session;
  session.CurrentSettings.ATG[0] = '0';
  CDeviceSetDlg page(session, nullptr);
  // The interceptor replaces the modal run: it turns Sleep on and presses OK. The page's record
  // then holding "00060" shows the dialog edited session.CurrentSettings itself.
  dlg::ModalInterceptor modal([](dlg::Dialog& run) {
    QTest::mouseClick(run.Item(res::IDC_SLEEP_MODE), Qt::LeftButton);
    run.OnOK();
    return int(QDialog::Accepted);
  });
  page.OnAdvancedSettings();
  // Exactly one modal run, and it was the Advanced Settings template.
  EXPECT_EQ(modal.Runs(), std::vector<int>{res::IDD_ADVANCED});
  EXPECT_STREQ(session.CurrentSettings.ATG, "00060");
}

TEST(AboutDlg, ShowsLogoNameAndClosesWithOkEnterOrEscape) {
  // Key_unknown selects the path that clicks OK instead of pressing a key.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_unknown}) {
    CAboutDlg about;
    about.show();
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
    auto pictures = about.findChildren<dlg::PictureControl*>();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0]->Bitmap(), res::IDB_LOGO);
    EXPECT_EQ(pictures[0]->size(), QSize(52, 16));
    // The widget and its pixmap are both 52x16, so the logo is drawn at its own size.
    EXPECT_EQ(pictures[0]->Picture().size(), QSize(52, 16));
    EXPECT_TRUE(texts.contains("Vatrolink, Version 1.0"));
    auto* ok = about.ItemAs<QPushButton>(res::IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    if (key == Qt::Key_unknown) {
      QTest::mouseClick(ok, Qt::LeftButton);
    } else {
      QTest::keyClick(&about, key);
    }
    EXPECT_FALSE(about.isVisible()) << key;
  }
}

TEST(MessageDlg, IsACaptionlessNoticeAboveOtherWindows) {
  Session session;
  CDeviceSetDlg page(session, nullptr);
  // The page creates the notice and keeps it hidden until a sequence shows it.
  CMessageDlg* notice = page.WaitNotice();
  EXPECT_TRUE(notice->isHidden());
  EXPECT_TRUE(notice->isWindow());
  EXPECT_TRUE(notice->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(notice->size(), QSize(294, 171));
  auto* wait = notice->ItemAs<QLabel>(res::IDC_WAIT_TEXT);
  auto* processing = notice->ItemAs<QLabel>(res::IDC_PROCESSING_TEXT);
  EXPECT_EQ(wait->text(), "Wait,");
  EXPECT_EQ(processing->text(), "Now Processing...");
  EXPECT_EQ(wait->font().pixelSize(), 13);
  // Both lines share one font, 13 pixels high.
  EXPECT_EQ(processing->font(), wait->font());
}

}  // namespace
