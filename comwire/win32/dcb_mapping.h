// The library's line settings as a Windows DCB and time-outs.
#pragma once

#include "serial_device.h"

namespace comwire {

// Changes only the fields the library sets and keeps the rest as the port had
// them: speed, 5 to 8 data bits (other values: 8), parity none/odd/even/mark/
// space (others: none) with checking on, one or two stop bits (one and a half
// with 5 data bits, else two; others: two), binary mode, DTR held on, no null stripping, no abort on
// error, CTS and DSR output flow from bits 1 and 0, RTS held on (bit 2) or
// off, XON/XOFF both ways with 0x11/0x13 and limits of 300 bytes (bit 3).
void ApplyLineSettings(DCB& dcb, const PortSettings& s);

// Puts the byte size and parity of `from` back into `dcb`.
void KeepCharacterFormat(DCB& dcb, const DCB& from);

// Reads end when the bytes asked for are in, or after a second (the receive
// thread asks only for what ClearCommError reports waiting). A write may take
// a second plus 19200/baud ms per byte (2 at 9600, 16 at 1200, 0 from 38400
// up); a write that the line's flow control holds longer ends short, and the
// command it carried is dropped rather than sent late.
COMMTIMEOUTS LineTimeouts(uint32_t baud);

}  // namespace comwire
