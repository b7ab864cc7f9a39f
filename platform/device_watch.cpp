#include "device_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

namespace portmap {

namespace {

constexpr uint32_t kNodeEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

std::set<std::string> Names(const std::vector<PortEntry>& ports) {
  std::set<std::string> names;
  for (const PortEntry& p : ports) names.insert(p.com_name);
  return names;
}

}  // namespace

DeviceWatch::DeviceWatch() = default;

DeviceWatch::~DeviceWatch() {
  if (fd_ >= 0) close(fd_);
}

bool DeviceWatch::Start() {
  if (fd_ >= 0) return true;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return false;
  std::error_code ec;
  std::filesystem::create_directories(MapDirectory(), ec);
  // The map directory is what matters; the device directories catch nodes
  // that vanish while their link stays (a pulled adapter).
  if (inotify_add_watch(fd, MapDirectory().c_str(), kNodeEvents | IN_CLOSE_WRITE) < 0) {
    close(fd);
    return false;
  }
  inotify_add_watch(fd, "/dev", kNodeEvents);
  inotify_add_watch(fd, "/dev/pts", kNodeEvents);
  fd_ = fd;
  ports_ = ListPorts();
  return true;
}

std::vector<DeviceWatch::Change> DeviceWatch::Collect() {
  if (fd_ < 0) return {};
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: drained
  }
  std::vector<PortEntry> now = ListPorts();
  const std::set<std::string> before = Names(ports_);
  const std::set<std::string> after = Names(now);
  std::vector<Change> changes;
  for (const std::string& name : after) {
    if (!before.count(name)) changes.push_back({name, true});
  }
  for (const std::string& name : before) {
    if (!after.count(name)) changes.push_back({name, false});
  }
  ports_ = std::move(now);
  return changes;
}

}  // namespace portmap
