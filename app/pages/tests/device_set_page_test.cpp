// The Local Device Settings page against the virtual module: Port Open with
// the read and its failures, Port Close, the module's values in the
// controls, the AT Command Test box, and the settings file from the menu.
#include <QAction>
#include <QTimer>

#include <thread>

#include "app_test_support.h"
#include "at_exchange.h"
#include "settings_steps.h"
#include "settings_file.h"
#include "settings_page_fixture.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"

namespace devset_test {
namespace {

using namespace std::chrono_literals;

TEST_F(SettingsPageTest, OpenReadsTheModuleAndShowsIt) {
  struct Case {
    const char* name;
    char atq, ath, atr;
    std::vector<std::string> lines;
  } cases[] = {
      {"answering module", '0', '1', '1', {"ATI1", "ATB?"}},
      {"silent module", '1', '0', '0', {"ATI1", "ATQ0", "ATB?", "ATQ1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings s = DefaultLineModule();
    s.ATQ = c.atq;
    s.ATH = c.ath;
    s.ATR = c.atr;
    s.ATN = "Bench Unit 7";
    s.ATP = "0042";
    s.ATD = "00-1A-7D-DA-72-01";
    StartModule(s);
    page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();

    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PortOpenFlag, 1u);
    EXPECT_STREQ(CurrentSettings.ATB, "001A7DDA7113");
    EXPECT_EQ(std::memcmp(&CurrentSettings, &ConfirmedSettings, sizeof CurrentSettings), 0);
    EXPECT_EQ(module_.CurrentSettings().ATQ, c.atq);  // a silent module is left silent
    EXPECT_EQ(Text(res::IDC_DEVICE_ADDRESS), "001A7DDA7113");
    EXPECT_EQ(Text(res::IDC_DEVICE_NAME), "Bench Unit 7");
    EXPECT_EQ(Text(res::IDC_PIN_CODE), "0042");
    EXPECT_EQ(Text(res::IDC_BONDED_ADDRESS), "001A7DDA7201");
    EXPECT_EQ(page_->IsChecked(res::IDC_DISCOVERABLE), c.ath == '1');
    EXPECT_EQ(page_->IsChecked(res::IDC_NON_DISCOVERABLE), c.ath == '0');
    EXPECT_EQ(page_->IsChecked(res::IDC_SLAVE_ROLE), c.atr == '1');
    EXPECT_EQ(page_->IsChecked(res::IDC_MASTER_ROLE), c.atr == '0');
    EXPECT_EQ(OpenedPortSettings.openFlag, 1u);
    EXPECT_EQ(OpenedPortSettings.selection.baudRate, 115200u);
    EXPECT_EQ(PageFaces(), kOpenFaces);
    EXPECT_EQ(PageEnabled(), kOpenEnabled);

    // Closing: only the COM list comes back; Transmit stays usable.
    page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(PortOpenFlag, 0u);
    EXPECT_EQ(PageFaces(), kClosedFaces);
    EXPECT_EQ(PageEnabled(), (Enabled{true, true, false, false, false, true, true}));
    module_.Stop();
  }
}

TEST_F(SettingsPageTest, ReadFailuresCloseThePortAndAskForARetry) {
  struct Case {
    const char* prefix;
    vmod::FaultKind kind;
    const char* message;
  } cases[] = {
      {"ATI1", vmod::FaultKind::kNoAnswer, " ATI : Don't Response !! "},
      {"ATI1", vmod::FaultKind::kGarbage, " ATI1\r Response  Error !! "},
      {"ATB?", vmod::FaultKind::kError, " ATB?\r Command : ERROR received "},
  };
  StartModule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    boxes_.Clear();
    module_.ScriptFault(c.prefix, {c.kind});
    page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{c.message, " Please. Retry Port Open "}));
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(PortOpenFlag, 0u);
    EXPECT_EQ(PageFaces(), kClosedFaces);
    EXPECT_EQ(PageEnabled(), (Enabled{true, true, false, false, false, true, false}));
  }
  // The retry works.
  boxes_.Clear();
  OpenAndRead();
}

TEST_F(SettingsPageTest, ModuleValuesGoIntoTheControlsAndTheSharedLine) {
  page_ = std::make_unique<CDeviceSetDlg>(nullptr);
  page_->show();
  struct Case {
    char atl, atm, atk, atc;
    int baud_list;  // selected position afterwards
    int parity_list;
    uint8_t stop_bits, flow_flags;
  } cases[] = {
      {'*', '1', '1', '1', 0, 1, kStopTwo, kFlowHandshake},
      {'5', '2', '0', '0', 7, 2, kStopOne, kFlowNone},
      {'6', '0', '1', '1', -1, 0, kStopTwo, kFlowHandshake},  // no list entry for 230400
      {'x', '9', '?', 0, -1, 0, kStopTwo, kFlowHandshake},    // unknown codes change nothing
      {'3', '0', '0', '0', 5, 0, kStopOne, kFlowNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atl);
    CurrentSettings.ATL = c.atl;
    CurrentSettings.ATM = c.atm;
    CurrentSettings.ATK = c.atk;
    CurrentSettings.ATC = c.atc;
    page_->ShowModuleSettings();
    EXPECT_EQ(page_->ItemAs<QComboBox>(res::IDC_BAUD_LIST)->currentIndex(), c.baud_list);
    EXPECT_EQ(page_->ItemAs<QComboBox>(res::IDC_PARITY_LIST)->currentIndex(), c.parity_list);
    EXPECT_EQ(PortSelection.parity, c.parity_list);
    EXPECT_EQ(PortSelection.stopBits, c.stop_bits);
    EXPECT_EQ(PortSelection.flowFlags, c.flow_flags);
    EXPECT_EQ(page_->IsChecked(res::IDC_STOP_TWO), c.stop_bits == kStopTwo);
    EXPECT_EQ(page_->IsChecked(res::IDC_STOP_ONE), c.stop_bits == kStopOne);
    EXPECT_EQ(page_->IsChecked(res::IDC_FLOW_ENABLED), c.flow_flags == kFlowHandshake);
    EXPECT_EQ(page_->IsChecked(res::IDC_FLOW_DISABLED), c.flow_flags == kFlowNone);
  }
  // The mode radios change only the current record.
  page_->EnableItems({1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015}, true);
  QTest::mouseClick(page_->Item(res::IDC_NON_DISCOVERABLE), Qt::LeftButton);
  QTest::mouseClick(page_->Item(res::IDC_MASTER_ROLE), Qt::LeftButton);
  EXPECT_EQ(CurrentSettings.ATH, '0');
  EXPECT_EQ(CurrentSettings.ATR, '0');
  EXPECT_EQ(ConfirmedSettings.ATR, 0);
}

TEST_F(SettingsPageTest, TransmitSendsTheTextAndShowsOnlyTheLastReply) {
  StartModule();
  OpenAndRead();
  auto* command = page_->ItemAs<QLineEdit>(res::IDC_AT_COMMAND);

  QTest::keyClicks(command, "ati");  // the edit takes capitals
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  EXPECT_EQ(module_.GetTranscript().bytes, "ATI\r");
  EXPECT_EQ(Log(), "Virtual BT Serial Module, firmware 1.0\nOK\n");

  // Longer than three characters: sent in two parts, received as one line.
  module_.ClearTranscript();
  command->setText("ATN?");
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  EXPECT_EQ(module_.GetTranscript().bytes, "ATN?\r");
  EXPECT_EQ(AtCommandLength, 5);
  EXPECT_EQ(Log(), "Serial Adaptor\nOK\n");

  // An ERROR reply is shown as it came; silence as "None Response".
  command->setText("ATN=");
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  EXPECT_EQ(Log(), "ERROR\n");
  module_.ScriptFault("ATB?", {vmod::FaultKind::kNoAnswer});
  command->setText("ATB?");
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  EXPECT_EQ(Log(), "None Response");
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(PageFaces(), kOpenFaces);
  EXPECT_EQ(PageEnabled(), kOpenEnabled);
}

TEST_F(SettingsPageTest, TransmitRefusesAClosedPortAnEmptyTextAndAnOverlongOne) {
  StartModule();
  OpenAndRead();
  auto* command = page_->ItemAs<QLineEdit>(res::IDC_AT_COMMAND);
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();  // empty
  command->setText(QString(1030, 'A'));
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();  // longer than the argument buffer takes
  EXPECT_EQ(BoxTexts(), (std::vector<QString>{"AT Command Fail", "AT Command Fail"}));
  EXPECT_EQ(PageFaces(), kOpenFaces);
  command->setText(QString(1029, 'A'));
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();  // the longest that fits: the module refuses it
  EXPECT_EQ(Log(), "ERROR\n");

  page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();  // close
  boxes_.Clear();
  module_.ClearTranscript();
  command->setText("ATI");
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  EXPECT_EQ(BoxTexts(), std::vector<QString>{"Please. Port Open"});
  EXPECT_EQ(module_.GetTranscript().bytes, "");
  // Nothing that needs the module comes back with it.
  EXPECT_EQ(PageFaces(), kClosedFaces);
  EXPECT_EQ(PageEnabled(), (Enabled{true, true, false, false, false, true, true}));
}

TEST_F(SettingsPageTest, ClicksDuringAnExchangeDoNotStartAnother) {
  StartModule();
  // Clicked while the read waits for the module: Port Open again, Transmit.
  QTimer::singleShot(0, page_.get(), [this] {
    page_->ItemAs<QLineEdit>(res::IDC_AT_COMMAND)->setText("ATI");
    page_->OnTransmit();
    page_->OnPortOpenClose();
    page_->OnSaveSetting();
  });
  page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ATI1", "ATB?"}));
  EXPECT_EQ(PortOpenFlag, 1u);
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(Log(), "");
}

class SettingsFileTest : public SettingsPageTest {
 protected:
  void SetUp() override {
    SettingsPageTest::SetUp();
    // Before the window, whose device watch would announce its port.
    vmod::Settings s = DefaultLineModule();
    s.ATD = "00-1A-7D-DA-72-01";
    ASSERT_TRUE(module_.Start(ModuleOptions(s))) << module_.Error();
    window_ = std::make_unique<CVatrolinkDlg>();
    window_->show();
    other_page_ = window_->m_deviceSetPage;
  }
  void TearDown() override {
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
  ASSERT_EQ(PortOpenFlag, 1u) << Boxes();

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
  EXPECT_EQ(CurrentSettings.ATR, '0');
  EXPECT_EQ(ConfirmedSettings.ATR, '1');  // the module has not changed
  EXPECT_EQ(std::memcmp(&FileSettings, &CurrentSettings, sizeof FileSettings), 0);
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
  EXPECT_EQ(SelectedBaudIndex, 5);
  EXPECT_EQ(PortSelection.parity, 2);
  EXPECT_EQ(PortSelection.stopBits, kStopOne);
  EXPECT_EQ(PortSelection.flowFlags, kFlowHandshake);

  // Without the file: the reader's message, nothing changes.
  std::remove(kSettingsFileName);
  const ModuleSettings before = CurrentSettings;
  Menu(res::ID_FILE_LOAD_SETTINGS);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, " File not found ! ");
  EXPECT_EQ(boxes_.Boxes()[0].icon, dlg::BoxIcon::Information);
  EXPECT_EQ(std::memcmp(&before, &CurrentSettings, sizeof before), 0);
  EXPECT_EQ(Page()->LoadSettingsFile(), 0);
}

TEST_F(SettingsFileTest, ATabChangeDuringFactoryResetLeavesThePortClosed) {
  Page()->FillPortList();
  Choose(Page()->ItemAs<QComboBox>(res::IDC_COM_LIST), kComName);
  Page()->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
  ASSERT_EQ(PortOpenFlag, 1u) << Boxes();
  module_.ClearTranscript();
  // The user picks another tab while the page waits for the module's restart.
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
  EXPECT_EQ(PortOpenFlag, 0u);
  EXPECT_EQ(BusyFlag, 0);
}

}  // namespace
}  // namespace devset_test
