// The settings file from the Local Device Settings page (File menu).
#include <QComboBox>

#include "device_set_dlg.h"
#include "device_set_internal.h"
#include "settings_file.h"

void CDeviceSetDlg::SaveSettingsFile() {
  // A sequence or read in the middle of its exchanges owns the records.
  if (session_.OperationRunning()) return;
  Fetch();
  session_.FileSettings = session_.CurrentSettings;
  ApplyLineChoices(session_.FileSettings, m_baudList->currentIndex(), m_parityList->currentIndex(),
                   session_.PortSelection);
  // The texts as the edits show them; '-' stays.
  devset::MemberToText(session_.FileSettings, "ATB", m_deviceAddress, false);
  devset::MemberToText(session_.FileSettings, "ATN", m_deviceName, false);
  devset::MemberToText(session_.FileSettings, "ATP", m_pinCode, false);
  devset::MemberToText(session_.FileSettings, "ATD", m_bondedAddress, false);
  WriteSettingsFile(session_.FileSettings);
}

int CDeviceSetDlg::LoadSettingsFile() {
  // Loading during a sequence would change the line its reopens use, and
  // during the read the settings it confirms.
  if (session_.OperationRunning()) return 0;
  Fetch();
  if (ReadSettingsFile(session_.CurrentSettings) == 0) return 0;  // " File not found ! " shown
  session_.FileSettings = session_.CurrentSettings;
  // The loaded line values become the shared port state as well, as after a
  // read of the module: the radios and lists then show what Save Setting
  // writes and what the next open uses, and showing the page again keeps them.
  ShowModuleSettings();
  return 1;
}
