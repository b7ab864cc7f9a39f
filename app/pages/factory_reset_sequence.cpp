// Factory Reset on the Local Device Settings page: the steps
// (factory_reset_steps.cpp) on a working copy that becomes the page's
// settings at the end.
#include "device_set_dlg.h"
#include "device_set_internal.h"

void CDeviceSetDlg::OnFactoryReset() {
  RunningOperation reset(session_, Operation::kFactoryReset, this);
  if (!reset.Started()) return;
  const CancelScope scope(session_);
  reset.ShowBusy();
  EnterRunningState(State::kResetting);

  ModuleSettings working = session_.CurrentSettings;
  const int result = RunFactoryResetSteps(session_, working, scope);

  session_.CurrentSettings = working;
  session_.ConfirmedSettings = working;
  // Leaving the page closed the port under the sequence.
  if (scope.Cancelled()) session_.OpenedPortSettings.openFlag = 0;
  session_.PortSelection = session_.OpenedPortSettings.selection;
  session_.PortOpenFlag = session_.OpenedPortSettings.openFlag;
  ShowModuleSettings();
  LeaveRunningState(reset, result != 0 ? " Success " : " Factory Reset Fail !! ");
}
