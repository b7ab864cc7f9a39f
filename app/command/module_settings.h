// The module's settings record.
//
// ModuleSettings is a plain 88-byte record, one field per AT key, copied whole
// by assignment. Text fields hold a NUL-terminated text of at most width - 1
// characters and are zero-filled before a new value goes in; character fields
// hold one ASCII character, 0 while never set.
//
// The session (app/steps/session.h) holds the copies: what the pages show and
// edit, what the module is known to hold, the one the settings file is
// written from, and the pairing page's two.
//
// Window thread only; no locking.
#pragma once

#include <cstddef>
#include <type_traits>

struct ModuleSettings {
  char ATB[15];  // local address, without '-'
  char ATC;      // serial flow control: '0' off, '1' on
  char ATD[15];  // bonded address, without '-'
  char ATE;      // echo
  char ATG[6];   // sleep setting, decimal ("00000" off)
  char ATH;      // discoverable
  char ATK;      // stop bits: '0' one, '1' two
  char ATL;      // baud rate code: '*', '#', '0'..'8'
  char ATM;      // parity: '0' none, '1' odd, '2' even
  char ATN[32];  // device name
  char ATO;      // auto-connect: '0' on, '1' off
  char ATP[9];   // PIN code
  char ATQ;      // command responses: '0' on, '1' silent
  char ATR;      // role: '0' master, '1' slave
  char ATS;      // carried only
  char ATX;      // escape sequence
};

static_assert(sizeof(ModuleSettings) == 88, "ModuleSettings is an 88-byte record");
static_assert(std::is_trivially_copyable_v<ModuleSettings> &&
                  std::is_standard_layout_v<ModuleSettings>,
              "ModuleSettings is copied as plain bytes");
static_assert(offsetof(ModuleSettings, ATC) == 15 && offsetof(ModuleSettings, ATD) == 16 &&
                  offsetof(ModuleSettings, ATE) == 31 && offsetof(ModuleSettings, ATG) == 32 &&
                  offsetof(ModuleSettings, ATH) == 38 && offsetof(ModuleSettings, ATN) == 42 &&
                  offsetof(ModuleSettings, ATO) == 74 && offsetof(ModuleSettings, ATP) == 75 &&
                  offsetof(ModuleSettings, ATQ) == 84 && offsetof(ModuleSettings, ATX) == 87,
              "ModuleSettings keeps its field order and widths");

// One field of the record, described as data so that the dump parser, the
// file reader and the file writer share one description.
struct SettingsField {
  char key[4];       // "ATB" ... "ATX"
  bool is_text;      // text field (else one character)
  std::size_t offset;
  std::size_t width;  // bytes in the record, terminator included for texts
};

// The 16 fields in record (and settings-file) order.
inline constexpr std::size_t kSettingsFieldCount = 16;
extern const SettingsField kSettingsFields[kSettingsFieldCount];

// The field whose key equals the first three characters of `text`, or nullptr.
// `text` must hold at least three characters or a terminator before them.
const SettingsField* FindSettingsField(const char* text);

inline char* FieldIn(ModuleSettings& record, const SettingsField& field) {
  return reinterpret_cast<char*>(&record) + field.offset;
}
inline const char* FieldIn(const ModuleSettings& record, const SettingsField& field) {
  return reinterpret_cast<const char*>(&record) + field.offset;
}

// Zero-fills a text field and copies in at most width - 1 characters of
// value[0, length), skipping '-' when `drop_hyphens` is set. Longer values are
// cut; the terminator always stays.
void StoreTextField(ModuleSettings& record, const SettingsField& field, const char* value,
                    std::size_t length, bool drop_hyphens);
