/*
 * Computes the code of every 13-bit value once, on the first call, and serves later calls from
 * that table.
 */
#include "configdata/wave_code_table.h"

#include <cstddef>

namespace {

uint8_t Reverse(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | ((b >> i) & 1) << (7 - i));
  return r;
}

// For v = 100, m is 101, the segment 2 and the mantissa 9, giving 0xA9, then 0x7C after the XOR
// and 0x3E reversed.
uint8_t Code(int v) {
  // -1 and 0 both code as the smallest positive step (silence).
  int u = v >= -1 ? v + 1 : v;
  int sign = u >= 0 ? 1 : 0;
  int m = u >= 0 ? u : -u - 1;
  // Without this limit 4096 would reach segment 8 and spill into the sign bit.
  if (m > 4095) m = 4095;
  int segment = 0;
  int mantissa = 0;
  if (m < 32) {
    mantissa = m >> 1;
  } else {
    segment = 1;
    while (m >= (1 << (segment + 5))) ++segment;
    mantissa = (m >> segment) & 15;
  }
  int code = sign << 7 | segment << 4 | mantissa;
  return Reverse(static_cast<uint8_t>(code ^ 0xD5));
}

std::array<uint8_t, kWaveCodeEntries> Build() {
  std::array<uint8_t, kWaveCodeEntries> t{};
  for (int i = 0; i < kWaveCodeEntries; ++i) t[static_cast<size_t>(i)] = Code(i - 4096);
  return t;
}

}  // namespace

const std::array<uint8_t, kWaveCodeEntries>& WaveCodeTable() {
  static const std::array<uint8_t, kWaveCodeEntries> table = Build();
  return table;
}
