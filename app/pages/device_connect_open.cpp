// Port Open and Close on the Device Connection page: the module is put into
// the master role with auto-connect off, and the line follows the module's
// own flow control.
#include "bitmap_button.h"
#include "comwire.h"
#include "connect_steps.h"
#include "device_connect_dlg.h"
#include "message_box.h"
#include "module_settings.h"
#include "port_open_flow.h"

void CDeviceConnectDlg::OnPortOpen() {
  if (Busy()) return;
  Fetch();
  ClearDeviceList();
  if (session_.PortOpenFlag != 0) {
    // Also when connected: the module is not told, it stays in data mode.
    gComClose();
    Connected = 0;
    session_.PortOpenFlag = 0;
    EnterState(State::kClosed);
    Push();
    return;
  }

  if (OpenSelectedPort() == 0) return;  // "Port open error!!" shown
  const RunningOperation read(session_, Operation::kRead, this);
  const CancelScope scope(session_);
  EnterState(State::kOpening);

  if (PrepareMasterModule(session_.Buffers, session_.CurrentSettings, scope) == 0 || scope.Cancelled()) {
    return FailOpen(scope);
  }
  const uint8_t wanted = ModuleFlowFlags(session_.CurrentSettings);
  if (session_.PortSelection.flowFlags != wanted) {
    CheckFlowRadios(*this, ids_, wanted);
    session_.PortSelection.flowFlags = wanted;
    if (ReopenPort(session_, session_.PortSelection, session_.PortOpenFlag, scope) == 0) return FailOpen(scope);
  }
  // The module's port went away in the last pause: it was not opened.
  if (session_.PortOpenFlag == 0) return FailOpen(scope);
  session_.ConfirmedSettings = session_.CurrentSettings;
  EnterState(State::kOpen);
  Push();
}

void CDeviceConnectDlg::FailOpen(const CancelScope& scope) {
  // A page the user left has been closed by the main window already.
  if (scope.Cancelled()) return;
  CloseAfterFailedRead(session_);
  EnterState(State::kClosed);
  Push();
  dlg::MessageBox(this, QString::fromLatin1(kRetryPortOpenMessage));
}
