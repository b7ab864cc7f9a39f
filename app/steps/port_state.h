// The records of a port line, without any widget: the line settings handed
// to gComOpen, the settings page's copy of the line it last opened with, and
// the last attempt to open the library port. The session (session.h) holds
// one of each.
#pragma once

#include <cstdint>

#include "baud_rates.h"
#include "comwire.h"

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

// The session's record of its opens: the port the last successful OpenLine
// opened. Whether it is still open is gComStatus()'s to say.
struct OpenAttempt {
  char openedPort[sizeof PortLineSettings::portName];  // the last that opened, "" before any
};

// Why one open failed, as OpenLine found it: for open_failure.h to explain.
struct OpenFailure {
  // No port name was chosen: no gComOpen was made, `error` says nothing.
  bool noPort;
  char port[sizeof PortLineSettings::portName];  // the COM name tried
  gComOpenError error;                           // what comwire recorded for it
};

inline constexpr uint8_t kFlowNone = 0;
inline constexpr uint8_t kFlowHandshake = 6;
inline constexpr uint8_t kStopOne = 0;
inline constexpr uint8_t kStopTwo = 2;
inline constexpr int32_t kDefaultBaudIndex = BaudListPositionOfRate(115200);

// Opens the library port with `line` and records the port it opened in
// `attempt`; 1 opened, 0 failed (also for an empty port name). `failure`,
// when given, receives the reason (nothing to say when it opened). Shows
// nothing.
int OpenLine(OpenAttempt& attempt, const PortLineSettings& line, OpenFailure* failure = nullptr);
