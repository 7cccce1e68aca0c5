// RIFF "WAVE" reader: finds the format, the "data" chunk and the sample count
// of a WAV file. Asks (through WaveQuestions) before it accepts a chunk that
// runs past the RIFF chunk or a compressed format without a "fact" chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Result codes of wioFileOpen / wioFileClose.
constexpr uint32_t WIOERR_NOERROR = 0;
constexpr uint32_t WIOERR_FORMAT = 1;     // no "fmt " chunk
constexpr uint32_t WIOERR_BADPARAM = 4;   // no record given
constexpr uint32_t WIOERR_FILEERROR = 6;  // cannot be opened, is not RIFF "WAVE" or cannot be read
constexpr uint32_t WIOERR_NOMEM = 7;
constexpr uint32_t WIOERR_USERCANCEL = 8;  // the user refused a damaged file

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint32_t kUnknownSamples = 0xFFFFFFFF;

// The fields of a WAVEFORMATEX, decoded little-endian from the format block.
struct WaveFormat {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};

// One reader record; owned by its caller, filled by wioFileOpen and cleared
// by wioFileClose.
struct WIOINFO {
  uint32_t dwFlags = 0;
  int hmmio = -1;             // file descriptor while open
  uint32_t dwDataOffset = 0;  // file position of the "data" contents; 0: none found
  uint32_t dwDataBytes = 0;
  uint32_t dwDataSamples = kUnknownSamples;
  std::vector<uint8_t> pwfx;  // the "fmt " chunk, zero-filled to at least 18 bytes

  WaveFormat Format() const;
};

uint32_t wioFileOpen(WIOINFO* info, const std::string& path, uint32_t flags);
uint32_t wioFileClose(WIOINFO* info, uint32_t flags);
