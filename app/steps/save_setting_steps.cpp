// Save Setting's command steps: the page's values go to the module one
// command per setting, with the session's ConfirmedSettings following every acknowledgement.
#include <cstring>
#include <initializer_list>

#include "at_exchange.h"
#include "host_ui.h"
#include "open_failure.h"
#include "pauses.h"
#include "sequence_progress.h"
#include "settings_steps.h"
#include "setting_values.h"

namespace {

// Sends field `key` of `working`; on the acknowledgement the field is confirmed.
int WriteField(Session& session, const ModuleSettings& working, const char* key) {
  if (FieldStep(session.Buffers, working, key) == 0) return 0;
  CopyField(session.ConfirmedSettings, working, key);
  return 1;
}

// The module now listens at a new line setting: follow it. A failed open
// ends the sequence with the port closed; so does leaving the page meanwhile,
// without a message.
int FollowLine(Session& session, const CancelScope& scope) {
  OpenFailure failure{};
  const int opened = ReopenPort(session, session.OpenedPortSettings.selection, session.PortOpenFlag, scope, &failure);
  session.OpenedPortSettings.openFlag = session.PortOpenFlag;
  if (opened == 0 && !scope.Cancelled()) {
    char why[512];
    DescribeOpenFailure(failure, why, sizeof why);
    ShowMessageBox(kSettingsPortOpenError, MessageIcon::None, why);
  }
  return opened;
}

int FieldIndex(const char* key) { return int(FindSettingsField(key) - kSettingsFields); }

}  // namespace

SettingKeys SettingKeys::All() {
  SettingKeys all;
  for (const char* key : kSaveSettingOrder) all.Add(key);
  return all;
}
void SettingKeys::Add(const char* key) { bits_ |= 1u << FieldIndex(key); }
bool SettingKeys::Has(const char* key) const { return (bits_ >> FieldIndex(key) & 1u) != 0; }

int RunSaveSettingSteps(Session& session, const ModuleSettings& working, const SaveSettingLine& line, const CancelScope& scope,
                        SettingKeys send, SettingKeys* acknowledged) {
  const bool master = working.ATR == '0';
  SettingKeys none;
  SettingKeys& done = acknowledged != nullptr ? *acknowledged : none;
  done = SettingKeys();
  // A value that would end its command line early is refused before the
  // first command: the module is never left half-written by it.
  for (const char* key : kSaveSettingOrder) {
    const SettingsField& field = *FindSettingsField(key);
    const char* value = FieldIn(working, field);
    const std::string_view text(value, field.is_text ? strnlen(value, field.width) : (value[0] != 0 ? 1 : 0));
    if (send.Has(key) && CheckValueForLine(key, text) == 0) return 0;
  }
  const bool silent = session.ConfirmedSettings.ATQ == '1';
  if (!send.Empty() && silent) send.Add("ATQ");  // it goes silent again at the end
  int total = 0;
  for (const char* key : kSaveSettingOrder) total += send.Has(key) && (master || std::strcmp(key, "ATO") != 0);
  SequenceSteps steps(session.Buffers.Progress, total);
  // Sends `key` and notes its acknowledgement.
  const auto write = [&](const char* key) {
    if (WriteField(session, working, key) == 0) return 0;
    done.Add(key);
    return 1;
  };

  if (!send.Empty() && silent) {
    // A silent module would not acknowledge the steps; its own "ATQ" step
    // comes last.
    ResponsesOn(session.Buffers);
  }

  if (send.Has("ATR")) {
    const bool role_changed = working.ATR != session.ConfirmedSettings.ATR;
    if (write("ATR") == 0) return 0;
    if (role_changed && CancellablePause(scope, kRadioRestartPauseMs) == 0) return 0;  // the radio restarts
  }

  if (master) {
    if (send.Has("ATO")) {
      if (write("ATO") == 0) return 0;
      if (CancellablePause(scope, kSettlePauseMs) == 0) return 0;
    }
  } else {
    // A slave does not connect by itself: auto-connect is not sent.
    session.CurrentSettings.ATO = session.ConfirmedSettings.ATO = '0';
  }

  for (const char* key : {"ATN", "ATP", "ATD", "ATG"}) {
    if (send.Has(key) && (scope.Cancelled() || write(key) == 0)) return 0;
  }
  if (send.Has("ATH")) {
    const bool visibility_changed = working.ATH != session.ConfirmedSettings.ATH;
    if (write("ATH") == 0) return 0;
    if (visibility_changed && CancellablePause(scope, kSettlePauseMs) == 0) return 0;
  }
  for (const char* key : {"ATE", "ATX", "ATS"}) {
    if (send.Has(key) && (scope.Cancelled() || write(key) == 0)) return 0;
  }

  // The line settings: the module answers at the old ones and switches
  // right after, so the port follows each of them.
  if (send.Has("ATL")) {
    if (scope.Cancelled() || write("ATL") == 0) return 0;
    if (line.baudRate != 0) session.PortSelection.baudRate = session.OpenedPortSettings.selection.baudRate = line.baudRate;
    if (CancellablePause(scope, kLineFollowPauseMs) == 0 || FollowLine(session, scope) == 0) return 0;
    if (CancellablePause(scope, kLineFollowPauseMs) == 0) return 0;
  }

  if (send.Has("ATM")) {
    if (write("ATM") == 0) return 0;
    if (line.parityPosition >= 0 && line.parityPosition <= 2) {
      session.PortSelection.parity = session.OpenedPortSettings.selection.parity = uint8_t(line.parityPosition);
    }
    if (FollowLine(session, scope) == 0) return 0;
  }

  if (send.Has("ATK")) {
    if (scope.Cancelled() || write("ATK") == 0) return 0;
    session.OpenedPortSettings.selection.stopBits = session.PortSelection.stopBits;
    if (FollowLine(session, scope) == 0) return 0;
  }

  if (send.Has("ATC")) {
    if (scope.Cancelled() || write("ATC") == 0) return 0;
    session.OpenedPortSettings.selection.flowFlags = session.PortSelection.flowFlags;
    if (CancellablePause(scope, kSettlePauseMs) == 0 || FollowLine(session, scope) == 0) return 0;
  }

  if (send.Has("ATQ")) {
    if (scope.Cancelled()) return 0;
    return write("ATQ");
  }
  return 1;
}
