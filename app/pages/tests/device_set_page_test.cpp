// The Local Device Settings page against the virtual module: Port Open with
// the read and its failures, Port Close, the module's values in the
// controls and the AT Command Test box. (The settings file from the main
// window's menu: app/shell/tests/settings_file_menu_test.cpp.)
#include <QTimer>

#include "app_test_support.h"
#include "at_exchange.h"
#include "settings_steps.h"
#include "settings_page_fixture.h"

namespace devset_test {
namespace {

using namespace std::chrono_literals;

// Each case starts a fresh virtual module with fixed name, PIN and bonded address and only the
// three mode codes varied, then opens the port through the button and checks both what was sent
// and what the page shows.
TEST_F(SettingsPageTest, OpenReadsTheModuleAndShowsIt) {
  struct Case {
    const char* name;
    // These are the characters put into the module's ATQ, ATH and ATR. An ATH of '1' expects the
    // Discoverable radio, and an ATR of '1' expects the Slave radio.
    char atq, ath, atr;
    // These are the command lines the open is expected to send, in order. With ATQ '1' the read is
    // wrapped in ATQ0 and ATQ1.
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
    // The click below both opens the port and reads the module, so every check that follows
    // depends on that one call.
    StartModule(s);
    page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();

    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(session_->PortOpenFlag, 1u);
    // ATB is not set in this case, so this is the address the module itself reports.
    EXPECT_STREQ(session_->CurrentSettings.ATB, "001A7DDA7113");
    // After a successful read the confirmed record is a byte-for-byte copy of the current one.
    EXPECT_EQ(std::memcmp(&session_->CurrentSettings, &session_->ConfirmedSettings, sizeof session_->CurrentSettings), 0);
    EXPECT_EQ(module_.CurrentSettings().ATQ, c.atq);  // a silent module is left silent
    EXPECT_EQ(Text(res::IDC_DEVICE_ADDRESS), "001A7DDA7113");
    EXPECT_EQ(Text(res::IDC_DEVICE_NAME), "Bench Unit 7");
    EXPECT_EQ(Text(res::IDC_PIN_CODE), "0042");
    // The ATD set above, "00-1A-7D-DA-72-01", is shown with its dashes removed.
    EXPECT_EQ(Text(res::IDC_BONDED_ADDRESS), "001A7DDA7201");
    EXPECT_EQ(page_->IsChecked(res::IDC_DISCOVERABLE), c.ath == '1');
    EXPECT_EQ(page_->IsChecked(res::IDC_NON_DISCOVERABLE), c.ath == '0');
    EXPECT_EQ(page_->IsChecked(res::IDC_SLAVE_ROLE), c.atr == '1');
    EXPECT_EQ(page_->IsChecked(res::IDC_MASTER_ROLE), c.atr == '0');
    EXPECT_EQ(session_->OpenedPortSettings.openFlag, 1u);
    EXPECT_EQ(session_->OpenedPortSettings.selection.baudRate, 115200u);
    EXPECT_EQ(PageFaces(), kOpenFaces);
    EXPECT_EQ(PageEnabled(), kOpenEnabled);

    // Closing: only the COM list comes back; Transmit stays usable.
    page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
    // A second click on the same button closes the port.
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(session_->PortOpenFlag, 0u);
    EXPECT_EQ(PageFaces(), kClosedFaces);
    // Compared with the failed read below, the last of the seven flags is on here.
    EXPECT_EQ(PageEnabled(), (Enabled{true, true, false, false, false, true, true}));
    // Stopping the module lets the next case's StartModule begin from its own settings.
    module_.Stop();
  }
}

TEST_F(SettingsPageTest, ReadFailuresCloseThePortAndAskForARetry) {
  struct Case {
    const char* prefix;
    vmod::FaultKind kind;
    // Box text is compared exactly, including the leading and trailing blanks.
    const char* message;
  } cases[] = {
      {"ATI1", vmod::FaultKind::kNoAnswer, " ATI : Don't Response !! "},
      {"ATI1", vmod::FaultKind::kGarbage, " ATI1\r Response  Error !! "},
      {"ATB?", vmod::FaultKind::kError, " ATB?\r Command : ERROR received "},
  };
  // One module serves all cases, because each failure leaves the port closed again.
  StartModule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Clearing per case means BoxTexts holds only this case's two boxes.
    boxes_.Clear();
    // The fault is tied to the command that begins with the prefix. For example, the ATB? case
    // lets ATI1 answer normally, so the failure comes from the second read step.
    module_.ScriptFault(c.prefix, {c.kind});
    page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{c.message, " Please. Retry Port Open "}));
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(session_->PortOpenFlag, 0u);
    EXPECT_EQ(PageFaces(), kClosedFaces);
    // After a failed read the last control stays disabled, unlike after a normal close.
    EXPECT_EQ(PageEnabled(), (Enabled{true, true, false, false, false, true, false}));
  }
  // The retry works.
  boxes_.Clear();
  // The next open, with no fault scripted for it, opens and reads normally.
  OpenAndRead();
}

TEST_F(SettingsPageTest, ModuleValuesGoIntoTheControlsAndTheSharedLine) {
  // A fresh page on the fixture's session, with no module started, so only ShowModuleSettings is
  // under test.
  page_ = std::make_unique<CDeviceSetDlg>(*session_, nullptr);
  page_->show();
  struct Case {
    char atl, atm, atk, atc;
    int baud_list;  // selected position afterwards
    // This is both the combo index and the value expected in the session's PortSelection.parity.
    int parity_list;
    uint8_t stop_bits, flow_flags;
  } cases[] = {
      {'*', '1', '1', '1', 0, 1, kStopTwo, kFlowHandshake},
      {'5', '2', '0', '0', 7, 2, kStopOne, kFlowNone},
      {'6', '0', '1', '1', -1, 0, kStopTwo, kFlowHandshake},  // no list entry for 230400
      {'x', '9', '?', 0, -1, 0, kStopTwo, kFlowHandshake},    // unknown codes change nothing
      {'3', '0', '0', '0', 5, 0, kStopOne, kFlowNone},
  };
  // Cases run in order on one page and session, so each expects what the one before left. The 'x'
  // case changes nothing and keeps case three's baud -1, parity 0, two stop bits and handshake.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atl);
    session_->CurrentSettings.ATL = c.atl;
    session_->CurrentSettings.ATM = c.atm;
    session_->CurrentSettings.ATK = c.atk;
    session_->CurrentSettings.ATC = c.atc;
    // The codes go into the combos and radios and also into the shared PortSelection.
    page_->ShowModuleSettings();
    EXPECT_EQ(page_->ItemAs<QComboBox>(res::IDC_BAUD_LIST)->currentIndex(), c.baud_list);
    EXPECT_EQ(page_->ItemAs<QComboBox>(res::IDC_PARITY_LIST)->currentIndex(), c.parity_list);
    EXPECT_EQ(session_->PortSelection.parity, c.parity_list);
    EXPECT_EQ(session_->PortSelection.stopBits, c.stop_bits);
    EXPECT_EQ(session_->PortSelection.flowFlags, c.flow_flags);
    EXPECT_EQ(page_->IsChecked(res::IDC_STOP_TWO), c.stop_bits == kStopTwo);
    EXPECT_EQ(page_->IsChecked(res::IDC_STOP_ONE), c.stop_bits == kStopOne);
    EXPECT_EQ(page_->IsChecked(res::IDC_FLOW_ENABLED), c.flow_flags == kFlowHandshake);
    EXPECT_EQ(page_->IsChecked(res::IDC_FLOW_DISABLED), c.flow_flags == kFlowNone);
  }
  // The mode radios change only the current record.
  page_->EnableItems({1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015}, true);
  // The radios are enabled by the line above, since a click on a disabled widget does nothing.
  QTest::mouseClick(page_->Item(res::IDC_NON_DISCOVERABLE), Qt::LeftButton);
  QTest::mouseClick(page_->Item(res::IDC_MASTER_ROLE), Qt::LeftButton);
  EXPECT_EQ(session_->CurrentSettings.ATH, '0');
  EXPECT_EQ(session_->CurrentSettings.ATR, '0');
  // The confirmed record was never filled, so its ATR is still the zero byte.
  EXPECT_EQ(session_->ConfirmedSettings.ATR, 0);
}

TEST_F(SettingsPageTest, TransmitSendsTheTextAndShowsOnlyTheLastReply) {
  StartModule();
  OpenAndRead();
  auto* command = page_->ItemAs<QLineEdit>(res::IDC_AT_COMMAND);

  // Lower-case typing reaches the module as "ATI" with a carriage return added.
  QTest::keyClicks(command, "ati");  // the edit takes capitals
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  EXPECT_EQ(module_.GetTranscript().bytes, "ATI\r");
  EXPECT_EQ(Log(), "Virtual BT Serial Module, firmware 1.0\nOK\n");

  // Longer than three characters: sent in two parts, received as one line.
  module_.ClearTranscript();
  command->setText("ATN?");
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  EXPECT_EQ(module_.GetTranscript().bytes, "ATN?\r");
  // The count covers the four characters plus the carriage return.
  EXPECT_EQ(session_->Buffers.AtCommandLength, 5);
  EXPECT_EQ(Log(), "Serial Adaptor\nOK\n");

  // An ERROR reply is shown as it came; silence as "None Response".
  command->setText("ATN=");
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  // Each transmit replaces the log, so only this reply remains.
  EXPECT_EQ(Log(), "ERROR\n");
  module_.ScriptFault("ATB?", {vmod::FaultKind::kNoAnswer});
  command->setText("ATB?");
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  // Unlike a reply, this text has no trailing newline.
  EXPECT_EQ(Log(), "None Response");
  // Silence during a transmit opens no box and leaves the port open.
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(PageFaces(), kOpenFaces);
  EXPECT_EQ(PageEnabled(), kOpenEnabled);
}

TEST_F(SettingsPageTest, TransmitRefusesAClosedPortAnEmptyTextAndAnOverlongOne) {
  StartModule();
  OpenAndRead();
  auto* command = page_->ItemAs<QLineEdit>(res::IDC_AT_COMMAND);
  // An empty command is refused with a box, and nothing is sent.
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();  // empty
  // 1030 characters is refused, while 1029 further down is sent. The limit is 1029 characters of
  // text.
  command->setText(QString(1030, 'A'));
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();  // longer than the argument buffer takes
  EXPECT_EQ(BoxTexts(), (std::vector<QString>{"AT Command Fail", "AT Command Fail"}));
  // A refused transmit leaves the port open.
  EXPECT_EQ(PageFaces(), kOpenFaces);
  command->setText(QString(1029, 'A'));
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();  // the longest that fits: the module refuses it
  EXPECT_EQ(Log(), "ERROR\n");

  // This click closes the port.
  page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();  // close
  boxes_.Clear();
  module_.ClearTranscript();
  command->setText("ATI");
  page_->ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT)->click();
  EXPECT_EQ(BoxTexts(), std::vector<QString>{"Please. Port Open"});
  // A closed port sends nothing to the module.
  EXPECT_EQ(module_.GetTranscript().bytes, "");
  // Nothing that needs the module comes back with it.
  EXPECT_EQ(PageFaces(), kClosedFaces);
  EXPECT_EQ(PageEnabled(), (Enabled{true, true, false, false, false, true, true}));
}

TEST_F(SettingsPageTest, ClicksDuringAnExchangeDoNotStartAnother) {
  StartModule();
  // Clicked while the read waits for the module: Port Open again, Transmit.
  QTimer::singleShot(0, page_.get(), [this] {
    // Runs from the event loop while the read waits for the module. Each handler is called
    // directly, bypassing the button state.
    page_->ItemAs<QLineEdit>(res::IDC_AT_COMMAND)->setText("ATI");
    page_->OnTransmit();
    page_->OnPortOpenClose();
    page_->OnSaveSetting();
  });
  page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
  // Only the read's two lines went out, with no ATI from the nested Transmit.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ATI1", "ATB?"}));
  EXPECT_EQ(session_->PortOpenFlag, 1u);
  EXPECT_EQ(Boxes(), "");
  // An empty log confirms the nested Transmit did nothing.
  EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace devset_test
