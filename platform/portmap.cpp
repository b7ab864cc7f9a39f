#include "portmap.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "com_name.h"
#include "port_changes.h"

namespace fs = std::filesystem;

namespace portmap {
namespace {

// COM names longer than five characters cannot be opened by comwire.
constexpr int kHighestNumber = 99;

// The device node a path finally leads to, or "" when it leads nowhere.
std::string RealPath(const fs::path& p) {
  std::error_code ec;
  fs::path real = fs::canonical(p, ec);
  return ec ? std::string() : real.string();
}

bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// Consoles and pseudo-terminals sit under devices/virtual and have no
// hardware behind them. Most of a machine's tty entries are these, and the
// link says so without a lookup inside sysfs.
bool IsVirtualTty(const fs::path& sys_entry) {
  char target[PATH_MAX];
  const ssize_t n = readlink(sys_entry.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return std::strstr(target, "/devices/virtual/") != nullptr;
}

// A UART that the serial core found no hardware for reports type 0.
bool UartExists(const fs::path& sys_entry) {
  const int fd = open((sys_entry / "type").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // not a serial-core port: a USB or ACM device
  char text[16] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  char* end = text;
  const long value = n > 0 ? std::strtol(text, &end, 10) : -1;
  return end == text || value != 0;
}

// The map's name for the device `real` leads to, or "".
std::string NameOf(const std::string& real) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(MapDirectory(), ec)) {
    std::string name = entry.path().filename().string();
    if (ComNumber(name) != 0 && RealPath(entry.path()) == real) return name;
  }
  return std::string();
}

}  // namespace

std::string MapDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      const passwd* pw = getpwuid(getuid());
      home = pw != nullptr ? pw->pw_dir : "/";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/comwire/ports";
}

bool Resolve(const std::string& com_name, std::string& device_path) {
  if (ComNumber(com_name) == 0) return false;
  std::error_code ec;
  fs::path dir = MapDirectory();
  fs::path target = fs::read_symlink(dir / com_name, ec);
  if (ec) return false;
  device_path = target.is_absolute() ? target.string() : (dir / target).string();
  return true;
}

std::vector<std::string> PresentDevices(const DeviceRoots& roots) {
  // Stable names of USB devices, keyed by the node they lead to.
  std::map<std::string, std::string> by_id;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(roots.serial_by_id, ec)) {
    std::string real = RealPath(entry.path());
    if (!real.empty()) by_id.emplace(real, entry.path().string());
  }

  std::vector<std::string> devices;
  for (const auto& entry : fs::directory_iterator(roots.sys_class_tty, ec)) {
    std::string name = entry.path().filename().string();
    // Pseudo-terminals and consoles have no device behind them; RFCOMM
    // devices are virtual too but are real serial lines.
    bool serial = StartsWith(name, "rfcomm") ||
                  (!IsVirtualTty(entry.path()) && fs::exists(entry.path() / "device", ec) &&
                   UartExists(entry.path()));
    if (!serial) continue;
    fs::path node = fs::path(roots.dev) / name;
    std::string real = RealPath(node);
    if (real.empty()) continue;
    auto stable = by_id.find(real);
    devices.push_back(stable != by_id.end() ? stable->second : node.string());
  }
  std::sort(devices.begin(), devices.end());
  devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
  return devices;
}

std::string Register(const std::string& device_path) {
  std::string real = RealPath(device_path);
  if (real.empty()) return std::string();
  std::string known = NameOf(real);
  if (!known.empty()) return known;

  std::error_code ec;
  fs::path target = fs::absolute(device_path, ec);
  fs::path dir = MapDirectory();
  fs::create_directories(dir, ec);
  for (int n = 1; n <= kHighestNumber; ++n) {
    std::string name = "COM" + std::to_string(n);
    // symlink() fails for any existing name, a dangling link included, so an
    // absent adapter keeps its number and two registrations never collide.
    if (symlink(target.c_str(), (dir / name).c_str()) == 0) return name;
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

bool Unregister(const std::string& com_name) {
  if (ComNumber(com_name) == 0) return false;
  return unlink((fs::path(MapDirectory()) / com_name).c_str()) == 0;
}

void RegisterPresentDevices(const DeviceRoots& roots) {
  for (const std::string& device : PresentDevices(roots)) Register(device);
}

std::vector<PortEntry> ListPorts() { return ListPorts(DeviceRoots()); }

std::vector<PortEntry> ListPorts(const DeviceRoots& roots) {
  RegisterPresentDevices(roots);
  std::vector<std::pair<int, PortEntry>> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(MapDirectory(), ec)) {
    std::string name = entry.path().filename().string();
    int n = ComNumber(name);
    std::string device;
    if (n == 0 || !Resolve(name, device)) continue;
    if (RealPath(device).empty()) continue;  // device absent: keep the link, hide the port
    found.push_back({n, PortEntry{name, device}});
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PortEntry> ports;
  for (auto& f : found) ports.push_back(std::move(f.second));
  return ports;
}

}  // namespace portmap
