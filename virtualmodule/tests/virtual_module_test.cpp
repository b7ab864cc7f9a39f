// The virtual module keeps its promises: echo shape, replies, silence while
// the line settings differ, quiet mode, factory reset, inquiry shape, data
// mode, scripted faults.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "virtual_module.h"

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

  void Line(speed_t speed, bool two_stop, bool rtscts) {
    termios t{};
    ASSERT_EQ(tcgetattr(fd_, &t), 0);
    cfmakeraw(&t);
    cfsetspeed(&t, speed);
    t.c_cflag = two_stop ? (t.c_cflag | CSTOPB) : (t.c_cflag & ~CSTOPB);
    t.c_cflag = rtscts ? (t.c_cflag | CRTSCTS) : (t.c_cflag & ~CRTSCTS);
    ASSERT_EQ(tcsetattr(fd_, TCSANOW, &t), 0);
    tcflush(fd_, TCIOFLUSH);
  }

  void Write(const std::string& s) {
    ASSERT_EQ(::write(fd_, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }

  // Reads until the text received ends with `end` or `ms` real milliseconds
  // pass; returns everything read.
  std::string ReadUntil(const std::string& end, int ms = 3000) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) break;
      char buf[512];
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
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

vmod::Options Unregistered() {
  vmod::Options o;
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

}  // namespace
