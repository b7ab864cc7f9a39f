/*
 * Describes each ModuleSettings field as data (key, text or character, offset, width) so lookups
 * and stores share one table. FindSettingsField matches a text's first three characters against
 * the keys, and StoreTextField clears a text field before copying a bounded value into it.
 */
#include "module_settings.h"

#include <cstring>

// A text field's width is its whole array size, terminator included.
#define VATRO_TEXT_FIELD(k) {#k, true, offsetof(ModuleSettings, k), sizeof(ModuleSettings::k)}
#define VATRO_CHAR_FIELD(k) {#k, false, offsetof(ModuleSettings, k), 1}

const SettingsField kSettingsFields[kSettingsFieldCount] = {
    VATRO_TEXT_FIELD(ATB), VATRO_CHAR_FIELD(ATC), VATRO_TEXT_FIELD(ATD), VATRO_CHAR_FIELD(ATE),
    VATRO_TEXT_FIELD(ATG), VATRO_CHAR_FIELD(ATH), VATRO_CHAR_FIELD(ATK), VATRO_CHAR_FIELD(ATL),
    VATRO_CHAR_FIELD(ATM), VATRO_TEXT_FIELD(ATN), VATRO_CHAR_FIELD(ATO), VATRO_TEXT_FIELD(ATP),
    VATRO_CHAR_FIELD(ATQ), VATRO_CHAR_FIELD(ATR), VATRO_CHAR_FIELD(ATS), VATRO_CHAR_FIELD(ATX),
};

#undef VATRO_TEXT_FIELD
#undef VATRO_CHAR_FIELD

const SettingsField* FindSettingsField(const char* text) {
  // strncmp stops at a terminator, so a text shorter than a key never matches
  // and is never read past its end.
  for (const SettingsField& field : kSettingsFields) {
    if (std::strncmp(text, field.key, 3) == 0) return &field;
  }
  return nullptr;
}

void StoreTextField(ModuleSettings& record, const SettingsField& field, const char* value,
                    std::size_t length, bool drop_hyphens) {
  char* out = FieldIn(record, field);
  std::memset(out, 0, field.width);
  std::size_t used = 0;
  // Stopping at used + 1 < width keeps the last byte zero, so ATP (width 9) takes at most 8
  // characters.
  for (std::size_t i = 0; i < length && used + 1 < field.width; ++i) {
    if (drop_hyphens && value[i] == '-') continue;
    out[used++] = value[i];
  }
}
