#include "configdata/wave_decode.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void PutId(std::vector<uint8_t>& v, const char* id) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id[i]));
}

// A WAV file of the reader's format, sample count and data chunk only, so the
// decoder sees exactly the chunks that the reader accepted: a header of our
// own followed by the data chunk's bytes where they lie in the loaded file.
struct Memory {
  std::vector<uint8_t> header;
  std::span<const uint8_t> data;
  sf_count_t pos = 0;
  sf_count_t Size() const { return static_cast<sf_count_t>(header.size() + data.size()); }
};

Memory Canonical(const WIOINFO& info, std::span<const uint8_t> file) {
  Memory m;
  if (info.dwDataOffset > 0 && info.dwDataOffset <= file.size()) {
    m.data =
        file.subspan(info.dwDataOffset, std::min<size_t>(info.dwDataBytes, file.size() - info.dwDataOffset));
  }
  const size_t fmt_bytes = info.pwfx.size();
  std::vector<uint8_t>& w = m.header;
  w.reserve(48 + fmt_bytes);
  PutId(w, "RIFF");
  Put32(w, static_cast<uint32_t>(
               std::min<size_t>(0xFFFFFFF0u, 4 + 8 + fmt_bytes + (fmt_bytes & 1) + 12 + 8 + m.data.size())));
  PutId(w, "WAVE");
  PutId(w, "fmt ");
  Put32(w, static_cast<uint32_t>(fmt_bytes));
  w.insert(w.end(), info.pwfx.begin(), info.pwfx.end());
  if (fmt_bytes & 1) w.push_back(0);
  if (info.dwDataSamples != kUnknownSamples && info.dwDataSamples != 0) {
    PutId(w, "fact");
    Put32(w, 4);
    Put32(w, info.dwDataSamples);
  }
  PutId(w, "data");
  Put32(w, static_cast<uint32_t>(m.data.size()));
  return m;
}

sf_count_t Length(void* user) {
  return static_cast<Memory*>(user)->Size();
}
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<Memory*>(user);
  sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->Size() : 0;
  m->pos = std::clamp<sf_count_t>(base + offset, 0, m->Size());
  return m->pos;
}
sf_count_t Read(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  auto* out = static_cast<uint8_t*>(ptr);
  sf_count_t n = std::clamp<sf_count_t>(count, 0, m->Size() - m->pos);
  for (sf_count_t done = 0; done < n;) {
    const size_t at = static_cast<size_t>(m->pos);
    size_t step;
    if (at < m->header.size()) {
      step = std::min<size_t>(static_cast<size_t>(n - done), m->header.size() - at);
      std::memcpy(out + done, m->header.data() + at, step);
    } else {
      step = static_cast<size_t>(n - done);
      std::memcpy(out + done, m->data.data() + (at - m->header.size()), step);
    }
    done += static_cast<sf_count_t>(step);
    m->pos += static_cast<sf_count_t>(step);
  }
  return n;
}
sf_count_t Write(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t Tell(void* user) {
  return static_cast<Memory*>(user)->pos;
}

int16_t ToSample(float x) {
  long s = std::lrint(static_cast<double>(x) * 32768.0);
  return static_cast<int16_t>(std::clamp<long>(s, -32768, 32767));
}

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

// Sum of a[i] * b[i] for i < n (n a multiple of 8), in eight partial sums.
float Dot(const float* a, const float* b, size_t n) {
#if defined(__SSE2__)
  __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
  for (size_t i = 0; i < n; i += 8) {
    lo = _mm_add_ps(lo, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    hi = _mm_add_ps(hi, _mm_mul_ps(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4)));
  }
  alignas(16) float acc[4];
  _mm_store_ps(acc, _mm_add_ps(lo, hi));
  return (acc[0] + acc[2]) + (acc[1] + acc[3]);
#else
  float acc[8] = {};
  for (size_t i = 0; i < n; i += 8)
    for (size_t j = 0; j < 8; ++j) acc[j] += a[i + j] * b[i + j];
  return ((acc[0] + acc[4]) + (acc[2] + acc[6])) + ((acc[1] + acc[5]) + (acc[3] + acc[7]));
#endif
}

// Windowed-sinc resampler to 16 kHz. What follows it (the 64-tap filter and
// the 2:1 or 4:1 decimation) keeps at most 4 kHz, so the low-pass only has to
// keep 0-4 kHz flat and stop what would fold into it: from 44.1 kHz a cutoff
// at 8 kHz with 32 taps leaves 0-5 kHz flat and is 70 dB down from 11 kHz.
// Every phase is normalised to unity gain at DC.
class Resampler {
 public:
  static constexpr size_t kMaxPhases = 1024;

  explicit Resampler(uint32_t in_rate) {
    const uint32_t g = std::gcd(in_rate, kWaveDecodeRate);
    step_ = in_rate / g;  // input samples per `den_` outputs
    den_ = kWaveDecodeRate / g;
    phases_ = std::min<size_t>(den_, kMaxPhases);
    half_ = HalfLength(in_rate);
    const double cutoff = std::min(8000.0, in_rate / 2.0) / in_rate;  // cycles per input sample
    taps_.resize(phases_ * 2 * half_);
    for (size_t ph = 0; ph < phases_; ++ph) {
      const double frac = static_cast<double>(ph) / static_cast<double>(phases_);
      float* h = &taps_[ph * 2 * half_];
      double sum = 0;
      for (size_t i = 0; i < 2 * half_; ++i) {
        // Tap i weighs input ip - half + 1 + i for the output at ip + frac.
        const double t = frac + static_cast<double>(half_) - 1 - static_cast<double>(i);
        const double x = 2 * cutoff * t;
        const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
        const double w = Kaiser(t / static_cast<double>(half_));
        h[i] = static_cast<float>(2 * cutoff * sinc * w);
        sum += h[i];
      }
      for (size_t i = 0; i < 2 * half_; ++i) h[i] = static_cast<float>(h[i] / sum);
    }
  }

  // The 16 kHz samples of `in` (whole input), at most `max` of them.
  void Run(const std::vector<float>& in, size_t max, std::vector<int16_t>& out) const {
    const uint64_t n_out = static_cast<uint64_t>(in.size()) * den_ / step_;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(n_out, max));
    // Zeros before and after the input stand for the silence around it.
    std::vector<float> x(half_ + in.size() + half_ + 1, 0.0f);
    std::copy(in.begin(), in.end(), x.begin() + static_cast<std::ptrdiff_t>(half_));
    out.reserve(out.size() + count);
    const size_t n = 2 * half_;
    for (size_t k = 0; k < count; ++k) {
      const uint64_t at = static_cast<uint64_t>(k) * step_;
      size_t ip = static_cast<size_t>(at / den_);
      size_t ph = static_cast<size_t>(at % den_);
      if (phases_ != den_) {  // nearest of the table's phases
        ph = static_cast<size_t>((static_cast<uint64_t>(ph) * phases_ * 2 + den_) / (2 * den_));
        if (ph == phases_) ph = 0, ++ip;
      }
      // x[ip + 1 + i] is input ip - half + 1 + i.
      const float* src = &x[ip + 1];
      const float* h = &taps_[ph * n];
      out.push_back(ToSample(Dot(src, h, n)));
    }
  }

  // Input samples needed for `outputs` outputs, the filter's reach included.
  static size_t InputFor(uint32_t in_rate, size_t outputs) {
    return static_cast<size_t>((static_cast<uint64_t>(outputs) * in_rate + kWaveDecodeRate - 1) /
                               kWaveDecodeRate) +
           HalfLength(in_rate) + 1;
  }

 private:
  // Higher rates get longer filters so the transition stays as narrow in Hz.
  static size_t HalfLength(uint32_t in_rate) { return 16 * std::max<size_t>(1, (in_rate + 44099) / 44100); }

  static double Kaiser(double r) {
    constexpr double kBeta = 7.0;
    if (r <= -1 || r >= 1) return 0;
    return BesselI0(kBeta * std::sqrt(1 - r * r)) / BesselI0(kBeta);
  }
  static double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
      term *= (x / (2 * k)) * (x / (2 * k));
      sum += term;
    }
    return sum;
  }

  uint32_t step_ = 1, den_ = 1;
  size_t phases_ = 1, half_ = 16;
  std::vector<float> taps_;
};

}  // namespace

size_t WaveDecodeInputFrames(uint32_t rate, size_t max_samples) {
  return rate == kWaveDecodeRate ? max_samples : Resampler::InputFor(rate, max_samples);
}

bool DecodeWaveTo16kMono(const WIOINFO& info, std::span<const uint8_t> file, size_t max_samples,
                         std::vector<int16_t>& out) {
  out.clear();
  if (info.pwfx.empty()) return false;
  Memory mem = Canonical(info, file);
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO sf{};
  std::unique_ptr<SNDFILE, SndfileCloser> snd(sf_open_virtual(&io, SFM_READ, &sf, &mem));
  if (!snd || sf.channels < 1 || sf.samplerate < 1) return false;
  const bool resample = sf.samplerate != static_cast<int>(kWaveDecodeRate);
  std::unique_ptr<Resampler> resampler;
  if (resample) {
    // Beyond 256 times the output rate (or below 1/256 of it) is no audio file.
    if (sf.samplerate > static_cast<int>(256 * kWaveDecodeRate) ||
        sf.samplerate * 256 < static_cast<int>(kWaveDecodeRate))
      return false;
    resampler = std::make_unique<Resampler>(static_cast<uint32_t>(sf.samplerate));
  }
  // Only what the output can hold is decoded.
  const size_t wanted = WaveDecodeInputFrames(static_cast<uint32_t>(sf.samplerate), max_samples);
  const size_t channels = static_cast<size_t>(sf.channels);
  constexpr size_t kFrames = 4096;
  std::vector<float> frames(kFrames * channels);
  std::vector<float> mono;
  mono.reserve(std::min<size_t>(wanted, 1 << 22));
  while (mono.size() < wanted) {
    const size_t ask = std::min(kFrames, wanted - mono.size());
    sf_count_t got = sf_readf_float(snd.get(), frames.data(), static_cast<sf_count_t>(ask));
    if (got <= 0) break;
    const size_t n = static_cast<size_t>(got);
    for (size_t i = 0; i < n; ++i) {
      float sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += frames[i * channels + c];
      mono.push_back(sum / static_cast<float>(channels));
    }
    if (n < ask) break;
  }
  if (!resample) {
    out.reserve(mono.size());
    for (float x : mono) out.push_back(ToSample(x));
    return true;
  }
  // The output lasts as long as the input (up to `max_samples`).
  resampler->Run(mono, max_samples, out);
  return true;
}
