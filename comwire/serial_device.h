// What the neutral part of the library needs from the operating system.
// One implementation file per OS (posix/serial_device.cpp: termios, poll and
// eventfd; win32/serial_device.cpp: overlapped I/O and WaitCommEvent) is
// chosen by CMake, and that folder's device_os.h defines the Device record
// kept in the library state.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <thread>

#include "comwire.h"

#include "device_os.h"

namespace comwire {

// The line settings of the last gComOpen, kept after close.
struct PortSettings {
  char name[6];        // as given, NUL-terminated
  uint8_t data_bits;   // byte size
  uint8_t parity;      // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stop_bits;   // 0 one, 1 one and a half, 2 two
  uint32_t baud;
  uint8_t flow_flags;  // as given; bits 0-3 below
  bool dsr_flow;       // bit 0: DSR output flow
  bool cts_flow;       // bit 1: CTS output flow
  bool rts_on;         // bit 2: RTS held on
  bool xon_xoff;       // bit 3: XON/XOFF both ways
};

// Sets `why` to `reason` and the system's error code `os_error` (errno; on
// Windows GetLastError), clearing the details.
void SetOpenError(gComOpenError& why, int reason, int os_error);
// Copies `text` into a fixed field, cut to fit and NUL-terminated.
template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  snprintf(field, N, "%s", text);
}

namespace os {

// Resolves the COM name, opens the device exclusively and sets the line.
// False leaves nothing open and says why in `why` (reason, error code and
// what the system shows about the device).
bool Open(Device& device, const PortSettings& settings, gComOpenError& why);

// Drops queued bytes both ways, restores the line as it was found and
// releases the device. The worker threads must have ended.
void Close(Device& device);

enum class RxWait {
  kReadable,  // the device has bytes
  kKicked,    // KickReceive was called
  kStopped,   // Stop was called: the thread must end
  kLineDown,  // the device went away (unplugged, hung up)
};
// Blocks until one of the above; with want_data false the device is not
// watched (the ring is full, or the line is down).
RxWait WaitReceive(Device& device, bool want_data);
// Reads what is waiting, at most `max` bytes: the count, 0 when nothing is
// waiting after all, -1 when the device went away.
int32_t Read(Device& device, uint8_t* into, uint32_t max);
// Writes all bytes, blocking while the driver's queue is full; false on a
// device error, when Stop is called, or (Windows) when the line's flow
// control held the bytes past the write time-out: they are then dropped.
bool WriteAll(Device& device, const uint8_t* data, uint32_t length);
// Drops bytes the driver has received but the library has not taken.
void FlushInput(Device& device);

// Thread-safe wake-ups for the worker threads.
void KickReceive(Device& device);
void Stop(Device& device);

// Names a thread (seen in ps and /proc), at most 15 characters.
void NameThread(std::thread& thread, const char* name);

// True when the worker threads still run as the library unloads, so that a
// port left open is closed and its threads joined. False while the process
// ends on Windows: the threads were ended without a join.
bool ThreadsOutliveUnload();

}  // namespace os
}  // namespace comwire
