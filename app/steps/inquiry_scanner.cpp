#include "inquiry_scanner.h"

#include <algorithm>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

bool InquiryScanner::IsDeviceLine(std::string_view line) {
  return !line.empty() && line.front() >= '1' && line.front() <= '8';
}

bool InquiryScanner::IsEndLine(std::string_view line) {
  return EndsWith(line, "Found.") || EndsWith(line, "ERROR");
}

bool InquiryScanner::Feed(std::string_view chunk, const ListFn& list) {
  while (!ended_ && !chunk.empty()) {
    // A CR LF may straddle two chunks: search from the pending CR.
    const std::size_t from = pending_.empty() ? 0 : pending_.size() - 1;
    const std::size_t before = pending_.size();
    const std::size_t take = std::min(chunk.size(), kMaxInquiryLine + 1);
    pending_.append(chunk.substr(0, take));
    const std::size_t end = pending_.find(kLineEnd, from);
    if (end == std::string::npos) {
      chunk.remove_prefix(take);
      if (pending_.size() > kMaxInquiryLine) {
        // No device line is this long: keep only what the end markers and a
        // split CR LF need.
        pending_.erase(0, pending_.size() - 8);
        overlong_ = true;
      }
      continue;
    }
    chunk.remove_prefix(end + kLineEnd.size() - before);
    const std::string_view line(pending_.data(), end);
    if (!overlong_ && IsDeviceLine(line)) list(line);
    ended_ = IsEndLine(line);
    pending_.clear();
    overlong_ = false;
  }
  return ended_;
}
