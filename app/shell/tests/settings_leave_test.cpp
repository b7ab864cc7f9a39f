// Leaving the Local Device Settings page while it works: a tab change or
// File > Exit at every pause of Save Setting and Factory Reset, the File menu
// during an exchange, and Transmit's end after the user came back.
#include <QAction>
#include <QComboBox>

#include <functional>
#include <thread>

#include "app_test_support.h"
#include "module_steps.h"
#include "settings_file.h"
#include "settings_page_fixture.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"

namespace devset_test {
namespace {

using namespace std::chrono_literals;

// What the pause observer does: counts the pauses of the running sequence,
// notes how many commands the module had by each, and runs the action at
// pause number `act_at`. The other pauses pass at once, and so does the
// action's own when the action does not leave the page.
struct PauseScript {
  int act_at = -1;
  bool action_leaves = true;
  int seen = 0;
  std::function<void()> action;
  std::function<std::size_t()> command_count;
  std::vector<std::size_t> commands_at_pause;
};
PauseScript* g_script = nullptr;

void OnPause(uint32_t milliseconds) {
  PauseScript& s = *g_script;
  s.commands_at_pause.push_back(s.command_count());
  const bool acting = s.seen++ == s.act_at && s.action;
  if (acting) s.action();
  // A pause that ends because the page was left must not move the clock: the
  // move would land in a later wait.
  if (!acting || !s.action_leaves) pagetest::SkipPause(milliseconds);
}

class SettingsLeaveTest : public SettingsPageTest {
 protected:
  void SetUp() override {
    SettingsPageTest::SetUp();
    ASSERT_TRUE(module_.Start(ModuleOptions(Initial()))) << module_.Error();
    window_ = std::make_unique<CVatrolinkDlg>();
    WatchWindowSession(*window_);
    window_->show();
    other_page_ = window_->m_deviceSetPage;
    script_.command_count = [this] { return module_.GetTranscript().commands.size(); };
    g_script = &script_;
    SetPauseObserver(&OnPause);
  }
  void TearDown() override {
    SetPauseObserver(nullptr);
    g_script = nullptr;
    WatchOwnSession();
    window_.reset();
    SettingsPageTest::TearDown();
  }
  static vmod::Settings Initial() {
    vmod::Settings s = DefaultLineModule();
    s.ATR = '0';  // a master: Save Setting sends "ATO" and pauses after it
    return s;
  }
  // The module back at its start values, the page on its tab with the port
  // open and read.
  void OpenFresh() {
    if (window_->m_tab->GetCurSel() != 0) window_->m_tab->Select(0);
    if (session_->PortOpenFlag != 0) Button(res::IDC_PORT_OPEN)->click();
    // A module left in its restart after "ATZ0" or "ATR" is deaf until it ends.
    ASSERT_TRUE(module_.WaitForMode(vmod::Mode::kCommand, 10s));
    module_.SetSettings(Initial());
    *session_ = Session{};
    Page()->hide();
    Page()->show();
    Choose(Page()->ItemAs<QComboBox>(res::IDC_COM_LIST), kComName);
    Button(res::IDC_PORT_OPEN)->click();
    ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();
    module_.ClearTranscript();
    boxes_.Clear();
    script_.seen = 0;
    script_.commands_at_pause.clear();
  }
  dlg::BitmapButton* Button(int id) const { return Page()->ItemAs<dlg::BitmapButton>(id); }
  void Menu(int command) { window_->CommandAction(command)->trigger(); }

  std::unique_ptr<CVatrolinkDlg> window_;
  PauseScript script_;
};

// A tab change at each pause of either sequence: nothing more goes out, the
// port is closed, and the page shows a closed port when the user comes back.
TEST_F(SettingsLeaveTest, ATabChangeAtAnyPauseStopsTheSequenceWithThePortClosed) {
  struct Case {
    const char* name;
    int button;
    const char* fail_message;
  } cases[] = {
      {"Save Setting", res::IDC_SAVE_SETTING, " Save Setting Fail !! "},
      {"Factory Reset", res::IDC_FACTORY_RESET, " Factory Reset Fail !! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run to the end tells the commands and the pauses between them.
    OpenFresh();
    script_.act_at = -1;
    Button(c.button)->click();
    ASSERT_EQ(Boxes(), "[ Success ]");
    const std::vector<std::string> all = Lines();
    const std::vector<std::size_t> at_pause = script_.commands_at_pause;
    ASSERT_GE(at_pause.size(), 5u);

    for (std::size_t pause = 0; pause < at_pause.size(); ++pause) {
      SCOPED_TRACE("pause " + std::to_string(pause) + " after " + all[at_pause[pause] - 1]);
      OpenFresh();
      script_.act_at = int(pause);
      script_.action = [this] { window_->m_tab->Select(1); };
      Button(c.button)->click();

      EXPECT_EQ(Lines(), std::vector<std::string>(all.begin(), all.begin() + long(at_pause[pause])));
      EXPECT_EQ(BoxTexts(), std::vector<QString>{c.fail_message});
      EXPECT_EQ(gComStatus(), 0);
      EXPECT_EQ(session_->PortOpenFlag, 0u);
      EXPECT_EQ(session_->OpenedPortSettings.openFlag, 0u);
      EXPECT_EQ(session_->BusyFlag, 0);
      window_->m_tab->Select(0);
      EXPECT_EQ(PageFaces(), kClosedFaces);
    }
  }
}

// File > Exit in the middle: nothing more goes out, the port closes, and no
// box comes up once the window is gone.
TEST_F(SettingsLeaveTest, ExitInTheMiddleEndsQuietlyWithThePortClosed) {
  struct Case {
    const char* name;
    int button;
    int pause;
  } cases[] = {
      {"Factory Reset at the restart", res::IDC_FACTORY_RESET, 0},
      {"Factory Reset at a reopen", res::IDC_FACTORY_RESET, 1},
      {"Save Setting after ATL", res::IDC_SAVE_SETTING, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFresh();
    window_->show();
    script_.act_at = c.pause;
    script_.action = [this] { window_->RunCommand(res::ID_FILE_EXIT); };
    Button(c.button)->click();

    EXPECT_EQ(Lines().size(), script_.commands_at_pause[std::size_t(c.pause)]);
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(session_->PortOpenFlag, 0u);
    EXPECT_FALSE(window_->isVisible());
    dlg::ResumeMessageBoxes();  // for the next case's window
  }

  // Exit while the read waits for an answer that never comes.
  window_->show();
  window_->m_tab->Select(0);
  if (session_->PortOpenFlag != 0) Button(res::IDC_PORT_OPEN)->click();
  module_.ScriptFault("ATI1", {vmod::FaultKind::kNoAnswer});
  std::thread user([this] {
    if (module_.WaitForCommand("ATI1", 10s)) {
      QMetaObject::invokeMethod(window_.get(), [this] { window_->RunCommand(res::ID_FILE_EXIT); },
                                Qt::QueuedConnection);
    }
  });
  Button(res::IDC_PORT_OPEN)->click();
  user.join();
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
  EXPECT_EQ(gComStatus(), 0);
  EXPECT_EQ(session_->PortOpenFlag, 0u);
}

// Loading the settings file while the page exchanges with the module does
// nothing: the sequence keeps its line, the read its values.
TEST_F(SettingsLeaveTest, LoadingTheFileWaitsForTheExchangeToEnd) {
  // A file whose line and name differ from the module's.
  ModuleSettings file = {};
  std::memcpy(&file, &session_->CurrentSettings, sizeof file);
  file.ATL = '3';
  file.ATC = '1';
  file.ATK = '1';
  std::strcpy(file.ATN, "FROMFILE");

  // During Save Setting.
  OpenFresh();
  script_.act_at = -1;
  Button(res::IDC_SAVE_SETTING)->click();
  const std::vector<std::string> plain = Lines();
  OpenFresh();
  ASSERT_EQ(WriteSettingsFile(file), 1);
  script_.act_at = 0;
  script_.action_leaves = false;
  script_.action = [this] { Menu(res::ID_FILE_LOAD_SETTINGS); };
  Button(res::IDC_SAVE_SETTING)->click();
  EXPECT_EQ(Boxes(), "[ Success ]");
  EXPECT_EQ(Lines(), plain);
  EXPECT_TRUE(module_.LineMatches());
  EXPECT_EQ(gComStatus(), 1);

  // During the read after Port Open.
  Button(res::IDC_PORT_OPEN)->click();
  ASSERT_EQ(WriteSettingsFile(file), 1);
  module_.ClearTranscript();
  std::thread user([this] {
    if (module_.WaitForCommand("ATI1", 10s)) {
      QMetaObject::invokeMethod(window_.get(), [this] { Menu(res::ID_FILE_LOAD_SETTINGS); },
                                Qt::QueuedConnection);
    }
  });
  Button(res::IDC_PORT_OPEN)->click();
  user.join();
  EXPECT_EQ(session_->PortOpenFlag, 1u) << Boxes();
  EXPECT_STRNE(session_->ConfirmedSettings.ATN, "FROMFILE");
  EXPECT_EQ(session_->ConfirmedSettings.ATL, '5');
}

// Transmit waits for its reply; meanwhile the user leaves the tab (the port
// closes) and comes back: its end shows the closed port, not an open one.
TEST_F(SettingsLeaveTest, TransmitEndsOnThePortAsItIsNow) {
  OpenFresh();
  module_.ScriptFault("ATI", {vmod::FaultKind::kNoAnswer});
  Type(res::IDC_AT_COMMAND, "ATI");
  std::thread user([this] {
    if (module_.WaitForCommand("ATI", 10s)) {
      QMetaObject::invokeMethod(window_.get(), [this] {
        window_->m_tab->Select(1);
        window_->m_tab->Select(0);
      }, Qt::QueuedConnection);
    }
  });
  Button(res::IDC_TRANSMIT)->click();
  user.join();
  EXPECT_EQ(session_->PortOpenFlag, 0u);
  EXPECT_EQ(PageFaces(), kClosedFaces);
  for (int id : {res::IDC_SAVE_SETTING, res::IDC_FACTORY_RESET, res::IDC_ADVANCED_SETTINGS}) {
    EXPECT_FALSE(Page()->Item(id)->isEnabled()) << id;
  }
}

}  // namespace
}  // namespace devset_test

namespace devset_test {
namespace {

// The module's device goes away (the adapter is pulled) while the port is
// open, idle or in the middle of a Transmit: the port is closed, the page
// shows it closed after the removal notice, and once the device is back
// Port Open works again.
TEST_F(SettingsLeaveTest, APulledDeviceClosesThePortAndComesBack) {
  struct Case {
    const char* name;
    bool during_transmit;
  } cases[] = {{"idle", false}, {"during Transmit", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFresh();
    if (c.during_transmit) {
      module_.ScriptFault("ATI", {vmod::FaultKind::kHangUp});
      Type(res::IDC_AT_COMMAND, "ATI");
      Button(res::IDC_TRANSMIT)->click();
    } else {
      module_.HangUp();
    }
    ASSERT_TRUE(apptest::WaitUntil([&] { return Boxes().find("Deivce is removed") != std::string::npos; }))
        << Boxes();
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(session_->PortOpenFlag, 0u);
    EXPECT_EQ(PageFaces(), kClosedFaces);
    EXPECT_EQ(PageEnabled(), kClosedEnabled);

    // Back on the same COM name.
    module_.Stop();
    ASSERT_TRUE(module_.Start(ModuleOptions(Initial()))) << module_.Error();
    ASSERT_TRUE(apptest::WaitUntil([&] { return Boxes().find("Deivce is arrival") != std::string::npos; }))
        << Boxes();
  }
  OpenFresh();
}

}  // namespace
}  // namespace devset_test
