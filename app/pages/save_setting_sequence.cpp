// Save Setting: the page's values go to the module one command per setting
// (save_setting_steps.cpp), and DevInfo.cfg is rewritten from
// ConfirmedSettings at the end, whatever the outcome.
#include <QComboBox>
#include <cstdlib>

#include "combo_list.h"
#include "device_set_dlg.h"
#include "device_set_internal.h"
#include "settings_file.h"

void CDeviceSetDlg::OnSaveSetting() {
  RunningOperation save(session_, Operation::kSaveSetting, this);
  if (!save.Started()) return;
  const CancelScope scope(session_);
  save.ShowBusy();
  Fetch();
  EnterRunningState(State::kSaving);

  ModuleSettings working = session_.CurrentSettings;
  devset::MemberToText(working, "ATN", m_deviceName, false);
  devset::MemberToText(working, "ATP", m_pinCode, false);
  devset::MemberToText(working, "ATD", m_bondedAddress, true);
  ApplyLineChoices(working, m_baudList->currentIndex(), m_parityList->currentIndex(), session_.PortSelection);
  const SaveSettingLine line = {
      uint32_t(std::strtoul(dlg::SelectedText(m_baudList).toLatin1().constData(), nullptr, 10)),
      m_parityList->currentIndex()};

  const int result = RunSaveSettingSteps(session_, working, line, scope);

  session_.CurrentSettings = session_.ConfirmedSettings;
  WriteSettingsFile(session_.ConfirmedSettings);
  ShowModuleSettings();
  LeaveRunningState(save, result != 0 ? " Success " : " Save Setting Fail !! ");
}
