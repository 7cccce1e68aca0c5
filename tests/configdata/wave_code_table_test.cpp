#include "configdata/wave_code_table.h"

#include <gtest/gtest.h>

#include <array>

namespace {

uint8_t Reverse(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (b & (1 << i)) r = static_cast<uint8_t>(r | (0x80 >> i));
  }
  return r;
}

// G.711 A-law from its quantisation intervals: code c (segment, step) covers
// the magnitudes [2 step, 2 step + 1] in segment 0 and
// [(16 + step) << seg, (17 + step) << seg) above. Positive samples carry the
// sign bit 1 and the even bits are inverted (0x55).
std::array<uint8_t, 4096> AlawMagnitudeCodes() {
  std::array<int, 4096> code{};
  code.fill(-1);
  for (int seg = 0; seg < 8; ++seg) {
    for (int step = 0; step < 16; ++step) {
      int lo = seg == 0 ? 2 * step : (16 + step) << seg;
      int hi = seg == 0 ? 2 * step + 2 : (17 + step) << seg;
      for (int m = lo; m < hi; ++m) {
        EXPECT_EQ(code[static_cast<size_t>(m)], -1) << m;
        code[static_cast<size_t>(m)] = seg << 4 | step;
      }
    }
  }
  std::array<uint8_t, 4096> out{};
  for (size_t m = 0; m < out.size(); ++m) {
    EXPECT_GE(code[m], 0) << m;
    out[m] = static_cast<uint8_t>(code[m]);
  }
  return out;
}

uint8_t G711Alaw(int linear13) {
  static const std::array<uint8_t, 4096> magnitude = AlawMagnitudeCodes();
  bool positive = linear13 >= 0;
  int m = positive ? linear13 : -linear13 - 1;
  if (m > 4095) m = 4095;
  return static_cast<uint8_t>((positive ? 0x80 : 0) | magnitude[static_cast<size_t>(m)]) ^ 0x55;
}

}  // namespace

TEST(WaveCodeTableTest, FixedPoints) {
  EXPECT_EQ(WaveCode(0), 0xAA);
  EXPECT_EQ(WaveCode(-1), 0xAA);
  EXPECT_EQ(WaveCode(-8), 0xAA);  // 13-bit -1
  EXPECT_EQ(WaveCode(32767), 0x54);
  EXPECT_EQ(WaveCodeTable()[8191], 0x54);
  EXPECT_EQ(WaveCode(-32768), 0x55);
  EXPECT_EQ(WaveCodeTable()[0], 0x55);
  // Reference points of G.711 itself.
  EXPECT_EQ(G711Alaw(0), 0xD5);
  EXPECT_EQ(G711Alaw(4095), 0xAA);
  EXPECT_EQ(G711Alaw(-4096), 0x2A);
}

// Every entry is the A-law code of the value (moved up by one from -1 on),
// with the sign sense inverted and the bits in reverse order.
TEST(WaveCodeTableTest, EveryEntryIsReversedAlaw) {
  for (int v = -4096; v < 4096; ++v) {
    int u = v >= -1 ? v + 1 : v;
    uint8_t expected = Reverse(static_cast<uint8_t>(G711Alaw(u) ^ 0x80));
    ASSERT_EQ(WaveCodeTable()[static_cast<size_t>(v + 4096)], expected) << v;
  }
}
