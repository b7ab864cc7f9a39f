// The check computations against their published check values and against
// plain bit-by-bit definitions.
#include "checks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace trailsum;

// The nine ASCII digits "123456789", the usual input for CRC check values.
const uint8_t kCheckText[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
constexpr std::size_t kCheckLen = sizeof kCheckText;

TEST(Crc16, MatchesThePublishedCheckValues) {
  EXPECT_EQ(crc16Reflected(kArcTable, kCheckText, kCheckLen), 0xBB3D);
  EXPECT_EQ(crc16Forward(kBuypassTable, kCheckText, kCheckLen), 0xFEE8);
  // KERMIT pairs the reflected loop with its bit-reversed polynomial 0x8408, while BUYPASS and
  // XMODEM feed 0x8005 and 0x1021 to the forward loop.
  EXPECT_EQ(crc16Reflected(kKermitTable, kCheckText, kCheckLen), 0x2189);
  EXPECT_EQ(crc16Forward(kXmodemTable, kCheckText, kCheckLen), 0x31C3);
}

TEST(NibbleTables, MatchTheListedEntries) {
  // Entry 1 traced: 0x01 odd gives 0xA1, then odd again gives 0x50 ^ 0xA1 = 0xF1, then 0xD9, then
  // 0xCD.
  const Table4 a1 = {0x00, 0xCD, 0xD9, 0x14, 0xF1, 0x3C, 0x28, 0xE5,
                     0xA1, 0x6C, 0x78, 0xB5, 0x50, 0x9D, 0x89, 0x44};
  const Table4 t85 = {0x00, 0x85, 0x8F, 0x0A, 0x9B, 0x1E, 0x14, 0x91,
                      0xB3, 0x36, 0x3C, 0xB9, 0x28, 0xAD, 0xA7, 0x22};
  EXPECT_EQ(kNibbleA1Table, a1);
  EXPECT_EQ(kNibble85Table, t85);
}

TEST(Crc32, MatchesThePublishedCheckValueAlsoFedInPieces) {
  EXPECT_EQ(crc32(kCheckText, kCheckLen), 0xCBF43926u);
  // Cuts 0 through 9 include empty pieces; the final XOR is applied once, after the second piece.
  for (std::size_t cut = 0; cut <= kCheckLen; ++cut) {
    uint32_t crc = crc32Update(0xFFFFFFFFu, kCheckText, cut);
    crc = crc32Update(crc, kCheckText + cut, kCheckLen - cut);
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, 0xCBF43926u) << "cut at " << cut;
  }
}

// No tables: one reflected shift per bit, as the definition states.
uint32_t crc32BitByBit(const uint8_t* p, std::size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

// The sliced loop takes 16 bytes per step: every length around the step and
// every start offset must give the plain result.
TEST(Crc32, SlicedLoopAgreesWithTheBitwiseDefinition) {
  std::vector<uint8_t> data(300);
  uint32_t seed = 12345;
  for (uint8_t& b : data) {
    // A fixed-seed linear congruential generator keeps the data the same on every run.
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  // Lengths up to 80 cover several 16-byte steps and every tail length from 0 to 15.
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t n = 0; n + offset <= 80; ++n) {
      ASSERT_EQ(crc32(data.data() + offset, n), crc32BitByBit(data.data() + offset, n))
          << "offset " << offset << " length " << n;
    }
  }
  // 300 bytes make 18 sliced steps plus a 12-byte tail.
  EXPECT_EQ(crc32(data.data(), data.size()), crc32BitByBit(data.data(), data.size()));
}

}  // namespace
