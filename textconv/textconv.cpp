#include "textconv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr std::array<std::string_view, 0x20> kControlNames = {
    "[NUL]", "[SOH]", "[STX]", "[ETX]", "[EOT]", "[ENQ]", "[ACK]", "[BEL]",
    "[BS]",  "[HT]",  "[LF]",  "[VT]",  "[FF]",  "[CR]",  "[SO]",  "[SI]",
    "[DLE]", "[DC1]", "[DC2]", "[DC3]", "[DC4]", "[NAK]", "[SYN]", "[ETB]",
    "[CAN]", "[EM]",  "[SUB]", "[ESC]", "[FS]",  "[GS]",  "[RS]",  "[US]"};

// Largest input CvtStrToBCDChar converts: two digits each, plus the terminator.
constexpr int32_t kBcdBufferSize = 2048;
constexpr int32_t kBcdMaxBytes = (kBcdBufferSize - 1) / 2;

// Bytes of the UTF-8 character that starts with `lead` (1 for a byte that
// starts none; isUtf8 has refused those).
int32_t utf8Length(uint8_t lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Whether bytes[0, count) is well-formed UTF-8: shortest forms only, no
// surrogates (U+D800 to U+DFFF), nothing above U+10FFFF.
bool isUtf8(const uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i < count;) {
    const uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead < 0xC2 || lead > 0xF4) return false;  // a continuation byte, an overlong lead, or too high
    const int32_t n = utf8Length(lead);
    if (count - i < n) return false;
    // The second byte's range depends on the lead (overlongs, surrogates, the top).
    uint8_t low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (int32_t k = 2; k < n; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// Value of one digit, or the character's own code when it is not a digit.
// Lower-case digits count only where the caller allows them.
uint8_t digitValue(char c, bool lowerCase) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (lowerCase && c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return static_cast<uint8_t>(c);
}

bool isDigit(char c, bool lowerCase) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (lowerCase && c >= 'a' && c <= 'f');
}

// A non-digit in the high position enters unshifted; callers rely on that.
uint8_t pairValue(char high, char low, bool lowerCase) {
  uint8_t h = digitValue(high, lowerCase);
  if (isDigit(high, lowerCase)) h = static_cast<uint8_t>(h << 4);
  return static_cast<uint8_t>(h | digitValue(low, lowerCase));
}

void appendHex(std::string& out, uint8_t value) {
  out.push_back(kHexDigits[value >> 4]);
  out.push_back(kHexDigits[value & 0x0F]);
}

void appendBracketedHex(std::string& out, uint8_t value) {
  out.push_back('[');
  appendHex(out, value);
  out.push_back(']');
}

// The three string exports build into one static text each and return a copy.
template <typename AppendByte>
std::string dump(std::string& area, const uint8_t* bytes, int32_t count, AppendByte append) {
  area.clear();
  if (bytes != nullptr) {
    for (int32_t i = 0; i < count; ++i) append(area, bytes[i]);
  }
  return area;
}

}  // namespace

extern "C" {

void SwapLSBMSB(uint8_t* bytes, int32_t count) {
  if (bytes == nullptr || count <= 1) return;
  std::reverse(bytes, bytes + count);
}

uint8_t WordToByte(const char* digits) {
  if (digits == nullptr) return 0;
  return pairValue(digits[0], digits[1], false);
}

uint8_t CStringWordToByte(std::string text) {
  const char high = text.empty() ? '\0' : text[0];
  const char low = text.size() < 2 ? '\0' : text[1];
  return pairValue(high, low, false);
}

int32_t WordToByte_String(std::string text, uint8_t* destination) {
  if (destination == nullptr) return 0;
  std::memset(destination, 0, 4);
  int32_t written = 0;
  // c_str() keeps the terminator readable for the last digit of an odd text.
  const char* digits = text.c_str();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    destination[written++] = pairValue(digits[i], digits[i + 1], true);
  }
  return written;
}

const char* ByteToWord(uint8_t value) {
  static char area[3];
  area[0] = kHexDigits[value >> 4];
  area[1] = kHexDigits[value & 0x0F];
  area[2] = '\0';
  return area;
}

const char* CvtStrToBCDChar(const uint8_t* bytes, int32_t count) {
  static char area[kBcdBufferSize];
  std::memset(area, 0, sizeof area);
  if (bytes == nullptr) return area;
  const int32_t n = std::min(count, kBcdMaxBytes);
  for (int32_t i = 0; i < n; ++i) {
    area[2 * i] = kHexDigits[bytes[i] >> 4];
    area[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
  }
  return area;
}

int DelCharAtString(char* text, const char* set) {
  if (text == nullptr || set == nullptr) return 0;
  std::array<bool, 256> drop{};
  for (const char* s = set; *s != '\0'; ++s) drop[static_cast<uint8_t>(*s)] = true;
  // One pass that keeps what the set does not hold; the same result as
  // removing the first match repeatedly, without moving the tail each time.
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    if (!drop[static_cast<uint8_t>(*in)]) *out++ = *in;
  }
  *out = '\0';
  return 0;
}

int DelFBAtString(char* text, const char* prefix) {
  if (text == nullptr || prefix == nullptr || *prefix == '\0') return 0;
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(text, prefix, n) != 0) return 0;
  std::memmove(text, text + n, std::strlen(text + n) + 1);
  return 1;
}

int DelFBuntilChAtString(char* text, char ch) {
  if (text == nullptr || ch == '\0') return 0;
  const char* found = std::strchr(text, ch);
  if (found == nullptr) return 0;
  std::memmove(text, found + 1, std::strlen(found + 1) + 1);
  return 1;
}

uint32_t ByteWordToUINT(const uint8_t* bytes) {
  if (bytes == nullptr) return 0;
  return static_cast<uint32_t>(bytes[0]) * 256u + bytes[1];
}

int32_t DecodeDeviceText(const uint8_t* bytes, int32_t count, char* out, int32_t size) {
  if (bytes == nullptr || count < 0) count = 0;
  const bool utf8 = isUtf8(bytes, count);
  int32_t length = 0;  // of the whole decoded text
  int32_t written = 0;
  bool cut = out == nullptr || size <= 0;
  for (int32_t i = 0; i < count;) {
    // One character: its bytes as they stand, or a Latin-1 byte as UTF-8.
    uint8_t encoded[4];
    int32_t n;
    if (utf8) {
      n = utf8Length(bytes[i]);
      std::memcpy(encoded, bytes + i, static_cast<std::size_t>(n));
      i += n;
    } else {
      const uint8_t b = bytes[i++];
      if (b < 0x80) {
        encoded[0] = b;
        n = 1;
      } else {
        encoded[0] = static_cast<uint8_t>(0xC0 | (b >> 6));
        encoded[1] = static_cast<uint8_t>(0x80 | (b & 0x3F));
        n = 2;
      }
    }
    length += n;
    if (!cut && written + n < size) {
      std::memcpy(out + written, encoded, static_cast<std::size_t>(n));
      written += n;
    } else {
      cut = true;  // nothing after a character that did not fit
    }
  }
  if (out != nullptr && size > 0) out[written] = '\0';
  return length;
}

}  // extern "C"

std::string ByteToWord_String(const uint8_t* bytes, std::string mode, int32_t count) {
  static std::string area;
  const bool hexMode = mode == "Hex";
  return dump(area, bytes, count, [hexMode](std::string& out, uint8_t d) {
    if (d < 0x20) {
      out.append(kControlNames[d]);
    } else if (d <= 0x7F && !hexMode) {
      out.push_back(static_cast<char>(d));
    } else {
      appendBracketedHex(out, d);
    }
  });
}

std::string ByteToWord_String1(const uint8_t* bytes, int32_t count) {
  static std::string area;
  return dump(area, bytes, count, appendHex);
}

std::string ByteToWord_String2(const uint8_t* bytes, int32_t count) {
  static std::string area;
  return dump(area, bytes, count, appendBracketedHex);
}
