#include "device_watch_start.h"

DeviceWatchStart::DeviceWatchStart() : watch_(std::make_unique<portmap::DeviceWatch>()) {
  thread_ = std::thread([this] {
    if (!watch_->Start()) watch_.reset();
  });
}

DeviceWatchStart::~DeviceWatchStart() {
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<portmap::DeviceWatch> DeviceWatchStart::Take() {
  // The join hands the watch, and what the thread wrote, to this thread.
  if (thread_.joinable()) thread_.join();
  return std::move(watch_);
}
