#include "setting_values.h"

#include <cstring>
#include <iterator>

namespace {

// How a setting's value is checked.
enum class Form {
  kOneOf,      // one character of `chars`
  kDigits,     // `min` to `max` decimal digits
  kAddress,    // 12 hexadecimal digits, '-' anywhere
  kName,       // `min` to `max` printable characters, no comma (the dump ends a value there)
  kNotWritten, // never sent
};

struct Rule {
  char key[4];
  Form form;
  const char* chars;
  std::size_t min, max;
  const char* allowed;  // in words, for the complaint
};

// The module's value sets. ATL offers only the rates the program's baud list
// holds: a module moved to 230400 baud or more could no longer be reached.
constexpr Rule kRules[] = {
    {"ATB", Form::kNotWritten, "", 0, 0, "nothing: it is the module's own address and is never written"},
    {"ATC", Form::kOneOf, "01", 1, 1, "0 (flow control off) or 1 (on)"},
    {"ATD", Form::kAddress, "", 12, 12, "12 hexadecimal digits, '-' allowed between them"},
    {"ATE", Form::kOneOf, "01", 1, 1, "0 (echo off) or 1 (on)"},
    {"ATG", Form::kDigits, "", 1, 5, "1 to 5 digits (00000 sleep off)"},
    {"ATH", Form::kOneOf, "01", 1, 1, "0 (not discoverable) or 1 (discoverable)"},
    {"ATK", Form::kOneOf, "01", 1, 1, "0 (one stop bit) or 1 (two)"},
    {"ATL", Form::kOneOf, "*#012345", 1, 1,
     "* 1200, # 2400, 0 4800, 1 9600, 2 19200, 3 38400, 4 57600 or 5 115200 (baud)"},
    {"ATM", Form::kOneOf, "012", 1, 1, "0 (no parity), 1 (odd) or 2 (even)"},
    {"ATN", Form::kName, "", 1, 31, "1 to 31 printable characters without a comma"},
    {"ATO", Form::kOneOf, "01", 1, 1, "0 (auto-connect on) or 1 (off)"},
    {"ATP", Form::kDigits, "", 1, 8, "1 to 8 digits"},
    {"ATQ", Form::kOneOf, "01", 1, 1, "0 (command responses on) or 1 (silent)"},
    {"ATR", Form::kOneOf, "01", 1, 1, "0 (master) or 1 (slave)"},
    {"ATS", Form::kOneOf, "0123456789", 1, 1, "one digit"},
    {"ATX", Form::kOneOf, "01", 1, 1, "0 (escape sequence off) or 1 (on)"},
};
static_assert(std::size(kRules) == kSettingsFieldCount);

const Rule& RuleOf(const SettingsField& field) {
  for (const Rule& rule : kRules) {
    if (std::strcmp(rule.key, field.key) == 0) return rule;
  }
  return kRules[0];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool Fits(const Rule& rule, std::string_view value) {
  switch (rule.form) {
    case Form::kNotWritten:
      return false;
    case Form::kOneOf:
      return value.size() == 1 && std::strchr(rule.chars, value[0]) != nullptr;
    case Form::kDigits:
      if (value.size() < rule.min || value.size() > rule.max) return false;
      for (char c : value) {
        if (!IsDigit(c)) return false;
      }
      return true;
    case Form::kAddress: {
      std::size_t digits = 0;
      for (char c : value) {
        if (c == '-') continue;
        if (!IsHexDigit(c)) return false;
        ++digits;
      }
      // The record's field holds 14 characters: the hyphens go before it.
      return digits == rule.min;
    }
    case Form::kName:
      if (value.size() < rule.min || value.size() > rule.max) return false;
      for (char c : value) {
        if (c < 0x20 || c > 0x7E || c == ',') return false;
      }
      return true;
  }
  return false;
}

// The value as a complaint shows it: control bytes as \r, \n or \xHH.
std::string Quoted(std::string_view value) {
  std::string text = "\"";
  for (char c : value) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == '\r') {
      text += "\\r";
    } else if (b == '\n') {
      text += "\\n";
    } else if (IsControlByte(b)) {
      static const char kHex[] = "0123456789ABCDEF";
      text += "\\x";
      text += kHex[b >> 4];
      text += kHex[b & 15];
    } else {
      text += c;
    }
  }
  return text + "\"";
}

}  // namespace

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    if (IsControlByte(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

const char* AllowedValues(const SettingsField& field) { return RuleOf(field).allowed; }

std::string CheckSettingValue(const SettingsField& field, std::string_view value) {
  const Rule& rule = RuleOf(field);
  if (Fits(rule, value)) return "";
  std::string complaint = std::string(field.key) + " takes " + rule.allowed;
  if (rule.form != Form::kNotWritten) {
    complaint += ", not " + Quoted(value);
    if (HasControlCharacter(value)) complaint += " (control characters end a command line)";
  }
  return complaint;
}
