// The Device Connection page against a virtual module on a real pty: the wire
// transcript, the recorded boxes, the faces and enabled controls of each
// state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>
#include <thread>

#include "bitmap_button.h"
#include "connect_steps.h"
#include "device_connect_dlg.h"
#include "page_fixture.h"
#include "resource.h"

namespace {

using namespace std::chrono_literals;
using pagetest::DefaultLineModule;
using Sent = std::vector<std::string>;
using Texts = std::vector<QString>;

// Faces of Port Open, Search Devices, Cancel Search, Connect.
struct Faces {
  int port_open, search, cancel, connect;
  // Memberwise equality lets one EXPECT_EQ compare all four faces of the page at once.
  bool operator==(const Faces&) const = default;
};
// Prints the four faces space-separated, in declaration order, so a failed EXPECT_EQ on Faces
// shows every value.
std::ostream& operator<<(std::ostream& os, const Faces& f) {
  return os << f.port_open << ' ' << f.search << ' ' << f.cancel << ' ' << f.connect;
}
// Expected faces for each page state, checked only as whole sets. kOpenFaces and kSearchedFaces
// differ only in Connect's face, and kConnectedFaces keeps Port Open's face from the open state.
constexpr Faces kClosedFaces = {162, 189, 191, 193};
constexpr Faces kOpenFaces = {203, 187, 191, 193};
constexpr Faces kSearchingFaces = {163, 208, 223, 193};
constexpr Faces kSearchedFaces = {203, 187, 191, 210};
constexpr Faces kConnectedFaces = {203, 189, 191, 192};

// A module in the master role with auto-connect off, at the program's line.
vmod::Settings MasterModule() {
  // With ATR '0' and ATO '1', the page's open has no role or auto-connect change to make. In the
  // open table below, ATR '1' brings an ATR0 and ATO '0' an ATO1.
  vmod::Settings s = DefaultLineModule();
  s.ATR = '0';
  s.ATO = '1';
  return s;
}

// Blocks until the program is in its 3000 ms pause after `command`, a change
// the module settles from: its answer is in (the module went deaf after it)
// and the module has settled (1500 ms), nothing is in flight.
bool InPauseAfter(vmod::VirtualModule& m, const std::string& command) {
  // The three waits run in order: the command reached the module, the module went busy, then it
  // came back to command mode. Each wait has its own 20 s limit, and && returns false at the first
  // timeout.
  return m.WaitForCommand(command, 20s) && m.WaitForMode(vmod::Mode::kBusy, 20s) &&
         m.WaitForMode(vmod::Mode::kCommand, 20s);
}

// Fixture for one Device Connection page on the first virtual module. page_ is created by Show,
// and probe_ is the single helper thread that WhenModule starts.
class ConnectPageTest : public pagetest::PageFixture {
 protected:
  void TearDown() override {
    // The probe thread captures this and queues work onto page_, so it must be joined before page_
    // is released.
    if (probe_.joinable()) probe_.join();
    // The page refers to *session_, so it is released before the base fixture's teardown runs.
    page_.reset();
    PageFixture::TearDown();
  }

  static vmod::Options Options(const vmod::Settings& settings = MasterModule()) {
    vmod::Options options = ModuleOptions(settings);
    // Three remotes answer the inquiry. Their addresses and names, in this order, are what
    // kAllListed expects.
    options.remotes = {{"00-1A-7D-DA-72-01", "Alpha"}, {"00-1A-7D-DA-72-02", "Beta"},
                       {"00-1A-7D-DA-72-03", "Gamma"}};
    return options;
  }
  void Show(const vmod::Options& options = Options()) {
    // StartModuleWith(0, ...) starts the module whose COM name is pagetest::kComNames[0], which
    // Show then chooses in the page's COM list.
    ASSERT_TRUE(StartModuleWith(0, options));
    page_ = std::make_unique<CDeviceConnectDlg>(*session_, nullptr);
    // FillPortList runs before show, so the COM list already holds the module's port when Choose
    // looks for it.
    page_->FillPortList();
    page_->show();
    Choose(*page_, res::IDC_CONNECT_COM_LIST, pagetest::kComNames[0]);
  }
  // Between the cases of a table: port, page, module and boxes as new.
  void EndCase() {
    // Same order as TearDown: the probe is joined before the page goes. The port is closed and
    // PortOpenFlag cleared by hand, so the next case's Show starts with the library port closed.
    if (probe_.joinable()) probe_.join();
    gComClose();
    session_->PortOpenFlag = 0;
    page_.reset();
    Module().Stop();
    boxes_.Clear();
  }
  // The tests read results right after Click, so the handler and the sequence it starts have
  // finished by the time click() returns.
  void Click(int id) { page_->ItemAs<dlg::BitmapButton>(id)->click(); }
  // Shows the page and opens the port; expects the open state.
  void ShowOpen(const vmod::Options& options = Options()) {
    Show(options);
    Click(res::IDC_PORT_OPEN);
    ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();
    ASSERT_TRUE(BoxTexts().empty()) << Boxes();
    // From here on, Lines() sees only what is sent after the open.
    Module().ClearTranscript();
  }
  // Runs `act` on the window thread (inside the running sequence's waits)
  // once `ready` holds for the module.
  void WhenModule(std::function<bool(vmod::VirtualModule&)> ready, std::function<void()> act) {
    // The thread only waits on the module. The action is queued onto page_'s thread, so it runs
    // inside the page's own message-dispatching waits. If ready returns false, act never runs.
    probe_ = std::thread([this, ready, act] {
      if (!ready(Module())) return;
      QMetaObject::invokeMethod(page_.get(), act, Qt::QueuedConnection);
    });
  }
  void WhenInquiring(std::function<void()> act) {
    // Fires once the module has entered inquiry mode, that is, after it has taken the search's
    // ATF?.
    WhenModule([](vmod::VirtualModule& m) { return m.WaitForMode(vmod::Mode::kInquiry, 20s); }, act);
  }

  Faces PageFaces() const {
    // Reads each button's current face through BitmapButton::Face, in the Faces field order.
    const auto face = [this](int id) { return page_->ItemAs<dlg::BitmapButton>(id)->Face(); };
    return {face(res::IDC_PORT_OPEN), face(res::IDC_SEARCH_DEVICES), face(res::IDC_CANCEL_SEARCH),
            face(res::IDC_CONNECT)};
  }
  // Enabled: Port Open, Search, Cancel, Connect, and the port controls.
  std::string PageEnabled() const {
    // Builds a string like "1100 0000000": four button bits, a space, then the seven port controls
    // in PortGroupIds order.
    std::string s;
    for (int id : {res::IDC_PORT_OPEN, res::IDC_SEARCH_DEVICES, res::IDC_CANCEL_SEARCH, res::IDC_CONNECT}) {
      s += page_->Item(id)->isEnabled() ? '1' : '0';
    }
    s += ' ';
    for (int id : {res::IDC_CONNECT_COM_LIST, res::IDC_CONNECT_BAUD_LIST, res::IDC_CONNECT_PARITY_LIST,
                   res::IDC_FLOW_ENABLED, res::IDC_FLOW_DISABLED, res::IDC_STOP_ONE, res::IDC_STOP_TWO}) {
      s += page_->Item(id)->isEnabled() ? '1' : '0';
    }
    return s;
  }
  QString List() const { return page_->ItemAs<QTextEdit>(res::IDC_DEVICE_LIST)->toPlainText(); }
  // Tick at which the module took `line` (the first such command).
  uint32_t TickOf(const std::string& line) const {
    // Scans the transcript from the start, so a repeated command yields the tick of its first
    // occurrence. A missing command fails the test and returns 0.
    for (const vmod::CommandRecord& c : Module().GetTranscript().commands) {
      if (c.line == line) return c.tick;
    }
    ADD_FAILURE() << "no command " << line;
    return 0;
  }
  // Puts the caret on list line `line` (0-based) of `count` lines and enters
  // the searched state, as after an inquiry.
  void ListLines(int count, int line) {
    // Lines are numbered from 1, as the search writes them, so block `line` holds the text
    // numbered line+1.
    for (int i = 1; i <= count; ++i) page_->AppendDeviceLine(QString::number(i) + ". device");
    auto* list = page_->ItemAs<QTextEdit>(res::IDC_DEVICE_LIST);
    QTextCursor caret(list->document()->findBlockByNumber(line));
    list->setTextCursor(caret);
    // EnterState sets the searched state directly; no search runs and nothing is sent.
    page_->EnterState(CDeviceConnectDlg::State::kSearched);
  }
  void Connected() {
    ListLines(3, 0);
    Click(res::IDC_CONNECT);
    ASSERT_TRUE(page_->IsConnected()) << Boxes();
    // Boxes and transcript are cleared, so later checks see only what the next click does.
    boxes_.Clear();
    Module().ClearTranscript();
  }

  std::unique_ptr<CDeviceConnectDlg> page_;
  std::thread probe_;
};

// Each line holds a number, the address, two spaces and the name. Lines are joined by newlines
// with no trailing one.
constexpr const char* kAllListed = "1. 00-1A-7D-DA-72-01  Alpha\n2. 00-1A-7D-DA-72-02  Beta\n3. 00-1A-7D-DA-72-03  Gamma";

TEST_F(ConnectPageTest, ShowHandlerLeavesThePageClosed) {
  Show();
  EXPECT_EQ(PageFaces(), kClosedFaces);
  // While closed, Port Open is the only enabled button, and all seven port controls are enabled.
  EXPECT_EQ(PageEnabled(), "1000 1111111");
}

TEST_F(ConnectPageTest, OpenPutsTheModuleIntoTheMasterRoleWithAutoConnectOff) {
  struct Case {
    const char* name;
    char atr, ato, atq;
    Sent lines;
    Texts boxes;
    // Null for the silent module: it needs no role or auto-connect change, only the ATQ0/ATQ1
    // bracket, so no pause is checked.
    const char* paused_after;  // the command followed by 3000 ms
  } cases[] = {
      {"slave role", '1', '1', '0', {"ATI1", "ATB?", "ATR0"}, {" Change to the Master Role "}, "ATR0"},
      {"auto-connect on", '0', '0', '0', {"ATI1", "ATB?", "ATO1"}, {}, "ATO1"},
      {"both", '1', '0', '0', {"ATI1", "ATB?", "ATR0", "ATO1"}, {" Change to the Master Role "}, "ATO1"},
      {"silent module", '0', '1', '1', {"ATI1", "ATQ0", "ATB?", "ATQ1"}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings settings = MasterModule();
    settings.ATR = c.atr;
    settings.ATO = c.ato;
    settings.ATQ = c.atq;
    Show(Options(settings));
    Click(res::IDC_PORT_OPEN);
    // done is taken right after the click returns, so done minus a command's tick measures the
    // pause the open kept after that command.
    const uint32_t done = gComTick();
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(BoxTexts(), c.boxes);
    if (c.paused_after != nullptr) {
      EXPECT_GE(done - TickOf(c.paused_after), 3000u);
      // Only the "both" case sends another command after ATR0, so the gap after ATR0 is checked on
      // its own.
      if (c.atr == '1' && c.ato == '0') {
        EXPECT_GE(GapAfter("ATR0"), 3000u);
      }
    }
    EXPECT_EQ(session_->PortOpenFlag, 1u);
    EXPECT_EQ(session_->CurrentSettings.ATR, '0');
    EXPECT_EQ(session_->CurrentSettings.ATO, '1');
    // The address the module answered to ATB? is stored in the session's ATB.
    EXPECT_EQ(std::string(session_->CurrentSettings.ATB), "001A7DDA7113");
    EXPECT_EQ(PageFaces(), kOpenFaces);
    // Open: Port Open and Search are enabled, Cancel and Connect are not, and the port controls
    // are locked.
    EXPECT_EQ(PageEnabled(), "1100 0000000");
    EXPECT_EQ(Module().CurrentSettings().ATR, '0');
    EXPECT_EQ(Module().CurrentSettings().ATO, '1');
    EndCase();
  }
}

// The module's line asks for flow control while the port was opened without:
// Enabled is selected, the port closed, 200 ms later opened with flags 6.
TEST_F(ConnectPageTest, OpenFollowsTheModulesFlowControl) {
  vmod::Settings settings = MasterModule();
  settings.ATO = '0';  // a pause after "ATO1" to act in
  Show(Options(settings));
  KeepPauses();
  // During the pause after ATO1, the probe turns on the module's flow control and the queued act
  // copies ATC '1' into the session. The open sees the new value once it resumes.
  WhenModule(
      [](vmod::VirtualModule& m) {
        if (!InPauseAfter(m, "ATO1")) return false;
        vmod::Settings now = m.CurrentSettings();
        now.ATC = '1';
        m.SetSettings(now);
        return true;
      },
      [this] { session_->CurrentSettings.ATC = '1'; });
  Click(res::IDC_PORT_OPEN);
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
  EXPECT_EQ(session_->PortOpenFlag, 1u);
  EXPECT_EQ(session_->PortSelection.flowFlags, kFlowHandshake);
  EXPECT_TRUE(page_->IsChecked(res::IDC_FLOW_ENABLED) && !page_->IsChecked(res::IDC_FLOW_DISABLED));
  // The module's line matches the reopened port only if the reopen used handshake flow control.
  EXPECT_TRUE(Module().LineMatches());  // reopened with RTS/CTS
  EXPECT_EQ(PageFaces(), kOpenFaces);
}

TEST_F(ConnectPageTest, FailedOpenClosesThePortAndAsksForARetry) {
  struct Case {
    const char* name;
    const char* prefix;
    vmod::FaultKind kind;
    char atr;
    Texts boxes;
  } cases[] = {
      {"no dump", "ATI1", vmod::FaultKind::kNoAnswer, '0', {" ATI : Don't Response !! "}},
      {"address refused", "ATB?", vmod::FaultKind::kError, '0', {" ATB?\r Command : ERROR received "}},
      {"role refused", "ATR0", vmod::FaultKind::kError, '1',
       {" Change to the Master Role ", " ATR0\r Command : ERROR received "}},
      {"auto-connect unanswered", "ATO1", vmod::FaultKind::kNoAnswer, '0', {" ATO : Don't Response !! "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings settings = MasterModule();
    settings.ATR = c.atr;
    settings.ATO = '0';
    Show(Options(settings));
    // The fault hits the first command starting with the case's prefix. Commands before it are
    // answered normally.
    Module().ScriptFault(c.prefix, {c.kind});
    Click(res::IDC_PORT_OPEN);
    Texts boxes = c.boxes;
    // Every open failure ends with the retry message, after the failure's own messages.
    boxes.push_back(" Please. Retry Port Open ");
    EXPECT_EQ(BoxTexts(), boxes);
    EXPECT_EQ(session_->PortOpenFlag, 0u);
    // gComStatus() returns 0, so the library port is closed again after the failed open.
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(PageFaces(), kClosedFaces);
    EXPECT_EQ(PageEnabled(), "1000 1111111");
    // No EndCase here: the failed open already closed the port, and no probe thread was started.
    page_.reset();
    Module().Stop();
    boxes_.Clear();
  }
}

TEST_F(ConnectPageTest, FailedReopenClosesThePortAndAsksForARetry) {
  vmod::Settings settings = MasterModule();
  settings.ATO = '0';
  Show(Options(settings));
  KeepPauses();
  WhenModule([](vmod::VirtualModule& m) { return InPauseAfter(m, "ATO1"); },
             [this] {
               session_->CurrentSettings.ATC = '1';
               // Hanging up inside the pause means the close-and-reopen for flow control has no
               // link to open.
               Module().HangUp();  // the link is gone: the reopen fails
             });
  Click(res::IDC_PORT_OPEN);
  EXPECT_EQ(BoxTexts(), Texts{" Please. Retry Port Open "});
  EXPECT_EQ(session_->PortOpenFlag, 0u);
  EXPECT_EQ(gComStatus(), 0);
  EXPECT_EQ(PageFaces(), kClosedFaces);
}

TEST_F(ConnectPageTest, PortOpenFailsOnAMissingPort) {
  Show();
  // Stopping the module takes its port away, so opening fails before any command and only the
  // page's open error is shown.
  Module().Stop();
  Click(res::IDC_PORT_OPEN);
  EXPECT_EQ(BoxTexts(), Texts{"Port open error!!"});
  EXPECT_EQ(session_->PortOpenFlag, 0u);
  EXPECT_EQ(PageFaces(), kClosedFaces);
}

TEST_F(ConnectPageTest, SearchListsTheDeviceLines) {
  struct Case {
    const char* name;
    uint32_t gap_ms, end_ms;
  } cases[] = {
      {"one by one", 1200, 1500},
      {"in one chunk with the closing line", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Options options = Options();
    // The second case (0 and 0) delivers all device lines together with the closing line in one
    // chunk.
    options.inquiry_gap_ms = c.gap_ms;
    options.inquiry_end_ms = c.end_ms;
    ShowOpen(options);
    Click(res::IDC_SEARCH_DEVICES);
    EXPECT_EQ(List(), kAllListed);
    EXPECT_EQ(BoxTexts(), Texts{" Device Searching Complete "});
    EXPECT_EQ(Lines(), Sent{"ATF?"});  // ended by the closing line: no "AT"
    EXPECT_EQ(PageFaces(), kSearchedFaces);
    // Searched: Port Open, Search and Connect are enabled; Cancel and the port controls are not.
    EXPECT_EQ(PageEnabled(), "1101 0000000");
    EXPECT_EQ(session_->BusyFlag, 0);
    EXPECT_FALSE(page_->IsSearching());
    EndCase();
  }
}

TEST_F(ConnectPageTest, SearchShowsTheSearchingStateWhileItRuns) {
  ShowOpen();
  Faces seen{};
  std::string enabled;
  bool busy = false;
  // The lambda writes these locals by reference. They are read only after Click returns, by which
  // time the queued act has run.
  WhenInquiring([&] {
    seen = PageFaces();
    enabled = PageEnabled();
    busy = session_->BusyFlag != 0;
  });
  Click(res::IDC_SEARCH_DEVICES);
  EXPECT_EQ(seen, kSearchingFaces);
  // While the search runs, Cancel is the only enabled control.
  EXPECT_EQ(enabled, "0010 0000000");
  EXPECT_TRUE(busy);
}

TEST_F(ConnectPageTest, SearchEndsOnErrorAndAtTheLimit) {
  struct Case {
    const char* name;
    vmod::FaultKind kind;
    bool full_limit;
  } cases[] = {
      {"ERROR", vmod::FaultKind::kError, false},
      {"silence", vmod::FaultKind::kNoAnswer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowOpen();
    Module().ScriptFault("ATF?", {c.kind});
    // The silent search's limit passes at once: once the module has the
    // inquiry, the clock moves on to 3 s short of the limit (more than the
    // page looks at the tick in, so it still ends right at the limit).
    std::thread clock_mover;
    if (c.full_limit) {
      clock_mover = std::thread([this] {
        if (!Module().WaitForCommand("ATF?", 10s)) return;
        QMetaObject::invokeMethod(
            qApp, [] { testclock::MoveClockOn(kInquiryLimitMs - 3000); }, Qt::QueuedConnection);
      });
    }
    const uint32_t start = gComTick();
    Click(res::IDC_SEARCH_DEVICES);
    // took covers the whole search, including the clock jump in the silent case.
    const uint32_t took = gComTick() - start;
    if (clock_mover.joinable()) clock_mover.join();
    if (c.full_limit) {
      // The limit must have passed, but by less than a second.
      EXPECT_GE(took, kInquiryLimitMs);
      EXPECT_LT(took, kInquiryLimitMs + 1000);
    } else {
      // An ERROR answer ends the search early instead of waiting out the limit.
      EXPECT_LT(took, 3000u);
    }
    EXPECT_EQ(List(), "");
    EXPECT_EQ(BoxTexts(), Texts{" Device Searching Complete "});
    EXPECT_EQ(PageFaces(), kSearchedFaces);
    // Connect is enabled; the caret in the empty list means device 1.
    boxes_.Clear();
    Click(res::IDC_CONNECT);
    EXPECT_EQ(Lines(), (Sent{"ATF?", "ATA1"}));
    EXPECT_EQ(BoxTexts(), Texts{" Connect Success "});
    EndCase();
  }
}

TEST_F(ConnectPageTest, SearchChecksTheModuleFirst) {
  struct Case {
    const char* name;
    char atr, ato, ath;
    const char* fault;  // prefix answered with ERROR, or none
    Sent lines;
    Texts boxes;
    bool searched;
  } cases[] = {
      {"not master", '1', '1', '1', nullptr, {}, {"Device not Master Role !!"}, false},
      {"auto-connect on, not discoverable", '0', '0', '0', nullptr, {"ATO1", "ATH1", "ATF?"},
       {" Device Searching Complete "}, true},
      {"auto-connect refused", '0', '0', '1', "ATO1", {"ATO1"}, {" ATO1\r Command : ERROR received "}, false},
      {"discoverable refused", '0', '1', '0', "ATH1", {"ATH1"}, {" ATH1\r Command : ERROR received "}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowOpen();
    // These checks read the session's copy of the settings. The module itself stays master with
    // auto-connect off throughout.
    session_->CurrentSettings.ATR = c.atr;
    session_->CurrentSettings.ATO = c.ato;
    session_->CurrentSettings.ATH = c.ath;
    if (c.fault != nullptr) Module().ScriptFault(c.fault, {vmod::FaultKind::kError});
    Click(res::IDC_SEARCH_DEVICES);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(session_->BusyFlag, 0);
    EXPECT_EQ(PageFaces(), c.searched ? kSearchedFaces : kOpenFaces);
    if (c.searched) {
      // Each change the search makes before ATF? is followed by its 3000 ms pause.
      EXPECT_GE(GapAfter("ATO1"), 3000u);
      EXPECT_GE(GapAfter("ATH1"), 3000u);
      EXPECT_EQ(session_->CurrentSettings.ATO, '1');
      EXPECT_EQ(session_->CurrentSettings.ATH, '1');
    }
    EndCase();
  }
}

TEST_F(ConnectPageTest, CancelSearchSendsATAtOnceAndReportsTheAnswer) {
  struct Case {
    const char* name;
    bool faulted;
    vmod::Fault fault;
    char atq;
    Sent lines;
    const char* box;
  } cases[] = {
      {"OK", false, {}, '0', {"ATF?", "AT"}, " Cancel Searching Complete. "},
      {"no answer", true, {vmod::FaultKind::kNoAnswer}, '0', {"ATF?", "AT"}, " AT Command : None Response "},
      // One byte of noise: the inquiry stops, the answer holds no "OK".
      {"answer without OK", true, {vmod::FaultKind::kGarbage, 0, 1}, '0', {"ATF?", "AT"},
       " Cancel Serching Fail !! "},
      {"silent module", false, {}, '1', {"ATQ0", "ATF?", "AT", "ATQ1"}, " Cancel Searching Complete. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings settings = MasterModule();
    settings.ATQ = c.atq;
    vmod::Options options = Options(settings);
    options.inquiry_first_ms = 6000;  // no device line within the cancel's wait
    ShowOpen(options);
    uint32_t clicked = 0;
    WhenInquiring([&] {
      // The fault is scripted inside the act, after ATF? has gone out, so it affects only the
      // cancel's AT.
      if (c.faulted) Module().ScriptFault("AT", c.fault);
      clicked = gComTick();
      Click(res::IDC_CANCEL_SEARCH);
    });
    // Click returns only after the search ends, which here happens through the queued cancel.
    Click(res::IDC_SEARCH_DEVICES);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(BoxTexts(), Texts{c.box});
    // Well inside the 2 s the transport's wait could hold it.
    EXPECT_LT(TickOf("AT") - clicked, 500u);
    EXPECT_EQ(PageFaces(), kSearchedFaces);
    EXPECT_EQ(session_->BusyFlag, 0);
    EndCase();
  }
}

// Leaving the page (a tab change) during the inquiry ends it at once: the
// main window has closed the port, nothing more is sent or shown.
TEST_F(ConnectPageTest, LeavingThePageEndsTheInquiry) {
  ShowOpen();
  WhenInquiring([this] {
    session_->EndRunningOperation();  // what the main window does on a tab change
    page_->hide();
  });
  const uint32_t start = gComTick();
  Click(res::IDC_SEARCH_DEVICES);
  // Ending the operation brings Click back within 10 s, not at the inquiry limit.
  EXPECT_LT(gComTick() - start, 10000u);
  EXPECT_EQ(Lines(), Sent{"ATF?"});
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
  EXPECT_FALSE(page_->IsSearching());
  EXPECT_EQ(session_->BusyFlag, 0);
}

TEST_F(ConnectPageTest, LeavingThePageStopsTheOpenAtItsPause) {
  vmod::Settings settings = MasterModule();
  settings.ATR = '1';
  settings.ATO = '0';
  Show(Options(settings));
  KeepPauses();
  WhenModule([](vmod::VirtualModule& m) { return InPauseAfter(m, "ATR0"); }, [this] {
    session_->EndRunningOperation();  // what the main window does on a tab change
  });
  Click(res::IDC_PORT_OPEN);
  EXPECT_EQ(Lines(), (Sent{"ATI1", "ATB?", "ATR0"}));  // no "ATO1"
  EXPECT_EQ(BoxTexts(), Texts{" Change to the Master Role "});
  EXPECT_EQ(session_->PortOpenFlag, 0u);
}

TEST_F(ConnectPageTest, ConnectSendsTheCaretsLineNumber) {
  struct Case {
    const char* name;
    int line;  // 0-based
    Sent lines;
    Texts boxes;
    bool connected;
  } cases[] = {
      {"third line", 2, {"ATA3"}, {" Connect Success "}, true},
      {"ninth line", 8, {}, {"Please, Select Slave Role"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowOpen();
    ListLines(9, c.line);
    Click(res::IDC_CONNECT);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(page_->IsConnected(), c.connected);
    EXPECT_EQ(PageFaces(), c.connected ? kConnectedFaces : kSearchedFaces);
    if (c.connected) {
      EXPECT_EQ(PageEnabled(), "1001 0000000");
      // While connected, the Connect button's text reads Disconnect.
      EXPECT_EQ(page_->ItemAs<dlg::BitmapButton>(res::IDC_CONNECT)->text(), "Disconnect");
      // After the connect, the module is in its data mode.
      EXPECT_EQ(Module().CurrentMode(), vmod::Mode::kData);
    }
    EndCase();
  }
}

TEST_F(ConnectPageTest, FailedConnectStaysSearched) {
  ShowOpen();
  Module().ScriptFault("ATA", {vmod::FaultKind::kError});
  ListLines(3, 1);
  Click(res::IDC_CONNECT);
  EXPECT_EQ(BoxTexts(), (Texts{" ATA2\r Command : ERROR received ", " Connect Fail"}));
  EXPECT_FALSE(page_->IsConnected());
  EXPECT_EQ(PageFaces(), kSearchedFaces);
}

TEST_F(ConnectPageTest, DisconnectEscapesWithTheGuardTimes) {
  for (const char atq : {'0', '1'}) {
    SCOPED_TRACE(atq);
    vmod::Settings settings = MasterModule();
    settings.ATQ = atq;
    ShowOpen(Options(settings));
    Connected();
    const uint32_t clicked = gComTick();
    Click(res::IDC_CONNECT);
    const uint32_t done = gComTick();
    const vmod::Transcript t = Module().GetTranscript();
    // The disconnect writes one space as data before its escape.
    EXPECT_EQ(t.data, " ");
    // With a silent module (ATQ '1'), ATQ1 follows ATH0. Neither case sends ATQ0 first.
    EXPECT_EQ(Lines(), atq == '1' ? (Sent{"+++", "ATH0", "ATQ1"}) : (Sent{"+++", "ATH0"}));
    const uint32_t guard = vmod::Options().guard_ms;
    EXPECT_GE(TickOf("+++") - guard - clicked, 2000u);  // the space, then 2000 ms
    EXPECT_GE(GapAfter("+++"), 2000u);                  // OK, then 2000 ms
    // The 3000 ms pause follows the last command: it comes before ATQ1 when that is sent, and
    // otherwise before the click returns.
    EXPECT_GE((atq == '1' ? GapAfter("ATH0") : done - TickOf("ATH0")), 3000u);
    EXPECT_EQ(BoxTexts(), Texts{" Disconnect Success "});
    EXPECT_FALSE(page_->IsConnected());
    // The session records the module as undiscoverable again.
    EXPECT_EQ(session_->CurrentSettings.ATH, '0');
    EXPECT_EQ(PageFaces(), kOpenFaces);  // disconnected: as open
    EXPECT_EQ(PageEnabled(), "1100 0000000");
    EndCase();
  }
}

TEST_F(ConnectPageTest, FailedDisconnectStaysConnected) {
  struct Case {
    const char* name;
    const char* prefix;
    Sent lines;
    Texts boxes;
  } cases[] = {
      {"no answer to +++", "+++", {"+++"}, {" Disconnect Fail "}},
      {"no answer to ATH0", "ATH0", {"+++", "ATH0"},
       {" ATH : Don't Response !! ", " Switch to Enters undiscoverable mode Error. ", " Disconnect Fail "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowOpen();
    Connected();
    Module().ScriptFault(c.prefix, {vmod::FaultKind::kNoAnswer});
    Click(res::IDC_CONNECT);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_TRUE(page_->IsConnected());
    EXPECT_EQ(PageFaces(), kConnectedFaces);
    EndCase();
  }
}

TEST_F(ConnectPageTest, PortCloseWhileConnectedSendsNothing) {
  ShowOpen();
  Connected();
  Click(res::IDC_PORT_OPEN);
  // Closing the port while connected sends no escape or hang-up, so the module is left in data
  // mode.
  EXPECT_TRUE(Module().GetTranscript().bytes.empty());
  EXPECT_FALSE(page_->IsConnected());
  EXPECT_EQ(session_->PortOpenFlag, 0u);
  EXPECT_EQ(PageFaces(), kClosedFaces);
  EXPECT_EQ(PageEnabled(), "1000 1111111");
  EXPECT_EQ(Module().CurrentMode(), vmod::Mode::kData);
}

TEST_F(ConnectPageTest, ListClickSelectsTheCaretsLine) {
  Show();
  for (const char* line : {"1. one", "2. two", "3. three"}) page_->AppendDeviceLine(line);
  auto* list = page_->ItemAs<QTextEdit>(res::IDC_DEVICE_LIST);
  QTextCursor caret(list->document()->findBlockByNumber(1));
  caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
  list->setTextCursor(caret);
  page_->OnDeviceListClick();
  // The handler selects the whole text of the caret's line, without its newline.
  EXPECT_EQ(list->textCursor().selectedText(), "2. two");
}

}  // namespace
