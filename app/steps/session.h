// What one run of the program works on: the main window owns one session
// and hands it to its pages, each command-line run owns one, each test its
// own. Every step that reads or writes one of these records takes the
// session (or the one record it needs) as an argument; nothing of it is
// program-wide.
//
// Fixed sizes only: nothing here allocates. Window thread only; nothing here
// is locked.
#pragma once

#include <cstdint>

#include "at_buffers.h"
#include "module_settings.h"
#include "port_state.h"

// What a running operation does (running_operation.h).
enum class Operation : uint8_t {
  kNone,
  kRead,          // the read after a page's Port Open
  kTransmit,
  kSaveSetting,
  kFactoryReset,
  kPairingOpen,   // a pairing group's open and read
  kParing,
  kInquiry,
  kConnect,
  kDisconnect,
  kLineFinder,
};

// The operation that runs, who started it, and the session's CancelCount
// when it began.
struct OperationRecord {
  Operation kind;
  const void* starter;
  uint32_t cancelCount;
};

class CancelScope;

// The cancel scopes running (cancel_scope.h), innermost last. Nesting comes
// from handlers run inside a wait: a handful deep at most in practice.
inline constexpr uint8_t kCancelScopeDepth = 8;
struct CancelScopeStack {
  const CancelScope* scopes[kCancelScopeDepth];
  uint8_t depth;      // entries of `scopes` in use
  uint32_t refused;   // scopes taken while it was full, running above them
};

// The port names a COM list showed last (port_group.h): 5 characters and a
// NUL each, at most kListedPortCapacity of them. A longer list is shown
// whole; the names past the table are counted, not kept.
inline constexpr int32_t kListedPortCapacity = 64;
struct ListedPortNames {
  char names[kListedPortCapacity][sizeof PortLineSettings::portName];
  int32_t count;  // ports listed, kept or not
};

struct Session {
  // The line the next open uses: what the port group shows. Start value:
  // no port, 8 data bits, no parity, one stop bit, no flow control.
  PortLineSettings PortSelection{"", 8, 0, kStopOne, 0, kFlowNone};
  int32_t SelectedPortIndex = -1;                // position in the COM list, -1 none
  int32_t SelectedBaudIndex = kDefaultBaudIndex;  // position in the baud list
  uint32_t PortOpenFlag = 0;        // the active page's port is open
  uint32_t SecondPortOpenFlag = 0;  // the pairing page's second module is open
  uint8_t BusyFlag = 0;             // a long sequence runs: wait cursor (SetBusy)
  // Told each time BusyFlag changes, so that the window's wait cursors
  // follow it; none without a window.
  void (*BusyChanged)() = nullptr;
  // The running operation (RunningOperation keeps it); kNone when none.
  OperationRecord Running{Operation::kNone, nullptr, 0};
  // How often the running operation was ended (EndRunningOperation), and
  // the cancel scopes that run.
  uint32_t CancelCount = 0;
  CancelScopeStack Scopes{};
  // The names SelectedPortIndex counts in.
  ListedPortNames ListedPorts{};
  // The settings page's copy of the line it last opened with.
  OpenedPortRecord OpenedPortSettings{PortSelection, 0};
  // The last attempt to open the library port (OpenLine).
  OpenAttempt LastOpen{};

  // What the pages show and edit: each read stores what it parsed here (the
  // "ATI1" dump and the "ATB?" address), and the settings file loads into it.
  ModuleSettings CurrentSettings{};
  // What the module is known to hold: the read after Port Open, then each
  // step of Save Setting and Factory Reset as the module acknowledges it.
  ModuleSettings ConfirmedSettings{};
  // Scratch record the settings file is written from.
  ModuleSettings FileSettings{};
  // The pairing page's modules as their groups read them (the address may
  // be edited in its box before Paring).
  ModuleSettings MasterSettings{};
  ModuleSettings SlaveSettings{};

  // The exchange's command line and reply (at_buffers.h).
  AtBuffers Buffers{};

  // An operation runs that has not been ended: another one is refused.
  bool OperationRunning() const;
  // Operation `kind` of `starter` runs and has not been ended.
  bool Runs(Operation kind, const void* starter) const;

  // The one way the running operation ends before its time: a tab change,
  // File > Exit, the window closing. Every cancel scope running is
  // Cancelled() from now on and the wait under way ends; busy drops, the
  // library port closes and the port flags clear (PortClosed). The operation
  // unwinds after, sending nothing more.
  void EndRunningOperation();
  // Called by the window's event dispatch each time it returns into a wait:
  // hands the innermost scope a cancel that is due to it (the operation was
  // ended, or its CancelWait came while another scope ran above it).
  void EndDueWaits();
  bool ScopesRunning() const;
  // Raises or drops BusyFlag and tells BusyChanged.
  void SetBusy(bool busy);

  // The port flags after the library port closed: the page's, the pairing
  // page's second module's and the settings page's copy.
  void PortClosed() {
    PortOpenFlag = 0;
    SecondPortOpenFlag = 0;
    OpenedPortSettings.openFlag = 0;
  }
};
