// Which serial ports came or went between two lists of the machine's ports.
#pragma once

#include <string>
#include <vector>

#include "com_name.h"
#include "device_watch.h"
#include "portmap.h"

namespace portmap {

// The COM names in `after` and not in `before` (arrived), then those in
// `before` and not in `after` (gone), each in name order.
std::vector<DeviceWatch::Change> PortChanges(const std::vector<PortEntry>& before,
                                             const std::vector<PortEntry>& after);

}  // namespace portmap
