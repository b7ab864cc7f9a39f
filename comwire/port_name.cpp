/*
 * Checks whether a port name is a COM name, and builds the device path a Win32 build opens for it,
 * adding "\\.\" to names longer than four characters.
 */
#include "port_name.h"

#include <stdio.h>
#include <string.h>

#include <string_view>

#include "com_name.h"

namespace comwire {

static_assert(kMaxPortName == portmap::kMaxComName, "a port name is a COM name");

bool IsComName(const char* name) {
  // strnlen stops one character past kMaxPortName, so a long or unterminated name is never scanned
  // further.
  return name != nullptr && portmap::ComNumber(std::string_view(name, strnlen(name, kMaxPortName + 1))) != 0;
}

size_t WindowsDevicePath(const char* name, char* out, size_t out_size) {
  int n = strlen(name) <= 4 ? snprintf(out, out_size, "%s", name)
                            : snprintf(out, out_size, "\\\\.\\%s", name);
  // A negative snprintf result, meaning an output error, is returned as 0.
  return n < 0 ? 0 : static_cast<size_t>(n);
}

}  // namespace comwire
