// The records of a port line, without any widget: the line settings handed
// to gComOpen, the settings page's copy of the line it last opened with, and
// the last attempt to open the library port. The session (session.h) holds
// one of each.
#pragma once

#include <cstdint>

#include "baud_rates.h"

// The line settings handed to gComOpen.
struct PortLineSettings {
  char portName[6];   // text of the chosen COM list entry, at most 5 characters
  uint8_t dataBits;   // always 8
  uint8_t parity;     // 0 none, 1 odd, 2 even (position in the parity list)
  uint8_t stopBits;   // 0 one stop bit, 2 two
  uint32_t baudRate;  // taken from the baud list's text at the open
  uint8_t flowFlags;  // 0 none, kFlowHandshake CTS handshake with RTS held on
};

// The settings page's copy of the line settings it last opened with.
struct OpenedPortRecord {
  PortLineSettings selection;
  uint32_t openFlag;
};

// The last OpenLine and how it ended. Whether the port it opened is still
// open is gComStatus()'s to say.
struct OpenAttempt {
  char triedPort[sizeof PortLineSettings::portName];   // "" before any
  char openedPort[sizeof PortLineSettings::portName];  // the last that opened, "" before any
  // It failed for want of a port name: no gComOpen was made, so comwire's
  // recorded reason is an older one.
  bool hadNoPort;
};

inline constexpr uint8_t kFlowNone = 0;
inline constexpr uint8_t kFlowHandshake = 6;
inline constexpr uint8_t kStopOne = 0;
inline constexpr uint8_t kStopTwo = 2;
inline constexpr int32_t kDefaultBaudIndex = BaudListPositionOfRate(115200);

// Opens the library port with `line` and records the attempt in `attempt`;
// 1 opened, 0 failed (also for an empty port name). Shows nothing.
int OpenLine(OpenAttempt& attempt, const PortLineSettings& line);
