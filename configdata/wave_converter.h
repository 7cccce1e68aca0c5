// Turns a WAV file into the device's music-on-hold sample stream: at most
// 65536 bytes of 8-bit codes at 8000 or 4000 samples per second.
//
// 16-bit mono PCM files at 8000 or 4000 samples per second with the plain
// 44-byte header are converted directly. Every other file is decoded to
// 16 kHz 16-bit mono (wave_decode.h), DC-blocked (8 kHz output), low-pass
// filtered with a 64-tap FIR, decimated 2:1 or 4:1 and coded.
//
// Usage: ConvertDirect; when it returns false, InitAcm, LoadFile, ConvertAcm
// (a result below 1 is a failure). One object per conversion; one thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "configdata/wave_riff.h"

constexpr size_t kWaveMaxOutput = 65536;
constexpr size_t kWaveMaxDecoded = 0x40000;  // bytes of 16 kHz 16-bit samples
constexpr uint32_t kWaveNotPossible = 512;   // last error: the format cannot be decoded

class CWaveConverter {
 public:
  CWaveConverter();
  virtual ~CWaveConverter();
  CWaveConverter(const CWaveConverter&) = delete;
  CWaveConverter& operator=(const CWaveConverter&) = delete;

  // True when the file was converted directly; `four_khz` selects the
  // 4000-samples-per-second output.
  bool ConvertDirect(const std::string& path, bool four_khz);
  // True when the decoding path is available.
  bool InitAcm();
  // Loads the file (its beginning now, the rest as far as the conversion
  // takes samples); true when bytes were read.
  bool LoadFile(const std::string& path);
  // Converts the loaded file: the output length, 0 when the file cannot be
  // read or decoded, -1 when it has no "data" chunk.
  int ConvertAcm(const std::string& path, bool four_khz);

  const uint8_t* GetData() const { return output_.data(); }
  int GetLength() const { return static_cast<int>(output_length_); }
  // Result of the last reader or decoder step (0 success, WIOERR_*, kWaveNotPossible).
  uint32_t GetLastError() const { return last_error_; }

  // The filter steps over 16 kHz samples, in place (exposed for tests).
  // Resample: k = 8 (2:1) or 4 (4:1); codes the result into the output; the
  // number of output bytes, or -1 for another k.
  int Resample(std::vector<int16_t>& samples, int k);
  void DcBlock(std::span<int16_t> samples);
  // Return the number of output bytes (2 per sample) left at the front.
  size_t DecimateTo8k(std::span<int16_t> samples);
  size_t DecimateTo4k(std::span<int16_t> samples);

 private:
  std::string path_;
  std::string second_path_;
  std::string load_path_;
  std::vector<uint8_t> file_;  // the loaded WAV file, from its start
  size_t file_size_ = 0;
  size_t output_length_ = 0;
  std::vector<uint8_t> output_;  // the coded samples
  uint32_t last_error_ = 0;
  WaveFormat format_;
  float dc_x_ = 0.0f;        // previous input of the DC filter
  float dc_y_ = 0.0f;        // previous output
  int16_t delay_[128] = {};  // 64 taps kept twice, read without wrapping
  unsigned delay_pos_ = 0;

  static constexpr size_t kFirstPiece = 1 << 16;
  // Reads on in the loaded file as far as decoding `info`'s data can go.
  void LoadDataFor(const WIOINFO& info);
};
