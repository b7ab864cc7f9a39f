// Check computations of trailsum: every table is derived from its rule at
// compile time, so nothing is initialised at run time and any thread may use
// them from the first call on.
#ifndef TRAILSUM_CHECKS_H
#define TRAILSUM_CHECKS_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace trailsum {

using Table16 = std::array<uint16_t, 256>;
using Table4 = std::array<uint8_t, 16>;

// Reflected 16-bit table: the polynomial is given bit-reversed (0xA001 for 0x8005).
constexpr Table16 makeReflected16(uint16_t poly) {
  Table16 t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i);
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ poly) : static_cast<uint16_t>(c >> 1);
    t[i] = c;
  }
  return t;
}

// Most-significant-bit-first 16-bit table.
constexpr Table16 makeForward16(uint16_t poly) {
  Table16 t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x8000) ? static_cast<uint16_t>((c << 1) ^ poly) : static_cast<uint16_t>(c << 1);
    t[i] = c;
  }
  return t;
}

// Entry n: n shifted right four times, XOR poly whenever a one is shifted out.
constexpr Table4 makeNibbleRight(uint8_t poly) {
  Table4 t{};
  for (unsigned n = 0; n < 16; ++n) {
    uint8_t c = static_cast<uint8_t>(n);
    for (int bit = 0; bit < 4; ++bit) c = (c & 1) ? static_cast<uint8_t>((c >> 1) ^ poly) : static_cast<uint8_t>(c >> 1);
    t[n] = c;
  }
  return t;
}

// Entry n: (n << 4) shifted left four times within 8 bits, XOR poly whenever
// a one is shifted out.
constexpr Table4 makeNibbleLeft(uint8_t poly) {
  Table4 t{};
  for (unsigned n = 0; n < 16; ++n) {
    uint8_t c = static_cast<uint8_t>(n << 4);
    for (int bit = 0; bit < 4; ++bit) {
      const bool out = (c & 0x80) != 0;
      c = static_cast<uint8_t>(c << 1);
      if (out) c = static_cast<uint8_t>(c ^ poly);
    }
    t[n] = c;
  }
  return t;
}

inline constexpr Table16 kArcTable = makeReflected16(0xA001);
inline constexpr Table16 kBuypassTable = makeForward16(0x8005);
inline constexpr Table16 kKermitTable = makeReflected16(0x8408);
inline constexpr Table16 kXmodemTable = makeForward16(0x1021);
inline constexpr Table4 kNibbleA1Table = makeNibbleRight(0xA1);
inline constexpr Table4 kNibble85Table = makeNibbleLeft(0x85);

// CRC-16 with initial value 0 and no final XOR (ARC, BUYPASS, KERMIT, XMODEM).
constexpr uint16_t crc16Reflected(const Table16& t, const uint8_t* p, std::size_t n) {
  uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>(t[(crc ^ p[i]) & 0xFF] ^ (crc >> 8));
  return crc;
}

constexpr uint16_t crc16Forward(const Table16& t, const uint8_t* p, std::size_t n) {
  uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>(t[((crc >> 8) ^ p[i]) & 0xFF] ^ (crc << 8));
  return crc;
}

// Nibble CRCs: only the low four bits of each byte enter.
constexpr uint8_t nibbleA1(const uint8_t* p, std::size_t n) {
  uint8_t c = 0;
  for (std::size_t i = 0; i < n; ++i) c = static_cast<uint8_t>((c >> 4) ^ kNibbleA1Table[(p[i] ^ c) & 0x0F]);
  return c;
}

constexpr uint8_t nibble85(const uint8_t* p, std::size_t n) {
  uint8_t c = 0;
  for (std::size_t i = 0; i < n; ++i) c = static_cast<uint8_t>(((c << 4) & 0xFF) ^ kNibble85Table[(p[i] & 0x0F) ^ (c >> 4)]);
  return c;
}

// CRC-32 (reflected, polynomial 0xEDB88320). Table 0 is built by halving:
// entry 0 is 0; for b = 128, 64, ..., 1 the running value advances one
// reflected step and every odd multiple of b gets the entry b below it XOR
// that value. Table k extends table k-1 by one more zero byte, which lets the
// loop below take 16 bytes per step ("slicing").
inline constexpr int kCrc32Slices = 16;
using Crc32Tables = std::array<std::array<uint32_t, 256>, kCrc32Slices>;

constexpr Crc32Tables makeCrc32Tables() {
  Crc32Tables t{};
  uint32_t step = 1;
  for (unsigned b = 128; b != 0; b >>= 1) {
    step = (step & 1) ? (step >> 1) ^ 0xEDB88320u : step >> 1;
    for (unsigned i = b; i < 256; i += 2 * b) t[0][i] = t[0][i - b] ^ step;
  }
  for (int k = 1; k < kCrc32Slices; ++k) {
    for (unsigned i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
  return t;
}

inline constexpr Crc32Tables kCrc32Tables = makeCrc32Tables();

// Continues a CRC-32 register (pre-inverted; see crc32()).
constexpr uint32_t crc32Update(uint32_t crc, const uint8_t* p, std::size_t n) {
  const auto& t = kCrc32Tables;
  while (n >= 16) {
    // Byte-wise assembly keeps this independent of host byte order; the
    // compiler turns it into one load.
    crc ^= static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    crc = t[15][crc & 0xFF] ^ t[14][(crc >> 8) & 0xFF] ^ t[13][(crc >> 16) & 0xFF] ^ t[12][crc >> 24] ^
          t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^
          t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^
          t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
    p += 16;
    n -= 16;
  }
  while (n-- != 0) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

// The standard CRC-32: initial value 0xFFFFFFFF, final XOR 0xFFFFFFFF.
constexpr uint32_t crc32(const uint8_t* p, std::size_t n) {
  return crc32Update(0xFFFFFFFFu, p, n) ^ 0xFFFFFFFFu;
}

}  // namespace trailsum

#endif  // TRAILSUM_CHECKS_H
