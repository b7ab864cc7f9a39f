// The settings page's steps that Save Setting and Factory Reset share: the
// read after Port Open and the field steps.
#include "settings_steps.h"

#include <cstdio>
#include <cstring>

#include "at_exchange.h"

int ReadModuleSettings(AtBuffers& buffers, ModuleSettings& read) {
  char saved_atq = 0;
  if (ReadModuleAndAddress(buffers, read, &saved_atq) == 0) return 0;
  // A module that was silent ('1') is set silent again with "ATQ1"; if that exchange fails, the
  // read fails.
  if (saved_atq == '1' && Exchange(buffers, "ATQ", "1") == 0) return 0;
  return 1;
}

int FieldStep(AtBuffers& buffers, const ModuleSettings& record, const char* key) {
  const SettingsField* field = FindSettingsField(key);
  const char* value = FieldIn(record, *field);
  char argument[kStepArgumentSize] = {};
  if (field->is_text) {
    // A text field sends at most width-1 characters. For example, a width of 17 sends 16, so the
    // last byte is never sent.
    std::snprintf(argument, sizeof argument, "=%.*s", int(field->width - 1), value);
  } else {
    // A character field sends only its first byte.
    std::snprintf(argument, sizeof argument, "%c", value[0]);
  }
  return Exchange(buffers, key, argument);
}

void CopyField(ModuleSettings& to, const ModuleSettings& from, const char* key) {
  const SettingsField* field = FindSettingsField(key);
  // Every byte of the field is copied, including any bytes after the NUL.
  std::memcpy(FieldIn(to, *field), FieldIn(from, *field), field->width);
}

void ApplyLineChoices(ModuleSettings& record, int baud_position, int parity_position,
                      const PortLineSettings& port_line) {
  // A code of 0 means the position has no baud code, and ATL is left as it was.
  if (char code = BaudCodeAtListPosition(baud_position)) record.ATL = code;
  if (parity_position >= 0 && parity_position <= 2) record.ATM = char('0' + parity_position);
  // Stop bits or flow flags other than the two known values leave ATK or ATC unchanged.
  if (port_line.stopBits == kStopOne) record.ATK = '0';
  if (port_line.stopBits == kStopTwo) record.ATK = '1';
  if (port_line.flowFlags == kFlowNone) record.ATC = '0';
  if (port_line.flowFlags == kFlowHandshake) record.ATC = '1';
}
