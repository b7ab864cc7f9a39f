/*
 * Compares two port lists by their sets of COM names; a name whose device path changed is not
 * reported.
 */
#include "port_changes.h"

#include <set>

namespace portmap {

namespace {

// The set drops duplicate names and sorts them, so each change appears once, in name order.
std::set<std::string> Names(const std::vector<PortEntry>& ports) {
  std::set<std::string> names;
  for (const PortEntry& p : ports) names.insert(p.com_name);
  return names;
}

}  // namespace

std::vector<DeviceWatch::Change> PortChanges(const std::vector<PortEntry>& before,
                                             const std::vector<PortEntry>& after) {
  const std::set<std::string> was = Names(before);
  const std::set<std::string> is = Names(after);
  std::vector<DeviceWatch::Change> changes;
  for (const std::string& name : is) {
    if (!was.count(name)) changes.push_back({name, true});
  }
  for (const std::string& name : was) {
    if (!is.count(name)) changes.push_back({name, false});
  }
  return changes;
}

}  // namespace portmap
