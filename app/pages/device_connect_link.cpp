// Connect and Disconnect on the Device Connection page: the list line that
// holds the caret names the device ("ATA" with its number); the escape
// sequence "+++" brings the module back to commands.
#include <QTextBlock>
#include <QTextEdit>

#include "bitmap_button.h"
#include "busy_cursor.h"
#include "connect_steps.h"
#include "device_connect_dlg.h"
#include "message_box.h"
#include "module_settings.h"
#include "pauses.h"

namespace {

// The module numbers the devices of its inquiry 1 to 8.
constexpr int kMaxDeviceNumber = 8;

void EndBusy(RunningOperation& link) {
  link.EndBusy();
  dlg::SyncBusyCursors();
}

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
  const PageVisit visit;
  const char saved_atq = session_.CurrentSettings.ATQ;
  link.ShowBusy();
  dlg::SyncBusyCursors();
  if (Connected == 0) {
    Connect(link, number, saved_atq, visit);
  } else {
    Disconnect(link, saved_atq, visit);
  }
}

void CDeviceConnectDlg::Connect(RunningOperation& link, int number, char saved_atq, const PageVisit& visit) {
  const int connected = ConnectToDevice(session_.Buffers, number, saved_atq);
  if (visit.Left()) return EndBusy(link);
  if (connected != 0 && session_.PortOpenFlag != 0) {
    ItemAs<dlg::BitmapButton>(res::IDC_CONNECT)->setText(QStringLiteral("Disconnect"));
    Connected = 1;
    EnterState(State::kConnected);
    if (PauseOnPage(visit, kConnectedPauseMs) == 0) return EndBusy(link);
  }
  ClosedUnderneath();
  EndBusy(link);
  dlg::MessageBox(this, connected != 0 ? QStringLiteral(" Connect Success ") : QStringLiteral(" Connect Fail"));
}

void CDeviceConnectDlg::Disconnect(RunningOperation& link, char saved_atq, const PageVisit& visit) {
  const int disconnected = DisconnectFromDevice(session_.Buffers, session_.CurrentSettings, visit, saved_atq);
  if (visit.Left()) return EndBusy(link);
  if (disconnected != 0) {
    // The caption stays "Disconnect"; only the face shows Connect again.
    Connected = 0;
    EnterState(State::kDisconnected);
  }
  ClosedUnderneath();
  EndBusy(link);
  dlg::MessageBox(this, disconnected != 0 ? QStringLiteral(" Disconnect Success ")
                                          : QStringLiteral(" Disconnect Fail "));
}
