// Port behaviour that only Linux shows: open errors with errno and the lock
// holder, exclusivity through flock, the line restored to cooked mode.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <functional>

#include "port_test_fixture.h"
#include "unprivileged.h"

namespace {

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

TEST_F(PortTest, CloseRestoresTheLineAsFound) {
  ASSERT_EQ(Open(), 1);
  struct termios t;
  ASSERT_EQ(tcgetattr(module.master(), &t), 0);
  EXPECT_EQ(t.c_lflag & ECHO, 0u);
  // Closing puts the line back as it was found (cooked, with echo).
  gComClose();
  ASSERT_EQ(tcgetattr(module.master(), &t), 0);
  EXPECT_NE(t.c_lflag & ECHO, 0u);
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
