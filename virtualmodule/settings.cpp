// The module's settings: factory values, value rules, queries and the dump.
#include <cctype>
#include <cstdio>

#include "module_internal.h"

namespace vmod {

namespace {

struct BaudCode {
  char code;
  uint32_t baud;
};
// Maps the one-character ATL code to its baud rate; BaudOfCode and CodeOfBaud search it linearly.
constexpr BaudCode kBaudCodes[] = {
    {'*', 1200},  {'#', 2400},   {'0', 4800},   {'1', 9600},   {'2', 19200},  {'3', 38400},
    {'4', 57600}, {'5', 115200}, {'6', 230400}, {'7', 460800}, {'8', 921600},
};

// One row per setting, in dump order. `values` lists the characters a
// character setting accepts ("" for text settings).
struct KeyInfo {
  char key;
  const char* values;
  const char* description;
};
// The order here is the dump order. A non-empty values string makes a key a character setting:
// StoreSetting accepts exactly one character from it, so ATL9 fails because '9' is not in
// "*#012345678".
constexpr KeyInfo kKeys[] = {
    {'B', "", "Local Address"},
    {'C', "01", "Flow Control (0:Disabled 1:Enabled)"},
    {'D', "", "Bonded Address"},
    {'E', "01", "Echo (0:Off 1:On)"},
    {'G', "", "Sleep Time (00000:Off)"},
    {'H', "01", "Discoverable (0:No 1:Yes)"},
    {'K', "01", "Stop Bits (0:One 1:Two)"},
    {'L', "*#012345678", "Baud Rate (*:1200 #:2400 0:4800 1:9600 2:19200 3:38400 4:57600 5:115200)"},
    {'M', "012", "Parity (0:None 1:Odd 2:Even)"},
    {'N', "", "Device Name"},
    {'O', "01", "Auto Connect (0:On 1:Off)"},
    {'P', "", "PIN Code"},
    {'Q', "01", "Quiet (0:Responses 1:Silent)"},
    {'R', "01", "Role (0:Master 1:Slave)"},
    {'S', "0123456789", "Reserved"},
    {'X', "01", "Escape Sequence (0:Off 1:On)"},
};

const KeyInfo* Find(char key) {
  for (const KeyInfo& k : kKeys) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

// The return type follows the constness of S, so one body gives char* to StoreSetting and const
// char* to QueryValue. Keys without a character field yield nullptr.
template <typename S>
auto CharField(S& s, char key) -> decltype(&s.ATC) {
  switch (key) {
    case 'C': return &s.ATC;
    case 'E': return &s.ATE;
    case 'H': return &s.ATH;
    case 'K': return &s.ATK;
    case 'L': return &s.ATL;
    case 'M': return &s.ATM;
    case 'O': return &s.ATO;
    case 'Q': return &s.ATQ;
    case 'R': return &s.ATR;
    case 'S': return &s.ATS;
    case 'X': return &s.ATX;
    default: return nullptr;
  }
}

template <typename S>
auto TextField(S& s, char key) -> decltype(&s.ATB) {
  switch (key) {
    case 'B': return &s.ATB;
    case 'D': return &s.ATD;
    case 'G': return &s.ATG;
    case 'N': return &s.ATN;
    case 'P': return &s.ATP;
    default: return nullptr;
  }
}

// Returns true for an empty string, which is why every caller checks for emptiness first.
bool AllDigits(const std::string& v) {
  for (char c : v) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Settings Settings::Factory() { return Settings(); }

// Returns 0 for an unknown code, and CodeOfBaud returns 0 for a baud rate that is not in the
// table.
uint32_t BaudOfCode(char code) {
  for (const BaudCode& b : kBaudCodes) {
    if (b.code == code) return b.baud;
  }
  return 0;
}

char CodeOfBaud(uint32_t baud) {
  for (const BaudCode& b : kBaudCodes) {
    if (b.baud == baud) return b.code;
  }
  return 0;
}

std::vector<RemoteDevice> DefaultRemotes() {
  return {{"00-1A-7D-DA-72-01", "Barcode Reader"},
          {"00-1A-7D-DA-72-02", "Serial Printer"},
          {"00-1A-7D-DA-72-03", "Data Logger"}};
}

std::size_t Transcript::Count(const std::string& line) const {
  std::size_t n = 0;
  for (const CommandRecord& c : commands) n += c.line == line ? 1 : 0;
  return n;
}

std::vector<std::string> Transcript::Lines() const {
  std::vector<std::string> out;
  out.reserve(commands.size());
  for (const CommandRecord& c : commands) out.push_back(c.line);
  return out;
}

// Uses only the first occurrence of the line, and returns nullopt when the line is absent or last.
// Unsigned subtraction still gives the right gap across the 32-bit tick wrap, e.g. 0xFFFFFF00 to
// 0x100 is 0x200.
std::optional<uint32_t> Transcript::GapAfter(const std::string& line) const {
  for (std::size_t i = 0; i + 1 < commands.size(); ++i) {
    if (commands[i].line == line) return commands[i + 1].tick - commands[i].tick;
  }
  return std::nullopt;
}

bool IsCharKey(char key) { return Find(key) && Find(key)->values[0] != '\0'; }
bool IsTextKey(char key) { return Find(key) && Find(key)->values[0] == '\0'; }

// Hyphens are dropped and letters upper-cased before the length check, so "001a7dda7201" and
// "00-1A-7D-DA-72-01" both become "00-1A-7D-DA-72-01". Any other character rejects the whole text.
std::string NormaliseAddress(const std::string& text) {
  std::string hex;
  for (char c : text) {
    if (c == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return "";
    hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (hex.size() != 12) return "";
  std::string out;
  for (std::size_t i = 0; i < 12; i += 2) {
    if (i) out += '-';
    out += hex.substr(i, 2);
  }
  return out;
}

bool StoreSetting(Settings& s, char key, const std::string& value) {
  const KeyInfo* info = Find(key);
  // Unknown keys and B, the module's own address, both fail, leaving the settings untouched.
  if (!info || key == 'B') return false;  // the own address is never written
  if (char* c = CharField(s, key)) {
    if (value.size() != 1 || std::string(info->values).find(value[0]) == std::string::npos) {
      return false;
    }
    *c = value[0];
    return true;
  }
  std::string* t = TextField(s, key);
  switch (key) {
    case 'D': {
      std::string a = NormaliseAddress(value);
      if (a.empty()) return false;
      *t = a;
      return true;
    }
    case 'G': {
      // One to five digits, left-padded with zeros to five, so "60" is stored as "00060" and
      // "123456" fails.
      if (value.empty() || value.size() > 5 || !AllDigits(value)) return false;
      *t = std::string(5 - value.size(), '0') + value;
      return true;
    }
    case 'N': {
      // The dump ends a text value at its comma, so a name cannot hold one.
      if (value.empty() || value.size() > 31) return false;
      for (char c : value) {
        if (c < 0x20 || c > 0x7E || c == ',') return false;
      }
      *t = value;
      return true;
    }
    // One to eight digits, stored as given without padding.
    case 'P':
      if (value.empty() || value.size() > 8 || !AllDigits(value)) return false;
      *t = value;
      return true;
    default: return false;
  }
}

// Character settings come back as one-character strings and text settings unchanged; a key with
// neither field gives "".
std::string QueryValue(const Settings& s, char key) {
  if (const char* c = CharField(s, key)) return std::string(1, *c);
  if (const std::string* t = TextField(s, key)) return *t;
  return "";
}

// After the OK line, each of the 16 rows becomes "AT<key>=<value>,<description>\r\n", in table
// order.
std::string SettingsDump(const Settings& s) {
  std::string out = "OK\r\n";
  for (const KeyInfo& k : kKeys) {
    out += "AT";
    out += k.key;
    out += '=';
    out += QueryValue(s, k.key);
    out += ',';
    out += k.description;
    out += "\r\n";
  }
  return out;
}

}  // namespace vmod
