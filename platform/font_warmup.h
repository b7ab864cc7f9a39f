#pragma once
// Loads the system's font configuration on a thread of its own, so that the
// work overlaps with the rest of the program's start; the first text the
// window measures then finds it ready. Where the system has no font
// configuration library this does nothing.
#include <thread>

namespace platform {

class FontWarmup {
 public:
  FontWarmup();
  ~FontWarmup();
  FontWarmup(const FontWarmup&) = delete;
  FontWarmup& operator=(const FontWarmup&) = delete;

  // Waits until the configuration is loaded.
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace platform
