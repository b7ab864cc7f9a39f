// read COMn [--json]: the module's settings as settings-file lines or JSON.
#include "cli_run.h"

#include <cstring>

#include "settings_file.h"
#include "textconv.h"

namespace cli {

int Run::Read() {
  if (const int code = OpenAndRead(args_.words[1]); code != kExitOk) return code;
  Close();
  if (args_.json) {
    PrintJson(session_.CurrentSettings);
  } else {
    WriteSettingsEntries(out_, session_.CurrentSettings);
  }
  return kExitOk;
}

void Run::PrintJson(const ModuleSettings& record) {
  std::string json = "{";
  for (std::size_t i = 0; i < kSettingsFieldCount; ++i) {
    const SettingsField& field = kSettingsFields[i];
    const char* value = FieldIn(record, field);
    const std::size_t length = field.is_text ? strnlen(value, field.width) : (value[0] != 0 ? 1 : 0);
    json += i == 0 ? "\"" : ", \"";
    json += field.key;
    json += "\": ";
    // Texts decode as the pages decode them: UTF-8 where valid, else Latin-1.
    json += JsonString(DecodeDeviceText(value, length));
  }
  json += "}\n";
  std::fputs(json.c_str(), out_);
}

}  // namespace cli
