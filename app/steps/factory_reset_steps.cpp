// Factory Reset's command steps: "ATZ0" restores the module's factory
// configuration, then a fixed one is set: 115200 baud, master role, the name
// "VATROHOST2", escape sequence off, command responses off.
#include <cstring>

#include "sequence_progress.h"
#include "pauses.h"
#include "settings_steps.h"

namespace {

// The module's configuration right after "ATZ0" (its own address stays).
void TakeFactoryValues(ModuleSettings& working) {
  working.ATC = '1';
  working.ATE = '1';
  working.ATH = '1';
  working.ATK = '0';
  working.ATL = '2';
  working.ATM = '0';
  std::memset(working.ATN, 0, sizeof working.ATN);
  std::strcpy(working.ATN, "Serial Adaptor");
  working.ATO = '0';
  std::memset(working.ATP, 0, sizeof working.ATP);
  std::strcpy(working.ATP, "5807");
  working.ATQ = '0';
  working.ATR = '1';
  working.ATS = '0';
  working.ATX = '1';
  // No bonded device, sleep off: the whole fields, as the module reports
  // them after the reset (its address without '-').
  std::memset(working.ATD, 0, sizeof working.ATD);
  std::memset(working.ATD, '0', 12);
  std::memset(working.ATG, 0, sizeof working.ATG);
  std::memset(working.ATG, '0', 5);
}

int FollowFactoryLine(Session& session, const CancelScope& scope) {
  OpenedPortRecord& opened = session.OpenedPortSettings;
  if (ReopenPort(session, opened.selection, opened.openFlag, scope) == 0) return 0;
  return CancellablePause(scope, kLineFollowPauseMs);
}

}  // namespace

int RunFactoryResetSteps(Session& session, ModuleSettings& working, const CancelScope& scope) {
  SequenceSteps steps(session.Buffers.Progress, 6);
  if (session.ConfirmedSettings.ATQ == '1') ResponsesOn(session.Buffers);
  if (Exchange(session.Buffers, "ATZ", "0") == 0) return 0;
  TakeFactoryValues(working);
  if (CancellablePause(scope, kSettlePauseMs) == 0) return 0;  // the module restarts at its factory line

  PortLineSettings& line = session.OpenedPortSettings.selection;
  line.baudRate = 19200;
  line.dataBits = 8;
  line.parity = 0;
  line.stopBits = kStopOne;
  line.flowFlags = kFlowHandshake;
  if (FollowFactoryLine(session, scope) == 0) return 0;

  if (Exchange(session.Buffers, "ATL", "5") == 0) return 0;
  line.baudRate = 115200;
  working.ATL = '5';
  if (CancellablePause(scope, kLineFollowPauseMs) == 0 || FollowFactoryLine(session, scope) == 0) return 0;

  if (Exchange(session.Buffers, "ATR", "0") == 0) return 0;
  working.ATR = '0';
  if (CancellablePause(scope, kRadioRestartPauseMs) == 0) return 0;  // the radio restarts
  if (Exchange(session.Buffers, "ATN", "=VATROHOST2") == 0) return 0;
  std::memset(working.ATN, 0, sizeof working.ATN);
  std::strcpy(working.ATN, "VATROHOST2");
  if (scope.Cancelled() || Exchange(session.Buffers, "ATX", "0") == 0) return 0;
  working.ATX = '0';
  if (scope.Cancelled() || Exchange(session.Buffers, "ATQ", "1") == 0) return 0;
  working.ATQ = '1';
  return 1;
}
