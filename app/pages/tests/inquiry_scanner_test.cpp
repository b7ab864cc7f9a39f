// The inquiry's line scanner on its own: chunks in, listed lines out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inquiry_scanner.h"

namespace {

// Collects what one scanner produced over all chunks.
struct Scan {
  std::vector<std::string> listed;
  bool ended = false;
  std::size_t pending = 0;
};

// One scanner is fed chunk by chunk, so lines split across chunks can be joined.
Scan ScanChunks(const std::vector<std::string>& chunks) {
  InquiryScanner scanner;
  Scan scan;
  for (const std::string& chunk : chunks) {
    // ended is overwritten on each chunk, so it reports only the last Feed. In the ERROR case, a
    // true after the second chunk shows the scanner stays ended.
    scan.ended = scanner.Feed(chunk, [&](std::string_view line) { scan.listed.emplace_back(line); });
  }
  // Bytes still held while waiting for a line end.
  scan.pending = scanner.Pending();
  return scan;
}

TEST(InquiryScannerTest, ListsDeviceLinesAndEndsAtTheClosingLine) {
  // The closing line is appended whole to several chunk lists.
  const std::string end = "Inquiry End. 3 Device(s) Found.\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> listed;
    bool ended;
  } cases[] = {
      {"one by one", {"OK\r\n", "1. A  a\r\n", "2. B  b\r\n", "3. C  c\r\n", end}, {"1. A  a", "2. B  b", "3. C  c"}, true},
      {"all in one chunk with the closing line", {"OK\r\n1. A\r\n2. B\r\n3. C\r\n" + end}, {"1. A", "2. B", "3. C"}, true},
      {"split inside a line and inside CR LF", {"1. A", "BC\r", "\n2", ". D\r\n"}, {"1. ABC", "2. D"}, false},
      {"letters, 0, 9 and empty lines skipped", {"x. A\r\n0. B\r\n9. C\r\n\r\n8. D\r\n"}, {"8. D"}, false},
      {"nothing after the closing line", {"1. A\r\n" + end + "2. B\r\n"}, {"1. A"}, true},
      {"ERROR ends it", {"ERROR\r\n", "1. A\r\n"}, {}, true},
      {"a closing line that starts with a digit is listed", {"2 Device(s) Found.\r\n"}, {"2 Device(s) Found."}, true},
      {"a line without its end waits", {"1. A"}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scan scan = ScanChunks(c.chunks);
    EXPECT_EQ(scan.listed, c.listed);
    EXPECT_EQ(scan.ended, c.ended);
  }
}

// A module that never ends its line must not grow the kept text; the dropped
// line is not listed, but its closing marker still counts.
TEST(InquiryScannerTest, KeepsOnlyWhatIsNotScannedYet) {
  // 5000 digits with no line end, longer than the kept limit.
  const std::string noise(5000, '1');
  Scan scan = ScanChunks({"1. A\r\n", noise, noise});
  // Kept text stays bounded no matter how much arrives without a line end.
  EXPECT_LE(scan.pending, kMaxInquiryLine);
  EXPECT_EQ(scan.listed, std::vector<std::string>{"1. A"});

  // The overlong line is dropped at its CR LF, the next line is listed, and nothing stays pending.
  scan = ScanChunks({noise, "\r\n2. B\r\n"});
  EXPECT_EQ(scan.listed, std::vector<std::string>{"2. B"});
  EXPECT_EQ(scan.pending, 0u);

  // The dropped line still ends the scan through its " Found." ending, and nothing is listed.
  scan = ScanChunks({noise, " Found.\r\n3. C\r\n"});
  EXPECT_TRUE(scan.ended);
  EXPECT_TRUE(scan.listed.empty());
}

}  // namespace
