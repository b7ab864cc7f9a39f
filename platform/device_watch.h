// Device watch: tells when serial ports come or go.
//
// On Linux it watches, with inotify, the port map directory (links added or
// removed) and the device directories /dev and /dev/pts (device nodes created
// or deleted). A plugged-in adapter touches several nodes (/dev/ttyUSB0, its
// by-id link, the map link registered for it); Collect() therefore compares
// the list of present ports with the one it saw last and reports each COM
// name that came or went once. On Windows it watches the registry key
// HARDWARE\DEVICEMAP, under which the system lists its serial ports
// (SERIALCOMM), and Collect() compares the lists the same way.
//
// On Linux the map directory may be deleted and made again while the watch
// runs (by hand, or with its parent folders): the watch then waits on the
// nearest folder above it that exists and takes the map up again when it is
// back.
//
// Usage: Start(), wait until Fd() is readable (poll, or a socket notifier;
// on Windows until Handle() is signalled, or a QWinEventNotifier), then
// Collect(). Not thread-safe: one thread uses a watch.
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
  // ports present now. False when the system cannot watch (no changes are
  // reported then).
  bool Start();
#if defined(_WIN32)
  // An event, signalled from a change until the next Collect(); nullptr
  // before a successful Start().
  void* Handle() const { return event_; }
#else
  // Readable when something changed; -1 before a successful Start().
  int Fd() const { return fd_; }
#endif
  // Drains the pending notifications and returns the ports that came or went
  // since the last call (or Start()), in COM name order, arrivals first.
  std::vector<Change> Collect();
  // The ports present at the last Start() or Collect().
  const std::vector<PortEntry>& Ports() const { return ports_; }

 private:
#if defined(_WIN32)
  void* key_ = nullptr;    // HKEY of HARDWARE\DEVICEMAP
  void* event_ = nullptr;  // HANDLE
#else
  // Watches the map directory, or while it is missing the nearest existing
  // folder above it.
  void WatchMap();

  int fd_ = -1;
  int map_wd_ = -1;       // the map directory's watch, -1 while it is missing
  int ancestor_wd_ = -1;  // the folder waited on while the map is missing
#endif
  std::vector<PortEntry> ports_;
};

}  // namespace portmap
