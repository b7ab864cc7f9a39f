// The open serial device on Windows.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace comwire {

struct Device {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE stop_event = nullptr;  // manual reset, set once by Stop
  HANDLE kick_event = nullptr;  // auto reset, wakes the receive thread when ring space frees
  // One overlapped request each for the event wait, reads and writes; each
  // has its own manual-reset event. The driver writes wait_mask when the wait
  // ends, so it lives here, not on a stack.
  OVERLAPPED wait_request{};
  OVERLAPPED read_request{};
  OVERLAPPED write_request{};
  DWORD wait_mask = 0;
  bool wait_pending = false;  // receive thread (and Close, after the join)
  int aborted_waits = 0;      // receive thread: aborted waits in a row
  DCB saved{};                // the line as found, restored on close
  COMMTIMEOUTS saved_timeouts{};
  bool rts_raised = false;    // RTS raised after the first write went out
};

}  // namespace comwire
