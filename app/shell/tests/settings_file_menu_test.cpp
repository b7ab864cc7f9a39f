// The settings file from the main window's File menu, with the Local Device
// Settings page against the virtual module, and a tab change during Factory
// Reset. Part of the settings page's tests; kept apart because it drives the
// whole window.
#include <QAction>

#include <thread>

#include "app_test_support.h"
#include "settings_file.h"
#include "settings_page_fixture.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"

namespace devset_test {
namespace {

using namespace std::chrono_literals;

class SettingsFileTest : public SettingsPageTest {
 protected:
  void SetUp() override {
    SettingsPageTest::SetUp();
    // Before the window, whose device watch would announce its port.
    vmod::Settings s = DefaultLineModule();
    s.ATD = "00-1A-7D-DA-72-01";
    ASSERT_TRUE(module_.Start(ModuleOptions(s))) << module_.Error();
    window_ = std::make_unique<CVatrolinkDlg>();
    WatchWindowSession(*window_);
    window_->show();
    other_page_ = window_->m_deviceSetPage;
  }
  void TearDown() override {
    WatchOwnSession();
    window_.reset();
    SettingsPageTest::TearDown();
  }
  void Menu(int command) { window_->CommandAction(command)->trigger(); }

  std::unique_ptr<CVatrolinkDlg> window_;
};

TEST_F(SettingsFileTest, SaveWritesWhatThePageShowsAndLoadShowsTheFile) {
  Page()->FillPortList();
  Choose(Page()->ItemAs<QComboBox>(res::IDC_COM_LIST), kComName);
  Page()->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
  ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();

  // Baud and parity from the lists, stop bits and flow from the radios,
  // texts as typed ('-' kept).
  Choose(Page()->ItemAs<QComboBox>(res::IDC_BAUD_LIST), "9600");
  Choose(Page()->ItemAs<QComboBox>(res::IDC_PARITY_LIST), "Odd");
  QTest::mouseClick(Page()->Item(res::IDC_STOP_TWO), Qt::LeftButton);
  Page()->ItemAs<QLineEdit>(res::IDC_BONDED_ADDRESS)->setText("001A-7DDA-7202");
  Menu(res::ID_FILE_SAVE_SETTINGS);
  EXPECT_EQ(ReadFile(kSettingsFileName),
            std::string("ATB=001A7DDA7113\nATC=0\nATD=001A-7DDA-7202\nATE=1\nATG=00000\nATH=1\n"
                        "ATK=1\nATL=1\nATM=1\nATN=Serial Adaptor\nATO=0\nATP=5807\nATQ=0\nATR=1\n"
                        "ATS=0\nATX=1\n"));
  EXPECT_EQ(Boxes(), "");

  // Another file, loaded: every control and the shared line follow it.
  std::FILE* f = std::fopen(kSettingsFileName, "w");
  std::fputs("ATN=Loaded\nATR=0\nATH=0\nATL=3\nATM=2\nATK=0\nATC=1\nATD=001A7DDA7203\n", f);
  std::fclose(f);
  Menu(res::ID_FILE_LOAD_SETTINGS);
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(session_->CurrentSettings.ATR, '0');
  EXPECT_EQ(session_->ConfirmedSettings.ATR, '1');  // the module has not changed
  EXPECT_EQ(std::memcmp(&session_->FileSettings, &session_->CurrentSettings, sizeof session_->FileSettings), 0);
  for (int pass = 0; pass < 2; ++pass) {  // as loaded, and after the page is shown again
    SCOPED_TRACE(pass);
    EXPECT_EQ(Text(res::IDC_DEVICE_NAME), "Loaded");
    EXPECT_EQ(Text(res::IDC_BONDED_ADDRESS), "001A7DDA7203");
    EXPECT_TRUE(Page()->IsChecked(res::IDC_MASTER_ROLE) && !Page()->IsChecked(res::IDC_SLAVE_ROLE));
    EXPECT_TRUE(Page()->IsChecked(res::IDC_NON_DISCOVERABLE));
    EXPECT_EQ(Page()->ItemAs<QComboBox>(res::IDC_BAUD_LIST)->currentText(), "38400");
    EXPECT_EQ(Page()->ItemAs<QComboBox>(res::IDC_PARITY_LIST)->currentText(), "Even");
    EXPECT_TRUE(Page()->IsChecked(res::IDC_STOP_ONE) && !Page()->IsChecked(res::IDC_STOP_TWO));
    EXPECT_TRUE(Page()->IsChecked(res::IDC_FLOW_ENABLED) && !Page()->IsChecked(res::IDC_FLOW_DISABLED));
    Page()->hide();
    Page()->show();
  }
  EXPECT_EQ(session_->SelectedBaudIndex, 5);
  EXPECT_EQ(session_->PortSelection.parity, 2);
  EXPECT_EQ(session_->PortSelection.stopBits, kStopOne);
  EXPECT_EQ(session_->PortSelection.flowFlags, kFlowHandshake);

  // Without the file: the reader's message, nothing changes.
  std::remove(kSettingsFileName);
  const ModuleSettings before = session_->CurrentSettings;
  Menu(res::ID_FILE_LOAD_SETTINGS);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, " File not found ! ");
  EXPECT_EQ(boxes_.Boxes()[0].icon, dlg::BoxIcon::Information);
  EXPECT_EQ(std::memcmp(&before, &session_->CurrentSettings, sizeof before), 0);
  EXPECT_EQ(Page()->LoadSettingsFile(), 0);
}

TEST_F(SettingsFileTest, ATabChangeDuringFactoryResetLeavesThePortClosed) {
  Page()->FillPortList();
  Choose(Page()->ItemAs<QComboBox>(res::IDC_COM_LIST), kComName);
  Page()->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
  ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();
  module_.ClearTranscript();
  // The user picks another tab while the page waits for the module's restart.
  KeepPauses();
  std::thread user([this] {
    if (module_.WaitForMode(vmod::Mode::kBusy, 10s) && module_.WaitForMode(vmod::Mode::kCommand, 10s)) {
      QMetaObject::invokeMethod(window_.get(), [this] { window_->m_tab->Select(1); }, Qt::QueuedConnection);
    }
  });
  Page()->ItemAs<dlg::BitmapButton>(res::IDC_FACTORY_RESET)->click();
  user.join();

  EXPECT_EQ(Lines(), std::vector<std::string>{"ATZ0"});
  EXPECT_EQ(BoxTexts(), std::vector<QString>{" Factory Reset Fail !! "});
  EXPECT_EQ(window_->m_tab->GetCurSel(), 1);
  EXPECT_EQ(gComStatus(), 0);
  EXPECT_EQ(session_->PortOpenFlag, 0u);
  EXPECT_EQ(session_->BusyFlag, 0);
}

}  // namespace
}  // namespace devset_test
