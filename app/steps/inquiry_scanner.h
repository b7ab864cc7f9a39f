// The inquiry's line scanner: the module's answer to "ATF?" comes in chunks of
// any size; the scanner cuts them into lines ending in CR LF and tells which
// lines name a remote device and when the answer is over.
//
// A line names a device when it starts with a digit '1' to '8' (the module
// numbers its devices 1 to 8; "ATA<n>" connects to number n). Empty lines and
// lines starting with anything else are skipped. The answer is over with the
// first line that ends in "Found." (the module's closing line) or in "ERROR";
// that line itself is listed by the same digit rule, nothing after it is.
//
// Every complete line is handed on as soon as its CR LF is in, also when
// several lines and the closing line come in one chunk. Only the text not yet
// scanned is kept, and a line that grows past kMaxInquiryLine without its end
// is dropped (its tail is still watched for the end markers), so the memory
// is bounded whatever the module sends.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Longest line kept; the longest device line of a module is far shorter.
inline constexpr std::size_t kMaxInquiryLine = 1024;

class InquiryScanner {
 public:
  using ListFn = std::function<void(std::string_view line)>;

  // Takes the next chunk; calls `list` for every device line it completes, in
  // order. Returns true once the answer is over (then ignores what follows).
  bool Feed(std::string_view chunk, const ListFn& list);
  bool Ended() const { return ended_; }
  // Bytes kept of a line not yet complete.
  std::size_t Pending() const { return pending_.size(); }

  // The digit rule and the end rule on one line (without its CR LF).
  static bool IsDeviceLine(std::string_view line);
  static bool IsEndLine(std::string_view line);

 private:
  std::string pending_;    // the line begun but not yet ended
  bool overlong_ = false;  // pending_ holds only the tail of a dropped line
  bool ended_ = false;
};
