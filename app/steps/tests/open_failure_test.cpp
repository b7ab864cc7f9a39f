// The detail under an open error, from real failed opens.
#include "open_failure.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "comwire.h"
#include "port_holder.h"
#include "session.h"
#include "pty_module.h"
#include "temp_dir.h"
#include "unprivileged.h"

namespace {

// What the open of `com_name` says; `failure` receives its record.
std::string DetailOfOpen(Session& session, const char* com_name, OpenFailure& failure) {
  PortLineSettings line{};
  std::snprintf(line.portName, sizeof line.portName, "%s", com_name);
  line.dataBits = 8;
  line.baudRate = 9600;
  // A nonzero result from OpenLine counts as a good open, so the marker "(opened)" comes back and
  // the record is not described; otherwise the record becomes text in a 512-byte buffer.
  if (OpenLine(session.LastOpen, line, &failure) != 0) return "(opened)";
  char detail[512];
  DescribeOpenFailure(failure, detail, sizeof detail);
  return detail;
}
// Uses a fresh, zeroed record for each call, so nothing from an earlier open can show in the
// detail.
std::string DetailOfOpen(Session& session, const char* com_name) {
  OpenFailure failure{};
  return DetailOfOpen(session, com_name, failure);
}

// Returns an empty string when the path cannot be stat'ed, and the numeric group id when the group
// has no name entry.
std::string GroupOf(const std::string& path) {
  struct stat node {};
  if (stat(path.c_str(), &node) != 0) return "";
  const group* g = getgrgid(node.st_gid);
  return g != nullptr ? g->gr_name : std::to_string(node.st_gid);
}

// TearDown closes comwire's port after every test; `line` is a pseudo-terminal module linked as
// COM9 in the port map under `home`.
class OpenFailureTest : public ::testing::Test {
 protected:
  void TearDown() override { gComClose(); }
  ScopedConfigHome home;
  PtyModule line{"COM9"};
};

TEST_F(OpenFailureTest, DetailSaysWhyAndWhatToDo) {
  Session session;
  ASSERT_TRUE(line.ok());
  const std::string file = home.path() + "/plain-file";
  std::ofstream(file) << "not a line";
  // COM43 links to a path that does not exist, COM44 to a regular file, and COM45 gets no link at
  // all.
  std::filesystem::create_symlink(home.path() + "/unplugged", home.MapDir() + "/COM43");
  std::filesystem::create_symlink(file, home.MapDir() + "/COM44");

  struct Case {
    const char* what;
    const char* name;
    std::vector<std::string> says;  // every one of these is in the detail
    std::function<std::unique_ptr<PortHolder>()> before;
  } cases[] = {
      {"dangling link", "COM43", {home.path() + "/unplugged", "not there", "unplugged"}, nullptr},
      {"link gone with its device", "COM45", {"COM45 is not there", "unplugged"}, nullptr},
      {"link to a regular file", "COM44", {file, "not a serial device"}, nullptr},
      {"held by another process", "COM9", {line.slave(), "in use by porthog (process "},
       [&] { return std::make_unique<PortHolder>(line.slave()); }},
      {"no port chosen", "", {"No port is chosen."}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the in-use case builds a holder; it keeps the port held through the open and lets it go
    // at the end of the iteration.
    std::unique_ptr<PortHolder> holder = c.before ? c.before() : nullptr;
    if (holder) {
      ASSERT_TRUE(holder->Held());
    }
    const std::string detail = DetailOfOpen(session, c.name);
    for (const std::string& part : c.says) EXPECT_NE(detail.find(part), std::string::npos) << detail;
    if (holder) {
      // The holder's pid followed by ")" must close the "(process " text.
      EXPECT_NE(detail.find(std::to_string(holder->Pid()) + ")"), std::string::npos) << detail;
    }
  }
  // A good open leaves nothing to say, also in a record that held a failure.
  OpenFailure failure{};
  // The failed open of COM98 leaves a failure in `failure`; the good open of COM9 into the same
  // record must clear it, so the description overwrites "stale" with "".
  EXPECT_NE(DetailOfOpen(session, "COM98", failure), "(opened)");
  EXPECT_EQ(DetailOfOpen(session, "COM9", failure), "(opened)");
  char detail[64] = "stale";
  DescribeOpenFailure(failure, detail, sizeof detail);
  EXPECT_STREQ(detail, "");
}

TEST_F(OpenFailureTest, NoPermissionNamesTheGroupAndTheFix) {
  Session session;
  ASSERT_TRUE(line.ok());
  // The group is read in the parent, before the child runs; chmod changes only the mode bits and
  // leaves the group as it is.
  const std::string group_name = GroupOf(line.slave());
  // The child reaches the port map; the device lets nobody in.
  ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(line.slave().c_str(), 0), 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // The child reports only through the pipe; it returns 0 only when the whole detail was written.
  const int code = RunUnprivileged([&] {
    const std::string detail = DetailOfOpen(session, "COM9");
    return write(pipe_fds[1], detail.c_str(), detail.size()) == ssize_t(detail.size()) ? 0 : 1;
  });
  // The write end is closed first, so a child that wrote nothing makes the read return 0 instead
  // of blocking.
  close(pipe_fds[1]);
  // The buffer is zeroed and the read takes at most 599 bytes, so the text always ends in a NUL.
  char buffer[600] = {};
  const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer - 1);
  close(pipe_fds[0]);
  // The skip comes after both pipe ends are closed, so skipping leaks no descriptor.
  if (code == kCannotDropRoot) GTEST_SKIP() << "cannot give up root";
  ASSERT_EQ(code, 0);
  ASSERT_GT(n, 0);
  const std::string detail = buffer;
  for (const std::string& part : {"No permission to use " + line.slave(), "group \"" + group_name + "\"",
                                  std::string("log in again")}) {
    EXPECT_NE(detail.find(part), std::string::npos) << detail;
  }
}

}  // namespace
