// Unplugged at every step: the module's device vanishes (its pseudo-terminal
// hangs up and its COM link goes, as a pulled USB adapter does) at each
// command of every sequence of the three pages, at the pauses where the path
// differs, and while a page rests. One table, one case per moment.
//
// Each case runs in the real main window (its device watch, its removal
// notice) and checks: the sequence ends within the program's time-outs with
// its messages for a module that keeps silent, the removal notice
// among them; the page shows a closed port with its flags cleared; every COM
// list has lost the port; DevInfo.cfg is untouched, or whole where Save
// Setting rewrites it; the serial layer's threads sleep on the dead line. Then
// the device comes back under the same COM name and Port Open works again.
//
// Pauses pass at once: the pause observer moves the clock on by the pause's
// length while it runs, and the removal notice moves it on past the reply
// time-out, so a case costs about the exchanges before its step.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "at_exchange.h"
#include "bitmap_button.h"
#include "device_connect_dlg.h"
#include "device_paring_dlg.h"
#include "device_set_dlg.h"
#include "message_dlg.h"
#include "module_steps.h"
#include "page_fixture.h"
#include "resource.h"
#include "settings_file.h"
#include "tab_control.h"
#include "vatrolink_dlg.h"

namespace unplug_test {
namespace {

using namespace std::chrono_literals;
using pagetest::DefaultLineModule;
using pagetest::kComNames;
using pagetest::kSpeed;

constexpr char kRemoved[] = "  Deivce is removed !!  ";
constexpr char kArrived[] = "  Deivce is arrival !!  ";
// The transport's wait for a reply, in ticks.
constexpr uint32_t kReplyTimeout = 2000;
// The most a sequence may still take once its device is gone: the reply
// time-out it may be in, the rest of its longest pause, a reopen's and a
// failure path's 200 ms, on top of the clock moved on at the notice.
constexpr uint32_t kMostTicksAfter = (kReplyTimeout + 100) + kReplyTimeout + 4000 + 2 * 200 + 1000;
constexpr int kMostRealMsAfter = 4000;

// The sequences, each with its page and its modules.
enum class Seq {
  kRead,          // settings page: Port Open's read (a silent module: four commands)
  kTransmit,      // settings page: the AT Command Test box
  kSave,          // settings page: Save Setting (a master: fifteen commands)
  kFactory,       // settings page: Factory Reset
  kMasterOpen,    // pairing page: the master group opens while the slave is ready
  kSlaveOpen,     // pairing page: the slave group opens while the master is ready
  kParing,        // pairing page: Paring (a silent master)
  kParingIdle,    // pairing page: both groups ready, nothing runs
  kConnectOpen,   // connection page: Port Open (a slave with auto-connect on, as from the factory)
  kConnectOpenSilent,  // connection page: Port Open (a silent master)
  kInquiry,       // connection page: Search Devices (a silent, hidden master)
  kConnect,       // connection page: Connect to the first listed device
  kDisconnect,    // connection page: Disconnect
  kConnectedIdle  // connection page: connected, nothing runs
};

enum class At {
  kCommand,  // the n-th command line the modules receive in the sequence
  kPause,    // the n-th pause of the sequence
  kIdle,     // the page rests
};

struct Case {
  const char* name;
  Seq seq;
  At at;
  int n;
  // The command line at that step (kCommand), or the last one before that
  // pause (kPause; "" when none); checks the table against the wire.
  const char* line;
  int gone;  // the module whose device goes: 0 (COM41) or 1 (COM42)
  std::vector<const char*> boxes;  // every box from the sequence's start, in order
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const char* const kRetry = " Please. Retry Port Open ";
const char* const kSaveFail = " Save Setting Fail !! ";
const char* const kFactoryFail = " Factory Reset Fail !! ";
const char* const kToMaster = " Change to the Master Role ";
const char* const kParingFail = "Paring Fail";
const char* const kNoAti = " ATI : Don't Response !! ";
const char* const kNoAtb = " ATB : Don't Response !! ";
const char* const kNoAtq = " ATQ : Don't Response !! ";
const char* const kNoAtr = " ATR : Don't Response !! ";
const char* const kNoAto = " ATO : Don't Response !! ";
const char* const kNoAtd = " ATD : Don't Response !! ";
const char* const kNoAth = " ATH : Don't Response !! ";

constexpr At C = At::kCommand;
constexpr At P = At::kPause;

const Case kCases[] = {
    // Port Open's read of a silent module: "ATI1", "ATQ0" (as text, its
    // answer not looked at), "ATB?", "ATQ1".
    {"Read_ATI1", Seq::kRead, C, 1, "ATI1", 0, {kRemoved, kNoAti, kRetry}},
    {"Read_ATQ0", Seq::kRead, C, 2, "ATQ0", 0, {kRemoved, kNoAtb, kRetry}},
    {"Read_ATB", Seq::kRead, C, 3, "ATB?", 0, {kRemoved, kNoAtb, kRetry}},
    {"Read_ATQ1", Seq::kRead, C, 4, "ATQ1", 0, {kRemoved, kNoAtq, kRetry}},
    // Transmit: no reply, the log says "None Response".
    {"Transmit_ATI", Seq::kTransmit, C, 1, "ATI", 0, {kRemoved}},
    // Save Setting on a master that keeps its values: every step, then the
    // pauses that lead to an exchange, to a reopen, and inside a reopen.
    {"Save_ATR", Seq::kSave, C, 1, "ATR0", 0, {kRemoved, kNoAtr, kSaveFail}},
    {"Save_ATO", Seq::kSave, C, 2, "ATO0", 0, {kRemoved, kNoAto, kSaveFail}},
    {"Save_ATN", Seq::kSave, C, 3, "ATN=Serial Adaptor", 0, {kRemoved, " ATN : Don't Response !! ", kSaveFail}},
    {"Save_ATP", Seq::kSave, C, 4, "ATP=5807", 0, {kRemoved, " ATP : Don't Response !! ", kSaveFail}},
    {"Save_ATD", Seq::kSave, C, 5, "ATD=000000000000", 0, {kRemoved, kNoAtd, kSaveFail}},
    {"Save_ATG", Seq::kSave, C, 6, "ATG=00000", 0, {kRemoved, " ATG : Don't Response !! ", kSaveFail}},
    {"Save_ATH", Seq::kSave, C, 7, "ATH1", 0, {kRemoved, kNoAth, kSaveFail}},
    {"Save_ATE", Seq::kSave, C, 8, "ATE1", 0, {kRemoved, " ATE : Don't Response !! ", kSaveFail}},
    {"Save_ATX", Seq::kSave, C, 9, "ATX1", 0, {kRemoved, " ATX : Don't Response !! ", kSaveFail}},
    {"Save_ATS", Seq::kSave, C, 10, "ATS0", 0, {kRemoved, " ATS : Don't Response !! ", kSaveFail}},
    {"Save_ATL", Seq::kSave, C, 11, "ATL5", 0, {kRemoved, " ATL : Don't Response !! ", kSaveFail}},
    {"Save_ATM", Seq::kSave, C, 12, "ATM0", 0, {kRemoved, " ATM : Don't Response !! ", kSaveFail}},
    {"Save_ATK", Seq::kSave, C, 13, "ATK0", 0, {kRemoved, " ATK : Don't Response !! ", kSaveFail}},
    {"Save_ATC", Seq::kSave, C, 14, "ATC0", 0, {kRemoved, " ATC : Don't Response !! ", kSaveFail}},
    {"Save_ATQ", Seq::kSave, C, 15, "ATQ0", 0, {kRemoved, kNoAtq, kSaveFail}},
    {"Save_PauseAfterATO", Seq::kSave, P, 1, "ATO0", 0, {kRemoved, " ATN : Don't Response !! ", kSaveFail}},
    {"Save_PauseBeforeReopen", Seq::kSave, P, 2, "ATL5", 0, {kRemoved, "Port Open Error!!", kSaveFail}},
    {"Save_InReopen", Seq::kSave, P, 3, "ATL5", 0, {kRemoved, "Port Open Error!!", kSaveFail}},
    // Factory Reset: every step; after "ATZ0" its reopen fails without a
    // box of its own.
    {"Factory_ATZ", Seq::kFactory, C, 1, "ATZ0", 0, {kRemoved, " ATZ : Don't Response !! ", kFactoryFail}},
    {"Factory_ATL", Seq::kFactory, C, 2, "ATL5", 0, {kRemoved, " ATL : Don't Response !! ", kFactoryFail}},
    {"Factory_ATR", Seq::kFactory, C, 3, "ATR0", 0, {kRemoved, kNoAtr, kFactoryFail}},
    {"Factory_ATN", Seq::kFactory, C, 4, "ATN=VATROHOST2", 0, {kRemoved, " ATN : Don't Response !! ", kFactoryFail}},
    {"Factory_ATX", Seq::kFactory, C, 5, "ATX0", 0, {kRemoved, " ATX : Don't Response !! ", kFactoryFail}},
    {"Factory_ATQ", Seq::kFactory, C, 6, "ATQ1", 0, {kRemoved, kNoAtq, kFactoryFail}},
    {"Factory_PauseAfterATZ", Seq::kFactory, P, 1, "ATZ0", 0, {kRemoved, kFactoryFail}},
    {"Factory_PauseAfterATR", Seq::kFactory, P, 7, "ATR0", 0, {kRemoved, " ATN : Don't Response !! ", kFactoryFail}},
    // The pairing page's master group opens (its module changes role) while
    // the slave group is ready: the library port moves to the master.
    {"MasterOpen_ATI1", Seq::kMasterOpen, C, 1, "ATI1", 0, {kRemoved, kNoAti, kRetry}},
    {"MasterOpen_ATB", Seq::kMasterOpen, C, 2, "ATB?", 0, {kRemoved, kNoAtb, kRetry}},
    {"MasterOpen_ATR", Seq::kMasterOpen, C, 3, "ATR0", 0, {kRemoved, kNoAtr, kRetry}},
    {"MasterOpen_PauseBeforeOpen", Seq::kMasterOpen, P, 1, "", 0, {kRemoved, "Port open error!!"}},
    {"MasterOpen_PauseAfterATR", Seq::kMasterOpen, P, 2, "ATR0", 0, {kRemoved, kRetry}},
    {"MasterOpen_SlaveGoes", Seq::kMasterOpen, C, 2, "ATB?", 1, {kRemoved}},
    // The slave group, the same way round.
    {"SlaveOpen_ATI1", Seq::kSlaveOpen, C, 1, "ATI1", 1, {kRemoved, kNoAti, kRetry}},
    {"SlaveOpen_ATB", Seq::kSlaveOpen, C, 2, "ATB?", 1, {kRemoved, kNoAtb, kRetry}},
    {"SlaveOpen_ATR", Seq::kSlaveOpen, C, 3, "ATR1", 1, {kRemoved, kNoAtr, kRetry}},
    {"SlaveOpen_PauseBeforeOpen", Seq::kSlaveOpen, P, 1, "", 1, {kRemoved, "Port open error!!"}},
    {"SlaveOpen_MasterGoes", Seq::kSlaveOpen, C, 2, "ATB?", 0, {kRemoved}},
    // Paring: the silent master gets "ATQ0", "ATD=", "ATQ1", the slave
    // "ATD="; each module goes at each of its steps, and the other module
    // goes while the one on the port takes its address.
    {"Paring_MasterATQ0", Seq::kParing, C, 1, "ATQ0", 0, {kRemoved, kNoAtd, kParingFail}},
    {"Paring_MasterATD", Seq::kParing, C, 2, "ATD=001A7DDA7124", 0, {kRemoved, kNoAtd, kParingFail}},
    {"Paring_MasterATQ1", Seq::kParing, C, 3, "ATQ1", 0, {kRemoved, "Paring Success"}},
    {"Paring_SlaveATD", Seq::kParing, C, 4, "ATD=001A7DDA7113", 1, {kRemoved, kNoAtd, kParingFail}},
    {"Paring_PauseBeforeOpen", Seq::kParing, P, 1, "", 0, {kRemoved, kParingFail}},
    {"Paring_SlaveGoesAtMasterATD", Seq::kParing, C, 2, "ATD=001A7DDA7124", 1, {kRemoved, kNoAtd, kParingFail}},
    {"Paring_MasterGoesAtSlaveATD", Seq::kParing, C, 4, "ATD=001A7DDA7113", 0, {kRemoved, "Paring Success"}},
    // Both groups ready, nothing runs: the module on the library port, and
    // the other one.
    {"ParingIdle_Slave", Seq::kParingIdle, At::kIdle, 0, "", 1, {kRemoved}},
    {"ParingIdle_Master", Seq::kParingIdle, At::kIdle, 0, "", 0, {kRemoved}},
    // The connection page's Port Open on a slave with auto-connect on:
    // "ATI1", "ATB?", " Change to the Master Role ", "ATR0", 3000, "ATO1",
    // 3000; on a silent master "ATI1", "ATQ0", "ATB?", "ATQ1".
    {"ConnectOpen_ATI1", Seq::kConnectOpen, C, 1, "ATI1", 0, {kRemoved, kNoAti, kRetry}},
    {"ConnectOpen_ATB", Seq::kConnectOpen, C, 2, "ATB?", 0, {kRemoved, kNoAtb, kRetry}},
    {"ConnectOpen_ATR", Seq::kConnectOpen, C, 3, "ATR0", 0, {kToMaster, kRemoved, kNoAtr, kRetry}},
    {"ConnectOpen_ATO", Seq::kConnectOpen, C, 4, "ATO1", 0, {kToMaster, kRemoved, kNoAto, kRetry}},
    {"ConnectOpen_PauseAfterATR", Seq::kConnectOpen, P, 1, "ATR0", 0, {kToMaster, kRemoved, kNoAto, kRetry}},
    {"ConnectOpen_PauseAfterATO", Seq::kConnectOpen, P, 2, "ATO1", 0, {kToMaster, kRemoved, kRetry}},
    {"ConnectOpen_SilentATQ0", Seq::kConnectOpenSilent, C, 2, "ATQ0", 0, {kRemoved, kNoAtb, kRetry}},
    {"ConnectOpen_SilentATQ1", Seq::kConnectOpenSilent, C, 4, "ATQ1", 0, {kRemoved, kNoAtq, kRetry}},
    // Search Devices on a silent master that hides: "ATQ0", "ATH1", 3000,
    // "ATF?" and its answer, "ATQ1". Once the port has gone nothing more is
    // sent and no search is reported complete.
    {"Inquiry_ATQ0", Seq::kInquiry, C, 1, "ATQ0", 0, {kRemoved, kNoAth}},
    {"Inquiry_ATH", Seq::kInquiry, C, 2, "ATH1", 0, {kRemoved, kNoAth}},
    {"Inquiry_PauseAfterATH", Seq::kInquiry, P, 1, "ATH1", 0, {kRemoved}},
    {"Inquiry_ATF", Seq::kInquiry, C, 3, "ATF?", 0, {kRemoved}},
    {"Inquiry_ATQ1", Seq::kInquiry, C, 4, "ATQ1", 0, {kRemoved, kNoAtq}},
    // Connect: "ATA1", then 1100 ms.
    {"Connect_ATA", Seq::kConnect, C, 1, "ATA1", 0, {kRemoved, " ATA : Don't Response !! ", " Connect Fail"}},
    {"Connect_PauseAfterATA", Seq::kConnect, P, 1, "ATA1", 0, {kRemoved, " Connect Success "}},
    // Disconnect: a space, 2000, "+++", 2000, "ATH0", 3000.
    {"Disconnect_PauseAfterSpace", Seq::kDisconnect, P, 1, "", 0, {kRemoved, " Disconnect Fail "}},
    {"Disconnect_Escape", Seq::kDisconnect, C, 1, "+++", 0, {kRemoved, " Disconnect Fail "}},
    {"Disconnect_PauseAfterEscape", Seq::kDisconnect, P, 2, "+++", 0,
     {kRemoved, kNoAth, " Switch to Enters undiscoverable mode Error. ", " Disconnect Fail "}},
    {"Disconnect_ATH", Seq::kDisconnect, C, 2, "ATH0", 0,
     {kRemoved, kNoAth, " Switch to Enters undiscoverable mode Error. ", " Disconnect Fail "}},
    {"Disconnect_PauseAfterATH", Seq::kDisconnect, P, 3, "ATH0", 0, {kRemoved, " Disconnect Success "}},
    {"ConnectedIdle", Seq::kConnectedIdle, At::kIdle, 0, "", 0, {kRemoved}},
};

enum PageTab { kSettingsTab = 0, kParingTab = 1, kConnectTab = 2 };

PageTab TabOf(Seq seq) {
  switch (seq) {
    case Seq::kRead:
    case Seq::kTransmit:
    case Seq::kSave:
    case Seq::kFactory:
      return kSettingsTab;
    case Seq::kMasterOpen:
    case Seq::kSlaveOpen:
    case Seq::kParing:
    case Seq::kParingIdle:
      return kParingTab;
    default:
      return kConnectTab;
  }
}

// What module `index` holds when the sequence starts.
vmod::Settings ModuleFor(Seq seq, int index) {
  vmod::Settings s = DefaultLineModule();
  s.ATR = '0';
  s.ATO = '1';
  switch (seq) {
    case Seq::kRead:
      s.ATQ = '1';
      break;
    case Seq::kTransmit:
    case Seq::kSave:
    case Seq::kFactory:
      s.ATO = '0';  // as the factory left it: Save sends "ATO0"
      break;
    case Seq::kMasterOpen:
      s.ATR = '1';  // both slaves: the master group changes its module's role
      break;
    case Seq::kSlaveOpen:
      break;  // both masters: the slave group changes its module's role
    case Seq::kParing:
      if (index == 0) s.ATQ = '1';
      if (index == 1) s.ATR = '1';
      break;
    case Seq::kParingIdle:
      if (index == 1) s.ATR = '1';
      break;
    case Seq::kConnectOpen:
      s.ATR = '1';
      s.ATO = '0';
      break;
    case Seq::kConnectOpenSilent:
      s.ATQ = '1';
      break;
    case Seq::kInquiry:
      s.ATH = '0';
      s.ATQ = '1';
      break;
    default:
      break;
  }
  return s;
}

// Calls `visit(task directory)` for each of the serial layer's worker threads.
template <typename Visit>
void ForEachWorker(Visit visit) {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return;
  while (dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + e->d_name;
    std::string name;
    std::getline(std::ifstream(task + "/comm"), name);
    if (name == "comwire-rx" || name == "comwire-tx") visit(task);
  }
  closedir(tasks);
}
int WorkerThreads() {
  int n = 0;
  ForEachWorker([&](const std::string&) { ++n; });
  return n;
}
// CPU time the worker threads have used, in nanoseconds.
int64_t WorkerCpuNs() {
  int64_t total = 0;
  ForEachWorker([&](const std::string& task) {
    int64_t on_cpu = 0;
    std::ifstream(task + "/schedstat") >> on_cpu;
    total += on_cpu;
  });
  return total;
}

// DevInfo.cfg as the case finds it.
constexpr char kOldFile[] =
    "ATB=001A7DDA7199\nATC=1\nATD=000000000000\nATE=1\nATG=00000\nATH=1\nATK=0\nATL=3\nATM=0\n"
    "ATN=Earlier\nATO=0\nATP=1234\nATQ=0\nATR=1\nATS=0\nATX=1\n";

class UnplugTest : public pagetest::PageFixture, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    current_ = this;
    boxes_.on_box = [this](const dlg::ShownBox& box) { OnBox(box); };
    SetPauseObserver(&OnPause);
  }
  void TearDown() override {
    SetPauseObserver(nullptr);
    for (vmod::VirtualModule& module : modules_) module.SetCommandHook(nullptr);
    boxes_.on_box = nullptr;
    WatchOwnSession();
    window_.reset();
    current_ = nullptr;
    PageFixture::TearDown();
  }

  vmod::Options OptionsFor(int index, const vmod::Settings& settings) const {
    vmod::Options options = ModuleOptions(settings, index);
    // One remote device and a short inquiry.
    options.remotes = {{"00-1A-7D-DA-72-01", "Alpha"}};
    options.inquiry_first_ms = 700;
    options.inquiry_end_ms = 700;
    return options;
  }
  int ModuleCount(Seq seq) const { return TabOf(seq) == kParingTab ? 2 : 1; }

  // ---- the clock
  static void OnPause(uint32_t milliseconds) {
    if (current_ != nullptr) current_->Pause(milliseconds);
  }
  void Pause(uint32_t milliseconds) {
    if (counting_ && ++pauses_ == GetParam().n && GetParam().at == At::kPause) VanishHere();
    // The pause passes at once: the clock moves on while it runs. Not the
    // guard time before "+++": the module times it from the space it hears,
    // which may reach it only after the clock moved.
    if (GetParam().seq == Seq::kDisconnect && pauses_ == 1) return;
    pagetest::SkipPause(milliseconds);
  }
  void OnBox(const dlg::ShownBox& box) {
    // Whatever waits for the vanished module now waits out its time-out. Not
    // while the port is another module's: a reply may be on its way.
    if (box.text == QLatin1String(kRemoved) && gComStatus() == 0) testclock::MoveClockOn(kReplyTimeout + 100);
  }

  // ---- the moment
  // Counts the modules' command lines from now on; the n-th makes the device
  // go (kCommand).
  void ArmCommands() {
    const Case& c = GetParam();
    for (int i = 0; i < ModuleCount(c.seq); ++i) {
      Module(i).SetCommandHook([this, i](const std::string& line) {
        {
          std::lock_guard<std::mutex> lock(lines_mutex_);
          lines_.push_back(line);
          if (GetParam().at != At::kCommand || int(lines_.size()) != GetParam().n) return false;
          gone_line_ = line;
        }
        vanish_tick_ = gComTick();
        vanish_real_.start();
        vanished_ = true;
        const int gone = GetParam().gone;
        if (gone == i) return true;
        Module(gone).HangUp();  // the other module, not the one on the port
        return false;
      });
    }
  }
  // The device goes now, from the window thread: the line is dead but the
  // watch has not told the program yet, so the serial layer's threads can be
  // watched on the dead line first. Then the notice is let in.
  void VanishHere() {
    {
      std::lock_guard<std::mutex> lock(lines_mutex_);
      gone_line_ = lines_.empty() ? "" : lines_.back();
    }
    vanish_tick_ = gComTick();
    vanish_real_.start();
    vanished_ = true;
    const bool port_open = gComStatus() != 0;
    Module(GetParam().gone).HangUp();
    if (port_open) {
      EXPECT_EQ(WorkerThreads(), 2);
      // A measurement, not a wait: a thread that polled the dead line on
      // would burn about all of this time.
      const int64_t before = WorkerCpuNs();
      std::this_thread::sleep_for(150ms);
      worker_cpu_ms_ = double(WorkerCpuNs() - before) / 1e6;
    }
    EXPECT_TRUE(apptest::WaitUntil([this] { return Seen(kRemoved); }));
  }
  bool Seen(const char* text) const {
    for (const QString& t : BoxTexts()) {
      if (t == QLatin1String(text)) return true;
    }
    return false;
  }

  // ---- the pages
  CDeviceSetDlg* Settings() const { return window_->m_deviceSetPage; }
  // The other pages are built when first asked for.
  CDeviceParingDlg* Paring() const { return static_cast<CDeviceParingDlg*>(window_->Page(1)); }
  CDeviceConnectDlg* Connection() const { return static_cast<CDeviceConnectDlg*>(window_->Page(2)); }
  void Click(dlg::Dialog* page, int id) { page->ItemAs<dlg::BitmapButton>(id)->click(); }
  std::vector<QComboBox*> AllLists() const {
    return {Settings()->ItemAs<QComboBox>(res::IDC_COM_LIST), Paring()->ItemAs<QComboBox>(res::IDC_COM_LIST),
            Paring()->ItemAs<QComboBox>(res::IDC_SLAVE_COM_LIST),
            Connection()->ItemAs<QComboBox>(res::IDC_CONNECT_COM_LIST)};
  }
  int ParingPortOpenId(int side) const { return side == 0 ? res::IDC_PORT_OPEN : res::IDC_SLAVE_PORT_OPEN; }
  int ParingListId(int side) const { return side == 0 ? res::IDC_COM_LIST : res::IDC_SLAVE_COM_LIST; }

  // Opens what the sequence needs open, through the pages as the user does.
  void Prepare(Seq seq) {
    switch (TabOf(seq)) {
      case kSettingsTab:
        Choose(*Settings(), res::IDC_COM_LIST, kComNames[0]);
        if (seq != Seq::kRead) {
          Click(Settings(), res::IDC_PORT_OPEN);
          ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();
        }
        if (seq == Seq::kTransmit) Type(*Settings(), res::IDC_AT_COMMAND, "ATI");
        break;
      case kParingTab:
        Choose(*Paring(), res::IDC_COM_LIST, kComNames[0]);
        Choose(*Paring(), res::IDC_SLAVE_COM_LIST, kComNames[1]);
        if (seq != Seq::kMasterOpen) Click(Paring(), res::IDC_PORT_OPEN);
        if (seq != Seq::kSlaveOpen) Click(Paring(), res::IDC_SLAVE_PORT_OPEN);
        ASSERT_EQ(session_->PortOpenFlag + session_->SecondPortOpenFlag, 1u + (seq == Seq::kParing || seq == Seq::kParingIdle))
            << Boxes();
        break;
      case kConnectTab:
        Choose(*Connection(), res::IDC_CONNECT_COM_LIST, kComNames[0]);
        if (seq == Seq::kConnectOpen || seq == Seq::kConnectOpenSilent) break;
        Click(Connection(), res::IDC_PORT_OPEN);
        ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();
        if (seq == Seq::kConnect || seq == Seq::kDisconnect || seq == Seq::kConnectedIdle) {
          // As after an inquiry that listed the remote device, the caret on it.
          Connection()->AppendDeviceLine(QStringLiteral("1. 00-1A-7D-DA-72-01  Alpha"));
          auto* list = Connection()->ItemAs<QTextEdit>(res::IDC_DEVICE_LIST);
          list->setTextCursor(QTextCursor(list->document()->findBlockByNumber(0)));
          Connection()->EnterState(CDeviceConnectDlg::State::kSearched);
        }
        if (seq == Seq::kDisconnect || seq == Seq::kConnectedIdle) {
          Click(Connection(), res::IDC_CONNECT);
          ASSERT_TRUE(Connection()->IsConnected()) << Boxes();
        }
        break;
    }
    const bool connected = seq == Seq::kDisconnect || seq == Seq::kConnectedIdle;
    ASSERT_EQ(BoxTexts(), connected ? std::vector<QString>{" Connect Success "} : std::vector<QString>{});
  }

  // Starts the sequence as the user does; returns when its handler has.
  void Act(Seq seq) {
    switch (seq) {
      case Seq::kRead: return Click(Settings(), res::IDC_PORT_OPEN);
      case Seq::kTransmit: return Click(Settings(), res::IDC_TRANSMIT);
      case Seq::kSave: return Click(Settings(), res::IDC_SAVE_SETTING);
      case Seq::kFactory: return Click(Settings(), res::IDC_FACTORY_RESET);
      case Seq::kMasterOpen: return Click(Paring(), res::IDC_PORT_OPEN);
      case Seq::kSlaveOpen: return Click(Paring(), res::IDC_SLAVE_PORT_OPEN);
      case Seq::kParing: return Click(Paring(), res::IDC_PARING);
      case Seq::kConnectOpen:
      case Seq::kConnectOpenSilent: return Click(Connection(), res::IDC_PORT_OPEN);
      case Seq::kInquiry: return Click(Connection(), res::IDC_SEARCH_DEVICES);
      case Seq::kConnect:
      case Seq::kDisconnect: return Click(Connection(), res::IDC_CONNECT);
      case Seq::kParingIdle:
      case Seq::kConnectedIdle: return VanishHere();
    }
  }

  // ---- what a closed port looks like
  // Settings page: faces of Port Open, Save Setting, Factory Reset, Advanced
  // Settings, Transmit; then the enabled flags of the COM list, the line
  // controls, the settings set, the three buttons, Port Open, Transmit.
  std::string SettingsLook() const {
    std::string look;
    for (int id : {res::IDC_PORT_OPEN, res::IDC_SAVE_SETTING, res::IDC_FACTORY_RESET, res::IDC_ADVANCED_SETTINGS,
                   res::IDC_TRANSMIT}) {
      look += std::to_string(Settings()->ItemAs<dlg::BitmapButton>(id)->Face()) + ' ';
    }
    for (std::initializer_list<int> group :
         {std::initializer_list<int>{1001}, {1002, 1003, 1004, 1005, 1006, 1007}, {1008},
          {1009, 1010, 1011, 1012, 1013, 1014, 1015}, {1044, 1043, 1041}, {1025}, {1046}}) {
      int on = 0;
      for (int id : group) on += Settings()->Item(id)->isEnabled();
      look += on == 0 ? '0' : on == int(group.size()) ? '1' : '?';
    }
    return look;
  }
  // Connection page: faces of Port Open, Search, Cancel, Connect; then the
  // enabled flags of those four and of the seven port controls.
  std::string ConnectionLook() const {
    std::string look;
    for (int id : {res::IDC_PORT_OPEN, res::IDC_SEARCH_DEVICES, res::IDC_CANCEL_SEARCH, res::IDC_CONNECT}) {
      look += std::to_string(Connection()->ItemAs<dlg::BitmapButton>(id)->Face()) + ' ';
    }
    for (int id : {res::IDC_PORT_OPEN, res::IDC_SEARCH_DEVICES, res::IDC_CANCEL_SEARCH, res::IDC_CONNECT}) {
      look += Connection()->Item(id)->isEnabled() ? '1' : '0';
    }
    look += ' ';
    for (int id : {res::IDC_CONNECT_COM_LIST, res::IDC_CONNECT_BAUD_LIST, res::IDC_CONNECT_PARITY_LIST,
                   res::IDC_FLOW_ENABLED, res::IDC_FLOW_DISABLED, res::IDC_STOP_ONE, res::IDC_STOP_TWO}) {
      look += Connection()->Item(id)->isEnabled() ? '1' : '0';
    }
    return look;
  }
  // Pairing page, one group: "closed", "opening", "ready" or what it mixes.
  std::string GroupLook(int side) const {
    const PortGroupIds& ids = side == 0 ? kPortGroupIds : CDeviceParingDlg::kSlaveGroupIds;
    const int address = side == 0 ? res::IDC_MASTER_ADDRESS : res::IDC_SLAVE_ADDRESS;
    const int name = side == 0 ? res::IDC_MASTER_NAME : res::IDC_SLAVE_NAME;
    int ports = 0;
    for (int id : {ids.com, ids.baud, ids.parity, ids.flowEnabled, ids.flowDisabled, ids.stopOne, ids.stopTwo}) {
      ports += Paring()->Item(id)->isEnabled();
    }
    const bool information = Paring()->Item(address)->isEnabled() && Paring()->Item(name)->isEnabled();
    const int face = Paring()->ItemAs<dlg::BitmapButton>(ids.portOpen)->Face();
    if (ports == 7 && !information && face == res::IDB_PORT_OPEN) return "closed";
    if (ports == 0 && !information && face == res::IDB_PORT_OPEN_DARK) return "opening";
    if (ports == 0 && information && face == res::IDB_PORT_OPEN_DARK) return "ready";
    return "ports " + std::to_string(ports) + " information " + std::to_string(information) + " face " +
           std::to_string(face);
  }
  std::string ParingButtonLook() const {
    const auto* button = Paring()->ItemAs<dlg::BitmapButton>(res::IDC_PARING);
    return std::to_string(button->Face()) + (button->isEnabled() ? " on" : " off");
  }

  void ExpectClosedLook(const Case& c) {
    EXPECT_EQ(session_->BusyFlag, 0);
    switch (TabOf(c.seq)) {
      case kSettingsTab:
        EXPECT_EQ(gComStatus(), 0);
        EXPECT_EQ(session_->PortOpenFlag, 0u);
        EXPECT_EQ(session_->OpenedPortSettings.openFlag, 0u);
        EXPECT_EQ(SettingsLook(), "162 155 157 159 161 1100010");
        EXPECT_FALSE(Settings()->WaitNotice()->isVisible());
        break;
      case kParingTab: {
        // The group of the module that went is closed, the other one ready;
        // the library port is not the one that went.
        const int other = 1 - c.gone;
        EXPECT_EQ(GroupLook(c.gone), "closed");
        EXPECT_EQ(GroupLook(other), "ready");
        EXPECT_EQ(c.gone == 0 ? session_->PortOpenFlag : session_->SecondPortOpenFlag, 0u);
        EXPECT_EQ(other == 0 ? session_->PortOpenFlag : session_->SecondPortOpenFlag, 1u);
        EXPECT_EQ(ParingButtonLook(), std::to_string(res::IDB_PARING_GREY) + " off");
        if (gComStatus() != 0) {
          EXPECT_STRNE(session_->LastOpen.openedPort, kComNames[c.gone]);
        }
        break;
      }
      case kConnectTab:
        EXPECT_EQ(gComStatus(), 0);
        EXPECT_EQ(session_->PortOpenFlag, 0u);
        EXPECT_FALSE(Connection()->IsConnected());
        EXPECT_FALSE(Connection()->IsSearching());
        EXPECT_EQ(ConnectionLook(), "162 189 191 193 1000 1111111");
        break;
    }
  }

  // The device is back under its COM name, with the settings it kept: Port
  // Open works again.
  void ComeBack(const Case& c) {
    boxes_.Clear();
    vmod::VirtualModule& module = Module(c.gone);
    const vmod::Settings kept = module.CurrentSettings();
    module.Stop();
    ASSERT_TRUE(module.Start(OptionsFor(c.gone, kept))) << module.Error();
    ASSERT_TRUE(apptest::WaitUntil([this] { return Seen(kArrived); })) << Boxes();
    for (QComboBox* list : AllLists()) {
      EXPECT_TRUE(apptest::Entries(list).contains(kComNames[c.gone]));
    }
    EXPECT_EQ(BoxTexts(), std::vector<QString>{kArrived});
    boxes_.Clear();
    switch (TabOf(c.seq)) {
      case kSettingsTab:
        Choose(*Settings(), res::IDC_COM_LIST, kComNames[0]);
        Click(Settings(), res::IDC_PORT_OPEN);
        EXPECT_EQ(session_->PortOpenFlag, 1u);
        EXPECT_EQ(SettingsLook(), "203 154 156 158 160 0111111");
        break;
      case kParingTab:
        Choose(*Paring(), ParingListId(c.gone), kComNames[c.gone]);
        Click(Paring(), ParingPortOpenId(c.gone));
        EXPECT_EQ(GroupLook(c.gone), "ready");
        EXPECT_EQ(GroupLook(1 - c.gone), "ready");
        EXPECT_EQ(ParingButtonLook(), std::to_string(res::IDB_PARING) + " on");
        break;
      case kConnectTab:
        Choose(*Connection(), res::IDC_CONNECT_COM_LIST, kComNames[0]);
        Click(Connection(), res::IDC_PORT_OPEN);
        EXPECT_EQ(session_->PortOpenFlag, 1u);
        EXPECT_EQ(ConnectionLook(), "203 187 191 193 1100 0000000");
        break;
    }
    if (TabOf(c.seq) == kConnectTab && kept.ATR == '1') {
      EXPECT_EQ(BoxTexts(), std::vector<QString>{kToMaster});
    } else {
      EXPECT_TRUE(BoxTexts().empty()) << Boxes();
    }
  }

  static inline UnplugTest* current_ = nullptr;
  std::unique_ptr<CVatrolinkDlg> window_;
  bool counting_ = false;
  int pauses_ = 0;
  std::mutex lines_mutex_;
  std::vector<std::string> lines_;  // the command lines of the sequence, both modules'
  std::string gone_line_;           // written on a module's thread before vanished_
  std::atomic<bool> vanished_{false};
  uint32_t vanish_tick_ = 0;
  QElapsedTimer vanish_real_;
  double worker_cpu_ms_ = -1;
};

TEST_P(UnplugTest, TheDeviceGoesAndComesBack) {
  const Case& c = GetParam();
  for (int i = 0; i < ModuleCount(c.seq); ++i) {
    ASSERT_TRUE(StartModuleWith(i, OptionsFor(i, ModuleFor(c.seq, i))));
  }
  window_ = std::make_unique<CVatrolinkDlg>();
  WatchWindowSession(*window_);
  window_->show();
  if (TabOf(c.seq) != kSettingsTab) window_->m_tab->Select(TabOf(c.seq));
  std::ofstream(kSettingsFileName) << kOldFile;
  Prepare(c.seq);
  if (HasFatalFailure()) return;
  boxes_.Clear();
  ArmCommands();
  counting_ = true;

  Act(c.seq);

  counting_ = false;
  const uint32_t end_tick = gComTick();
  ASSERT_TRUE(vanished_.load()) << "the sequence never reached this step; boxes " << Boxes();
  EXPECT_EQ(gone_line_, c.line);
  EXPECT_LE(end_tick - vanish_tick_, kMostTicksAfter);
  EXPECT_LE(vanish_real_.elapsed(), kMostRealMsAfter);
  if (c.at == At::kIdle) {
    EXPECT_TRUE(apptest::WaitUntil([this] { return Seen(kRemoved); }));
  }

  std::vector<QString> boxes;
  for (const char* text : c.boxes) boxes.push_back(QString::fromLatin1(text));
  EXPECT_EQ(BoxTexts(), boxes);
  for (const dlg::ShownBox& box : boxes_.Boxes()) {
    if (box.text == QLatin1String(kRemoved)) {
      EXPECT_EQ(box.icon, dlg::BoxIcon::Information);
    }
    // Why the port did not open: the device is not there any more.
    if (box.text.startsWith(QLatin1String("Port "))) {
      EXPECT_TRUE(box.detail.startsWith(QLatin1String(kComNames[c.gone]) + " is not there"))
          << box.detail.toStdString();
    }
  }
  if (worker_cpu_ms_ >= 0) {
    EXPECT_LT(worker_cpu_ms_, 30.0) << "a worker thread spins on the dead line";
  }

  ExpectClosedLook(c);
  // The search's last command was the one its module went at.
  if (c.seq == Seq::kInquiry && (c.at == At::kPause || c.n >= 3)) {
    EXPECT_EQ(std::string(session_->Buffers.CommandText()), gone_line_ + "\r");
  }
  if (c.seq == Seq::kTransmit) {
    EXPECT_EQ(Settings()->ItemAs<QTextEdit>(res::IDC_LOG)->toPlainText(), "None Response");
  }
  for (QComboBox* list : AllLists()) {
    EXPECT_FALSE(apptest::Entries(list).contains(kComNames[c.gone]));
  }
  // DevInfo.cfg: Save Setting rewrites it whole with what the module
  // acknowledged; nothing else touches it.
  if (c.seq == Seq::kSave) {
    EXPECT_EQ(ReadFile(kSettingsFileName), FileOf(session_->ConfirmedSettings));
  } else {
    EXPECT_EQ(ReadFile(kSettingsFileName), kOldFile);
  }

  ComeBack(c);
}

INSTANTIATE_TEST_SUITE_P(Pages, UnplugTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace unplug_test
