// Port Open and Close on the Local Device Settings page: the read of the
// module's settings, the retry path, and ShowModuleSettings.
#include <QComboBox>

#include "at_exchange.h"
#include "at_reply_parser.h"
#include "comwire.h"
#include "device_set_internal.h"
#include "device_set_steps.h"
#include "message_box.h"
#include "resource.h"

int ReadModuleSettings() {
  if (devset::CommandStep("ATI", "1") == 0) return 0;  // the dump fills CurrentSettings
  const bool silent = CurrentSettings.ATQ == '1';
  if (silent) {
    // Unparsed: a silent module answers "ATQ" lines, but nothing hangs on it.
    SendAtText("ATQ", "0\r");
    WaitAtResponse();
  }
  char address[kAtReplyCapacity] = {};
  int32_t length = 0;
  if (SendAtCommand("ATB", "?") == 0 || ParseAtResponse(address, &length, sizeof address) == 0) {
    return 0;
  }
  StoreTextField(CurrentSettings, *FindSettingsField("ATB"), address, std::size_t(length), true);
  if (silent && devset::CommandStep("ATQ", "1") == 0) return 0;
  return 1;
}

void CDeviceSetDlg::OnPortOpenClose() {
  if (devset::SequenceScope::Running()) return;
  Fetch();
  if (PortOpenFlag != 0) {
    gComClose();
    PortOpenFlag = 0;
    SetFace(m_portOpenButton, res::IDB_PORT_OPEN);
    SetFace(m_transmitButton, res::IDB_TRANSMIT_GREY);
    SetFace(m_saveSettingButton, res::IDB_SAVE_SETTING_GREY);
    SetFace(m_factoryResetButton, res::IDB_FACTORY_RESET_GREY);
    SetFace(m_advancedButton, res::IDB_ADVANCED_GREY);
    EnableItem(res::IDC_COM_LIST, true);
    EnableItems(kSettingsSet, false);
    for (int id : {res::IDC_SAVE_SETTING, res::IDC_FACTORY_RESET, res::IDC_ADVANCED_SETTINGS}) {
      EnableItem(id, false);
    }
    Push();
    update();
    return;
  }

  if (OpenSelectedPort() == 0) return;  // "Port Open Error!!" shown
  devset::SequenceScope scope;
  OpenedPortSettings.selection = PortSelection;
  OpenedPortSettings.openFlag = 1;
  SetFace(m_portOpenButton, res::IDB_PORT_OPEN_DARK);
  EnableItem(res::IDC_COM_LIST, false);

  if (ReadModuleSettings() == 0) {
    gComClose();
    DelayWithMessages(200);
    PortOpenFlag = 0;
    SetFace(m_portOpenButton, res::IDB_PORT_OPEN);
    EnableItem(res::IDC_COM_LIST, true);
    Push();
    update();
    dlg::MessageBox(this, QStringLiteral(" Please. Retry Port Open "));
    return;
  }
  ConfirmedSettings = CurrentSettings;
  ShowModuleSettings();
  SetFace(m_transmitButton, res::IDB_TRANSMIT);
  SetFace(m_saveSettingButton, res::IDB_SAVE_SETTING);
  SetFace(m_factoryResetButton, res::IDB_FACTORY_RESET);
  SetFace(m_advancedButton, res::IDB_ADVANCED);
  EnableItems(kSettingsSet, true);
  for (int id : {res::IDC_TRANSMIT, res::IDC_SAVE_SETTING, res::IDC_FACTORY_RESET,
                 res::IDC_ADVANCED_SETTINGS}) {
    EnableItem(id, true);
  }
  Push();
  update();
}

void CDeviceSetDlg::ShowModuleSettings() {
  Fetch();
  const int baud_position = BaudListPositionOfCode(CurrentSettings.ATL);
  if (baud_position >= 0) SelectedBaudIndex = baud_position;
  // Codes without an entry ('6' to '8') leave the list without a selection.
  m_baudList->setCurrentIndex(SelectedBaudIndex < m_baudList->count() ? SelectedBaudIndex : -1);

  if (CurrentSettings.ATM >= '0' && CurrentSettings.ATM <= '2') {
    PortSelection.parity = uint8_t(CurrentSettings.ATM - '0');
    m_parityList->setCurrentIndex(PortSelection.parity);
  }
  // Each pair: the value's meaning for the shared state, then its radios.
  struct Pair {
    char value;
    int first, second;  // checked for '0' / for '1'
  };
  const auto set_pair = [this](const Pair& p) {
    if (p.value != '0' && p.value != '1') return false;
    SetChecked(p.first, p.value == '0');
    SetChecked(p.second, p.value == '1');
    return true;
  };
  if (set_pair({CurrentSettings.ATK, res::IDC_STOP_ONE, res::IDC_STOP_TWO})) {
    PortSelection.stopBits = CurrentSettings.ATK == '0' ? kStopOne : kStopTwo;
  }
  if (set_pair({CurrentSettings.ATC, res::IDC_FLOW_DISABLED, res::IDC_FLOW_ENABLED})) {
    PortSelection.flowFlags = CurrentSettings.ATC == '0' ? kFlowNone : kFlowHandshake;
  }
  set_pair({CurrentSettings.ATH, res::IDC_NON_DISCOVERABLE, res::IDC_DISCOVERABLE});
  set_pair({CurrentSettings.ATR, res::IDC_MASTER_ROLE, res::IDC_SLAVE_ROLE});

  devset::TextToMember(m_deviceAddress, CurrentSettings.ATB);
  devset::TextToMember(m_deviceName, CurrentSettings.ATN);
  devset::TextToMember(m_pinCode, CurrentSettings.ATP);
  devset::TextToMember(m_bondedAddress, CurrentSettings.ATD);
  Push();
}
