// Port name rules shared by every platform.
#pragma once

#include <stddef.h>

namespace comwire {

// Longest port name the library keeps ("COM99"); the stored field adds a NUL.
constexpr size_t kMaxPortName = 5;

// True for a COM name: "COM1" to "COM99", no leading zero (com_name.h).
bool IsComName(const char* name);

// The device path a Win32 build opens for `name`: the name itself when it has
// at most 4 characters, else "\\.\" followed by the name, because the bare
// form only reaches COM1 to COM9. Writes a NUL-terminated path of at most
// out_size - 1 characters and returns its full length (as snprintf does).
size_t WindowsDevicePath(const char* name, char* out, size_t out_size);

}  // namespace comwire
