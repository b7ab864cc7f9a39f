#pragma once
// Starts a device watch on a thread of its own: the notification set-up and
// the first listing of the serial ports then overlap with the building of
// the main window, which takes the watch over when its first page needs the
// port list. A port that comes or goes in between is reported by the watch
// as usual: it was watching before it listed.
#include <memory>
#include <thread>

#include "device_watch.h"

class DeviceWatchStart {
 public:
  DeviceWatchStart();   // starts the thread
  ~DeviceWatchStart();  // waits for it
  DeviceWatchStart(const DeviceWatchStart&) = delete;
  DeviceWatchStart& operator=(const DeviceWatchStart&) = delete;

  // Waits until the start is done and hands the watch over: started, or
  // nullptr when the system could not watch (or it was taken already).
  std::unique_ptr<portmap::DeviceWatch> Take();

 private:
  std::unique_ptr<portmap::DeviceWatch> watch_;  // started, or nullptr
  std::thread thread_;
};
