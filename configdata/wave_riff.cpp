/*
 * Walks the chunk list of a WAV file with positioned reads and fills a WIOINFO with the format
 * block, the data position and size, and the sample count. wioFileOpen resets the record first, so
 * a record that still holds a descriptor must go through wioFileClose before reuse. Once the file
 * is open, failures leave through Fail, which closes the descriptor; on success it stays open in
 * the record.
 */
#include "configdata/wave_riff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "configdata/wave_questions.h"

namespace {

constexpr size_t kMinFormatBlock = 18;
constexpr uint32_t kPcmFormatBytes = 16;  // the fields up to wBitsPerSample

uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Loops because pread may deliver fewer bytes than asked; reaching the end of the file before `n`
// bytes counts as failure.
bool ReadAt(int fd, uint64_t offset, void* out, size_t n) {
  auto* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

uint32_t Fail(WIOINFO* info, uint32_t code) {
  if (info->hmmio >= 0) ::close(info->hmmio);
  info->hmmio = -1;
  info->pwfx.clear();
  return code;
}

bool Ask(const char* text) {
  return AskWaveQuestion("wioFileOpen", text);
}

}  // namespace

WaveFormat WIOINFO::Format() const {
  WaveFormat f;
  if (pwfx.size() < kMinFormatBlock) return f;
  const uint8_t* p = pwfx.data();
  f.wFormatTag = Le16(p);
  f.nChannels = Le16(p + 2);
  f.nSamplesPerSec = Le32(p + 4);
  f.nAvgBytesPerSec = Le32(p + 8);
  f.nBlockAlign = Le16(p + 12);
  f.wBitsPerSample = Le16(p + 14);
  f.cbSize = Le16(p + 16);
  return f;
}

uint32_t wioFileOpen(WIOINFO* info, const std::string& path, uint32_t flags) {
  if (!info) return WIOERR_BADPARAM;
  *info = WIOINFO{};
  info->dwFlags = flags;

  info->hmmio = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (info->hmmio < 0) return Fail(info, WIOERR_FILEERROR);
  struct stat st {};
  if (::fstat(info->hmmio, &st) != 0 || !S_ISREG(st.st_mode)) return Fail(info, WIOERR_FILEERROR);
  const uint64_t file_size = static_cast<uint64_t>(st.st_size);

  uint8_t riff[12];
  if (!ReadAt(info->hmmio, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return Fail(info, WIOERR_FILEERROR);
  }
  const uint32_t riff_size = Le32(riff + 4);
  const uint64_t riff_data = 8;
  // Summed in 64 bits so a size near 4 GiB cannot wrap. The size counts from byte 8: 136 gives an
  // end at 144.
  const uint64_t riff_end = riff_data + riff_size;

  bool have_data = false;
  for (uint64_t at = 12; at + 8 <= riff_end && at + 8 <= file_size;) {
    uint8_t head[8];
    if (!ReadAt(info->hmmio, at, head, sizeof head)) break;
    const uint32_t id = Le32(head);
    const uint32_t size = Le32(head + 4);
    const uint64_t data = at + 8;
    if (data + size > riff_end) {
      char text[400];
      std::snprintf(
          text, sizeof text,
          "This wave file might be corrupt. The RIFF chunk.ckid '%.08lX' (data offset at %lu) specifies a "
          "cksize of %lu that extends beyond what the RIFF header cksize of %lu allows. Attempt to load?",
          static_cast<unsigned long>(id), static_cast<unsigned long>(data), static_cast<unsigned long>(size),
          static_cast<unsigned long>(riff_size));
      // After a "Yes" the chunk is still handled with its stored size, and the walk then ends
      // because `at` has passed riff_end.
      if (!Ask(text)) return Fail(info, WIOERR_USERCANCEL);
    }
    if (std::memcmp(head, "fact", 4) == 0) {
      uint8_t samples[4];
      if (info->dwDataSamples == kUnknownSamples && size >= 4 && ReadAt(info->hmmio, data, samples, 4)) {
        info->dwDataSamples = Le32(samples);
      }
    } else if (std::memcmp(head, "data", 4) == 0) {
      // The first "data" chunk wins. Its size is stored unchecked against the file size, so users
      // of dwDataBytes must clamp it.
      if (!have_data && data <= 0xFFFFFFFFu) {
        have_data = true;
        info->dwDataOffset = static_cast<uint32_t>(data);
        info->dwDataBytes = size;
      }
    } else if (std::memcmp(head, "fmt ", 4) == 0 && info->pwfx.empty()) {
      // A format shorter than the PCM fields cannot be used.
      if (size < kPcmFormatBytes || data + size > file_size) return Fail(info, WIOERR_FILEERROR);
      try {
        // A 16-byte chunk becomes an 18-byte block whose cbSize reads 0; longer blocks keep their
        // extra bytes.
        info->pwfx.assign(std::max<size_t>(size, kMinFormatBlock), 0);
      } catch (const std::exception&) {
        return Fail(info, WIOERR_NOMEM);
      }
      if (!ReadAt(info->hmmio, data, info->pwfx.data(), size)) return Fail(info, WIOERR_FILEERROR);
    }
    // Chunks start at even offsets: 5 bytes at 20 put the next header at 26.
    at = data + size + (size & 1);
  }

  if (info->pwfx.empty()) return Fail(info, WIOERR_FORMAT);
  // A count from "fact" takes precedence, even for PCM.
  if (info->dwDataSamples != kUnknownSamples) return WIOERR_NOERROR;
  const WaveFormat format = info->Format();
  if (format.wFormatTag == kWaveFormatPcm) {
    if (format.nBlockAlign == 0) return Fail(info, WIOERR_FILEERROR);
    // 1000 bytes with a block of 4 give 250 samples. Without a "data" chunk this is 0 and the open
    // still succeeds, so callers must test dwDataOffset.
    info->dwDataSamples = info->dwDataBytes / format.nBlockAlign;
    return WIOERR_NOERROR;
  }
  if (!Ask("This wave file does not have a 'fact' chunk and requires one! This is completely invalid and "
           "MUST be "
           "fixed! Attempt to load it anyway?")) {
    return Fail(info, WIOERR_USERCANCEL);
  }
  // With 0 the decoder's rebuilt header omits the "fact" chunk.
  info->dwDataSamples = 0;
  return WIOERR_NOERROR;
}

uint32_t wioFileClose(WIOINFO* info, uint32_t /*flags*/) {
  if (!info) return WIOERR_BADPARAM;
  // The reset below puts hmmio back to -1, so a second call closes nothing.
  if (info->hmmio >= 0) ::close(info->hmmio);
  *info = WIOINFO{};
  return WIOERR_NOERROR;
}
