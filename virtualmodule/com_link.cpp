// COM names through the port map: portmap::Register for the lowest free name,
// a link made here for a name asked for.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "com_name.h"
#include "module_internal.h"
#include "portmap.h"

namespace vmod {

std::string LinkCom(const std::string& wanted, const std::string& device, std::string& error) {
  if (wanted.empty()) {
    std::string name = portmap::Register(device);
    if (name.empty()) error = "the port map refused " + device;
    return name;
  }
  if (portmap::ComNumber(wanted) == 0) {
    error = "not a COM name: " + wanted;
    return "";
  }
  std::error_code ec;
  std::filesystem::path dir = portmap::MapDirectory();
  std::filesystem::create_directories(dir, ec);
  std::filesystem::path link = dir / wanted;
  std::string target;
  if (portmap::Resolve(wanted, target)) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
      error = wanted + " is taken by " + target;
      return "";
    }
    ::unlink(link.c_str());  // a stale link of a device that is gone
  }
  if (::symlink(device.c_str(), link.c_str()) != 0) {
    error = "link " + link.string() + ": " + std::strerror(errno);
    return "";
  }
  return wanted;
}

void UnlinkCom(const std::string& name) { portmap::Unregister(name); }

}  // namespace vmod
