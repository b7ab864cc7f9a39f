// Save Setting's command steps: the page's values go to the module one
// command per setting, with ConfirmedSettings following every acknowledgement.
#include <cstring>
#include <initializer_list>

#include "at_exchange.h"
#include "host_ui.h"
#include "open_failure.h"
#include "sequence_progress.h"
#include "settings_steps.h"
#include "setting_values.h"

namespace {

// Sends field `key` of `w`; on the acknowledgement the field is confirmed.
int WriteField(const ModuleSettings& w, const char* key) {
  if (FieldStep(w, key) == 0) return 0;
  CopyField(ConfirmedSettings, w, key);
  return 1;
}

// The module now listens at a new line setting: follow it. A failed open
// ends the sequence with the port closed; so does leaving the page meanwhile,
// without a message.
int FollowLine(const PageVisit& visit) {
  const int opened = ReopenPort(OpenedPortSettings.selection, PortOpenFlag, visit);
  OpenedPortSettings.openFlag = PortOpenFlag;
  if (opened == 0 && !visit.Left()) {
    char why[512];
    DescribeOpenFailure(why, sizeof why);
    ShowMessageBox(kSettingsPortOpenError, MessageIcon::None, why);
  }
  return opened;
}

}  // namespace

int RunSaveSettingSteps(const ModuleSettings& w, const SaveSettingLine& line, const PageVisit& visit) {
  // A value that would end its command line early is refused before the
  // first command: the module is never left half-written by it.
  if (const SettingsField* field = FieldWithControlCharacter(w)) {
    const char* value = FieldIn(w, *field);
    return CheckValueForLine(field->key, std::string_view(value, field->is_text ? strnlen(value, field->width) : 1));
  }
  SequenceSteps steps(w.ATR == '0' ? 15 : 14);  // a slave gets no "ATO"
  if (ConfirmedSettings.ATQ == '1') {
    // A silent module would not acknowledge the steps; its own "ATQ" step
    // comes last.
    ResponsesOn();
  }

  if (FieldStep(w, "ATR") == 0) return 0;
  const bool role_changed = w.ATR != ConfirmedSettings.ATR;
  ConfirmedSettings.ATR = w.ATR;
  if (role_changed && PauseOnPage(visit, 4000) == 0) return 0;  // the radio restarts

  if (w.ATR == '0') {
    if (FieldStep(w, "ATO") == 0) return 0;
    ConfirmedSettings.ATO = w.ATO;
    if (PauseOnPage(visit, 3000) == 0) return 0;
  } else {
    // A slave does not connect by itself: auto-connect is not sent.
    CurrentSettings.ATO = ConfirmedSettings.ATO = '0';
  }

  for (const char* key : {"ATN", "ATP", "ATD", "ATG"}) {
    if (visit.Left() || WriteField(w, key) == 0) return 0;
  }
  if (FieldStep(w, "ATH") == 0) return 0;
  const bool visibility_changed = w.ATH != ConfirmedSettings.ATH;
  ConfirmedSettings.ATH = w.ATH;
  if (visibility_changed && PauseOnPage(visit, 3000) == 0) return 0;
  for (const char* key : {"ATE", "ATX", "ATS"}) {
    if (visit.Left() || WriteField(w, key) == 0) return 0;
  }

  // The line settings: the module answers at the old ones and switches
  // right after, so the port follows each of them.
  if (visit.Left() || FieldStep(w, "ATL") == 0) return 0;
  ConfirmedSettings.ATL = w.ATL;
  if (line.baudRate != 0) PortSelection.baudRate = OpenedPortSettings.selection.baudRate = line.baudRate;
  if (PauseOnPage(visit, 500) == 0 || FollowLine(visit) == 0) return 0;
  if (PauseOnPage(visit, 500) == 0) return 0;

  if (WriteField(w, "ATM") == 0) return 0;
  if (line.parityPosition >= 0 && line.parityPosition <= 2) {
    PortSelection.parity = OpenedPortSettings.selection.parity = uint8_t(line.parityPosition);
  }
  if (FollowLine(visit) == 0) return 0;

  if (visit.Left() || WriteField(w, "ATK") == 0) return 0;
  OpenedPortSettings.selection.stopBits = PortSelection.stopBits;
  if (FollowLine(visit) == 0) return 0;

  if (visit.Left() || FieldStep(w, "ATC") == 0) return 0;
  ConfirmedSettings.ATC = w.ATC;
  OpenedPortSettings.selection.flowFlags = PortSelection.flowFlags;
  if (PauseOnPage(visit, 3000) == 0 || FollowLine(visit) == 0) return 0;

  if (visit.Left()) return 0;
  return WriteField(w, "ATQ");
}
