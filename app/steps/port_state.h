// The program-wide port state that every page shares, without any widget:
// the line settings handed to gComOpen, the list positions the port groups
// preset, the open and busy flags, and the settings page's record of the
// line it last opened with.
//
// Window thread only; nothing here is locked. The main window sets the start
// values (ResetPortState) and clears the flags on every tab change.
#pragma once

#include <cstdint>

#include "page_visit.h"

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

inline constexpr uint8_t kFlowNone = 0;
inline constexpr uint8_t kFlowHandshake = 6;
inline constexpr uint8_t kStopOne = 0;
inline constexpr uint8_t kStopTwo = 2;
inline constexpr int32_t kDefaultBaudIndex = 7;  // "115200"

extern PortLineSettings PortSelection;
extern int32_t SelectedPortIndex;   // position in the COM list, -1 none
extern int32_t SelectedBaudIndex;   // position in the baud list
extern uint32_t PortOpenFlag;       // the active page's port is open
extern uint32_t SecondPortOpenFlag; // the pairing page's second module is open
extern uint8_t BusyFlag;            // a long sequence runs: wait cursor
extern OpenedPortRecord OpenedPortSettings;

// Start values, set when the main window starts.
void ResetPortState();

// Opens the library port with `line`; 1 opened, 0 failed (also for an empty
// port name). Shows nothing.
int OpenLine(const PortLineSettings& line);
// The COM name of the last successful OpenLine ("" before any). Whether that
// port is still open is gComStatus()'s to say.
const char* LastOpenedPortName();
// The COM name the last OpenLine tried ("" before any), opened or not.
const char* LastTriedPortName();
// Whether the last OpenLine failed for want of a port name (no gComOpen was
// made then, so comwire's recorded reason is an older one).
bool OpenLineHadNoPort();
