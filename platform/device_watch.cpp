#include "device_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "port_changes.h"

namespace portmap {

namespace {

constexpr uint32_t kNodeEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// The watched folder itself going away (deleted, or moved: its watch would
// follow it elsewhere).
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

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
  const int map_wd = inotify_add_watch(fd, MapDirectory().c_str(), kNodeEvents | IN_CLOSE_WRITE | kSelfEvents);
  if (map_wd < 0) {
    close(fd);
    return false;
  }
  inotify_add_watch(fd, "/dev", kNodeEvents);
  inotify_add_watch(fd, "/dev/pts", kNodeEvents);
  fd_ = fd;
  map_wd_ = map_wd;
  ports_ = ListPorts();
  return true;
}

void DeviceWatch::WatchMap() {
  const std::filesystem::path map = MapDirectory();
  // Each watch is in place before the next look, so a folder made meanwhile
  // is either seen here or reported by the watch above it.
  for (;;) {
    if (map_wd_ < 0) {
      map_wd_ = inotify_add_watch(fd_, map.c_str(), kNodeEvents | IN_CLOSE_WRITE | kSelfEvents);
    }
    if (map_wd_ >= 0) {
      if (ancestor_wd_ >= 0) inotify_rm_watch(fd_, ancestor_wd_);
      ancestor_wd_ = -1;
      return;
    }
    // The nearest folder above the map that exists now.
    std::filesystem::path folder = map.parent_path();
    int wd = -1;
    for (;;) {
      wd = inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | kSelfEvents);
      if (wd >= 0 || folder == folder.parent_path()) break;
      folder = folder.parent_path();
    }
    if (wd == ancestor_wd_) return;  // the same folder as before: nothing was made
    if (ancestor_wd_ >= 0) inotify_rm_watch(fd_, ancestor_wd_);
    ancestor_wd_ = wd;
    if (wd < 0) return;  // nothing to wait on (no root?): ports in the map are not watched
    // Look again: the next folder down may have been made before the watch.
  }
}

std::vector<DeviceWatch::Change> DeviceWatch::Collect() {
  if (fd_ < 0) return {};
  alignas(inotify_event) char buffer[4096];
  bool rewatch = false;
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EAGAIN: drained
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      if (event->wd == map_wd_ && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
        // A moved map keeps its watch: drop it, the map is wherever the name leads.
        if ((event->mask & IN_IGNORED) == 0) inotify_rm_watch(fd_, map_wd_);
        map_wd_ = -1;
        rewatch = true;
      } else if (event->wd == ancestor_wd_ && ancestor_wd_ >= 0) {
        if ((event->mask & IN_IGNORED) != 0) ancestor_wd_ = -1;
        rewatch = true;
      }
    }
  }
  if (rewatch || map_wd_ < 0) WatchMap();
  std::vector<PortEntry> now = ListPorts();
  std::vector<Change> changes = PortChanges(ports_, now);
  ports_ = std::move(now);
  return changes;
}

}  // namespace portmap
