// COM names on both systems: which names are ports comwire can open, and
// which ports came or went between two lists.
#pragma once

#include <string>
#include <vector>

#include "device_watch.h"
#include "portmap.h"

namespace portmap {

// "COM<n>" with 1 <= n <= 99 and no leading zero; returns n, or 0. Longer
// names cannot be opened by comwire.
int ComNumber(const std::string& name);

// The COM names in `after` and not in `before` (arrived), then those in
// `before` and not in `after` (gone), each in name order.
std::vector<DeviceWatch::Change> PortChanges(const std::vector<PortEntry>& before,
                                             const std::vector<PortEntry>& after);

}  // namespace portmap
