// Tools > Find Module Line...: the search runs for the page shown, selects
// the found line in that page's port controls so that Port Open works next,
// says when nothing answered, and stops on the notice's Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app_test_support.h"
#include "comwire.h"
#include "device_paring_dlg.h"
#include "device_set_dlg.h"
#include "find_line_dlg.h"
#include "message_box.h"
#include "resource.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"
#include "virtual_module.h"

namespace {

class FindLineMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gComSetTestClock(0, 250);
  }
  void TearDown() override {
    WatchOwnSession();
    window_.reset();
    gComClose();
    module_.Stop();
    gComSetTestClock(0, 100);
  }
  // The session the test looks at: the window's while there is one.
  Session own_session_;
  Session* session_ = &own_session_;
  void WatchWindowSession(CVatrolinkDlg& window) { session_ = &window.WindowSession(); }
  void WatchOwnSession() { session_ = &own_session_; }
  void StartModule(char atl, char atk, char atc, char atq = '0') {
    vmod::Options options;
    options.com_name = "COM45";
    options.speed_percent = 250;
    options.initial.ATL = atl;
    options.initial.ATK = atk;
    options.initial.ATC = atc;
    options.initial.ATQ = atq;
    ASSERT_TRUE(module_.Start(options)) << module_.Error();
    // The window after the module, so that its port is no arrival.
    window_ = std::make_unique<CVatrolinkDlg>();
    WatchWindowSession(*window_);
    window_->show();
    apptest::Settle();
  }
  // Chooses the module's COM entry on the page of tab `index`.
  CPortPage* ShowPageWithModule(int index) {
    QTabBar* bar = window_->m_tab->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    CPortPage* page = window_->Page(index);
    page->FillPortList();
    auto* list = page->ItemAs<QComboBox>(page->GroupIds().com);
    list->setCurrentIndex(list->findText("COM45"));
    return page;
  }

  vmod::VirtualModule module_;
  std::unique_ptr<CVatrolinkDlg> window_;
};

TEST_F(FindLineMenuTest, SelectsTheFoundLineSoThatPortOpenWorks) {
  StartModule('3', '1', '1');  // 38400, two stop bits, flow control on
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    CPortPage* page = ShowPageWithModule(tab);
    dlg::MessageRecorder boxes;
    window_->CommandAction(res::ID_TOOLS_FIND_LINE)->trigger();

    EXPECT_EQ(boxes.Texts(), std::vector<QString>{" The module answers at 38400 8N2, flow control on "});
    EXPECT_EQ(page->ItemAs<QComboBox>(res::IDC_BAUD_LIST)->currentText(), "38400");
    EXPECT_TRUE(page->IsChecked(res::IDC_STOP_TWO));
    EXPECT_TRUE(page->IsChecked(res::IDC_FLOW_ENABLED));
    EXPECT_EQ(session_->PortSelection.baudRate, 38400u);
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(session_->BusyFlag, 0);
    for (const std::string& line : module_.GetTranscript().Lines()) EXPECT_EQ(line, "AT");
  }
  // Port Open on the settings page now reads the module.
  CPortPage* page = ShowPageWithModule(0);
  dlg::MessageRecorder boxes;
  page->ItemAs<QComboBox>(res::IDC_BAUD_LIST)->setCurrentIndex(session_->SelectedBaudIndex);
  window_->m_deviceSetPage->OnPortOpenClose();
  EXPECT_EQ(boxes.Texts(), std::vector<QString>{});
  EXPECT_EQ(session_->PortOpenFlag, 1u);
  EXPECT_TRUE(module_.LineMatches());
}

TEST_F(FindLineMenuTest, StopsOnTheNoticesCancel) {
  StartModule('5', '0', '0', '1');  // command responses off: "AT" is never answered
  ShowPageWithModule(0);
  // Cancel as soon as the notice shows its third try.
  QTimer::singleShot(0, window_.get(), [this] {
    auto* notice = window_->findChild<CFindLineDlg*>();
    ASSERT_NE(notice, nullptr);
    QObject::connect(notice->m_progress, &QProgressBar::valueChanged, notice, [notice](int value) {
      if (value == 2) notice->m_cancel->click();
    });
  });
  dlg::MessageRecorder cancelled;
  window_->CommandAction(res::ID_TOOLS_FIND_LINE)->trigger();
  EXPECT_EQ(cancelled.Texts(), std::vector<QString>{});
  EXPECT_LT(module_.GetTranscript().bytes.size(), 20u);
  EXPECT_EQ(gComStatus(), 0);
}

// Escape and the notice's close box act as its Cancel: the search stops and
// the port is free again within a second. Until the search has ended no page
// operation starts, also from a click that reaches the page.
TEST_F(FindLineMenuTest, EscapeAndTheCloseBoxStopTheSearch) {
  struct Case {
    const char* name;
    void (*dismiss)(CFindLineDlg* notice);
  } cases[] = {
      {"Escape", [](CFindLineDlg* notice) { QTest::keyClick(notice, Qt::Key_Escape); }},
      {"close box", [](CFindLineDlg* notice) { notice->close(); }},
  };
  StartModule('5', '0', '0', '1');  // command responses off: "AT" is never answered
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPortPage* page = ShowPageWithModule(2);
    module_.ClearTranscript();
    uint32_t dismissed_at = 0;
    uint32_t open_flag_after = 99;
    QTimer::singleShot(0, window_.get(), [&] {
      auto* notice = window_->findChild<CFindLineDlg*>();
      ASSERT_NE(notice, nullptr);
      QObject::connect(notice->m_progress, &QProgressBar::valueChanged, notice, [&, notice](int value) {
        if (value != 2 || dismissed_at != 0) return;
        dismissed_at = gComTick();
        c.dismiss(notice);
        // The user goes on at once: Port Open on the page.
        page->ItemAs<QAbstractButton>(res::IDC_PORT_OPEN)->click();
        open_flag_after = session_->PortOpenFlag;
      });
    });
    dlg::MessageRecorder boxes;
    window_->CommandAction(res::ID_TOOLS_FIND_LINE)->trigger();
    const uint32_t stopped_after = gComTick() - dismissed_at;

    ASSERT_NE(dismissed_at, 0u);
    EXPECT_LT(stopped_after, 1000u);
    EXPECT_EQ(open_flag_after, 0u);
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front().toStdString();
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(session_->PortOpenFlag, 0u);
    EXPECT_EQ(session_->BusyFlag, 0);
    for (const std::string& line : module_.GetTranscript().Lines()) EXPECT_EQ(line, "AT");
  }
}

}  // namespace
