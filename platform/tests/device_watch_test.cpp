#include "device_watch.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Seen = std::set<std::pair<std::string, bool>>;  // {COM name, arrived}

// Collects what the watch reports, woken by its descriptor, until `expected`
// has all been seen or 5 s pass. A change may come in more than one wake-up
// (the folder first, the link after it).
Seen CollectUntil(portmap::DeviceWatch& watch, const Seen& expected) {
  Seen seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!std::includes(seen.begin(), seen.end(), expected.begin(), expected.end())) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd fd{watch.Fd(), POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0) break;
    for (const portmap::DeviceWatch::Change& change : watch.Collect()) seen.insert({change.com_name, change.arrived});
  }
  return seen;
}

TEST(DeviceWatchTest, KeepsWatchingWhenTheMapFolderIsDeletedAndMadeAgain) {
  struct Case {
    const char* what;
    std::function<void(const ScopedConfigHome&)> take_away;
  } cases[] = {
      {"map folder deleted", [](const ScopedConfigHome& home) { fs::remove_all(home.MapDir()); }},
      {"its parent deleted with it",
       [](const ScopedConfigHome& home) { fs::remove_all(home.path() + "/comwire"); }},
      {"map folder moved away",
       [](const ScopedConfigHome& home) {
         fs::remove_all(home.path() + "/ports.old");
         fs::rename(home.MapDir(), home.path() + "/ports.old");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedConfigHome home;
    const std::string device = home.path() + "/device";  // any file stands for a present device
    std::ofstream(device) << "";
    portmap::DeviceWatch watch;
    ASSERT_TRUE(watch.Start());
    fs::create_symlink(device, home.MapDir() + "/COM21");
    EXPECT_EQ(CollectUntil(watch, {{"COM21", true}}), (Seen{{"COM21", true}}));

    // Twice: the watch taken up again must itself survive the next time.
    std::string before = "COM21";
    for (const std::string next : {"COM22", "COM23"}) {
      c.take_away(home);
      fs::create_directories(home.MapDir());
      fs::create_symlink(device, home.MapDir() + "/" + next);
      const Seen expected{{before, false}, {next, true}};
      EXPECT_EQ(CollectUntil(watch, expected), expected);
      std::set<std::string> listed;
      for (const portmap::PortEntry& port : watch.Ports()) listed.insert(port.com_name);
      EXPECT_TRUE(listed.count(next) && !listed.count(before)) << next;
      before = next;
    }
  }
}

}  // namespace
