// The line finder at real speed against the virtual module: how long the
// search takes for the module's factory line, the program's default line,
// the last line a pseudo-terminal can tell apart (1200 baud, two stop bits,
// flow control on) and a module that never answers (every line tried).
//
// Prints one row per case: wall time, the tries made and the time per try.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "comwire.h"
#include "line_finder.h"
#include "virtual_module.h"

namespace {

struct Case {
  const char* name;
  char atl, atk, atc, atq;
};

bool CountTry(void* tries, int index, int, const PortLineSettings&) {
  *static_cast<int*>(tries) = index;
  return true;
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "vatro-finder-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return 1;
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

  const Case cases[] = {
      {"factory line 19200 8N1 flow on", '2', '0', '1', '0'},
      {"default line 115200 8N1 flow off", '5', '0', '0', '0'},
      {"worst line 1200 8N2 flow on", '*', '1', '1', '0'},
      {"silent module (every line)", '5', '0', '0', '1'},
  };
  std::printf("%-36s %10s %6s %12s\n", "case", "wall_s", "tries", "ms_per_try");
  int status = 0;
  for (const Case& c : cases) {
    vmod::Options options;
    options.com_name = "COM44";
    options.initial.ATL = c.atl;
    options.initial.ATK = c.atk;
    options.initial.ATC = c.atc;
    options.initial.ATQ = c.atq;
    vmod::VirtualModule module;
    if (!module.Start(options)) {
      std::fprintf(stderr, "module: %s\n", module.Error().c_str());
      return 1;
    }
    int tries = 0;
    const auto start = std::chrono::steady_clock::now();
    const LineSearchResult result = FindModuleLine("COM44", nullptr, &CountTry, &tries);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool expected = (c.atq == '1') == (result == LineSearchResult::kNothingAnswered);
    if (!expected) status = 1;
    std::printf("%-36s %10.2f %6d %12.0f%s\n", c.name, wall, tries, wall * 1000 / tries, expected ? "" : "  UNEXPECTED");
    module.Stop();
  }
  std::filesystem::remove_all(dir);
  return status;
}
