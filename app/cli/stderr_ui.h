// How vatrolink-cli speaks: the command layer's message boxes as lines on
// standard error, for as long as a run lasts.
#pragma once

#include <cstdio>
#include <string>

#include "host_ui.h"

namespace cli {

inline constexpr char kProgram[] = "vatrolink-cli";

// The command layer's message boxes, as lines on standard error: without the
// boxes' framing blanks and without the carriage return some of them quote.
class StderrUi : public HostUi {
 public:
  explicit StderrUi(std::FILE* err) : err_(err) {}
  void ShowMessage(const char* text, MessageIcon, const char* detail) override {
    last_ = text;
    std::string plain;
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p != '\r' && *p != '\n') plain += *p;
    }
    const std::size_t first = plain.find_first_not_of(' ');
    const std::size_t last = plain.find_last_not_of(' ');
    plain = first == std::string::npos ? "" : plain.substr(first, last - first + 1);
    std::fprintf(err_, "%s: %s\n", kProgram, plain.c_str());
    if (detail != nullptr && detail[0] != '\0') std::fprintf(err_, "%s: %s\n", kProgram, detail);
  }
  const std::string& Last() const { return last_; }

 private:
  std::FILE* err_;
  std::string last_;
};

// Puts the previous HostUi back when the run ends.
class InstallUi {
 public:
  explicit InstallUi(HostUi* ui) : previous_(GetHostUi()) { SetHostUi(ui); }
  ~InstallUi() { SetHostUi(previous_); }

 private:
  HostUi* previous_;
};

}  // namespace cli
