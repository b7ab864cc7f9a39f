// Pieces shared by the files that make up the Local Device Settings page's
// handlers (device_set_*.cpp, save_setting_sequence.cpp,
// factory_reset_sequence.cpp). Not for other pages.
#pragma once

#include <cstddef>
#include <cstring>

#include "device_set_dlg.h"
#include "module_settings.h"

namespace devset {

inline constexpr char kPortOpenError[] = "Port Open Error!!";

// One command step: zero-filled 256-byte argument and 2048-byte reply
// buffers, SendAtCommand, and when it answered, ParseAtResponse.
int CommandStep(const char* key, const char* argument);
// The command step that writes field `key` of `record`: a character field
// goes out as "%c", a text field as "=%s".
int FieldStep(const ModuleSettings& record, const char* key);
// Copies field `key` of `from` into `to`, all of its bytes.
void CopyField(ModuleSettings& to, const ModuleSettings& from, const char* key);

// The settings page runs one exchange with the module at a time: the read
// after Port Open, a Transmit, Save Setting or Factory Reset. Their waits keep
// dispatching window messages, and buttons that stay enabled meanwhile (Port
// Open during the read, all four during a Transmit) must not start a second
// exchange over the shared buffers. A handler holds a SequenceScope while it
// runs and returns at once when another one is running.
class SequenceScope {
 public:
  SequenceScope();
  ~SequenceScope();
  SequenceScope(const SequenceScope&) = delete;
  SequenceScope& operator=(const SequenceScope&) = delete;
  static bool Running();
};

// Zero-fills `member` and copies in the text of a settings field (at most
// size - 1 characters).
void TextToMember(char* member, std::size_t size, const char* field, std::size_t field_width);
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

// The running state of Save Setting and Factory Reset, and its end.
// `save_face` and `reset_face` are the faces the two buttons show meanwhile.
void EnterRunningState(CDeviceSetDlg& page, int save_face, int reset_face);
// Back to the open state's faces and controls, wait notice hidden, BusyFlag
// cleared; then `message`.
void LeaveRunningState(CDeviceSetDlg& page, const char* message);

}  // namespace devset
