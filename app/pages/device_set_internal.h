// Pieces shared by the files that make up the Local Device Settings page's
// handlers (device_set_*.cpp, save_setting_sequence.cpp,
// factory_reset_sequence.cpp).
#pragma once

#include <cstddef>
#include <cstring>

#include "module_settings.h"
#include "settings_steps.h"

namespace devset {

// The settings page runs one exchange with the module at a time: the read
// after Port Open, a Transmit, Save Setting or Factory Reset. Their waits keep
// dispatching window messages, and buttons that stay enabled meanwhile (Port
// Open during the read, all four during a Transmit) must not start a second
// exchange over the shared buffers. A handler holds a SequenceScope while it
// runs and returns at once when another one is running.
class SequenceScope {
 public:
  SequenceScope() { running_ = true; }
  ~SequenceScope() { running_ = false; }
  SequenceScope(const SequenceScope&) = delete;
  SequenceScope& operator=(const SequenceScope&) = delete;
  static bool Running() { return running_; }

 private:
  static inline bool running_ = false;  // window thread only
};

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
