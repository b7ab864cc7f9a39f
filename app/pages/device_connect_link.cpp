// Connect and Disconnect on the Device Connection page: the list line that
// holds the caret names the device ("ATA" with its number); the escape
// sequence "+++" brings the module back to commands.
#include <QTextBlock>
#include <QTextEdit>

#include "bitmap_button.h"
#include "connect_steps.h"
#include "device_connect_dlg.h"
#include "message_box.h"
#include "module_settings.h"
#include "pauses.h"

namespace {

// The module numbers the devices of its inquiry 1 to 8.
constexpr int kMaxDeviceNumber = 8;

}  // namespace

void CDeviceConnectDlg::OnConnect() {
  if (Busy()) return;
  Fetch();
  const QTextCursor caret = m_deviceList->textCursor();
  const int number = m_deviceList->document()->findBlock(caret.selectionStart()).blockNumber() + 1;
  if (number < 1 || number > kMaxDeviceNumber) {
    dlg::MessageBox(this, QStringLiteral("Please, Select Slave Role"));
    return;
  }
  RunningOperation link(session_, Connected == 0 ? Operation::kConnect : Operation::kDisconnect, this);
  const CancelScope scope(session_);
  const char saved_atq = session_.CurrentSettings.ATQ;
  link.ShowBusy();
  if (Connected == 0) {
    Connect(link, number, saved_atq, scope);
  } else {
    Disconnect(link, saved_atq, scope);
  }
}

void CDeviceConnectDlg::Connect(RunningOperation& link, int number, char saved_atq, const CancelScope& scope) {
  const int connected = ConnectToDevice(session_.Buffers, number, saved_atq);
  if (scope.Cancelled()) return link.EndBusy();
  if (connected != 0 && session_.PortOpenFlag != 0) {
    ItemAs<dlg::BitmapButton>(res::IDC_CONNECT)->setText(QStringLiteral("Disconnect"));
    Connected = 1;
    EnterState(State::kConnected);
    if (CancellablePause(scope, kConnectedPauseMs) == 0) return link.EndBusy();
  }
  ClosedUnderneath();
  link.EndBusy();
  dlg::MessageBox(this, connected != 0 ? QStringLiteral(" Connect Success ") : QStringLiteral(" Connect Fail"));
}

void CDeviceConnectDlg::Disconnect(RunningOperation& link, char saved_atq, const CancelScope& scope) {
  const int disconnected = DisconnectFromDevice(session_.Buffers, session_.CurrentSettings, scope, saved_atq);
  if (scope.Cancelled()) return link.EndBusy();
  if (disconnected != 0) {
    // The caption stays "Disconnect"; only the face shows Connect again.
    Connected = 0;
    EnterState(State::kDisconnected);
  }
  ClosedUnderneath();
  link.EndBusy();
  dlg::MessageBox(this, disconnected != 0 ? QStringLiteral(" Disconnect Success ")
                                          : QStringLiteral(" Disconnect Fail "));
}
