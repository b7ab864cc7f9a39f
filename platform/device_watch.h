// Device watch: tells when serial ports come or go.
//
// Watches, with inotify, the port map directory (links added or removed) and
// the device directories /dev and /dev/pts (device nodes created or deleted).
// A plugged-in adapter touches several nodes (/dev/ttyUSB0, its by-id link,
// the map link registered for it); Collect() therefore compares the port map's
// list of present ports with the one it saw last and reports each COM name
// that came or went once.
//
// The map directory may be deleted and made again while the watch runs (by
// hand, or with its parent folders): the watch then waits on the nearest
// folder above it that exists and takes the map up again when it is back.
//
// Usage: Start(), wait until Fd() is readable (poll, or a socket notifier),
// then Collect(). Not thread-safe: one thread uses a watch.
#pragma once

#include <string>
#include <vector>

#include "portmap.h"

namespace portmap {

class DeviceWatch {
 public:
  struct Change {
    std::string com_name;
    bool arrived;  // true: the port came, false: it went
  };

  DeviceWatch();
  ~DeviceWatch();
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // Creates the map directory when missing, starts watching and notes the
  // ports present now. False when inotify cannot be used (no changes are
  // reported then).
  bool Start();
  // Readable when something changed; -1 before a successful Start().
  int Fd() const { return fd_; }
  // Drains the pending notifications and returns the ports that came or went
  // since the last call (or Start()), in COM name order, arrivals first.
  std::vector<Change> Collect();
  // The ports present at the last Start() or Collect().
  const std::vector<PortEntry>& Ports() const { return ports_; }

 private:
  // Watches the map directory, or while it is missing the nearest existing
  // folder above it.
  void WatchMap();

  int fd_ = -1;
  int map_wd_ = -1;       // the map directory's watch, -1 while it is missing
  int ancestor_wd_ = -1;  // the folder waited on while the map is missing
  std::vector<PortEntry> ports_;
};

}  // namespace portmap
