#include "device_set_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <cstring>

#include "advanced_dlg.h"
#include "message_dlg.h"
#include "module_settings.h"
#include "resource.h"
#include "templates.h"

CDeviceSetDlg::CDeviceSetDlg(QWidget* parent)
    : CPortPage(res::Template(res::IDD_DEVICE_SET), parent, kPortGroupIds, "Port Open Error!!") {
  m_comList = ItemAs<QComboBox>(res::IDC_COM_LIST);
  m_baudList = ItemAs<QComboBox>(res::IDC_BAUD_LIST);
  m_parityList = ItemAs<QComboBox>(res::IDC_PARITY_LIST);
  m_portOpenButton = ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN);
  m_saveSettingButton = ItemAs<dlg::BitmapButton>(res::IDC_SAVE_SETTING);
  m_factoryResetButton = ItemAs<dlg::BitmapButton>(res::IDC_FACTORY_RESET);
  m_advancedButton = ItemAs<dlg::BitmapButton>(res::IDC_ADVANCED_SETTINGS);
  m_transmitButton = ItemAs<dlg::BitmapButton>(res::IDC_TRANSMIT);
  m_log = ItemAs<QTextEdit>(res::IDC_LOG);

  SetFace(m_portOpenButton, res::IDB_PORT_OPEN);
  m_waitDialog = new CMessageDlg(this);
  m_waitDialog->hide();

  OnClicked(res::IDC_PORT_OPEN, [this] { OnPortOpenClose(); });
  OnClicked(res::IDC_TRANSMIT, [this] { OnTransmit(); });
  OnClicked(res::IDC_SAVE_SETTING, [this] { OnSaveSetting(); });
  OnClicked(res::IDC_FACTORY_RESET, [this] { OnFactoryReset(); });
  OnClicked(res::IDC_ADVANCED_SETTINGS, [this] { OnAdvancedSettings(); });
  OnClicked(res::IDC_NON_DISCOVERABLE, [this] { OnNonDiscoverable(); });
  OnClicked(res::IDC_DISCOVERABLE, [this] { OnDiscoverable(); });
  OnClicked(res::IDC_MASTER_ROLE, [this] { OnMasterRole(); });
  OnClicked(res::IDC_SLAVE_ROLE, [this] { OnSlaveRole(); });
  // Only the user's edits fetch: a push sets the edits one by one, and a
  // fetch on each of those changes would take back the texts not pushed yet.
  for (int id : {res::IDC_DEVICE_ADDRESS, res::IDC_DEVICE_NAME, res::IDC_PIN_CODE, res::IDC_BONDED_ADDRESS}) {
    connect(ItemAs<QLineEdit>(id), &QLineEdit::textEdited, this, [this] { Fetch(); });
  }
}

CDeviceSetDlg::~CDeviceSetDlg() = default;

void CDeviceSetDlg::SetFace(dlg::BitmapButton* button, int bitmap_id) {
  button->LoadFace(bitmap_id);
  button->SizeToFace();
}

void CDeviceSetDlg::DoDataExchange(dlg::DataExchange& dx) {
  dx.Text(res::IDC_DEVICE_ADDRESS, m_deviceAddress, sizeof m_deviceAddress, 14);
  dx.Text(res::IDC_DEVICE_NAME, m_deviceName, sizeof m_deviceName, 31);
  dx.Text(res::IDC_PIN_CODE, m_pinCode, sizeof m_pinCode, 8);
  dx.Text(res::IDC_BONDED_ADDRESS, m_bondedAddress, sizeof m_bondedAddress, 14);
  dx.Text(res::IDC_AT_COMMAND, m_atCommand);
}

namespace {

// Copies a text field of the settings record into an exchange member.
template <std::size_t N, std::size_t M>
void CopyField(char (&member)[N], const char (&field)[M]) {
  static_assert(N <= M, "member no wider than its field");
  std::memset(member, 0, N);
  std::memcpy(member, field, strnlen(field, N - 1));
}

}  // namespace

void CDeviceSetDlg::OnShowChanged(bool) {
  const bool open = PortOpenFlag != 0;
  SetFace(m_portOpenButton, open ? res::IDB_PORT_OPEN_GREY : res::IDB_PORT_OPEN);
  SetFace(m_transmitButton, open ? res::IDB_TRANSMIT : res::IDB_TRANSMIT_GREY);
  SetFace(m_saveSettingButton, open ? res::IDB_SAVE_SETTING : res::IDB_SAVE_SETTING_GREY);
  SetFace(m_factoryResetButton, open ? res::IDB_FACTORY_RESET : res::IDB_FACTORY_RESET_GREY);
  SetFace(m_advancedButton, open ? res::IDB_ADVANCED : res::IDB_ADVANCED_GREY);
  ApplyPortSelection();
  CopyField(m_deviceAddress, CurrentSettings.ATB);
  CopyField(m_deviceName, CurrentSettings.ATN);
  CopyField(m_pinCode, CurrentSettings.ATP);
  CopyField(m_bondedAddress, CurrentSettings.ATD);
  EnableItems(kPortSet, !open);
  EnableItems(kSettingsSet, open);
  for (int id : {res::IDC_SAVE_SETTING, res::IDC_FACTORY_RESET, res::IDC_ADVANCED_SETTINGS, res::IDC_TRANSMIT}) {
    EnableItem(id, open);
  }
  Push();
  update();
}

void CDeviceSetDlg::OnAdvancedSettings() {
  CAdvancedDlg dialog(window());
  dialog.DoModal();
}

void CDeviceSetDlg::OnNonDiscoverable() { CurrentSettings.ATH = '0'; }
void CDeviceSetDlg::OnDiscoverable() { CurrentSettings.ATH = '1'; }
void CDeviceSetDlg::OnMasterRole() { CurrentSettings.ATR = '0'; }
void CDeviceSetDlg::OnSlaveRole() { CurrentSettings.ATR = '1'; }
