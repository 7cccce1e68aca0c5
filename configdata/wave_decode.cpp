#include "configdata/wave_decode.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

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
struct SrcCloser {
  void operator()(SRC_STATE* s) const { src_delete(s); }
};

}  // namespace

bool DecodeWaveTo16kMono(const WIOINFO& info, std::span<const uint8_t> file, size_t max_samples,
                         std::vector<int16_t>& out) {
  out.clear();
  if (info.pwfx.empty()) return false;
  Memory mem = Canonical(info, file);
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO sf{};
  std::unique_ptr<SNDFILE, SndfileCloser> snd(sf_open_virtual(&io, SFM_READ, &sf, &mem));
  if (!snd || sf.channels < 1 || sf.samplerate < 1) return false;
  const double ratio = static_cast<double>(kWaveDecodeRate) / sf.samplerate;
  const bool resample = sf.samplerate != static_cast<int>(kWaveDecodeRate);
  if (resample && !src_is_valid_ratio(ratio)) return false;

  std::unique_ptr<SRC_STATE, SrcCloser> src;
  if (resample) {
    int err = 0;
    src.reset(src_new(SRC_SINC_FASTEST, 1, &err));
    if (!src) return false;
  }
  const size_t channels = static_cast<size_t>(sf.channels);
  constexpr size_t kFrames = 4096;
  std::vector<float> frames(kFrames * channels);
  std::vector<float> mono(kFrames);
  std::vector<float> resampled(static_cast<size_t>(kFrames * ratio) + 64);
  out.reserve(max_samples);

  bool end = false;
  while (out.size() < max_samples && !end) {
    sf_count_t got = sf_readf_float(snd.get(), frames.data(), kFrames);
    if (got < 0) got = 0;
    end = got < static_cast<sf_count_t>(kFrames);
    const size_t n = static_cast<size_t>(got);
    for (size_t i = 0; i < n; ++i) {
      float sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += frames[i * channels + c];
      mono[i] = sum / static_cast<float>(channels);
    }
    if (!resample) {
      for (size_t i = 0; i < n && out.size() < max_samples; ++i) out.push_back(ToSample(mono[i]));
      continue;
    }
    SRC_DATA d{};
    d.data_in = mono.data();
    d.input_frames = static_cast<long>(n);
    d.src_ratio = ratio;
    d.end_of_input = end ? 1 : 0;
    // Drains the converter; with end_of_input it is called until nothing comes out.
    do {
      d.data_out = resampled.data();
      d.output_frames = static_cast<long>(resampled.size());
      if (src_process(src.get(), &d) != 0) return false;
      for (long i = 0; i < d.output_frames_gen && out.size() < max_samples; ++i) {
        out.push_back(ToSample(resampled[static_cast<size_t>(i)]));
      }
      if (d.input_frames_used == 0 && d.output_frames_gen == 0) break;
      d.data_in += d.input_frames_used;
      d.input_frames -= d.input_frames_used;
    } while ((d.input_frames > 0 || (end && d.output_frames_gen > 0)) && out.size() < max_samples);
  }
  return true;
}
