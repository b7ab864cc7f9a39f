// The library's line settings as termios fields.
#pragma once

#include <termios.h>

#include "serial_device.h"

namespace comwire {

// Raw mode plus the caller's settings:
//   speed (standard rates; others keep the device's speed), 5 to 8 data bits
//   (other values: 8), parity none/odd/even/mark/space with input checking,
//   one or two stop bits (one and a half is two), CRTSCTS for CTS output flow,
//   IXON and IXOFF for XON/XOFF with 0x11/0x13. Modem lines are ignored
//   (CLOCAL). DSR output flow has no termios equivalent and is not set.
void ApplyLineSettings(struct termios& t, const PortSettings& s);

// Puts the byte size and parity of `from` back into `t`.
void KeepCharacterFormat(struct termios& t, const struct termios& from);

}  // namespace comwire
