// Factory Reset's command steps: "ATZ0" restores the module's factory
// configuration, then a fixed one is set: 115200 baud, master role, the name
// "VATROHOST2", escape sequence off, command responses off.
#include <cstring>

#include "sequence_progress.h"
#include "pauses.h"
#include "settings_steps.h"

namespace {

// The module's configuration right after "ATZ0" (its own address stays).
void TakeFactoryValues(ModuleSettings& w) {
  w.ATC = '1';
  w.ATE = '1';
  w.ATH = '1';
  w.ATK = '0';
  w.ATL = '2';
  w.ATM = '0';
  std::memset(w.ATN, 0, sizeof w.ATN);
  std::strcpy(w.ATN, "Serial Adaptor");
  w.ATO = '0';
  std::memset(w.ATP, 0, sizeof w.ATP);
  std::strcpy(w.ATP, "5807");
  w.ATQ = '0';
  w.ATR = '1';
  w.ATS = '0';
  w.ATX = '1';
  // No bonded device, sleep off: the whole fields, as the module reports
  // them after the reset (its address without '-').
  std::memset(w.ATD, 0, sizeof w.ATD);
  std::memset(w.ATD, '0', 12);
  std::memset(w.ATG, 0, sizeof w.ATG);
  std::memset(w.ATG, '0', 5);
}

int FollowFactoryLine(Session& session, const PageVisit& visit) {
  OpenedPortRecord& opened = session.OpenedPortSettings;
  if (ReopenPort(session, opened.selection, opened.openFlag, visit) == 0) return 0;
  return PauseOnPage(visit, kLineFollowPauseMs);
}

}  // namespace

int RunFactoryResetSteps(Session& session, ModuleSettings& w, const PageVisit& visit) {
  SequenceSteps steps(6);
  if (session.ConfirmedSettings.ATQ == '1') ResponsesOn(session.Buffers);
  if (Exchange(session.Buffers, "ATZ", "0") == 0) return 0;
  TakeFactoryValues(w);
  if (PauseOnPage(visit, kSettlePauseMs) == 0) return 0;  // the module restarts at its factory line

  PortLineSettings& line = session.OpenedPortSettings.selection;
  line.baudRate = 19200;
  line.dataBits = 8;
  line.parity = 0;
  line.stopBits = kStopOne;
  line.flowFlags = kFlowHandshake;
  if (FollowFactoryLine(session, visit) == 0) return 0;

  if (Exchange(session.Buffers, "ATL", "5") == 0) return 0;
  line.baudRate = 115200;
  w.ATL = '5';
  if (PauseOnPage(visit, kLineFollowPauseMs) == 0 || FollowFactoryLine(session, visit) == 0) return 0;

  if (Exchange(session.Buffers, "ATR", "0") == 0) return 0;
  w.ATR = '0';
  if (PauseOnPage(visit, kRadioRestartPauseMs) == 0) return 0;  // the radio restarts
  if (Exchange(session.Buffers, "ATN", "=VATROHOST2") == 0) return 0;
  std::memset(w.ATN, 0, sizeof w.ATN);
  std::strcpy(w.ATN, "VATROHOST2");
  if (visit.Left() || Exchange(session.Buffers, "ATX", "0") == 0) return 0;
  w.ATX = '0';
  if (visit.Left() || Exchange(session.Buffers, "ATQ", "1") == 0) return 0;
  w.ATQ = '1';
  return 1;
}
