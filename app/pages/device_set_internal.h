// Pieces shared by the files that make up the Local Device Settings page's
// handlers (device_set_*.cpp, save_setting_sequence.cpp,
// factory_reset_sequence.cpp).
#pragma once

#include <cstddef>
#include <cstring>

#include "module_settings.h"
#include "settings_steps.h"

namespace devset {

// Zero-fills `member` and copies in the text of a settings field (at most
// size - 1 characters).
inline void TextToMember(char* member, std::size_t size, const char* field, std::size_t field_width) {
  std::memset(member, 0, size);
  std::memcpy(member, field, strnlen(field, size - 1 < field_width ? size - 1 : field_width));
}
template <std::size_t N, std::size_t M>
void TextToMember(char (&member)[N], const char (&field)[M]) {
  TextToMember(member, N, field, M);
}
// Zero-fills a settings field and copies in the text of an exchange member,
// dropping '-' when asked.
template <std::size_t N>
void MemberToText(ModuleSettings& record, const char* key, const char (&member)[N],
                  bool drop_hyphens) {
  const SettingsField* field = FindSettingsField(key);
  StoreTextField(record, *field, member, strnlen(member, N), drop_hyphens);
}

}  // namespace devset
