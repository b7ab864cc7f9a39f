// COM names for builds without the port map: registration is refused.
#include "module_internal.h"

namespace vmod {

std::string LinkCom(const std::string&, const std::string&, std::string& error) {
  error = "no port map in this build";
  return "";
}

void UnlinkCom(const std::string&) {}

}  // namespace vmod
