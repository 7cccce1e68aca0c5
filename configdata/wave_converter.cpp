#include "configdata/wave_converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "configdata/wave_code_table.h"
#include "configdata/wave_decode.h"

namespace {

constexpr size_t kCanonicalHeader = 44;

// 2:1 low-pass, taps 0..31 (tap 63 - n equals tap n); sum about 2.
constexpr float kTaps8k[32] = {
    0.00144811301f,  -0.000542866008f, -0.00189138704f, 9.64229985e-05f, 0.00267572096f,  0.00076275802f,
    -0.00371541409f, -0.00239780289f,  0.00470632408f,  0.00510299904f,  -0.00512673892f, -0.00900030136f,
    0.00427887216f,  0.013948068f,     -0.00136291096f, -0.0194759462f,  -0.00443505123f, 0.0247504078f,
    0.0138718048f,   -0.0285576656f,   -0.0276414827f,  0.0292547122f,   0.0465292409f,   -0.0245473776f,
    -0.071969524f,   0.0106338663f,    0.107917562f,    0.0213200301f,   -0.169058546f,   -0.106274955f,
    0.354000658f,    0.835000455f};

// 4:1 low-pass, taps 0..31; sum 1.
constexpr double kTaps4k[32] = {-0.00171650136615, -0.00378584874513, -0.0067099767538,  -0.00959242710161,
                                -0.0112803048884,  -0.0105752920137,  -0.00674039374072, 1.596611158e-05,
                                0.00833816810422,  0.0159513453738,   0.0203586132969,   0.0197951383292,
                                0.0140800536418,   0.00498003840418,  -0.00419067592597, -0.00969402007851,
                                -0.00886608050061, -0.00141262731731, 0.010096481599,    0.0208800252217,
                                0.0256570389087,   0.0208636808055,   0.0065352697256,   -0.012976339559,
                                -0.0299132358395,  -0.0355066475936,  -0.0231179325853,  0.00898954741131,
                                0.056329506621,    0.108942831007,    0.154106275416,    0.180158324032};

template <typename T>
T Tap(const T (&half)[32], unsigned t) {
  return half[t < 32 ? t : 63 - t];
}

int16_t Clip(double y) {
  if (std::fabs(y) <= 32767.0) return static_cast<int16_t>(y);
  return y < 0 ? -32768 : 32767;
}

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Extends `out` (the file's first out.size() bytes) up to `limit` bytes of
// the file; `total` becomes the file's size. A pipe or special file, whose
// size is not known ahead, is read whole at once. False when the file
// cannot be opened or read.
bool ReadFileTo(const std::string& path, size_t limit, std::vector<uint8_t>& out, size_t& total) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bool ok = true;
  if (regular) {
    total = static_cast<size_t>(st.st_size);
    limit = std::min(limit, total);
  } else {
    limit = SIZE_MAX;
  }
  constexpr size_t kPiece = 1 << 20;
  try {
    while (out.size() < limit) {
      const size_t at = out.size();
      out.resize(std::min(limit, at + kPiece));
      const ssize_t n = ::pread(fd, out.data() + at, out.size() - at, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) {
        out.resize(at);
        continue;
      }
      out.resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
      if (n <= 0) {
        ok = n == 0;
        break;
      }
    }
  } catch (const std::exception&) {
    out.clear();
    ok = false;
  }
  ::close(fd);
  if (!regular || out.size() < limit) total = out.size();  // the file ended early
  return ok;
}

}  // namespace

CWaveConverter::CWaveConverter() = default;
CWaveConverter::~CWaveConverter() = default;

// Only the header is read first; the samples only as far as the output
// takes them.
bool CWaveConverter::ConvertDirect(const std::string& path, bool four_khz) {
  path_ = path;
  file_.clear();
  size_t total = 0;
  if (!ReadFileTo(path, kCanonicalHeader, file_, total) || total < kCanonicalHeader) {
    file_.clear();
    return false;
  }
  const uint8_t* h = file_.data();
  format_ = WaveFormat{};
  format_.wFormatTag = Le16(h + 20);
  format_.nChannels = Le16(h + 22);
  format_.nSamplesPerSec = Le32(h + 24);
  format_.nBlockAlign = Le16(h + 32);
  format_.wBitsPerSample = Le16(h + 34);
  // Only a plain 16-bit mono PCM file has its samples at byte 44.
  const bool plain = std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVEfmt ", 8) == 0 &&
                     Le32(h + 16) == 16 && std::memcmp(h + 36, "data", 4) == 0 &&
                     format_.wFormatTag == kWaveFormatPcm && format_.nChannels == 1 &&
                     format_.wBitsPerSample == 16;
  size_t in_step = 0, out_step = 0;
  if (plain && format_.nSamplesPerSec == 4000) {
    in_step = 2;
    out_step = four_khz ? 1 : 2;  // at 8000 bytes per second every sample is followed by silence
  } else if (plain && format_.nSamplesPerSec == 8000) {
    in_step = four_khz ? 4 : 2;
    out_step = 1;
  } else {
    file_.clear();
    return false;
  }
  output_length_ = std::min(total, kWaveMaxOutput);
  const size_t used = (output_length_ + out_step - 1) / out_step;  // samples the output takes
  if (!ReadFileTo(path, kCanonicalHeader + used * in_step, file_, total)) file_.clear();
  output_.assign(output_length_, kWaveSilence);
  for (size_t i = 0; i * out_step < output_length_; ++i) {
    const size_t at = kCanonicalHeader + i * in_step;
    if (at + 2 > file_.size()) break;
    output_[i * out_step] = WaveCode(static_cast<int16_t>(Le16(&file_[at])));
  }
  file_.clear();
  file_.shrink_to_fit();
  return true;
}

bool CWaveConverter::InitAcm() {
  return true;
}

// The file's beginning; ConvertAcm reads on as far as the decoder will take
// samples, so even a long file is read once and only in part.
bool CWaveConverter::LoadFile(const std::string& path) {
  load_path_ = path;
  file_.clear();
  file_size_ = 0;
  return ReadFileTo(path, kFirstPiece, file_, file_size_) && !file_.empty();
}

void CWaveConverter::LoadDataFor(const WIOINFO& info) {
  if (load_path_.empty() || file_.size() >= file_size_) return;
  size_t need = file_size_;
  const uint16_t tag = format_.wFormatTag;
  // Formats with fixed-size frames: PCM, float, A-law, mu-law, extensible.
  const bool fixed = tag == 1 || tag == 3 || tag == 6 || tag == 7 || tag == 0xFFFE;
  if (fixed && format_.nBlockAlign > 0 && format_.nSamplesPerSec > 0) {
    const size_t frames = WaveDecodeInputFrames(format_.nSamplesPerSec, kWaveMaxDecoded / 2) + 1;
    need = std::min<size_t>(need, info.dwDataOffset + frames * format_.nBlockAlign);
  }
  if (!ReadFileTo(load_path_, need, file_, file_size_)) file_.clear();
}

int CWaveConverter::ConvertAcm(const std::string& path, bool four_khz) {
  second_path_ = path;
  output_.clear();
  output_length_ = 0;
  WIOINFO info;
  last_error_ = wioFileOpen(&info, path, 0);
  if (last_error_ != WIOERR_NOERROR) {
    wioFileClose(&info, 0);
    return 0;
  }
  format_ = info.Format();
  if (info.dwDataOffset == 0) {
    wioFileClose(&info, 0);
    return -1;
  }
  LoadDataFor(info);
  std::vector<int16_t> samples;
  if (!DecodeWaveTo16kMono(info, file_, kWaveMaxDecoded / 2, samples)) {
    last_error_ = kWaveNotPossible;
    wioFileClose(&info, 0);
    return 0;
  }
  Resample(samples, four_khz ? 4 : 8);
  wioFileClose(&info, 0);
  return last_error_ == 0 ? static_cast<int>(output_length_) : 0;
}

int CWaveConverter::Resample(std::vector<int16_t>& samples, int k) {
  size_t bytes;
  if (k == 8) {
    bytes = DecimateTo8k(samples);
  } else if (k == 4) {
    bytes = DecimateTo4k(samples);
  } else {
    return -1;
  }
  const size_t count = std::min(bytes / 2, kWaveMaxOutput);
  output_.assign(kWaveMaxOutput, kWaveSilence);
  for (size_t j = 0; j < count; ++j) output_[j] = WaveCode(samples[j]);
  output_length_ = count;
  return static_cast<int>(count);
}

void CWaveConverter::DcBlock(std::span<int16_t> samples) {
  for (int16_t& s : samples) {
    const float x = s;
    const double y = 0.96953 * x + 0.93906 * dc_y_ - 0.96953 * dc_x_;
    dc_x_ = x;
    dc_y_ = static_cast<float>(y);
    s = Clip(y);
  }
}

// The filters below compute several outputs side by side, each with exactly
// the operations and order of the one-output-at-a-time form (the delay line
// read oldest first), so the results are the same to the bit; inputs are
// split by their phase so that neighbouring outputs read neighbouring values.

namespace {

// The samples the delay line holds, oldest first, followed by `samples`.
std::vector<int16_t> History(const int16_t (&delay)[128], unsigned pos, std::span<const int16_t> samples) {
  std::vector<int16_t> ext(64 + samples.size());
  std::copy(delay + pos, delay + pos + 64, ext.begin());
  std::copy(samples.begin(), samples.end(), ext.begin() + 64);
  return ext;
}

// Leaves the delay line as writing the last of `ext`'s `written` new samples
// one by one would (each into both copies, advancing the position).
void Replay(int16_t (&delay)[128], unsigned& pos, const std::vector<int16_t>& ext, size_t written) {
  const size_t n = std::min<size_t>(written, 64);
  unsigned p = static_cast<unsigned>((pos + written - n) % 64);
  for (size_t i = 64 + written - n; i < 64 + written; ++i) {
    delay[p] = delay[p + 64] = ext[i];
    p = (p + 1) % 64;
  }
  pos = p;
}

// Output j of the 2:1 filter: taps over ext[2j + 2 ..], the running sum
// truncated after each tap. even[m] = ext[2m], odd[m] = ext[2m + 1].
int Sum8k(const std::vector<float>& even, const std::vector<float>& odd, size_t j) {
  int sum = 0;
  for (unsigned t = 0; t < 64; ++t) {
    const float x = (t % 2 == 0 ? even : odd)[j + 1 + t / 2];
    sum = static_cast<int>(static_cast<float>(sum) + x * Tap(kTaps8k, t));
  }
  return sum;
}

}  // namespace

size_t CWaveConverter::DecimateTo8k(std::span<int16_t> samples) {
  DcBlock(samples);
  const size_t pairs = samples.size() / 2;
  const std::vector<int16_t> ext = History(delay_, delay_pos_, samples.first(pairs * 2));
  std::vector<float> even(ext.size() / 2), odd(ext.size() / 2);
  for (size_t m = 0; m < even.size(); ++m) {
    even[m] = ext[2 * m];
    odd[m] = ext[2 * m + 1];
  }
  size_t j = 0;
#if defined(__SSE2__)
  // Eight chains of four outputs: each tap's convert-add-truncate waits for
  // the one before, so enough chains run side by side to fill that wait.
  constexpr size_t kChains = 8;
  for (; j + 4 * kChains <= pairs; j += 4 * kChains) {
    __m128i sum[kChains];
    for (auto& v : sum) v = _mm_setzero_si128();
    for (unsigned t = 0; t < 64; ++t) {
      const float* x = (t % 2 == 0 ? even.data() : odd.data()) + j + 1 + t / 2;
      const __m128 tap = _mm_set1_ps(Tap(kTaps8k, t));
      for (size_t c = 0; c < kChains; ++c)
        sum[c] =
            _mm_cvttps_epi32(_mm_add_ps(_mm_cvtepi32_ps(sum[c]), _mm_mul_ps(_mm_loadu_ps(x + 4 * c), tap)));
    }
    alignas(16) int sums[4 * kChains];
    for (size_t c = 0; c < kChains; ++c) _mm_store_si128(reinterpret_cast<__m128i*>(sums + 4 * c), sum[c]);
    for (size_t o = 0; o < 4 * kChains; ++o) samples[j + o] = Clip(sums[o] / 2.0);
  }
#endif
  for (; j < pairs; ++j) samples[j] = Clip(Sum8k(even, odd, j) / 2.0);
  Replay(delay_, delay_pos_, ext, pairs * 2);
  return pairs * 2;
}

size_t CWaveConverter::DecimateTo4k(std::span<int16_t> samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // A silent input stays silent.
  const double gain = peak > 0 ? 4096.0 / peak : 0.0;
  delay_pos_ = 0;
  const size_t groups = samples.size() / 4;
  std::vector<int16_t> scaled(groups * 4);
  for (size_t i = 0; i < scaled.size(); ++i) scaled[i] = static_cast<int16_t>(samples[i] * gain);
  const std::vector<int16_t> ext = History(delay_, delay_pos_, scaled);
  // phase[r][m] = ext[4m + r]: output j reads phase[t % 4][j + 1 + t / 4].
  std::vector<double> phase[4];
  for (auto& ph : phase) ph.resize(ext.size() / 4);
  for (size_t m = 0; m < ext.size() / 4; ++m)
    for (size_t r = 0; r < 4; ++r) phase[r][m] = ext[4 * m + r];
  size_t j = 0;
#if defined(__SSE2__)
  for (; j + 4 <= groups; j += 4) {
    __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();
    for (unsigned t = 0; t < 64; ++t) {
      const double* x = phase[t % 4].data() + j + 1 + t / 4;
      const __m128d tap = _mm_set1_pd(Tap(kTaps4k, t));
      lo = _mm_add_pd(lo, _mm_mul_pd(_mm_loadu_pd(x), tap));
      hi = _mm_add_pd(hi, _mm_mul_pd(_mm_loadu_pd(x + 2), tap));
    }
    alignas(16) double sums[4];
    _mm_store_pd(sums, lo);
    _mm_store_pd(sums + 2, hi);
    for (size_t o = 0; o < 4; ++o) samples[j + o] = Clip(sums[o] / static_cast<double>(0.1f));
  }
#endif
  for (; j < groups; ++j) {
    double sum = 0;
    for (unsigned t = 0; t < 64; ++t) sum += phase[t % 4][j + 1 + t / 4] * Tap(kTaps4k, t);
    samples[j] = Clip(sum / static_cast<double>(0.1f));
  }
  Replay(delay_, delay_pos_, ext, groups * 4);
  return groups * 2;
}
