// Factory Reset: "ATZ0" restores the module's factory configuration, then the
// page sets a fixed one: 115200 baud, master role, the name "VATROHOST2",
// escape sequence off, command responses off.
#include <cstring>

#include "at_exchange.h"
#include "device_set_internal.h"
#include "device_set_steps.h"
#include "resource.h"
#include "sequence_progress.h"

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

int FollowFactoryLine() {
  if (BusyFlag == 0) return 0;  // the tab changed: the port stays closed
  if (ReopenPort(OpenedPortSettings.selection, OpenedPortSettings.openFlag) == 0) return 0;
  DelayWithMessages(500);
  return 1;
}

}  // namespace

int RunFactoryResetSteps(ModuleSettings& w) {
  SequenceSteps steps(6);
  if (ConfirmedSettings.ATQ == '1') {
    SendAtText("ATQ", "0\r");
    WaitAtResponse();
  }
  if (devset::CommandStep("ATZ", "0") == 0) return 0;
  DelayWithMessages(3000);  // the module restarts at its factory line

  TakeFactoryValues(w);
  PortLineSettings& line = OpenedPortSettings.selection;
  line.baudRate = 19200;
  line.dataBits = 8;
  line.parity = 0;
  line.stopBits = kStopOne;
  line.flowFlags = kFlowHandshake;
  if (FollowFactoryLine() == 0) return 0;

  if (devset::CommandStep("ATL", "5") == 0) return 0;
  line.baudRate = 115200;
  w.ATL = '5';
  DelayWithMessages(500);
  if (FollowFactoryLine() == 0) return 0;

  if (devset::CommandStep("ATR", "0") == 0) return 0;
  w.ATR = '0';
  DelayWithMessages(4000);  // the radio restarts
  if (devset::CommandStep("ATN", "=VATROHOST2") == 0) return 0;
  std::memset(w.ATN, 0, sizeof w.ATN);
  std::strcpy(w.ATN, "VATROHOST2");
  if (devset::CommandStep("ATX", "0") == 0) return 0;
  w.ATX = '0';
  if (devset::CommandStep("ATQ", "1") == 0) return 0;
  w.ATQ = '1';
  return 1;
}

void CDeviceSetDlg::OnFactoryReset() {
  if (devset::SequenceScope::Running()) return;
  devset::SequenceScope scope;
  BusyFlag = 1;
  devset::EnterRunningState(*this, res::IDB_SAVE_SETTING_GREY, res::IDB_FACTORY_RESET_DARK);

  ModuleSettings w = CurrentSettings;
  const int result = RunFactoryResetSteps(w);

  CurrentSettings = w;
  ConfirmedSettings = w;
  // A tab change closed the port under the sequence and cleared BusyFlag.
  if (BusyFlag == 0) OpenedPortSettings.openFlag = 0;
  PortSelection = OpenedPortSettings.selection;
  PortOpenFlag = OpenedPortSettings.openFlag;
  ShowModuleSettings();
  devset::LeaveRunningState(*this, result != 0 ? " Success " : " Factory Reset Fail !! ");
}
