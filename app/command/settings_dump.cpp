#include "settings_dump.h"

#include <cstring>

#include "module_settings.h"

void ParseSettingsDumpLine(ModuleSettings& record, char* line) {
  if (line == nullptr) return;
  const char* comma = std::strchr(line, ',');
  if (comma == nullptr) return;

  const SettingsField* field = FindSettingsField(line);
  // The module reports its own address only through "ATB?".
  if (field == nullptr || std::strcmp(field->key, "ATB") == 0) return;

  // The key matched, so line[0..2] are letters and the comma sits at index 3
  // or later: index 4 is at most the terminator.
  if (!field->is_text) {
    *FieldIn(record, *field) = line[4];
    return;
  }
  const char* value = line + 4;
  std::size_t length = comma > value ? static_cast<std::size_t>(comma - value) : 0;
  const bool is_address = std::strcmp(field->key, "ATD") == 0;
  StoreTextField(record, *field, value, length, is_address);
}
