// The open serial device on POSIX systems.
#pragma once

#include <termios.h>

namespace comwire {

struct Device {
  int fd = -1;
  int stop_fd = -1;  // eventfd, written once by Stop and never drained
  int kick_fd = -1;  // eventfd, wakes the receive thread when ring space frees
  struct termios saved {};  // the line as found, restored on close
  bool rts_raised = false;  // RTS raised after the first write went out
};

}  // namespace comwire
