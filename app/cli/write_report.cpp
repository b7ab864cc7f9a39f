/*
 * Turns a WriteReport into the words on standard error and the one-line JSON object on standard
 * output; Words and JsonList render the command lists, and JsonString quotes every text that
 * reaches the JSON.
 */
#include "write_report.h"

namespace {

std::string Words(const std::vector<std::string>& keys) {
  std::string text;
  // The separator goes in only once text is non-empty, so {"ATR", "ATN"} gives "ATR ATN", and an
  // empty list gives "none".
  for (const std::string& key : keys) text += (text.empty() ? "" : " ") + key;
  return text.empty() ? "none" : text;
}

std::string JsonList(const std::vector<std::string>& keys) {
  std::string json = "[";
  // After the opening bracket json has size 1, so the comma starts with the second key: {"a", "b"}
  // gives ["a", "b"].
  for (const std::string& key : keys) json += (json.size() > 1 ? ", " : "") + JsonString(key);
  return json + "]";
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    // Compared as unsigned so bytes of 0x80 and above, as in UTF-8 sequences, do not count as
    // control characters and pass through as they stand.
    const unsigned char ch = static_cast<unsigned char>(c);
    if (ch == '"' || ch == '\\') {
      json += '\\';
      json += c;
    } else if (ch < 0x20 || ch == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

void PrintWriteReport(const WriteReport& r, const char* program, std::FILE* err) {
  if (r.done) return;
  std::fprintf(err, "%s: %s acknowledged: %s\n", program, r.port.c_str(), Words(r.acknowledged).c_str());
  if (!r.failed.empty()) std::fprintf(err, "%s: %s did not acknowledge: %s\n", program, r.port.c_str(), r.failed.c_str());
  std::fprintf(err, "%s: not sent: %s\n", program, Words(r.not_sent).c_str());
  std::fprintf(err, "%s: %s listens at %s\n", program, r.port.c_str(), r.line.c_str());
}

void PrintWriteReportJson(const WriteReport& r, std::FILE* out) {
  std::fprintf(out,
               "{\"port\": %s, \"result\": \"%s\", \"exit\": %d, \"acknowledged\": %s, \"failed\": %s, "
               "\"not_sent\": %s, \"line\": %s}\n",
               JsonString(r.port).c_str(), r.done ? "success" : "failed", r.exit_code, JsonList(r.acknowledged).c_str(),
               r.failed.empty() ? "null" : JsonString(r.failed).c_str(), JsonList(r.not_sent).c_str(),
               JsonString(r.line).c_str());
}
