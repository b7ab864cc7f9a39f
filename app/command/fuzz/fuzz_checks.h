// Invariants the fuzzers check after every input.
#pragma once

#include <cstdlib>
#include <cstring>

#include "host_ui.h"
#include "module_settings.h"

// Message boxes go nowhere while fuzzing.
class SilentHostUi : public HostUi {
 public:
  void ShowMessage(const char*, MessageIcon, const char*) override {}
};

inline void InstallSilentHostUi() {
  static SilentHostUi ui;
  SetHostUi(&ui);
}

// Every text field of the record still ends inside its field, and nothing
// follows its terminator.
inline void CheckTextFieldsTerminated(const ModuleSettings& record) {
  for (const SettingsField& field : kSettingsFields) {
    if (!field.is_text) continue;
    const char* text = FieldIn(record, field);
    const std::size_t n = strnlen(text, field.width);
    if (n == field.width) std::abort();
    for (std::size_t i = n; i < field.width; ++i) {
      if (text[i] != '\0') std::abort();
    }
  }
}
