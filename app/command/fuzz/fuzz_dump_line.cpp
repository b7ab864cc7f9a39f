// Input: one settings dump line (without its line end).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_checks.h"
#include "settings_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> line(data, data + size);
  line.push_back('\0');
  const std::vector<char> before = line;
  static ModuleSettings record{};
  ParseSettingsDumpLine(record, line.data());
  if (line != before) std::abort();  // the parser leaves the line alone
  CheckTextFieldsTerminated(record);
  return 0;
}
