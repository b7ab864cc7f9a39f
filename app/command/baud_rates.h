// The module's baud rates: its baud code (the ATL setting), the rate, and
// the entry the program's baud lists show for it. One table for the pages'
// lists, the settings sequences, the line finder and the command line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct BaudRate {
  char code;          // ATL
  uint32_t rate;      // bits per second; 0 where the program lists none
  const char* label;  // baud list entry; nullptr where the program lists none
};

// In baud list order: a code's position here is the list position it
// selects. The lists hold the first kBaudListCount entries; the codes '6',
// '7' and '8' select no entry.
inline constexpr BaudRate kBaudRates[] = {
    {'*', 1200, "1200"},   {'#', 2400, "2400"},   {'0', 4800, "4800"},   {'1', 9600, "9600"},
    {'2', 19200, "19200"}, {'3', 38400, "38400"}, {'4', 57600, "57600"}, {'5', 115200, "115200"},
    {'6', 0, nullptr},     {'7', 0, nullptr},     {'8', 0, nullptr},
};
inline constexpr int kBaudCodeCount = int(std::size(kBaudRates));
inline constexpr int kBaudListCount = 8;

// The baud lists' entries, in list order.
inline constexpr std::array<const char*, kBaudListCount> kBaudListLabels = [] {
  std::array<const char*, kBaudListCount> labels{};
  for (int i = 0; i < kBaudListCount; ++i) labels[std::size_t(i)] = kBaudRates[i].label;
  return labels;
}();

// List position of `code`, or -1 for a character that is no baud code.
constexpr int BaudListPositionOfCode(char code) {
  for (int i = 0; i < kBaudCodeCount; ++i) {
    if (kBaudRates[i].code == code) return i;
  }
  return -1;
}

// Code at list position `position`, or 0 outside 0 to 10.
constexpr char BaudCodeAtListPosition(int position) {
  return position >= 0 && position < kBaudCodeCount ? kBaudRates[position].code : 0;
}

// List position of the entry for `rate`, or -1 when the lists have none.
constexpr int BaudListPositionOfRate(uint32_t rate) {
  for (int i = 0; i < kBaudListCount; ++i) {
    if (kBaudRates[i].rate == rate) return i;
  }
  return -1;
}

namespace baud_rates_check {
constexpr bool LabelIsRate(const BaudRate& entry) {
  uint32_t value = 0;
  for (const char* c = entry.label; *c != '\0'; ++c) value = value * 10 + uint32_t(*c - '0');
  return value == entry.rate;
}
constexpr bool EveryLabelIsItsRate() {
  for (int i = 0; i < kBaudListCount; ++i) {
    if (kBaudRates[i].label == nullptr || !LabelIsRate(kBaudRates[i])) return false;
  }
  return true;
}
static_assert(EveryLabelIsItsRate(), "a baud list entry shows its own rate");
}  // namespace baud_rates_check
