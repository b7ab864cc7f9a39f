// What `write` tells a script at its end: which settings the module
// acknowledged, which one it did not, which were not sent, and the line the
// module listens at now as the options that reach it. On standard error in
// words, and with --json as one JSON object on standard output:
//
//   {"port": "COM3", "result": "failed", "exit": 2,
//    "acknowledged": ["ATR", "ATN"], "failed": "ATP", "not_sent": ["ATL"],
//    "line": "--baud 9600 --parity none --stop 1 --flow on"}
//
// "result" is "success" or "failed"; "failed" is null when every command that
// went out was acknowledged (a reopen or the port failed, or all went well).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct WriteReport {
  std::string port;
  bool done = false;
  int exit_code = 0;
  std::vector<std::string> acknowledged;
  std::string failed;  // "" for none
  std::vector<std::string> not_sent;
  std::string line;  // LineOptions() of the module's line now
};

// The lines on standard error after the sequence's own message; none for a
// success (the caller says where the module is then).
void PrintWriteReport(const WriteReport& report, const char* program, std::FILE* err);
// The JSON object and a line end.
void PrintWriteReportJson(const WriteReport& report, std::FILE* out);

// `text` (UTF-8) as a JSON string: quotes, backslashes and control
// characters escaped, everything else as it stands.
std::string JsonString(const std::string& text);
