#include "settings_file.h"

#include <cstring>

#include "file_replace.h"
#include "host_ui.h"

void ParseSettingsFileLine(ModuleSettings& record, const char* entry) {
  if (entry == nullptr) return;
  const SettingsField* field = FindSettingsField(entry);
  if (field == nullptr) return;

  // A matched key means three characters; the value starts behind the fourth
  // and is empty when the entry ends before it.
  const char* value = entry[3] != '\0' ? entry + 4 : entry + 3;
  if (field->is_text) {
    // The bonded address is kept without '-': they go before the value is cut
    // to the field, or a hyphenated address would lose its last characters.
    const bool bonded_address = std::strcmp(field->key, "ATD") == 0;
    StoreTextField(record, *field, value, std::strlen(value), bonded_address);
  } else {
    *FieldIn(record, *field) = value[0];
  }
}

int WriteSettingsEntries(std::FILE* stream, const ModuleSettings& record) {
  for (const SettingsField& field : kSettingsFields) {
    const char* value = FieldIn(record, field);
    int written;
    if (field.is_text) {
      // Bounded by the field, whatever the record holds.
      written = std::fprintf(stream, "%s=%.*s\n", field.key, static_cast<int>(field.width - 1),
                             value);
    } else {
      written = std::fprintf(stream, "%s=%c\n", field.key, value[0]);
    }
    if (written < 0) return 0;
  }
  return std::ferror(stream) ? 0 : 1;
}

int ReadSettingsEntries(std::FILE* stream, ModuleSettings& record) {
  char entry[kSettingsEntryMax + 1];
  int entries = 0;
  for (;;) {
    int used = 0;
    int c;
    while ((c = std::getc(stream)) != EOF && c != '\n') {
      if (used < kSettingsEntryMax) entry[used++] = static_cast<char>(c);
    }
    if (c == EOF && used == 0) break;  // nothing after the last line end
    entry[used] = '\0';
    ParseSettingsFileLine(record, entry);
    ++entries;
    if (c == EOF) break;
  }
  return entries;
}

int ReadSettingsFile(ModuleSettings& record) {
  // Reading needs no write access: a read-only file loads as well.
  std::FILE* stream = std::fopen(kSettingsFileName, "r");
  if (stream != nullptr) {
    // A folder of that name opens too, and then every read fails: a read
    // error counts as no file, and whatever was taken before it goes back.
    const ModuleSettings before = record;
    ReadSettingsEntries(stream, record);
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (!failed) return 1;
    record = before;
  }
  ShowMessageBox(kFileNotFoundMessage, MessageIcon::Information);
  return 0;
}

int WriteSettingsFile(ModuleSettings record) {
  const bool written = platform::ReplaceFileContents(
      kSettingsFileName, [&record](std::FILE* stream) { return WriteSettingsEntries(stream, record) == 1; });
  if (written) return 1;
  ShowMessageBox(kFileWriteFailMessage, MessageIcon::None);
  return 0;
}
