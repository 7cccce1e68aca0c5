#include "configdata/wave_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    // Read in pieces: the size of a pipe or special file is not known ahead.
    constexpr size_t kPiece = 1 << 20;
    for (;;) {
      const size_t at = out.size();
      out.resize(at + kPiece);
      in.read(reinterpret_cast<char*>(out.data() + at), kPiece);
      out.resize(at + static_cast<size_t>(in.gcount()));
      if (!in) break;
    }
  } catch (const std::exception&) {
    out.clear();
    return false;
  }
  return !in.bad();
}

}  // namespace

CWaveConverter::CWaveConverter() = default;
CWaveConverter::~CWaveConverter() = default;

bool CWaveConverter::ConvertDirect(const std::string& path, bool four_khz) {
  path_ = path;
  if (!ReadWholeFile(path, file_) || file_.size() < kCanonicalHeader) {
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
  output_length_ = std::min(file_.size(), kWaveMaxOutput);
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

bool CWaveConverter::LoadFile(const std::string& path) {
  return ReadWholeFile(path, file_) && !file_.empty();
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

size_t CWaveConverter::DecimateTo8k(std::span<int16_t> samples) {
  DcBlock(samples);
  const size_t pairs = samples.size() / 2;
  for (size_t j = 0; j < pairs; ++j) {
    for (size_t k = 0; k < 2; ++k) {
      delay_[delay_pos_] = delay_[delay_pos_ + 64] = samples[2 * j + k];
      delay_pos_ = (delay_pos_ + 1) % 64;
    }
    int sum = 0;
    for (unsigned t = 0; t < 64; ++t) {
      sum = static_cast<int>(static_cast<float>(sum) +
                             static_cast<float>(delay_[delay_pos_ + t]) * Tap(kTaps8k, t));
    }
    samples[j] = Clip(sum / 2.0);
  }
  return pairs * 2;
}

size_t CWaveConverter::DecimateTo4k(std::span<int16_t> samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // A silent input stays silent.
  const double gain = peak > 0 ? 4096.0 / peak : 0.0;
  delay_pos_ = 0;
  const size_t groups = samples.size() / 4;
  for (size_t j = 0; j < groups; ++j) {
    for (size_t k = 0; k < 4; ++k) {
      delay_[delay_pos_] = delay_[delay_pos_ + 64] = static_cast<int16_t>(samples[4 * j + k] * gain);
      delay_pos_ = (delay_pos_ + 1) % 64;
    }
    double sum = 0;
    for (unsigned t = 0; t < 64; ++t) sum += delay_[delay_pos_ + t] * Tap(kTaps4k, t);
    samples[j] = Clip(sum / static_cast<double>(0.1f));
  }
  return groups * 2;
}
