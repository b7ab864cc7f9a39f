// What a COM name is, for every part of the program: the port map, the
// serial library, the command line and the port lists. "COM" and a number
// from 1 to 99 without a leading zero: the port name field holds five
// characters, and "COM07" or "COM0" would name no port the system lists.
#pragma once

#include <cstddef>
#include <string_view>

namespace portmap {

// Longest COM name ("COM99"); a stored name adds its terminator.
inline constexpr std::size_t kMaxComName = 5;

// The number of a COM name, 1 to 99; 0 when `name` is not one.
constexpr int ComNumber(std::string_view name) {
  if (name.size() < 4 || name.size() > kMaxComName || name.substr(0, 3) != "COM" || name[3] == '0') {
    return 0;
  }
  int number = 0;
  for (const char c : name.substr(3)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace portmap
