/*
 * Turns COM names into port numbers and compares two port lists by COM name. Names gathers each
 * list into a sorted set, so a duplicate name counts once, and PortChanges reports arrivals and
 * then departures, each in name order.
 */
#include "com_names.h"

#include <set>

namespace portmap {

namespace {

std::set<std::string> Names(const std::vector<PortEntry>& ports) {
  std::set<std::string> names;
  for (const PortEntry& p : ports) names.insert(p.com_name);
  return names;
}

}  // namespace

int ComNumber(const std::string& name) {
  if (name.size() < 4 || name.size() > 5 || name.compare(0, 3, "COM") != 0) return 0;
  if (name[3] == '0') return 0;
  int n = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    // For "COM12": n goes 0*10+1 = 1, then 1*10+2 = 12; "COM100" was already refused by its
    // length.
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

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
