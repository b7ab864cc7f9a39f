// The serial ports Windows lists under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM:
// one value per port, named by the device ("\Device\Serial0"), holding the
// COM name.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "port_changes.h"
#include "portmap.h"

namespace portmap {

std::vector<PortEntry> ListPorts() {
  std::vector<std::pair<int, PortEntry>> found;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return {};  // the key exists only while the machine has a serial port
  }
  for (DWORD index = 0;; ++index) {
    char device[256];
    BYTE data[64];
    DWORD device_size = sizeof device;
    DWORD data_size = sizeof data - 1;  // room for a terminator the data may lack
    DWORD type = 0;
    const LONG result = RegEnumValueA(key, index, device, &device_size, nullptr, &type, data, &data_size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;  // too long, or not a name
    data[data_size] = '\0';
    std::string name(reinterpret_cast<const char*>(data));
    const int n = ComNumber(name);
    if (n != 0) found.push_back({n, PortEntry{std::move(name), device}});
  }
  RegCloseKey(key);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PortEntry> ports;
  for (auto& f : found) ports.push_back(std::move(f.second));
  return ports;
}

}  // namespace portmap
