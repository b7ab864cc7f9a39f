// Module clock for builds without comwire: a millisecond tick of its own,
// run at the module's speed.
#include <chrono>

#include "module_internal.h"

namespace vmod {

uint32_t ClockTick(uint32_t speed_percent) {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  uint64_t real = static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now() - start).count());
  return static_cast<uint32_t>(real * speed_percent / 100);
}

}  // namespace vmod
