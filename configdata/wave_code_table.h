// The device's 8-bit sample code: G.711 A-law of the 13-bit sample with the
// sign sense inverted and the bits sent least significant first. Silence is
// 0xAA, which is also the fill byte of every output.
#pragma once

#include <array>
#include <cstdint>

constexpr uint8_t kWaveSilence = 0xAA;
constexpr int kWaveCodeEntries = 8192;

// Indexed by the 13-bit value + 4096.
const std::array<uint8_t, kWaveCodeEntries>& WaveCodeTable();

// The code of a 16-bit sample: table[(s >> 3) + 4096].
inline uint8_t WaveCode(int16_t sample) {
  return WaveCodeTable()[(sample >> 3) + 4096];
}
