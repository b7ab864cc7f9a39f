// The far end of a test's serial line and the port names around it, on
// either system: a local pseudo-terminal on Linux, the line peer's under Wine.
#pragma once

#if defined(_WIN32)

#include "win32/peer_module.h"

// The Wine prefix holds the test ports (winetest/): nothing to set up.
class ScopedConfigHome {};

// COM43 leads to a device that does not exist, COM44 to a plain file: the
// Wine prefix maps them so.
inline void PrepareBrokenPorts(ScopedConfigHome&) {}

#else

#include <filesystem>

#include "pty_module.h"
#include "temp_dir.h"

inline void PrepareBrokenPorts(ScopedConfigHome& home) {
  std::filesystem::create_symlink("/dev/pts/999999", home.MapDir() + "/COM43");
  std::filesystem::create_symlink("/etc/hostname", home.MapDir() + "/COM44");
}

#endif
