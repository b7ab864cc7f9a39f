// The virtual module keeps its promises: echo shape, replies, silence while
// the line settings differ, quiet mode, factory reset, inquiry shape, data
// mode, scripted faults, the radio between modules.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "virtual_module.h"
#include "comwire.h"
#include "portmap.h"

namespace {

using namespace std::chrono_literals;

// The host's end of the line: the slave, opened raw with chosen settings.
class Host {
 public:
  explicit Host(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  ~Host() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  void Line(speed_t speed, bool two_stop, bool rtscts, bool flush = true) {
    termios t{};
    ASSERT_EQ(tcgetattr(fd_, &t), 0);
    cfmakeraw(&t);
    cfsetspeed(&t, speed);
    t.c_cflag = two_stop ? (t.c_cflag | CSTOPB) : (t.c_cflag & ~CSTOPB);
    t.c_cflag = rtscts ? (t.c_cflag | CRTSCTS) : (t.c_cflag & ~CRTSCTS);
    ASSERT_EQ(tcsetattr(fd_, TCSANOW, &t), 0);
    if (flush) tcflush(fd_, TCIOFLUSH);
  }

  void Write(const std::string& s) {
    ASSERT_EQ(::write(fd_, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }

  // Reads while `more(received)` holds, at most `ms` real milliseconds.
  template <typename More>
  std::string ReadWhile(More more, int ms) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (more(got)) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
      char c;
      if (::read(fd_, &c, 1) != 1) break;
      got += c;
    }
    return got;
  }

  // Reads until the text received ends with `end`.
  std::string ReadUntil(const std::string& end, int ms = 3000) {
    return ReadWhile(
        [&](const std::string& got) {
          return got.size() < end.size() ||
                 got.compare(got.size() - end.size(), end.size(), end) != 0;
        },
        ms);
  }

  // Reads `count` bytes.
  std::string Read(std::size_t count, int ms = 3000) {
    return ReadWhile([&](const std::string& got) { return got.size() < count; }, ms);
  }

  // Whatever arrives within `ms` (for checks of silence and for guard times,
  // which are silence by definition).
  std::string Quiet(int ms) {
    return ReadWhile([](const std::string&) { return true; }, ms);
  }

  // Sends a command line and returns the whole answer up to `end`.
  std::string Ask(const std::string& line, const std::string& end = "OK\r\n", int ms = 3000) {
    Write(line + "\r");
    return ReadUntil(end, ms);
  }

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The module's pauses run this much faster than real time; a 500-tick silence
// window stays at 200 ms real.
constexpr uint32_t kSpeed = 250;
// Close to the 32-bit wrap, so that the module's timings cross it.
constexpr uint32_t kStartTick = 0xFFFFF000u;
int RealMs(uint32_t ticks) { return static_cast<int>(ticks * 100 / kSpeed); }

vmod::Options Unregistered() {
  vmod::Options o;
  o.speed_percent = kSpeed;
  o.register_port = false;
  o.address = "00-1A-7D-DA-71-13";
  return o;
}

// A started module and a host that opened it at the module's factory line
// settings (19200 baud, one stop bit, RTS/CTS).
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWith(Unregistered()); }

  void StartWith(const vmod::Options& o) {
    module_.Stop();
    host_.reset();
    gComSetTestClock(kStartTick, kSpeed);
    ASSERT_TRUE(module_.Start(o)) << module_.Error();
    host_ = std::make_unique<Host>(module_.SlavePath());
    ASSERT_TRUE(host_->ok());
    host_->Line(B19200, false, true);
  }

  vmod::VirtualModule module_;
  std::unique_ptr<Host> host_;
};

TEST_F(ModuleTest, EchoesTheLineThenCrLfBeforeTheReply) {
  EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n");
  EXPECT_EQ(host_->Ask("ATB?"), "ATB?\r\r\n00-1A-7D-DA-71-13\r\nOK\r\n");
  EXPECT_EQ(host_->Ask("ATX", "ERROR\r\n"), "ATX\r\r\nERROR\r\n");
  // Echo off: the reply alone.
  EXPECT_EQ(host_->Ask("ATE0"), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(host_->Ask("ATN?"), "Serial Adaptor\r\nOK\r\n");
  EXPECT_EQ(module_.GetTranscript().bytes, "AT\rATB?\rATX\rATE0\rATN?\r");
}

TEST_F(ModuleTest, SetCommandsCheckTheirValues) {
  struct Case {
    const char* line;
    bool ok;
  };
  const Case cases[] = {
      {"ATN=VATROHOST2", true}, {"ATN=", false},          {"ATN=a,b", false},
      {"ATP=1234", true},       {"ATP=12a4", false},      {"ATP=123456789", false},
      {"ATD001A7DDA7201", false}, {"ATD=001A7DDA7201", true}, {"ATD=00-1A-7D", false},
      {"ATG=60", true},         {"ATG=123456", false},    {"ATL5", true},
      {"ATL9", false},          {"ATM3", false},          {"ATR0", true},
      {"ATR2", false},          {"ATB=001A7DDA7201", false}, {"ATZ1", false},
      {"ATW1", false},          {"BT", false},
  };
  for (const Case& c : cases) {
    vmod::Settings before = module_.CurrentSettings();
    std::string reply = host_->Ask(c.line, c.ok ? "OK\r\n" : "ERROR\r\n");
    EXPECT_EQ(reply, std::string(c.line) + "\r\r\n" + (c.ok ? "OK\r\n" : "ERROR\r\n")) << c.line;
    if (!c.ok) {
      EXPECT_EQ(module_.CurrentSettings(), before) << c.line;
    }
    // Settling after a role change: wait until the module listens again.
    ASSERT_TRUE(module_.WaitForMode(vmod::Mode::kCommand, 5s));
    if (std::string(c.line) == "ATL5") {
      host_->Line(B115200, false, true);
    }
  }
  vmod::Settings s = module_.CurrentSettings();
  EXPECT_EQ(s.ATN, "VATROHOST2");
  EXPECT_EQ(s.ATP, "1234");
  EXPECT_EQ(s.ATD, "00-1A-7D-DA-72-01");
  EXPECT_EQ(s.ATG, "00060");
  EXPECT_EQ(s.ATL, '5');
  EXPECT_EQ(s.ATR, '0');
}

TEST_F(ModuleTest, Ati1AnswersOkThenOneDumpLinePerSetting) {
  std::string reply = host_->Ask("ATI1", "ATX=1,Escape Sequence (0:Off 1:On)\r\n");
  const std::string head = "ATI1\r\r\nOK\r\nATB=00-1A-7D-DA-71-13,";
  ASSERT_EQ(reply.compare(0, head.size(), head), 0) << reply;
  for (const char* line : {"\r\nATC=1,", "\r\nATD=00-00-00-00-00-00,", "\r\nATG=00000,",
                           "\r\nATL=2,", "\r\nATN=Serial Adaptor,", "\r\nATP=5807,",
                           "\r\nATQ=0,", "\r\nATR=1,"}) {
    EXPECT_NE(reply.find(line), std::string::npos) << line;
  }
  std::size_t lines = 0;
  for (std::size_t p = reply.find("\r\nAT"); p != std::string::npos; p = reply.find("\r\nAT", p + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 16u);
}


TEST_F(ModuleTest, StaysSilentWhileTheHostsLineSettingsDiffer) {
  struct Case {
    const char* what;
    speed_t speed;
    bool two_stop;
    bool rtscts;
  };
  const Case cases[] = {
      {"baud", B115200, false, true},
      {"stop bits", B19200, true, true},
      {"flow control", B19200, false, false},
  };
  for (const Case& c : cases) {
    module_.ClearTranscript();
    host_->Line(c.speed, c.two_stop, c.rtscts);
    EXPECT_FALSE(module_.LineMatches()) << c.what;
    host_->Write("ATI1\r");
    ASSERT_TRUE(module_.WaitFor([](const vmod::Transcript& t) { return t.garbled == 5; }, 3s))
        << c.what;
    // Back at the module's settings: the first thing the host hears is the
    // answer to its next line, so nothing came for the garbled one.
    host_->Line(B19200, false, true, /*flush=*/false);
    EXPECT_TRUE(module_.LineMatches());
    EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n") << c.what;
    EXPECT_EQ(module_.GetTranscript().Lines(), std::vector<std::string>{"AT"}) << c.what;
  }
}

TEST_F(ModuleTest, LineSettingsChangeRightAfterTheOk) {
  struct Case {
    const char* line;
    speed_t speed;
    bool two_stop;
    bool rtscts;
  };
  const Case cases[] = {
      {"ATL5", B115200, false, true},
      {"ATK1", B115200, true, true},
      {"ATC0", B115200, true, false},  // also restarts the radio: deaf for a while
      {"ATM2", B115200, true, false},  // parity cannot be seen on a pty
  };
  for (const Case& c : cases) {
    // The OK still comes at the old settings.
    EXPECT_EQ(host_->Ask(c.line), std::string(c.line) + "\r\r\nOK\r\n");
    ASSERT_TRUE(module_.WaitForMode(vmod::Mode::kCommand, 5s));
    EXPECT_FALSE(module_.LineMatches() && std::string(c.line) != "ATM2") << c.line;
    host_->Line(c.speed, c.two_stop, c.rtscts);
    EXPECT_TRUE(module_.LineMatches()) << c.line;
    EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n") << c.line;
  }
}

TEST_F(ModuleTest, QuietModeAnswersOnlyAtiAndAtq) {
  EXPECT_EQ(host_->Ask("ATQ1"), "ATQ1\r\r\nOK\r\n");
  // ATB? gets its echo only; the ATI line that follows is answered whole.
  host_->Write("ATB?\r");
  std::string got = host_->Ask("ATI");
  EXPECT_EQ(got, "ATB?\r\r\nATI\r\r\nVirtual BT Serial Module, firmware 1.0\r\nOK\r\n");
  std::string dump = host_->Ask("ATI1", "Escape Sequence (0:Off 1:On)\r\n");
  EXPECT_NE(dump.find("\r\nATQ=1,"), std::string::npos);
  // Set commands still take effect, silently.
  host_->Write("ATN=QUIET\r");
  EXPECT_EQ(host_->Ask("ATQ0"), "ATN=QUIET\r\r\nATQ0\r\r\nOK\r\n");
  EXPECT_EQ(host_->Ask("ATN?"), "ATN?\r\r\nQUIET\r\nOK\r\n");
}

TEST_F(ModuleTest, FactoryResetAnswersThenRestartsDeafWithFactoryValues) {
  vmod::Settings custom = vmod::Settings::Factory();
  custom.ATL = '5';
  custom.ATC = '0';
  custom.ATN = "VATROHOST2";
  custom.ATQ = '0';
  custom.ATR = '0';
  module_.SetSettings(custom);
  host_->Line(B115200, false, false);
  EXPECT_EQ(host_->Ask("ATZ0"), "ATZ0\r\r\nOK\r\n");
  EXPECT_EQ(module_.CurrentMode(), vmod::Mode::kBusy);
  // Already at the factory line settings, but the module is still restarting.
  host_->Line(B19200, false, true);
  host_->Write("AT\r");
  ASSERT_TRUE(module_.WaitForBytes("ATZ0\rAT\r", 2s));
  ASSERT_TRUE(module_.WaitForMode(vmod::Mode::kCommand, 5s));
  EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n");
  EXPECT_EQ(module_.GetTranscript().Count("AT"), 1u);
  vmod::Settings expected = vmod::Settings::Factory();
  expected.ATB = "00-1A-7D-DA-71-13";
  EXPECT_EQ(module_.CurrentSettings(), expected);
}

TEST_F(ModuleTest, DeafWhileTheRadioRestartsAfterARoleChange) {
  // The line behind the role change, even in the same write, is not heard.
  host_->Write("ATR0\rATB?\r");
  EXPECT_EQ(host_->ReadUntil("OK\r\n"), "ATR0\r\r\nOK\r\n");
  ASSERT_TRUE(module_.WaitForMode(vmod::Mode::kCommand, 5s));
  EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n");
  EXPECT_EQ(module_.GetTranscript().Lines(), (std::vector<std::string>{"ATR0", "AT"}));
  // Setting the same role again is no change: no restart.
  EXPECT_EQ(host_->Ask("ATR0"), "ATR0\r\r\nOK\r\n");
  EXPECT_EQ(module_.CurrentMode(), vmod::Mode::kCommand);
}

TEST_F(ModuleTest, AClockMovedOnEndsADeafSpellBeforeTheNextLine) {
  // A test skips a pause by moving the clock on: the restart is over in
  // ticks, so the line that comes next is heard, although the module's own
  // poll bound (in real time) has not run out yet.
  EXPECT_EQ(host_->Ask("ATR0"), "ATR0\r\r\nOK\r\n");
  ASSERT_EQ(module_.CurrentMode(), vmod::Mode::kBusy);
  gComSetTestClock(gComTick() + 3000, kSpeed);
  EXPECT_EQ(host_->Ask("AT", "OK\r\n", 300), "AT\r\r\nOK\r\n");
  EXPECT_EQ(module_.GetTranscript().Lines(), (std::vector<std::string>{"ATR0", "AT"}));
}

TEST_F(ModuleTest, CommandHookMakesTheDeviceVanishAtTheCommandItChooses) {
  std::vector<std::string> seen;  // under the module's lock
  module_.SetCommandHook([&](const std::string& line) {
    seen.push_back(line);
    return seen.size() == 2;
  });
  EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n");
  host_->Write("ATB?\r");
  ASSERT_TRUE(module_.WaitForMode(vmod::Mode::kVanished, 2s));
  pollfd p{host_->fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 2000), 1);
  EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
  EXPECT_EQ(module_.GetTranscript().Lines(), (std::vector<std::string>{"AT", "ATB?"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"AT", "ATB?"}));
  // A new start is a new device: the hook is gone with the old one.
  StartWith(Unregistered());
  EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n");
  EXPECT_EQ(host_->Ask("ATB?"), "ATB?\r\r\n00-1A-7D-DA-71-13\r\nOK\r\n");
  EXPECT_EQ(seen.size(), 2u);
}

// Master role first (the role change restarts the radio for a moment).
void MakeMaster(Host& host, vmod::VirtualModule& module) {
  ASSERT_EQ(host.Ask("ATR0"), "ATR0\r\r\nOK\r\n");
  ASSERT_TRUE(module.WaitForMode(vmod::Mode::kCommand, 5s));
}

TEST_F(ModuleTest, InquiryListsDevicesWithPausesAndEndsWithFound) {
  EXPECT_EQ(host_->Ask("ATF?", "ERROR\r\n"), "ATF?\r\r\nERROR\r\n");  // slave role
  MakeMaster(*host_, module_);
  EXPECT_EQ(host_->Ask("ATF?"), "ATF?\r\r\nOK\r\n");
  const std::string expected[] = {
      "1. 00-1A-7D-DA-72-01  Barcode Reader\r\n",
      "2. 00-1A-7D-DA-72-02  Serial Printer\r\n",
      "3. 00-1A-7D-DA-72-03  Data Logger\r\n",
      "Inquiry End. 3 Device(s) Found.\r\n",
  };
  auto last = std::chrono::steady_clock::now();
  for (const std::string& line : expected) {
    EXPECT_EQ(host_->ReadUntil("\r\n", 5000), line);
    auto now = std::chrono::steady_clock::now();
    // Each line comes on its own, well past the 500 ms silence window.
    EXPECT_GE(now - last, std::chrono::milliseconds(RealMs(500))) << line;
    last = now;
  }
  EXPECT_EQ(module_.CurrentMode(), vmod::Mode::kCommand);
}

TEST_F(ModuleTest, AtCancelsTheInquiry) {
  MakeMaster(*host_, module_);
  EXPECT_EQ(host_->Ask("ATF?"), "ATF?\r\r\nOK\r\n");
  EXPECT_EQ(host_->ReadUntil("\r\n", 5000), "1. 00-1A-7D-DA-72-01  Barcode Reader\r\n");
  EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n");
  EXPECT_EQ(module_.CurrentMode(), vmod::Mode::kCommand);
  vmod::Options o = Unregistered();
  EXPECT_EQ(host_->Quiet(RealMs(o.inquiry_gap_ms + o.inquiry_end_ms) + 300), "");
}

TEST_F(ModuleTest, ConnectsAndEscapesWithGuardTimes) {
  EXPECT_EQ(host_->Ask("ATA1", "ERROR\r\n"), "ATA1\r\r\nERROR\r\n");  // slave role
  MakeMaster(*host_, module_);
  EXPECT_EQ(host_->Ask("ATA4", "ERROR\r\n"), "ATA4\r\r\nERROR\r\n");  // three remotes
  EXPECT_EQ(host_->Ask("ATA2"), "ATA2\r\r\nOK\r\n");
  EXPECT_EQ(module_.CurrentMode(), vmod::Mode::kData);
  ASSERT_TRUE(module_.SendFromRemote("hi"));
  EXPECT_EQ(host_->ReadUntil("hi"), "hi");
  // "+++" straight after data is data.
  host_->Write("ATB?\r+++");
  ASSERT_TRUE(module_.WaitFor([](const vmod::Transcript& t) { return t.data.size() >= 5; }, 2s));
  EXPECT_EQ(host_->Quiet(RealMs(1000) + 200), "");
  // Silence, "+++", silence: back in command mode with OK.
  host_->Write("+++");
  EXPECT_EQ(host_->ReadUntil("OK\r\n"), "OK\r\n");
  EXPECT_EQ(module_.CurrentMode(), vmod::Mode::kCommand);
  vmod::Transcript t = module_.GetTranscript();
  EXPECT_EQ(t.data, "ATB?\r+++");
  EXPECT_EQ(t.Lines().back(), "+++");
  EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n");
}

TEST_F(ModuleTest, EscapeIsIgnoredWhileSwitchedOff) {
  MakeMaster(*host_, module_);
  ASSERT_EQ(host_->Ask("ATX0"), "ATX0\r\r\nOK\r\n");
  ASSERT_EQ(host_->Ask("ATA1"), "ATA1\r\r\nOK\r\n");
  EXPECT_EQ(host_->Quiet(RealMs(1000) + 200), "");
  host_->Write("+++");
  EXPECT_EQ(host_->Quiet(RealMs(1000) + 300), "");
  EXPECT_EQ(module_.CurrentMode(), vmod::Mode::kData);
  host_->Write("x");
  ASSERT_TRUE(module_.WaitFor([](const vmod::Transcript& t) { return t.data == "+++x"; }, 2s));
}

TEST_F(ModuleTest, ScriptedFaultsShapeTheReply) {
  const std::string echo = "ATB?\r\r\n";
  const std::string reply = "00-1A-7D-DA-71-13\r\nOK\r\n";

  // Error, and a fault that hits twice then lets go.
  module_.ScriptFault("ATB?", {vmod::FaultKind::kError, 0, 0, 0, 2});
  EXPECT_EQ(host_->Ask("ATB?", "ERROR\r\n"), echo + "ERROR\r\n");
  EXPECT_EQ(host_->Ask("ATN?"), "ATN?\r\r\nSerial Adaptor\r\nOK\r\n");  // other prefix
  EXPECT_EQ(host_->Ask("ATB?", "ERROR\r\n"), echo + "ERROR\r\n");
  EXPECT_EQ(host_->Ask("ATB?"), echo + reply);

  // No answer: the next line's answer is the first thing heard.
  module_.ScriptFault("ATB", {vmod::FaultKind::kNoAnswer});
  host_->Write("ATB?\r");
  EXPECT_EQ(host_->Ask("AT"), "AT\r\r\nOK\r\n");

  // Split: a pause longer than the 500 ms window inside the reply.
  module_.ScriptFault("ATB?", {vmod::FaultKind::kSplit, 1000, 0, echo.size() + 5});
  host_->Write("ATB?\r");
  EXPECT_EQ(host_->ReadUntil(echo + "00-1A"), echo + "00-1A");
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(host_->ReadUntil("OK\r\n"), reply.substr(5));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(RealMs(500)));

  // Late: nothing before the program's 2 s time-out has run out.
  module_.ScriptFault("ATB?", {vmod::FaultKind::kLate});
  t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(host_->Ask("ATB?", "OK\r\n", 5000), echo + reply);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(RealMs(2000)));

  // Garbage: echo, then noise without a line end.
  module_.ScriptFault("ATB?", {vmod::FaultKind::kGarbage, 0, 20});
  host_->Write("ATB?\r");
  std::string got = host_->Read(echo.size() + 20);
  ASSERT_EQ(got.size(), echo.size() + 20);
  EXPECT_EQ(got.compare(0, echo.size(), echo), 0);
  EXPECT_EQ(got.find('\n', echo.size()), std::string::npos);

  // Over-long: a value line longer than any buffer of the program.
  module_.ScriptFault("ATB?", {vmod::FaultKind::kOverLong, 0, 6000});
  got = host_->Ask("ATB?", "\r\nOK\r\n");
  EXPECT_EQ(got.size(), echo.size() + 6000 + 6);
}

TEST_F(ModuleTest, HangUpMakesTheDeviceVanish) {
  module_.ScriptFault("ATI", {vmod::FaultKind::kHangUp});
  host_->Write("ATI1\r");
  ASSERT_TRUE(module_.WaitForMode(vmod::Mode::kVanished, 2s));
  pollfd p{host_->fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 2000), 1);
  EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
  char c;
  EXPECT_LE(::read(host_->fd(), &c, 1), 0);
  module_.Stop();
  EXPECT_FALSE(module_.Running());
}

// Modules of one process hear each other over a shared radio.
class RadioTest : public ::testing::Test {
 protected:
  static constexpr char kA[] = "00-1A-7D-DA-71-20";
  static constexpr char kB[] = "00-1A-7D-DA-71-21";
  static constexpr char kC[] = "00-1A-7D-DA-71-22";

  struct Station {
    vmod::VirtualModule module;
    std::unique_ptr<Host> host;  // at the factory line
  };

  void SetUp() override { gComSetTestClock(kStartTick, kSpeed); }

  static vmod::Settings Role(char atr) {
    vmod::Settings s = vmod::Settings::Factory();
    s.ATR = atr;
    return s;
  }

  Station& Add(const char* address, const vmod::Settings& initial,
               std::vector<vmod::RemoteDevice> remotes = {}) {
    vmod::Options o = Unregistered();
    o.address = address;
    o.initial = initial;
    o.remotes = std::move(remotes);
    auto st = std::make_unique<Station>();
    EXPECT_TRUE(st->module.Start(o)) << st->module.Error();
    st->host = std::make_unique<Host>(st->module.SlavePath());
    EXPECT_TRUE(st->host->ok());
    st->host->Line(B19200, false, true);
    stations_.push_back(std::move(st));
    return *stations_.back();
  }

  std::vector<std::unique_ptr<Station>> stations_;
};

TEST_F(RadioTest, InquiryListsDiscoverableModulesAfterTheConfiguredRemotes) {
  Station& a = Add(kA, Role('0'), {{"00-1A-7D-DA-72-01", "Barcode Reader"}});
  vmod::Settings b = Role('1');
  b.ATN = "Left Scanner";
  Add(kB, b);
  vmod::Settings c = Role('1');
  c.ATN = "Hidden";
  c.ATH = '0';
  Add(kC, c);
  EXPECT_EQ(a.host->Ask("ATF?"), "ATF?\r\r\nOK\r\n");
  for (const char* line : {"1. 00-1A-7D-DA-72-01  Barcode Reader\r\n",
                           "2. 00-1A-7D-DA-71-21  Left Scanner\r\n",
                           "Inquiry End. 2 Device(s) Found.\r\n"}) {
    EXPECT_EQ(a.host->ReadUntil("\r\n", 5000), line);
  }
}

TEST_F(RadioTest, AtaLinksTwoModulesBothWaysUntilAnEscapeOnEitherSide) {
  struct Case {
    const char* what;
    bool initiator_escapes;
  };
  const Case cases[] = {{"the master escapes", true}, {"the slave escapes", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stations_.clear();
    Station& a = Add(kA, Role('0'), {{"00-1A-7D-DA-72-01", "Barcode Reader"}});
    Station& b = Add(kB, Role('1'));
    // Line 2 (after the configured remote) is the module; no inquiry needed.
    EXPECT_EQ(a.host->Ask("ATA2"), "ATA2\r\r\nOK\r\n");
    EXPECT_EQ(a.module.LinkedTo(), kB);
    EXPECT_EQ(b.module.LinkedTo(), kA);
    ASSERT_TRUE(b.module.WaitForMode(vmod::Mode::kData, 2s));
    a.host->Write("hello\r");
    EXPECT_EQ(b.host->ReadUntil("hello\r"), "hello\r");
    b.host->Write("ATB?\r");  // data now, not a command
    EXPECT_EQ(a.host->ReadUntil("ATB?\r"), "ATB?\r");

    Station& x = c.initiator_escapes ? a : b;
    Station& y = c.initiator_escapes ? b : a;
    EXPECT_EQ(x.host->Quiet(RealMs(1000) + 200), "");
    x.host->Write("+++");
    EXPECT_EQ(x.host->ReadUntil("OK\r\n"), "OK\r\n");
    EXPECT_EQ(y.module.LinkedTo(), "");
    // The other end drops to command mode without a word (nor the pluses).
    ASSERT_TRUE(y.module.WaitForMode(vmod::Mode::kCommand, 2s));
    EXPECT_EQ(y.host->Ask("AT"), "AT\r\r\nOK\r\n");
    EXPECT_EQ(x.host->Ask("AT"), "AT\r\r\nOK\r\n");
  }
}

TEST_F(RadioTest, BondedMasterLinksByItselfWhenItsRadioStarts) {
  struct Case {
    const char* what;
    char master_ato;       // '0' auto-connect on
    const char* peer_atd;  // the peer's bonded address
    char peer_atr;
    bool peer_first;
    bool linked;
    const char* restart;  // a line that restarts the master's radio, then linked
  };
  const Case cases[] = {
      {"bonded pair", '0', kA, '1', true, true, nullptr},
      {"bonded pair, slave starts later", '0', kA, '1', false, true, nullptr},
      {"auto-connect off", '1', kA, '1', true, false, "ATO0"},
      {"peer bonded elsewhere", '0', kC, '1', true, false, nullptr},
      {"peer in the master role", '0', kA, '0', true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stations_.clear();
    vmod::Settings master = Role('0');
    master.ATO = c.master_ato;
    master.ATD = kB;
    vmod::Settings peer = Role(c.peer_atr);
    peer.ATD = c.peer_atd;
    Station* a = nullptr;
    Station* b = nullptr;
    if (c.peer_first) b = &Add(kB, peer);
    a = &Add(kA, master);
    if (!c.peer_first) b = &Add(kB, peer);
    // The radio decides at the start, before either thread runs on.
    EXPECT_EQ(a->module.LinkedTo(), c.linked ? kB : "");
    if (c.restart) {
      EXPECT_EQ(a->host->Ask(c.restart), std::string(c.restart) + "\r\r\nOK\r\n");
      ASSERT_TRUE(a->module.WaitForMode(vmod::Mode::kData, 5s));
      EXPECT_EQ(a->module.LinkedTo(), kB);
    } else if (!c.linked) {
      EXPECT_EQ(a->host->Ask("AT"), "AT\r\r\nOK\r\n");
      continue;
    }
    ASSERT_TRUE(a->module.WaitForMode(vmod::Mode::kData, 2s));
    ASSERT_TRUE(b->module.WaitForMode(vmod::Mode::kData, 2s));
    a->host->Write("ping");
    EXPECT_EQ(b->host->ReadUntil("ping"), "ping");
  }
}

// COM links in a port map of the test's own.
class ComLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vmod-map-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    gComSetTestClock(kStartTick, kSpeed);
  }
  void TearDown() override {
    gComClose();
    std::filesystem::remove_all(dir_);
  }

  static vmod::Options Named(const std::string& name) {
    vmod::Options o;
    o.com_name = name;
    o.speed_percent = kSpeed;
    return o;
  }

  std::string dir_;
};

TEST_F(ComLinkTest, RegistersTheSlaveAndRemovesTheLinkAtStop) {
  vmod::VirtualModule named, clash, automatic;
  ASSERT_TRUE(named.Start(Named("COM7"))) << named.Error();
  std::string device;
  ASSERT_TRUE(portmap::Resolve("COM7", device));
  EXPECT_EQ(std::filesystem::canonical(device), std::filesystem::canonical(named.SlavePath()));

  EXPECT_FALSE(clash.Start(Named("COM7")));
  EXPECT_NE(clash.Error().find("COM7 is taken"), std::string::npos) << clash.Error();
  EXPECT_FALSE(clash.Start(Named("COM100")));

  ASSERT_TRUE(automatic.Start(Named(""))) << automatic.Error();
  EXPECT_NE(automatic.ComName(), "");
  EXPECT_NE(automatic.ComName(), "COM7");

  named.Stop();
  EXPECT_FALSE(portmap::Resolve("COM7", device));
  // A link left behind by a module that died is taken over.
  ASSERT_EQ(::symlink("/dev/pts/999999", (portmap::MapDirectory() + "/COM7").c_str()), 0);
  ASSERT_TRUE(clash.Start(Named("COM7"))) << clash.Error();
}

TEST_F(ComLinkTest, ComwireTalksToTheModuleThroughItsComName) {
  vmod::VirtualModule module;
  ASSERT_TRUE(module.Start(Named("COM5"))) << module.Error();
  uint8_t reply[4096] = {};
  int32_t length = 0;
  auto ask = [&](const std::string& line) {
    std::fill(std::begin(reply), std::end(reply), 0);
    length = 0;
    EXPECT_EQ(VatroBT_CmdPk(reinterpret_cast<const uint8_t*>(line.data()),
                            static_cast<uint32_t>(line.size())), 1);
    return VatroBT_WaitResponse(reply, &length, 2);
  };
  // Factory line: 19200 baud, RTS/CTS (flow flags 6).
  ASSERT_EQ(gComOpen("COM5", 8, 0, 0, 19200, 6), 1);
  ASSERT_EQ(ask("ATB?\r"), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), static_cast<std::size_t>(length)),
            module.CurrentSettings().ATB + "\r\nOK\r\n");
  // Reopened without flow control: the module hears garbage and stays silent.
  gComClose();
  ASSERT_EQ(gComOpen("COM5", 8, 0, 0, 19200, 0), 1);
  EXPECT_EQ(ask("ATB?\r"), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(module.GetTranscript().garbled, 5u);
  // And back again: the slave stayed usable across the reopens.
  gComClose();
  ASSERT_EQ(gComOpen("COM5", 8, 0, 0, 19200, 6), 1);
  ASSERT_EQ(ask("AT\r"), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply)), "OK\r\n");
}

}  // namespace
