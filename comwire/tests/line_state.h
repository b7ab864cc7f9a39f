// The line settings as the far end of a test's serial line sees them.
#pragma once

#include <cstdint>

struct LineState {
  uint32_t baud = 0;
  bool two_stop_bits = false;
  bool cts_flow = false;  // CRTSCTS
  bool xon = false;       // IXON: the port stops sending on XOFF
  bool xoff = false;      // IXOFF
  bool raw = false;       // no echo, line editing, signals or CR/NL translation
};
