// Port Open and Close on the Local Device Settings page: the read of the
// module's settings, the retry path, and ShowModuleSettings.
#include <QComboBox>

#include "bitmap_button.h"
#include "comwire.h"
#include "device_set_dlg.h"
#include "device_set_internal.h"
#include "message_box.h"
#include "port_open_flow.h"
#include "resource.h"

void CDeviceSetDlg::OnPortOpenClose() {
  // Nothing starts while a sequence or another operation of the window runs.
  if (session_.OperationRunning()) return;
  Fetch();
  if (session_.PortOpenFlag != 0) {
    gComClose();
    session_.PortOpenFlag = 0;
    EnterState(State::kClosed);
    Push();
    return;
  }

  if (OpenSelectedPort() == 0) return;  // "Port Open Error!!" shown
  const RunningOperation read(session_, Operation::kRead, this);
  const CancelScope scope(session_);
  ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->SetFace(res::IDB_PORT_OPEN_DARK);
  EnableItem(res::IDC_COM_LIST, false);

  if (ReadAfterPortOpen(session_, ModuleRead::kSettings, scope) == 0) {
    EnterState(State::kRetry);
    Push();
    dlg::MessageBox(this, QString::fromLatin1(kRetryPortOpenMessage));
    return;
  }
  ShowModuleSettings();
  EnterState(State::kOpenRead);
  Push();
}

void CDeviceSetDlg::ShowModuleSettings() {
  Fetch();
  const ModuleSettings& shown = session_.CurrentSettings;
  const int baud_position = BaudListPositionOfCode(shown.ATL);
  if (baud_position >= 0) session_.SelectedBaudIndex = baud_position;
  // Codes without an entry ('6' to '8') leave the list without a selection.
  const int32_t baud_index = session_.SelectedBaudIndex;
  m_baudList->setCurrentIndex(baud_index < m_baudList->count() ? baud_index : -1);

  if (shown.ATM >= '0' && shown.ATM <= '2') {
    session_.PortSelection.parity = uint8_t(shown.ATM - '0');
    m_parityList->setCurrentIndex(session_.PortSelection.parity);
  }
  // Each pair: the radio checked for '0', the one checked for '1'. Any other
  // character changes neither the radios nor the shared state.
  const auto set_pair = [this](char value, int for_zero, int for_one) {
    if (value != '0' && value != '1') return false;
    if (value == '0') CheckRadioPair(for_zero, for_one);
    if (value == '1') CheckRadioPair(for_one, for_zero);
    return true;
  };
  if (set_pair(shown.ATK, res::IDC_STOP_ONE, res::IDC_STOP_TWO)) {
    session_.PortSelection.stopBits = shown.ATK == '0' ? kStopOne : kStopTwo;
  }
  if (set_pair(shown.ATC, res::IDC_FLOW_DISABLED, res::IDC_FLOW_ENABLED)) {
    session_.PortSelection.flowFlags = shown.ATC == '0' ? kFlowNone : kFlowHandshake;
  }
  set_pair(shown.ATH, res::IDC_NON_DISCOVERABLE, res::IDC_DISCOVERABLE);
  set_pair(shown.ATR, res::IDC_MASTER_ROLE, res::IDC_SLAVE_ROLE);

  devset::TextToMember(m_deviceAddress, shown.ATB);
  devset::TextToMember(m_deviceName, shown.ATN);
  devset::TextToMember(m_pinCode, shown.ATP);
  devset::TextToMember(m_bondedAddress, shown.ATD);
  Push();
}
