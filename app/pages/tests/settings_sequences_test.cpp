// Save Setting and Factory Reset against the virtual module: the commands on
// the wire, their pauses, the reopens that follow the module's line, what
// ConfirmedSettings, the page and DevInfo.cfg hold afterwards, and the
// running state in between.
#include <QTimer>

#include <cstdio>
#include <filesystem>

#include "busy_cursor.h"
#include "settings_steps.h"
#include "portmap.h"
#include "settings_file.h"
#include "settings_page_fixture.h"

namespace devset_test {
namespace {

// What the page looks like while a sequence runs, taken from inside its
// first wait.
struct RunningProbe {
  bool taken = false;
  Faces faces{};
  Enabled enabled{};
  bool notice_visible = false;
  bool busy = false;
  Qt::CursorShape cursor = Qt::ArrowCursor;
};

class SequenceTest : public SettingsPageTest {
 protected:
  // Arms a probe that runs at the first dispatch of the next handler, plus
  // `also` at the same moment.
  void ArmProbe(std::function<void()> also = {}) {
    QTimer::singleShot(0, page_.get(), [this, also] {
      probe_.taken = true;
      probe_.faces = PageFaces();
      probe_.enabled = PageEnabled();
      probe_.notice_visible = page_->WaitNotice()->isVisible();
      probe_.busy = session_->BusyFlag != 0;
      probe_.cursor = page_->cursor().shape();
      if (also) also();
    });
  }
  // The page after either sequence: the open state, notice gone, no wait
  // cursor, `message` last.
  void ExpectEnded(const char* message) {
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), message);
    EXPECT_EQ(PageFaces(), kOpenFaces);
    EXPECT_EQ(PageEnabled(), kOpenEnabled);
    EXPECT_FALSE(page_->WaitNotice()->isVisible());
    EXPECT_EQ(session_->BusyFlag, 0);
    dlg::SyncBusyCursors();
    EXPECT_NE(page_->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(std::memcmp(&session_->CurrentSettings, &session_->ConfirmedSettings, sizeof session_->CurrentSettings), 0);
  }
  void ExpectRunning(const Faces& faces) {
    ASSERT_TRUE(probe_.taken);
    EXPECT_EQ(probe_.faces, faces);
    EXPECT_EQ(probe_.enabled, kRunningEnabled);
    EXPECT_TRUE(probe_.notice_visible);
    EXPECT_TRUE(probe_.busy);
    EXPECT_EQ(probe_.cursor, Qt::WaitCursor);
  }
  void ExpectPortFollowsModule(uint32_t baud) {
    EXPECT_EQ(gComStatus(), 1);
    EXPECT_EQ(session_->PortOpenFlag, 1u);
    EXPECT_TRUE(module_.LineMatches());
    EXPECT_EQ(session_->PortSelection.baudRate, baud);
    EXPECT_EQ(session_->OpenedPortSettings.selection.baudRate, baud);
  }

  RunningProbe probe_;
};

vmod::Settings MasterModule() {
  vmod::Settings s = DefaultLineModule();
  s.ATR = '0';
  return s;
}

constexpr Faces kSaveRunningFaces = {163, 205, 157, 159, 161};
constexpr Faces kResetRunningFaces = {163, 155, 206, 159, 161};

TEST_F(SequenceTest, SaveWithNothingChangedWritesEverySettingAndTheFile) {
  struct Case {
    const char* name;
    char atr, atq;
    std::vector<std::string> lines;
  } cases[] = {
      {"master",
       '0',
       '0',
       {"ATR0", "ATO0", "ATN=Serial Adaptor", "ATP=5807", "ATD=000000000000", "ATG=00000", "ATH1",
        "ATE1", "ATX1", "ATS0", "ATL5", "ATM0", "ATK0", "ATC0", "ATQ0"}},
      {"silent slave",
       '1',
       '1',
       {"ATQ0", "ATR1", "ATN=Serial Adaptor", "ATP=5807", "ATD=000000000000", "ATG=00000", "ATH1",
        "ATE1", "ATX1", "ATS0", "ATL5", "ATM0", "ATK0", "ATC0", "ATQ1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings s = DefaultLineModule();
    s.ATR = c.atr;
    s.ATQ = c.atq;
    StartModule(s);
    OpenAndRead();
    const ModuleSettings read = session_->CurrentSettings;
    std::remove(kSettingsFileName);

    ArmProbe();
    page_->ItemAs<dlg::BitmapButton>(res::IDC_SAVE_SETTING)->click();

    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Boxes(), "[ Success ]");
    ExpectRunning(kSaveRunningFaces);
    ExpectEnded(" Success ");
    EXPECT_EQ(std::memcmp(&read, &session_->ConfirmedSettings, sizeof read), 0);
    EXPECT_EQ(ReadFile(kSettingsFileName), FileOf(session_->ConfirmedSettings));
    ExpectPortFollowsModule(115200);
    // Pauses: none for an unchanged role or discoverability; 3000 after
    // "ATO" and "ATC"; 500 + 200 + 500 around the reopen after "ATL".
    const char* role_line = c.atr == '0' ? "ATR0" : "ATR1";
    EXPECT_LT(GapAfter(role_line), 2500u);
    EXPECT_LT(GapAfter("ATH1"), 2500u);
    if (c.atr == '0') {
      EXPECT_GE(GapAfter("ATO0"), 3000u);
    }
    EXPECT_GE(GapAfter("ATL5"), 1200u);
    EXPECT_GE(GapAfter("ATM0"), 200u);
    EXPECT_GE(GapAfter("ATC0"), 3200u);
    EXPECT_EQ(module_.CurrentSettings().ATQ, c.atq);
    page_->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
    module_.Stop();
    boxes_.Clear();
  }
}

TEST_F(SequenceTest, SaveWritesTheEditsAndFollowsTheNewLine) {
  StartModule(MasterModule());
  OpenAndRead();
  // Master to slave, not discoverable, new texts, 9600 baud.
  QTest::mouseClick(page_->Item(res::IDC_SLAVE_ROLE), Qt::LeftButton);
  QTest::mouseClick(page_->Item(res::IDC_NON_DISCOVERABLE), Qt::LeftButton);
  Type(res::IDC_DEVICE_NAME, "Desk Link");
  Type(res::IDC_PIN_CODE, "1234");
  Type(res::IDC_BONDED_ADDRESS, "001a-7dda-7203");
  Choose(page_->ItemAs<QComboBox>(res::IDC_BAUD_LIST), "9600");
  session_->CurrentSettings.ATO = '1';  // as the Advanced Settings dialog leaves it

  page_->ItemAs<dlg::BitmapButton>(res::IDC_SAVE_SETTING)->click();

  EXPECT_EQ(Lines(), (std::vector<std::string>{"ATR1", "ATN=Desk Link", "ATP=1234", "ATD=001A7DDA7203",
                                               "ATG=00000", "ATH0", "ATE1", "ATX1", "ATS0", "ATL1",
                                               "ATM0", "ATK0", "ATC0", "ATQ0"}));
  ExpectEnded(" Success ");
  EXPECT_GE(GapAfter("ATR1"), 4000u);  // the role changed
  EXPECT_GE(GapAfter("ATH0"), 3000u);  // so did discoverability
  // A slave does not connect by itself.
  EXPECT_EQ(session_->ConfirmedSettings.ATO, '0');
  EXPECT_STREQ(session_->ConfirmedSettings.ATD, "001A7DDA7203");
  const vmod::Settings module = module_.CurrentSettings();
  EXPECT_EQ(module.ATR, '1');
  EXPECT_EQ(module.ATH, '0');
  EXPECT_EQ(module.ATL, '1');
  EXPECT_EQ(module.ATN, "Desk Link");
  // The steps after "ATL" ran at 9600, and the port stays there.
  ExpectPortFollowsModule(9600);
  EXPECT_EQ(page_->ItemAs<QComboBox>(res::IDC_BAUD_LIST)->currentText(), "9600");
  EXPECT_EQ(Text(res::IDC_BONDED_ADDRESS), "001A7DDA7203");
  EXPECT_TRUE(page_->IsChecked(res::IDC_SLAVE_ROLE));
}

TEST_F(SequenceTest, AnErrorKeepsOnlyWhatTheModuleAcknowledged) {
  StartModule(MasterModule());
  OpenAndRead();
  session_->CurrentSettings.ATO = '1';
  Type(res::IDC_DEVICE_NAME, "Renamed");
  Type(res::IDC_PIN_CODE, "9999");
  module_.ScriptFault("ATN", {vmod::FaultKind::kError});

  page_->ItemAs<dlg::BitmapButton>(res::IDC_SAVE_SETTING)->click();

  EXPECT_EQ(Lines(), (std::vector<std::string>{"ATR0", "ATO1", "ATN=Renamed"}));
  EXPECT_EQ(BoxTexts(), (std::vector<QString>{" ATN=Renamed\r Command : ERROR received ",
                                             " Save Setting Fail !! "}));
  ExpectEnded(" Save Setting Fail !! ");
  EXPECT_EQ(session_->ConfirmedSettings.ATO, '1');
  EXPECT_STREQ(session_->ConfirmedSettings.ATN, "Serial Adaptor");
  EXPECT_STREQ(session_->ConfirmedSettings.ATP, "5807");
  EXPECT_EQ(Text(res::IDC_DEVICE_NAME), "Serial Adaptor");
  EXPECT_EQ(Text(res::IDC_PIN_CODE), "5807");
  EXPECT_EQ(ReadFile(kSettingsFileName), FileOf(session_->ConfirmedSettings));
  ExpectPortFollowsModule(115200);
}

TEST_F(SequenceTest, AFailedReopenEndsClosedAndPortOpenStartsAnew) {
  StartModule();
  OpenAndRead();
  // The port's device leaves the port map while the sequence runs; the port
  // already open keeps working until the first reopen.
  const std::filesystem::path link = std::filesystem::path(portmap::MapDirectory()) / kComName;
  ArmProbe([&] { std::filesystem::remove(link); });

  page_->ItemAs<dlg::BitmapButton>(res::IDC_SAVE_SETTING)->click();

  EXPECT_EQ(Lines().back(), "ATL5");
  EXPECT_EQ(BoxTexts(), (std::vector<QString>{"Port Open Error!!", " Save Setting Fail !! "}));
  // Why, under the box.
  EXPECT_EQ(boxes_.Boxes()[0].detail, "COM41 is not there: the device was unplugged or switched off.");
  // The page shows the port as it is: closed, Port Open ready for a new try.
  EXPECT_EQ(PageFaces(), kClosedFaces);
  EXPECT_EQ(PageEnabled(), kClosedEnabled);
  EXPECT_FALSE(page_->WaitNotice()->isVisible());
  EXPECT_EQ(session_->BusyFlag, 0);
  EXPECT_EQ(session_->ConfirmedSettings.ATL, '5');
  EXPECT_EQ(gComStatus(), 0);
  EXPECT_EQ(session_->PortOpenFlag, 0u);
  EXPECT_EQ(session_->OpenedPortSettings.openFlag, 0u);
  EXPECT_EQ(ReadFile(kSettingsFileName), FileOf(session_->ConfirmedSettings));

  std::filesystem::create_symlink(module_.SlavePath(), link);
  boxes_.Clear();
  OpenAndRead();
}

TEST_F(SequenceTest, SaveKeepsTheRateOfABaudCodeWithoutAListEntry) {
  vmod::Settings s = DefaultLineModule();
  s.ATL = '6';  // 230400
  StartModule(s);
  // The list offers no 230400: open by hand at the module's rate, then read.
  std::strcpy(session_->PortSelection.portName, kComName);
  session_->PortSelection.baudRate = 230400;
  ASSERT_EQ(gComOpen(kComName, 8, 0, kStopOne, 230400, kFlowNone), 1);
  session_->PortOpenFlag = 1;
  session_->OpenedPortSettings = {session_->PortSelection, 1};
  ASSERT_EQ(ReadModuleSettings(session_->Buffers, session_->CurrentSettings), 1);
  session_->ConfirmedSettings = session_->CurrentSettings;
  page_->ShowModuleSettings();
  EXPECT_EQ(page_->ItemAs<QComboBox>(res::IDC_BAUD_LIST)->currentIndex(), -1);
  module_.ClearTranscript();

  page_->OnSaveSetting();

  EXPECT_EQ(Boxes(), "[ Success ]");
  EXPECT_EQ(module_.GetTranscript().Count("ATL6"), 1u);
  EXPECT_EQ(module_.CurrentSettings().ATL, '6');
  ExpectPortFollowsModule(230400);
}

TEST_F(SequenceTest, FactoryResetSetsTheFixedConfiguration) {
  vmod::Settings s = DefaultLineModule();
  s.ATQ = '1';
  s.ATN = "Old Name";
  s.ATP = "1111";
  s.ATD = "00-1A-7D-DA-72-01";
  s.ATG = "00060";
  StartModule(s);
  OpenAndRead();

  ArmProbe();
  page_->ItemAs<dlg::BitmapButton>(res::IDC_FACTORY_RESET)->click();

  EXPECT_EQ(Lines(), (std::vector<std::string>{"ATQ0", "ATZ0", "ATL5", "ATR0", "ATN=VATROHOST2", "ATX0",
                                               "ATQ1"}));
  EXPECT_EQ(Boxes(), "[ Success ]");
  ExpectRunning(kResetRunningFaces);
  ExpectEnded(" Success ");
  EXPECT_GE(GapAfter("ATZ0"), 3700u);  // 3000 restart, 200 reopen, 500
  EXPECT_GE(GapAfter("ATL5"), 1200u);  // 500, 200 reopen, 500
  EXPECT_GE(GapAfter("ATR0"), 4000u);

  // The page: 115200, no parity, one stop bit, flow control, master,
  // discoverable, the fixed name and the factory PIN; no bonded device.
  EXPECT_EQ(page_->ItemAs<QComboBox>(res::IDC_BAUD_LIST)->currentText(), "115200");
  EXPECT_EQ(page_->ItemAs<QComboBox>(res::IDC_PARITY_LIST)->currentText(), "None");
  for (int id : {res::IDC_FLOW_ENABLED, res::IDC_STOP_ONE, res::IDC_DISCOVERABLE, res::IDC_MASTER_ROLE}) {
    EXPECT_TRUE(page_->IsChecked(id)) << id;
  }
  for (int id : {res::IDC_FLOW_DISABLED, res::IDC_STOP_TWO, res::IDC_NON_DISCOVERABLE, res::IDC_SLAVE_ROLE}) {
    EXPECT_FALSE(page_->IsChecked(id)) << id;
  }
  EXPECT_EQ(Text(res::IDC_DEVICE_NAME), "VATROHOST2");
  EXPECT_EQ(Text(res::IDC_PIN_CODE), "5807");
  EXPECT_EQ(Text(res::IDC_BONDED_ADDRESS), "000000000000");
  EXPECT_EQ(Text(res::IDC_DEVICE_ADDRESS), "001A7DDA7113");
  EXPECT_STREQ(session_->ConfirmedSettings.ATG, "00000");
  EXPECT_EQ(std::string({session_->ConfirmedSettings.ATE, session_->ConfirmedSettings.ATO, session_->ConfirmedSettings.ATQ,
                         session_->ConfirmedSettings.ATX, session_->ConfirmedSettings.ATS}),
            "10100");
  // The port and the module agree on the new line.
  ExpectPortFollowsModule(115200);
  EXPECT_EQ(session_->PortSelection.flowFlags, kFlowHandshake);
  EXPECT_EQ(session_->PortSelection.stopBits, kStopOne);
  EXPECT_EQ(session_->PortSelection.parity, 0);
  const vmod::Settings module = module_.CurrentSettings();
  EXPECT_EQ(module.ATN, "VATROHOST2");
  EXPECT_EQ(module.ATD, "00-00-00-00-00-00");
  EXPECT_EQ(module.ATG, "00000");
  EXPECT_EQ(module.ATQ, '1');
  EXPECT_EQ(ReadFile(kSettingsFileName), "<missing>");
}

TEST_F(SequenceTest, FactoryResetWithoutAnAnswerKeepsThePortAndTheSettings) {
  StartModule();
  OpenAndRead();
  const ModuleSettings read = session_->CurrentSettings;
  module_.ScriptFault("ATZ", {vmod::FaultKind::kNoAnswer});

  page_->ItemAs<dlg::BitmapButton>(res::IDC_FACTORY_RESET)->click();

  EXPECT_EQ(Lines(), std::vector<std::string>{"ATZ0"});
  EXPECT_EQ(BoxTexts(), (std::vector<QString>{" ATZ : Don't Response !! ", " Factory Reset Fail !! "}));
  ExpectEnded(" Factory Reset Fail !! ");
  EXPECT_EQ(std::memcmp(&read, &session_->ConfirmedSettings, sizeof read), 0);
  ExpectPortFollowsModule(115200);
  EXPECT_EQ(session_->PortSelection.flowFlags, kFlowNone);
}

}  // namespace
}  // namespace devset_test
