#include "port_open_flow.h"

#include "at_exchange.h"
#include "comwire.h"
#include "pauses.h"
#include "settings_steps.h"

int OpenSessionPort(Session& session, OpenFailure& failure) {
  if (OpenLine(session.LastOpen, session.PortSelection, &failure) == 0) return 0;
  session.PortOpenFlag = 1;
  return 1;
}

int ReadAfterPortOpen(Session& session, ModuleRead what, const CancelScope& scope) {
  session.OpenedPortSettings.selection = session.PortSelection;
  session.OpenedPortSettings.openFlag = 1;
  const int read = what == ModuleRead::kSettings ? ReadModuleSettings(session.Buffers, session.CurrentSettings)
                                                 : ReadSettingsDump(session.Buffers, session.CurrentSettings);
  // A page the user left has been closed by the main window already.
  if (scope.Cancelled()) return 0;
  if (read == 0) {
    CloseAfterFailedRead(session);
    return 0;
  }
  session.ConfirmedSettings = session.CurrentSettings;
  return 1;
}

void CloseAfterFailedRead(Session& session) {
  gComClose();
  DelayWithMessages(kPortSwitchPauseMs);
  session.PortOpenFlag = 0;
}

int OpenPairGroupPort(Session& session, const PortLineSettings& line, bool other_open, uint32_t& open_flag,
                      const CancelScope& scope, OpenFailure& failure) {
  int opened = 0;
  if (other_open) {
    // The other module's port gives way to this one's.
    opened = ReopenPort(session, line, open_flag, scope, &failure);
    if (scope.Cancelled()) return 0;
  } else {
    opened = OpenLine(session.LastOpen, line, &failure);
  }
  if (opened != 0) open_flag = 1;
  return opened;
}

int ReadPairGroup(Session& session, PairSide side, PortLineSettings& line, const CancelScope& scope) {
  uint8_t flow_flags = line.flowFlags;
  const int read = ReadPairModule(session.Buffers, side, session.CurrentSettings, flow_flags, scope);
  // The page the user left has reset its records and lines meanwhile.
  if (scope.Cancelled()) return 0;
  if (read != 0) PairRecord(session, side) = session.CurrentSettings;
  // The module's own flow control is its group's from now on.
  line.flowFlags = flow_flags;
  return read;
}

int CloseFailedGroup(uint32_t& open_flag, const CancelScope& scope) {
  gComClose();
  if (CancellablePause(scope, kPortSwitchPauseMs) == 0) return 0;
  open_flag = 0;
  return 1;
}
