// Input: the bytes of a settings file. Whatever it holds, reading it leaves a
// sound record, and that record survives a write and a second read unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_checks.h"
#include "settings_file.h"

namespace {

void ReadFrom(const void* bytes, size_t size, ModuleSettings& record) {
  if (size == 0) return;  // an empty file holds no entry
  std::FILE* stream = fmemopen(const_cast<void*>(bytes), size, "r");
  if (stream == nullptr) std::abort();
  ReadSettingsEntries(stream, record);
  std::fclose(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One record across inputs, as the program keeps one across loads.
  static ModuleSettings record{};
  ReadFrom(data, size, record);
  CheckTextFieldsTerminated(record);
  const ModuleSettings loaded = record;

  char* written = nullptr;
  size_t written_size = 0;
  std::FILE* out = open_memstream(&written, &written_size);
  if (out == nullptr || WriteSettingsEntries(out, loaded) != 1) std::abort();
  std::fclose(out);

  std::memset(&record, 0x5A, sizeof record);
  ReadFrom(written, written_size, record);
  std::free(written);
  if (std::memcmp(&record, &loaded, sizeof loaded) != 0) std::abort();
  return 0;
}
