// Helpers for the WAV converter tests: WAV files built by hand or by sox in
// the test's temporary HOME, and a decoder for the device's sample code.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "configdata/wave_code_table.h"
#include "testsupport/temp_home.h"

namespace wavetest {

inline std::filesystem::path TempDir() {
  return std::filesystem::path(getenv("HOME"));
}

inline void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
inline std::string Chunk(const char* id, const std::string& body) {
  std::string c(id, 4);
  Put32(c, static_cast<uint32_t>(body.size()));
  c += body;
  if (body.size() & 1) c.push_back('\0');
  return c;
}
inline std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::string f;
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * align);
  Put16(f, align);
  Put16(f, bits);
  return f;
}
inline std::string Riff(const std::string& chunks) {
  std::string r = "RIFF";
  Put32(r, static_cast<uint32_t>(chunks.size() + 4));
  return r + "WAVE" + chunks;
}
inline std::string Samples(const std::vector<int16_t>& v) {
  std::string s;
  for (int16_t x : v) Put16(s, static_cast<uint16_t>(x));
  return s;
}
// A plain 16-bit mono PCM file with the 44-byte header.
inline std::string Pcm16(uint32_t rate, const std::vector<int16_t>& samples) {
  return Riff(Chunk("fmt ", Fmt(1, 1, rate, 16)) + Chunk("data", Samples(samples)));
}

inline std::filesystem::path Write(const std::string& name, const std::string& bytes) {
  auto p = TempDir() / name;
  testsupport::WriteFileBytes(p, bytes);
  return p;
}

// Makes `out` in the temp folder with sox: "sox -n <format> out <effects>";
// empty when sox fails.
inline std::filesystem::path Sox(const std::string& format, const std::string& out,
                                 const std::string& effects) {
  auto p = TempDir() / out;
  std::string cmd = "sox -n " + format + " '" + p.string() + "' " + effects + " 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  return p;
}

// Linear value of each code byte: the middle of the 16-bit range coded to it.
inline std::vector<double> CodeDecoder() {
  std::vector<double> sum(256, 0), n(256, 0);
  for (int i = 0; i < kWaveCodeEntries; ++i) {
    uint8_t c = WaveCodeTable()[static_cast<size_t>(i)];
    sum[c] += (i - 4096) * 8.0 + 4;
    n[c] += 1;
  }
  for (int c = 0; c < 256; ++c) sum[c] = n[c] ? sum[c] / n[c] : 0;
  return sum;
}

inline std::vector<double> Decode(const uint8_t* data, size_t n) {
  static const std::vector<double> decoder = CodeDecoder();
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = decoder[data[i]];
  return v;
}

// Amplitude of frequency `f` in `x` sampled at `rate` (one DFT bin).
inline double Amplitude(const std::vector<double>& x, double rate, double f) {
  double re = 0, im = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    double a = 2 * M_PI * f * static_cast<double>(i) / rate;
    re += x[i] * std::cos(a);
    im -= x[i] * std::sin(a);
  }
  return 2 * std::sqrt(re * re + im * im) / static_cast<double>(x.size());
}

// The frequency (in steps of `step` Hz, below rate / 2) with the largest amplitude.
inline double PeakFrequency(const std::vector<double>& x, double rate, double step = 25) {
  double best = 0, best_f = 0;
  for (double f = step; f < rate / 2; f += step) {
    double a = Amplitude(x, rate, f);
    if (a > best) best = a, best_f = f;
  }
  return best_f;
}

inline double Rms(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v * v;
  return x.empty() ? 0 : std::sqrt(s / static_cast<double>(x.size()));
}

}  // namespace wavetest
