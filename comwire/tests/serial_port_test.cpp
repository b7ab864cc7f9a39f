#include <gtest/gtest.h>
#include <sys/file.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <thread>

#include "comwire.h"
#include "port_name.h"
#include "pty_module.h"
#include "temp_dir.h"
#include "test_support.h"
#include "unprivileged.h"

namespace {

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(module.ok()); }
  void TearDown() override { gComClose(); }

  static int Open(const char* name = "COM7", uint8_t flow = 0, uint32_t baud = 9600,
                  uint8_t stop_bits = 0) {
    return gComOpen(name, 8, 0, stop_bits, baud, flow);
  }
  // Reads what arrives until `size` bytes are in or 3 s pass.
  static std::string ReadAll(size_t size) {
    std::string got;
    uint8_t buf[2067];
    WaitUntil([&] {
      got.append(reinterpret_cast<char*>(buf), gComRead(buf));
      return got.size() >= size;
    });
    return got;
  }

  ScopedConfigHome home;
  PtyModule module{"COM7"};
};

TEST(PortNames, WindowsDevicePathPrefixesNamesOfFiveCharacters) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {{"COM1", "COM1"}, {"COM9", "COM9"}, {"COM10", "\\\\.\\COM10"}, {"COM12", "\\\\.\\COM12"}};
  for (const Case& c : cases) {
    char path[50];
    comwire::WindowsDevicePath(c.name, path, sizeof path);
    EXPECT_STREQ(path, c.path);
  }
}

TEST_F(PortTest, RefusedNamesLeaveNothingOpen) {
  std::filesystem::create_symlink("/dev/pts/999999", home.MapDir() + "/COM43");
  std::filesystem::create_symlink("/etc/hostname", home.MapDir() + "/COM44");
  struct Case {
    const char* name;
    int status_after;  // with COM7 open before: a bad name changes nothing,
                       // a good name that fails has closed the open port
  } cases[] = {
      {"LPT1", 1}, {"com7", 1}, {"COM123", 1} /* too long */, {nullptr, 1},
      {"COM", 0} /* no link */,
      {"COM42", 0} /* no link */, {"COM43", 0} /* no device */, {"COM44", 0} /* not a tty */,
  };
  for (const Case& c : cases) {
    const char* shown = c.name ? c.name : "null";
    ASSERT_EQ(Open(), 1);
    EXPECT_EQ(gComOpen(c.name, 8, 0, 0, 9600, 0), 0) << shown;
    EXPECT_EQ(gComStatus(), c.status_after) << shown;
    gComClose();
    EXPECT_EQ(gComOpen(c.name, 8, 0, 0, 9600, 0), 0) << shown;
    EXPECT_EQ(gComStatus(), 0) << shown;
  }
  EXPECT_EQ(gComClose(), 1);  // nothing open: still 1
}

// Each way an open fails keeps its reason, the errno and what the program
// needs to explain it; the next good open clears it.
TEST_F(PortTest, FailedOpenKeepsItsReason) {
  PtyModule locked("COM9");
  ASSERT_TRUE(locked.ok());
  const std::string file = home.path() + "/plain-file";
  std::ofstream(file) << "not a line";
  std::filesystem::create_symlink(home.path() + "/unplugged", home.MapDir() + "/COM43");
  std::filesystem::create_symlink(file, home.MapDir() + "/COM44");
  std::string own_name;
  std::getline(std::ifstream("/proc/self/comm"), own_name);
  struct stat pty_node {};
  ASSERT_EQ(stat(locked.slave().c_str(), &pty_node), 0);
  const group* pty_group = getgrgid(pty_node.st_gid);
  const std::string pty_group_name = pty_group != nullptr ? pty_group->gr_name
                                                          : std::to_string(pty_node.st_gid);
  int holder = -1;

  struct Case {
    const char* what;
    const char* name;
    uint32_t baud;
    int reason;
    int os_error;
    std::string device;  // the path the name led to
    std::function<void(const gComOpenError&)> check;
    bool unprivileged = false;  // opened where permission bits apply
  } cases[] = {
      {"bad name", "LPT1", 9600, GCOM_OPEN_BAD_NAME, 0, "", nullptr},
      {"not in the map", "COM42", 9600, GCOM_OPEN_NO_SUCH_PORT, 0, "", nullptr},
      {"link to a missing device", "COM43", 9600, GCOM_OPEN_NO_DEVICE, ENOENT,
       home.path() + "/unplugged", nullptr},
      {"link to a regular file", "COM44", 9600, GCOM_OPEN_NOT_A_TERMINAL, ENOTTY, file, nullptr},
      {"baud 0", "COM7", 0, GCOM_OPEN_BAD_SETTINGS, 0, "", nullptr},
      {"held by another open's flock", "COM9", 9600, GCOM_OPEN_BUSY, EWOULDBLOCK, locked.slave(),
       [&](const gComOpenError& e) {
         EXPECT_EQ(e.holder_pid, getpid());
         EXPECT_STREQ(e.holder_name, own_name.c_str());
       }},
      {"no permission", "COM9", 9600, GCOM_OPEN_NO_PERMISSION, EACCES, locked.slave(),
       [&](const gComOpenError& e) { EXPECT_STREQ(e.device_group, pty_group_name.c_str()); },
       true},
      {"good open clears it", "COM7", 9600, GCOM_OPEN_OK, 0, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gComOpenError e{};
    if (c.reason == GCOM_OPEN_BUSY) {
      holder = open(locked.slave().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    if (c.unprivileged) {
      // The child needs to reach the port map; the device lets nobody in.
      ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
      ASSERT_EQ(chmod(locked.slave().c_str(), 0), 0);
      int pipe_fds[2];
      ASSERT_EQ(pipe(pipe_fds), 0);
      const int code = RunUnprivileged([&] {
        gComOpenError child{};
        gComOpen(c.name, 8, 0, 0, c.baud, 0);
        gComLastOpenError(&child);
        return write(pipe_fds[1], &child, sizeof child) == sizeof child ? 0 : 1;
      });
      close(pipe_fds[1]);
      const bool got = read(pipe_fds[0], &e, sizeof e) == static_cast<ssize_t>(sizeof e);
      close(pipe_fds[0]);
      if (code == kCannotDropRoot) {
        std::printf("skipped, cannot give up root: %s\n", c.what);
        continue;
      }
      ASSERT_TRUE(code == 0 && got);
    } else {
      EXPECT_EQ(gComOpen(c.name, 8, 0, 0, c.baud, 0), c.reason == GCOM_OPEN_OK ? 1 : 0);
      EXPECT_EQ(gComLastOpenError(&e), c.reason);
      EXPECT_EQ(gComLastOpenError(nullptr), c.reason);
    }
    EXPECT_EQ(e.reason, c.reason);
    EXPECT_EQ(e.os_error, c.os_error);
    EXPECT_EQ(e.device, c.device);
    EXPECT_STRNE(gComOpenErrorText(c.reason), gComOpenErrorText(-1));
    if (c.check) c.check(e);
    if (holder >= 0) close(holder);
    holder = -1;
    gComClose();
  }
}

TEST_F(PortTest, LineSettingsReachTheDevice) {
  struct Case {
    uint32_t baud;
    uint8_t stop_bits;
    uint8_t flow;
    speed_t speed;
    tcflag_t cflag_set, cflag_clear, iflag_set, iflag_clear;
  } cases[] = {
      {9600, 0, 0, B9600, 0, CSTOPB | CRTSCTS, 0, IXON | IXOFF},
      {115200, 2, 6, B115200, CSTOPB | CRTSCTS, 0, 0, IXON | IXOFF},
      {19200, 1, 8, B19200, CSTOPB, CRTSCTS, IXON | IXOFF, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Open("COM7", c.flow, c.baud, c.stop_bits), 1);
    struct termios t;
    ASSERT_EQ(tcgetattr(module.master(), &t), 0);  // the master reads the slave's settings
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & c.cflag_set, c.cflag_set) << c.baud;
    EXPECT_EQ(t.c_cflag & c.cflag_clear, 0u) << c.baud;
    EXPECT_EQ(t.c_iflag & c.iflag_set, c.iflag_set) << c.baud;
    EXPECT_EQ(t.c_iflag & c.iflag_clear, 0u) << c.baud;
    // Raw: no echo, no line editing, no CR/NL translation either way.
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
  }
  // Closing puts the line back as it was found (cooked, with echo).
  gComClose();
  struct termios t;
  ASSERT_EQ(tcgetattr(module.master(), &t), 0);
  EXPECT_NE(t.c_lflag & ECHO, 0u);
}

TEST_F(PortTest, OpenIsExclusive) {
  ASSERT_EQ(Open(), 1);
  int other = open(module.slave().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);  // root passes TIOCEXCL; the lock still keeps it out
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  int excl = 0;
  EXPECT_EQ(ioctl(other, TIOCGEXCL, &excl), 0);
  EXPECT_EQ(excl, 1);
  close(other);

  // Busy the other way round: someone else holds the device.
  gComClose();
  int holder = open(module.slave().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(gComStatus(), 0);
  close(holder);
  EXPECT_EQ(Open(), 1);
}

TEST_F(PortTest, EveryOpenLeavesOnePairOfThreadsAndCloseJoinsThem) {
  // A joined thread's /proc entry may outlive the join by a moment.
  auto workers_settle_at = [](int n) { return WaitUntil([n] { return WorkerThreads() == n; }, 500); };
  PtyModule second("COM8");
  ASSERT_EQ(WorkerThreads(), 0);
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(WorkerThreads(), 2);
  ASSERT_EQ(Open(), 1);  // same port again
  EXPECT_TRUE(workers_settle_at(2));
  ASSERT_EQ(Open("COM8"), 1);  // another port: the first is closed
  EXPECT_TRUE(workers_settle_at(2));
  EXPECT_EQ(gComStatus(), 1);
  EXPECT_EQ(gComClose(), 1);
  EXPECT_TRUE(workers_settle_at(0));
  EXPECT_EQ(gComStatus(), 0);
}

TEST_F(PortTest, BytesTravelBothWaysInOrder) {
  uint8_t untouched = 0xAA;
  EXPECT_EQ(gComWrite(reinterpret_cast<const uint8_t*>("x"), 1), 0);  // no port
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(gComReadByte(&untouched), 0);
  EXPECT_EQ(untouched, 0xAA);

  ASSERT_EQ(gComWrite(reinterpret_cast<const uint8_t*>("AT\r\n"), 4), 1);
  EXPECT_EQ(module.Receive(4), "AT\r\n");  // no CR/NL translation on the way out

  module.Send("12\r45");
  EXPECT_EQ(ReadAll(5), "12\r45");
  uint8_t buf[2067];
  EXPECT_EQ(gComRead(buf), 0);
}

TEST_F(PortTest, BytesLeftUnreadOnAClosedPortNeverReachTheNextOne) {
  PtyModule second("COM8");
  // A second descriptor of COM7's line, opened before the exclusive open,
  // shows how much the driver still holds.
  int watcher = open(module.slave().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(watcher, 0);
  ASSERT_EQ(Open("COM7"), 1);
  const std::string stale(326, 's');
  module.Send(stale);
  // The first byte is taken; the rest must sit in the ring, not in the
  // driver (whose queue the close flushes anyway).
  uint8_t b = 0;
  ASSERT_TRUE(WaitUntil([&] { return gComReadByte(&b) == 1; }));
  ASSERT_TRUE(WaitUntil([&] {
    int queued = -1;
    return ioctl(watcher, FIONREAD, &queued) == 0 && queued == 0;
  }));
  close(watcher);
  gComClose();

  ASSERT_EQ(Open("COM8"), 1);
  second.Send("fresh");
  EXPECT_EQ(ReadAll(5), "fresh");
  uint8_t buf[2067];
  EXPECT_EQ(gComRead(buf), 0);
}

TEST_F(PortTest, RingWrapsAroundWithoutLosingOrder) {
  ASSERT_EQ(Open(), 1);
  // Three times round the 2068-slot ring, taken a byte at a time.
  std::string sent;
  for (int i = 0; i < 3 * 2068 + 5; ++i) sent += static_cast<char>('A' + i % 23);
  std::thread sender([&] { module.Send(sent); });
  std::string got;
  WaitUntil([&] {
    uint8_t b;
    while (gComReadByte(&b)) got += static_cast<char>(b);
    return got.size() >= sent.size();
  });
  sender.join();
  EXPECT_EQ(got, sent);
}

TEST_F(PortTest, FullRingHoldsBackInsteadOfLosingBytes) {
  ASSERT_EQ(Open(), 1);
  constexpr size_t kBurst = 1 << 20;
  std::string sent(kBurst, '\0');
  for (size_t i = 0; i < kBurst; ++i) sent[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  std::thread sender([&] { module.Send(sent); });

  // Drain slowly: the ring fills between reads while the sender keeps going.
  std::string got;
  int largest = 0;
  uint8_t buf[2067];
  WaitUntil([&] {
    gComDelay(1);
    int n = gComRead(buf);
    largest = std::max(largest, n);
    got.append(reinterpret_cast<char*>(buf), n);
    return got.size() >= kBurst;
  }, 60000);
  sender.join();
  EXPECT_EQ(largest, 2067);  // the ring was full at least once
  ASSERT_EQ(got.size(), kBurst);
  EXPECT_TRUE(got == sent) << "bytes lost or reordered";
}

TEST_F(PortTest, QueuedWriteIsRefusedWhilePendingAndDroppedByClear) {
  ASSERT_EQ(Open("COM7", 8), 1);  // XON/XOFF
  // XOFF: the port must stop sending. The marker behind it shows that the
  // line discipline has acted on the XOFF.
  module.Send("\x13M");
  ASSERT_TRUE(WaitUntil([] {
    uint8_t b = 0;
    return gComReadByte(&b) == 1 && b == 'M';
  }));
  const uint8_t first[] = "first", second[] = "second", third[] = "third";
  ASSERT_EQ(gComWrite(first, 5), 1);
  // `first` is taken at once but cannot go out; `second` then waits in the slot.
  ASSERT_TRUE(WaitUntil([&] { return gComWrite(second, 6) == 1; }));
  EXPECT_EQ(gComWrite(third, 5), 0);
  gComClear();  // drops `second`, not yet taken
  module.Send("\x11");  // XON
  EXPECT_EQ(module.Receive(5), "first");
  ASSERT_EQ(gComWrite(third, 5), 1);
  EXPECT_EQ(module.Receive(6, 500), "third");
}

TEST_F(PortTest, HungUpLineNeitherSpinsNorBreaksClose) {
  ASSERT_EQ(Open(), 1);
  module.Hangup();
  // Let the receive thread see the hang-up, then watch it for a while.
  gComDelay(100);
  const long switches = ContextSwitches("comwire-rx") + ContextSwitches("comwire-tx");
  ASSERT_EQ(gComWrite(reinterpret_cast<const uint8_t*>("AT\r"), 3), 1);  // fails quietly
  gComDelay(300);
  EXPECT_LE(ContextSwitches("comwire-rx") + ContextSwitches("comwire-tx") - switches, 4);
  EXPECT_EQ(gComStatus(), 1);  // stays "open" until closed
  EXPECT_TRUE(WaitUntil([] { return gComWrite(reinterpret_cast<const uint8_t*>("x"), 1) == 1; }));
  EXPECT_EQ(gComClose(), 1);
  EXPECT_TRUE(WaitUntil([] { return WorkerThreads() == 0; }, 500));
}

// CPU time the whole process used, in milliseconds.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// CPU the process burns in half a second of doing nothing: a thread that spun
// would use about all of it, threads that wait use next to none.
double CpuMsOverIdleHalfSecond() {
  const double before = ProcessCpuMs();
  timespec left{0, 500 * 1000 * 1000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  return ProcessCpuMs() - before;
}

TEST_F(PortTest, PulledDeviceLeavesNoThreadSpinning) {
  // The master's close is what a pulled adapter looks like: reads give EIO,
  // poll gives POLLHUP for ever, so polling on would burn a core.
  struct Case {
    const char* what;
    size_t sent;  // bytes received before the line goes; more than the ring holds fills it
  } cases[] = {{"idle line", 0}, {"bytes unread", 100}, {"full ring", 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyModule line("COM8");
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(Open("COM8"), 1);
    uint8_t got[2067];
    if (c.sent > 0) {
      line.Send(std::string(c.sent, 'u'));
      ASSERT_TRUE(WaitUntil([&] { return gComReadByte(got) == 1; }));
    }
    line.Hangup();
    ASSERT_EQ(gComWrite(reinterpret_cast<const uint8_t*>("AT\r"), 3), 1);  // goes nowhere
    EXPECT_LT(CpuMsOverIdleHalfSecond(), 100.0) << "after the hang-up";
    // Taking what is left makes room, so the receive thread looks at the dead
    // line again: it must go back to sleep.
    while (gComRead(got) > 0) {
    }
    EXPECT_LT(CpuMsOverIdleHalfSecond(), 100.0) << "after the ring was emptied";
    EXPECT_EQ(gComStatus(), 1);
    EXPECT_EQ(gComClose(), 1);
    EXPECT_TRUE(WaitUntil([] { return WorkerThreads() == 0; }, 500));
  }
}

}  // namespace
