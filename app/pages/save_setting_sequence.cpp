// Save Setting: the page's values go to the module one command per setting,
// with ConfirmedSettings following every acknowledgement, and DevInfo.cfg
// rewritten from ConfirmedSettings at the end, whatever the outcome.
#include <QComboBox>
#include <cstdlib>

#include "at_exchange.h"
#include "busy_cursor.h"
#include "combo_list.h"
#include "device_set_internal.h"
#include "device_set_steps.h"
#include "host_ui.h"
#include "resource.h"
#include "sequence_progress.h"
#include "settings_file.h"

namespace {

// Sends field `key` of `w`; on the acknowledgement the field is confirmed.
int WriteField(const ModuleSettings& w, const char* key) {
  if (devset::FieldStep(w, key) == 0) return 0;
  devset::CopyField(ConfirmedSettings, w, key);
  return 1;
}

// The module now listens at a new line setting: follow it. A failed open
// ends the sequence with the port closed; so does a tab change meanwhile.
int FollowLine() {
  if (BusyFlag == 0) return 0;  // the tab changed: the port stays closed
  const int opened = ReopenPort(OpenedPortSettings.selection, PortOpenFlag);
  OpenedPortSettings.openFlag = PortOpenFlag;
  if (opened == 0) ShowMessageBox(devset::kPortOpenError);
  return opened;
}

}  // namespace

int RunSaveSettingSteps(const ModuleSettings& w, const SaveSettingLine& line) {
  SequenceSteps steps(w.ATR == '0' ? 15 : 14);  // a slave gets no "ATO"
  if (ConfirmedSettings.ATQ == '1') {
    // A silent module would not acknowledge the steps; its own "ATQ" step
    // comes last.
    SendAtText("ATQ", "0\r");
    WaitAtResponse();
  }

  if (devset::FieldStep(w, "ATR") == 0) return 0;
  if (w.ATR != ConfirmedSettings.ATR) DelayWithMessages(4000);  // the radio restarts
  ConfirmedSettings.ATR = w.ATR;

  if (w.ATR == '0') {
    if (devset::FieldStep(w, "ATO") == 0) return 0;
    DelayWithMessages(3000);
    ConfirmedSettings.ATO = w.ATO;
  } else {
    // A slave does not connect by itself: auto-connect is not sent.
    CurrentSettings.ATO = ConfirmedSettings.ATO = '0';
  }

  for (const char* key : {"ATN", "ATP", "ATD", "ATG"}) {
    if (WriteField(w, key) == 0) return 0;
  }
  if (devset::FieldStep(w, "ATH") == 0) return 0;
  if (w.ATH != ConfirmedSettings.ATH) DelayWithMessages(3000);
  ConfirmedSettings.ATH = w.ATH;
  for (const char* key : {"ATE", "ATX", "ATS"}) {
    if (WriteField(w, key) == 0) return 0;
  }

  // The line settings: the module answers at the old ones and switches
  // right after, so the port follows each of them.
  if (devset::FieldStep(w, "ATL") == 0) return 0;
  DelayWithMessages(500);
  ConfirmedSettings.ATL = w.ATL;
  if (line.baudRate != 0) PortSelection.baudRate = OpenedPortSettings.selection.baudRate = line.baudRate;
  if (FollowLine() == 0) return 0;
  DelayWithMessages(500);

  if (WriteField(w, "ATM") == 0) return 0;
  if (line.parityPosition >= 0 && line.parityPosition <= 2) {
    PortSelection.parity = OpenedPortSettings.selection.parity = uint8_t(line.parityPosition);
  }
  if (FollowLine() == 0) return 0;

  if (WriteField(w, "ATK") == 0) return 0;
  OpenedPortSettings.selection.stopBits = PortSelection.stopBits;
  if (FollowLine() == 0) return 0;

  if (devset::FieldStep(w, "ATC") == 0) return 0;
  DelayWithMessages(3000);
  ConfirmedSettings.ATC = w.ATC;
  OpenedPortSettings.selection.flowFlags = PortSelection.flowFlags;
  if (FollowLine() == 0) return 0;

  return WriteField(w, "ATQ");
}

void CDeviceSetDlg::OnSaveSetting() {
  if (devset::SequenceScope::Running()) return;
  devset::SequenceScope scope;
  BusyFlag = 1;
  Fetch();
  devset::EnterRunningState(*this, res::IDB_SAVE_SETTING_DARK, res::IDB_FACTORY_RESET_GREY);

  ModuleSettings w = CurrentSettings;
  devset::MemberToText(w, "ATN", m_deviceName, false);
  devset::MemberToText(w, "ATP", m_pinCode, false);
  devset::MemberToText(w, "ATD", m_bondedAddress, true);
  ApplyLineChoices(w, m_baudList->currentIndex(), m_parityList->currentIndex());
  const SaveSettingLine line = {
      uint32_t(std::strtoul(dlg::SelectedText(m_baudList).toLatin1().constData(), nullptr, 10)),
      m_parityList->currentIndex()};

  const int result = RunSaveSettingSteps(w, line);

  CurrentSettings = ConfirmedSettings;
  WriteSettingsFile(ConfirmedSettings);
  ShowModuleSettings();
  devset::LeaveRunningState(*this, result != 0 ? " Success " : " Save Setting Fail !! ");
}
