// Module clock: comwire's tick, so that gComSetTestClock speeds the module up
// together with the library.
#include "comwire.h"
#include "module_internal.h"

namespace vmod {

uint32_t ClockTick(uint32_t) { return gComTick(); }

}  // namespace vmod
