#include "trailsum.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "checks.h"
#include "textconv.h"

namespace trailsum {
namespace {

constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;

// Where the covered range is measured from.
enum class Anchor : uint8_t {
  None,    // the type checks nothing
  Buffer,  // byte 0, whatever it holds
  Stx,     // the first STX before the first zero byte
  Soh,     // the first SOH before the first zero byte
};

// How the end of the covered range is found.
enum class End : uint8_t {
  Etx,     // through the first ETX after the skipped bytes
  Length,  // a length field gives the count
};

// Bytes taken without looking before the ETX search starts.
enum class Skip : uint8_t {
  Fixed,       // `skipBase`
  Be16At1,     // BE16(1) + `skipBase`
  Le16At1,     // LE16(1) + `skipBase`
  CodeWord,    // command codes with a 16-bit length (type 11)
  CodeByte,    // command codes with an 8-bit length (type 12)
};

enum class Field : uint8_t { Be16At1, Le16At1, Le32At1, Be16At2 };

enum class Check : uint8_t { Xor, Arc, Buypass, Kermit, Xmodem, NibbleA1, Nibble85, Crc32 };

enum class Result : uint8_t {
  TextLength,  // text length + check width
  FromStart,   // bytes from the anchor through the last check byte
};

enum class Confirm : uint8_t { Verify, AlwaysValid, NeverValid };

struct FrameRule {
  Anchor anchor = Anchor::None;
  uint8_t offset = 0;  // first covered byte, counted from the anchor
  End end = End::Etx;
  Skip skip = Skip::Fixed;
  uint8_t skipBase = 0;
  Field field = Field::Be16At1;
  uint8_t extra = 0;  // Length: covered = field value + extra
  uint8_t gap = 0;    // Length: uncovered bytes between range and check
  Check check = Check::Xor;
  bool highFirst = false;  // multi-byte check stored most significant first
  bool terminate = true;   // a zero byte follows the check
  Result result = Result::FromStart;
  Confirm confirm = Confirm::NeverValid;
};

constexpr FrameRule checked(Anchor anchor, uint8_t offset, End end, Check check) {
  FrameRule r;
  r.anchor = anchor;
  r.offset = offset;
  r.end = end;
  r.check = check;
  r.confirm = Confirm::Verify;
  return r;
}

constexpr FrameRule etxRule(Anchor anchor, uint8_t offset, Skip skip, uint8_t skipBase, Check check,
                            Result result) {
  FrameRule r = checked(anchor, offset, End::Etx, check);
  r.skip = skip;
  r.skipBase = skipBase;
  r.result = result;
  return r;
}

constexpr FrameRule lengthRule(Anchor anchor, uint8_t offset, Field field, uint8_t extra, uint8_t gap,
                               Check check = Check::Xor) {
  FrameRule r = checked(anchor, offset, End::Length, check);
  r.field = field;
  r.extra = extra;
  r.gap = gap;
  return r;
}

constexpr FrameRule with(FrameRule r, Confirm confirm) {
  r.confirm = confirm;
  return r;
}

constexpr FrameRule stxCrc(Check check) {
  return etxRule(Anchor::Stx, 1, Skip::Fixed, 0, check, Result::TextLength);
}

constexpr FrameRule sohKermit(bool highFirst) {
  FrameRule r = etxRule(Anchor::Soh, 0, Skip::Fixed, 0, Check::Kermit, Result::TextLength);
  r.highFirst = highFirst;
  return r;
}

constexpr FrameRule crc32Frame() {
  FrameRule r = lengthRule(Anchor::Buffer, 1, Field::Be16At2, 3, 0, Check::Crc32);
  r.highFirst = true;
  r.terminate = false;
  return r;
}

constexpr FrameRule kNothing{};
constexpr FrameRule kAlwaysValid = with(kNothing, Confirm::AlwaysValid);
constexpr FrameRule kStxXor = etxRule(Anchor::Stx, 1, Skip::Fixed, 1, Check::Xor, Result::TextLength);
constexpr FrameRule kStxSkipBe16 = etxRule(Anchor::Stx, 1, Skip::Be16At1, 2, Check::Xor, Result::FromStart);
constexpr FrameRule kStxSkipLe16 = etxRule(Anchor::Stx, 1, Skip::Le16At1, 2, Check::Xor, Result::FromStart);
constexpr FrameRule kBe16Etx = lengthRule(Anchor::Buffer, 1, Field::Be16At1, 3, 0);

// The frame layouts by type code; codes past the end check nothing.
constexpr std::array<FrameRule, 28> kRules = {
    kAlwaysValid,                                                              // 0
    kStxXor,                                                                   // 1
    etxRule(Anchor::Stx, 0, Skip::Fixed, 1, Check::Xor, Result::TextLength),   // 2
    stxCrc(Check::Arc),                                                        // 3
    stxCrc(Check::Buypass),                                                    // 4
    stxCrc(Check::NibbleA1),                                                   // 5
    stxCrc(Check::Nibble85),                                                   // 6
    stxCrc(Check::Kermit),                                                     // 7
    stxCrc(Check::Xmodem),                                                     // 8
    sohKermit(false),                                                          // 9
    sohKermit(true),                                                           // 10
    etxRule(Anchor::Soh, 1, Skip::CodeWord, 0, Check::Xor, Result::FromStart), // 11
    etxRule(Anchor::Soh, 1, Skip::CodeByte, 0, Check::Xor, Result::FromStart), // 12
    kStxSkipBe16,                                                              // 13
    kNothing,                                                                  // 14
    with(etxRule(Anchor::Stx, 1, Skip::Fixed, 2, Check::Xor, Result::FromStart),
         Confirm::AlwaysValid),                                                // 15
    kNothing,                                                                  // 16
    lengthRule(Anchor::Buffer, 5, Field::Le32At1, 0, 1),                       // 17
    kStxSkipLe16,                                                              // 18
    kStxSkipLe16,                                                              // 19
    lengthRule(Anchor::Buffer, 1, Field::Le16At1, 3, 0),                       // 20
    kStxSkipBe16,                                                              // 21
    lengthRule(Anchor::Stx, 1, Field::Be16At1, 2, 0),                          // 22
    crc32Frame(),                                                              // 23
    lengthRule(Anchor::Buffer, 1, Field::Be16At1, 2, 0),                       // 24
    kBe16Etx,                                                                  // 25
    with(kStxXor, Confirm::NeverValid),                                        // 26
    kBe16Etx,                                                                  // 27
};

const FrameRule& ruleFor(uint32_t type) {
  return type < kRules.size() ? kRules[type] : kNothing;
}

// Multi-byte fields go through the byte-order swap of textconv, so one
// routine decides what "most significant first" means for fields and checks.
uint32_t readField(const uint8_t* at, int width, bool highFirst) {
  uint8_t bytes[4];
  std::memcpy(bytes, at, static_cast<std::size_t>(width));
  if (highFirst) SwapLSBMSB(bytes, width);
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

void writeField(uint8_t* at, uint32_t value, int width, bool highFirst) {
  for (int i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
  if (highFirst) SwapLSBMSB(at, width);
}

uint32_t lengthField(const uint8_t* frame, Field field) {
  switch (field) {
    case Field::Be16At1: return readField(frame + 1, 2, true);
    case Field::Le16At1: return readField(frame + 1, 2, false);
    case Field::Le32At1: return readField(frame + 1, 4, false);
    case Field::Be16At2: return readField(frame + 2, 2, true);
  }
  return 0;
}

// Types 11 and 12 skip a command's data, which may hold ETX bytes. A command
// carries its length at byte 5; a reply has 'P' at byte 5 and its length at
// byte 7, and only replies know the code "C68".
std::size_t codeSkip(const uint8_t* frame, bool wordLength, bool reply) {
  static constexpr const char* kCodes[] = {"C65", "S60", "S61", "S62", "S63", "S64", "C68"};
  const std::size_t codeCount = reply ? 7 : 6;
  bool known = false;
  // Byte by byte, so a short frame is not read past its first mismatch.
  for (std::size_t i = 0; i < codeCount && !known; ++i) {
    known = frame[1] == kCodes[i][0] && frame[2] == kCodes[i][1] && frame[3] == kCodes[i][2];
  }
  if (!known || (reply && frame[5] != 'P')) return 0;
  const std::size_t at = reply ? 7 : 5;
  return wordLength ? readField(frame + at, 2, true) + at + 1 : frame[at] + at;
}

std::size_t skipCount(const FrameRule& rule, const uint8_t* frame, bool reply) {
  switch (rule.skip) {
    case Skip::Fixed: return rule.skipBase;
    case Skip::Be16At1: return readField(frame + 1, 2, true) + rule.skipBase;
    case Skip::Le16At1: return readField(frame + 1, 2, false) + rule.skipBase;
    case Skip::CodeWord: return codeSkip(frame, true, reply);
    case Skip::CodeByte: return codeSkip(frame, false, reply);
  }
  return 0;
}

constexpr int checkWidth(Check check) {
  switch (check) {
    case Check::Arc:
    case Check::Buypass:
    case Check::Kermit:
    case Check::Xmodem: return 2;
    case Check::Crc32: return 4;
    default: return 1;
  }
}

uint32_t compute(Check check, const uint8_t* p, std::size_t n) {
  switch (check) {
    case Check::Xor: {
      uint8_t x = 0;
      for (std::size_t i = 0; i < n; ++i) x ^= p[i];
      return x;
    }
    case Check::Arc: return crc16Reflected(kArcTable, p, n);
    case Check::Buypass: return crc16Forward(kBuypassTable, p, n);
    case Check::Kermit: return crc16Reflected(kKermitTable, p, n);
    case Check::Xmodem: return crc16Forward(kXmodemTable, p, n);
    case Check::NibbleA1: return nibbleA1(p, n);
    case Check::Nibble85: return nibble85(p, n);
    case Check::Crc32: return crc32(p, n);
  }
  return 0;
}

// Where one frame's covered bytes and check are.
struct Span {
  std::size_t anchor;  // index of the start byte (0 for fixed layouts)
  std::size_t first;   // first covered byte
  std::size_t count;   // covered bytes
  std::size_t check;   // first check byte
};

bool findStart(const uint8_t* frame, uint8_t start, std::size_t& at) {
  for (std::size_t i = 0; frame[i] != 0; ++i) {
    if (frame[i] == start) {
      at = i;
      return true;
    }
  }
  return false;
}

bool locate(const FrameRule& rule, const uint8_t* frame, bool reply, Span& span) {
  span.anchor = 0;
  if (rule.anchor == Anchor::Stx && !findStart(frame, kStx, span.anchor)) return false;
  if (rule.anchor == Anchor::Soh && !findStart(frame, kSoh, span.anchor)) return false;
  span.first = span.anchor + rule.offset;
  if (rule.end == End::Length) {
    span.count = lengthField(frame, rule.field) + std::size_t{rule.extra};
    span.check = span.first + span.count + rule.gap;
    return true;
  }
  std::size_t etx = span.first + skipCount(rule, frame, reply);
  while (frame[etx] != kEtx) ++etx;
  span.count = etx - span.first + 1;
  span.check = etx + 1;
  return true;
}

}  // namespace
}  // namespace trailsum

extern "C" {

uint32_t AppendBcc(uint8_t* frame, uint32_t type) {
  using namespace trailsum;
  if (frame == nullptr) return 0;
  const FrameRule& rule = ruleFor(type);
  const auto textLength = [frame] { return std::strlen(reinterpret_cast<const char*>(frame)); };
  Span span{};
  if (rule.anchor == Anchor::None || !locate(rule, frame, false, span)) {
    return static_cast<uint32_t>(textLength());
  }
  const int width = checkWidth(rule.check);
  // Measured before anything is written.
  const std::size_t result = rule.result == Result::TextLength ? textLength() + width
                                                               : span.check + width - span.anchor;
  writeField(frame + span.check, compute(rule.check, frame + span.first, span.count), width, rule.highFirst);
  if (rule.terminate) frame[span.check + width] = 0;
  return static_cast<uint32_t>(result);
}

int BCCConfirm(const uint8_t* frame, uint32_t type) {
  using namespace trailsum;
  const FrameRule& rule = ruleFor(type);
  if (rule.confirm != Confirm::Verify) return rule.confirm == Confirm::AlwaysValid ? 1 : 0;
  Span span{};
  if (frame == nullptr || !locate(rule, frame, true, span)) return 0;
  const int width = checkWidth(rule.check);
  const uint32_t stored = readField(frame + span.check, width, rule.highFirst);
  return compute(rule.check, frame + span.first, span.count) == stored ? 1 : 0;
}

}  // extern "C"
