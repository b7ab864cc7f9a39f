// AppendBcc and BCCConfirm over one frame per layout. Expected check bytes
// were computed independently, bit by bit, from each check's definition.
#include "trailsum.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kFill = 0xEE;  // marks buffer bytes nobody may touch

// A frame, its terminating zero, then untouched fill.
Bytes buffer(const Bytes& frame) {
  Bytes b = frame;
  b.push_back(0x00);
  b.resize(frame.size() + 16, kFill);
  return b;
}

// Changes one data byte in its low nibble (the only part the nibble CRCs
// see) to a value that is none of the control bytes 00-03.
uint8_t changed(uint8_t b) {
  const uint8_t c = b ^ 0x04;
  return c <= 0x03 ? b ^ 0x08 : c;
}

struct AppendCase {
  uint32_t type;
  Bytes frame;
  uint32_t result;
  std::size_t checkAt;
  Bytes check;
  std::size_t bodyFirst, bodyLast;  // covered bytes that carry no layout
  bool confirms = true;  // BCCConfirm reads the frame with the same layout
};

const std::vector<AppendCase>& appendCases() {
  static const std::vector<AppendCase> cases = {
      {1, {0x02, 0x41, 0x42, 0x03}, 5, 4, {0x00}, 1, 2},
      // The byte after the STX is covered even when it is 03.
      {1, {0x02, 0x03, 0x41, 0x03}, 5, 4, {0x41}, 1, 2},
      {2, {0x02, 0x41, 0x42, 0x03}, 5, 4, {0x02}, 1, 2},
      {3, {0x02, 0x41, 0x42, 0x03}, 6, 4, {0x20, 0xB5}, 1, 2},
      // The STX is searched for, not assumed at byte 0.
      {3, {0x5A, 0x02, 0x41, 0x42, 0x03}, 7, 5, {0x20, 0xB5}, 2, 3},
      {4, {0x02, 0x41, 0x42, 0x03}, 6, 4, {0x1B, 0x09}, 1, 2},
      {5, {0x02, 0x41, 0x42, 0x03}, 5, 4, {0xB1}, 1, 2},
      {6, {0x02, 0x41, 0x42, 0x03}, 5, 4, {0xDE}, 1, 2},
      {7, {0x02, 0x41, 0x42, 0x03}, 6, 4, {0xE7, 0x1B}, 1, 2},
      {8, {0x02, 0x41, 0x42, 0x03}, 6, 4, {0x50, 0x71}, 1, 2},
      {9, {0x01, 0x41, 0x42, 0x03}, 6, 4, {0x5C, 0x07}, 1, 2},
      {10, {0x01, 0x41, 0x42, 0x03}, 6, 4, {0x07, 0x5C}, 1, 2},
      // "C65" command: k = BE16(5) + 6 = 8 skips the data's 03 bytes. Commands
      // with a code are not read back: BCCConfirm reads replies (see below).
      {11, {0x01, 'C', '6', '5', 'X', 0x00, 0x02, 0x03, 0x03, 'A', 0x03}, 12, 11, {0x58}, 7, 9, false},
      // "C68" is a reply code only: a command with it skips nothing.
      {11, {0x01, 'C', '6', '8', 'X', 0x00, 0x02, 0x03}, 9, 8, {0x14}, 4, 6},
      {11, {0x01, 'A', 'B', 'C', 0x03}, 6, 5, {0x43}, 1, 3},
      // "S61" command: k = byte 5 + 5 = 7.
      {12, {0x01, 'S', '6', '1', 'X', 0x02, 0x03, 0x03, 'A', 0x03}, 11, 10, {0x4C}, 6, 8, false},
      {13, {0x02, 0x00, 0x02, 0x03, 0x03, 0x41, 0x03}, 8, 7, {0x40}, 3, 5},
      {15, {0x02, 0x03, 0x03, 0x41, 0x03}, 6, 5, {0x42}, 1, 3},
      // Byte 5 + n (the 03 at 8) is not covered.
      {17, {0x02, 0x03, 0x00, 0x00, 0x00, 0x41, 0x42, 0x43, 0x03}, 10, 9, {0x40}, 5, 7},
      {18, {0x02, 0x02, 0x00, 0x03, 0x03, 0x41, 0x03}, 8, 7, {0x40}, 3, 5},
      {19, {0x02, 0x02, 0x00, 0x03, 0x03, 0x41, 0x03}, 8, 7, {0x40}, 3, 5},
      {20, {0x02, 0x03, 0x00, 0x41, 0x42, 0x43, 0x03}, 8, 7, {0x40}, 3, 5},
      {21, {0x02, 0x00, 0x02, 0x03, 0x03, 0x41, 0x03}, 8, 7, {0x40}, 3, 5},
      {22, {0x02, 0x00, 0x03, 0x41, 0x42, 0x43}, 7, 6, {0x43}, 3, 5},
      // CRC-32 most significant first, and no zero byte after it.
      {23, {0x02, 0x01, 0x00, 0x02, 0x41, 0x42}, 10, 6, {0x89, 0x76, 0x54, 0x3B}, 4, 5},
      {24, {0x02, 0x00, 0x03, 0x41, 0x42, 0x43}, 7, 6, {0x43}, 3, 5},
      {25, {0x02, 0x00, 0x03, 0x41, 0x42, 0x43, 0x03}, 8, 7, {0x40}, 3, 5},
      {26, {0x02, 0x41, 0x42, 0x03}, 5, 4, {0x00}, 1, 2},
      {27, {0x02, 0x00, 0x03, 0x41, 0x42, 0x43, 0x03}, 8, 7, {0x40}, 3, 5},
  };
  return cases;
}

TEST(AppendBcc, WritesTheCheckWhereEachLayoutPutsItAndNothingElse) {
  for (const AppendCase& c : appendCases()) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", frame of " << c.frame.size());
    Bytes frame = buffer(c.frame);
    Bytes expected = frame;
    std::copy(c.check.begin(), c.check.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.checkAt));
    if (c.type != 23) expected[c.checkAt + c.check.size()] = 0x00;
    EXPECT_EQ(AppendBcc(frame.data(), c.type), c.result);
    EXPECT_EQ(frame, expected);
  }
}

TEST(BCCConfirm, AcceptsAppendedFramesAndRejectsAnyChangedDataByte) {
  for (const AppendCase& c : appendCases()) {
    if (c.type == 15 || c.type == 26 || !c.confirms) continue;  // 15 and 26 check nothing
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", frame of " << c.frame.size());
    Bytes frame = buffer(c.frame);
    AppendBcc(frame.data(), c.type);
    EXPECT_EQ(BCCConfirm(frame.data(), c.type), 1);
    for (std::size_t i = c.bodyFirst; i <= c.bodyLast; ++i) {
      Bytes copy = frame;
      copy[i] = changed(copy[i]);
      EXPECT_EQ(BCCConfirm(copy.data(), c.type), 0) << "byte " << i << " changed";
    }
    Bytes badCheck = frame;
    badCheck[c.checkAt] ^= 0x01;
    EXPECT_EQ(BCCConfirm(badCheck.data(), c.type), 0) << "check changed";
  }
}

// Replies of types 11 and 12 carry 'P' at byte 5 and their length at byte 7;
// the command rule would end the range at the 03 of byte 6.
TEST(BCCConfirm, UsesTheReplyLayoutForTypes11And12) {
  struct Case {
    uint32_t type;
    Bytes frame;  // complete, check included
    std::size_t bodyFirst, bodyLast;
  };
  const Case cases[] = {
      {11, {0x01, 'C', '6', '8', 'X', 'P', 0x03, 0x00, 0x01, 0x03, 'A', 0x03, 0x06}, 9, 10},
      {12, {0x01, 'S', '6', '1', 'X', 'P', 0x03, 0x02, 0x03, 0x03, 'A', 0x03, 0x1F}, 8, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    const Bytes frame = buffer(c.frame);
    EXPECT_EQ(BCCConfirm(frame.data(), c.type), 1);
    for (std::size_t i = c.bodyFirst; i <= c.bodyLast; ++i) {
      Bytes copy = frame;
      copy[i] = changed(copy[i]);
      EXPECT_EQ(BCCConfirm(copy.data(), c.type), 0) << "byte " << i << " changed";
    }
  }
}

TEST(TypesWithoutACheck, LeaveTheFrameAndAnswerByType) {
  struct Case {
    uint32_t type;
    int confirm;
  };
  const Case cases[] = {{0, 1}, {14, 0}, {15, 1}, {16, 0}, {26, 0}, {28, 0}, {0xFFFFFFFFu, 0}};
  // Not a valid frame for any layout: the answer depends on the type alone.
  const Bytes garbage = buffer({0x02, 0x41, 0x42, 0x03, 0x77});
  for (const Case& c : cases) {
    EXPECT_EQ(BCCConfirm(garbage.data(), c.type), c.confirm) << "type " << c.type;
    if (c.type == 15 || c.type == 26) continue;  // these do append
    Bytes frame = garbage;
    EXPECT_EQ(AppendBcc(frame.data(), c.type), 5u) << "type " << c.type;
    EXPECT_EQ(frame, garbage) << "type " << c.type;
  }
}

// A start byte after the first zero byte does not count: nothing is written.
TEST(MissingStartByte, WritesNothingAndConfirmsNothing) {
  const Bytes noStart = buffer({0x41, 0x42, 0x03, 0x00, 0x02, 0x01, 0x03});
  for (uint32_t type : {1u, 2u, 3u, 9u, 11u, 13u, 22u}) {
    Bytes frame = noStart;
    EXPECT_EQ(AppendBcc(frame.data(), type), 3u) << "type " << type;
    EXPECT_EQ(frame, noStart) << "type " << type;
    EXPECT_EQ(BCCConfirm(frame.data(), type), 0) << "type " << type;
  }
}

// Both exports are usable from the very first call in any thread.
TEST(Concurrency, TwoThreadsCallingFirstAtOnceAgree) {
  Bytes frames[2];
  for (Bytes& f : frames) {
    f.assign(4 + 1000 + 8, 0x5A);
    f[0] = 0x02;
    f[1] = 0x01;
    f[2] = 0x03;  // L = 1000, big endian
    f[3] = 0xE8;
  }
  uint32_t lengths[2] = {};
  int confirmed[2] = {};
  // Both start together. (A mutex and condition variable, not std::latch:
  // the latch of the mingw-w64 runtime sometimes never wakes its waiter.)
  std::mutex mutex;
  std::condition_variable all_in;
  int arrived = 0;
  auto work = [&](int i) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (++arrived == 2) all_in.notify_all();
      all_in.wait(lock, [&] { return arrived == 2; });
    }
    lengths[i] = AppendBcc(frames[i].data(), 23);
    confirmed[i] = BCCConfirm(frames[i].data(), 23);
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(lengths[0], 1008u);
  EXPECT_EQ(lengths[1], 1008u);
  EXPECT_EQ(confirmed[0], 1);
  EXPECT_EQ(confirmed[1], 1);
  EXPECT_EQ(frames[0], frames[1]);
}

}  // namespace
