#include "port_name.h"

#include <stdio.h>
#include <string.h>

namespace comwire {

bool IsComName(const char* name) {
  if (name == nullptr || strncmp(name, "COM", 3) != 0) return false;
  return strnlen(name, kMaxPortName + 1) <= kMaxPortName;
}

size_t WindowsDevicePath(const char* name, char* out, size_t out_size) {
  int n = strlen(name) <= 4 ? snprintf(out, out_size, "%s", name)
                            : snprintf(out, out_size, "\\\\.\\%s", name);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

}  // namespace comwire
