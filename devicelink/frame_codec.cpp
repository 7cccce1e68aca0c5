#include "devicelink/frame_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
enum DecoderState : uint32_t { kHunt = 0, kAfterFlag = 1, kInFrame = 2, kAfterEscape = 3 };

// Slicing tables of the FCS: kSlices[k][b] is the crc step of data byte b
// (complemented, as every step does) followed by k zero steps, so eight bytes
// cost eight independent lookups.
using SliceTables = std::array<std::array<uint16_t, 256>, 8>;
constexpr SliceTables MakeSlices() {
  std::array<uint16_t, 256> plain{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x8408 : c >> 1;
    plain[i] = static_cast<uint16_t>(c);
  }
  SliceTables t{};
  for (size_t i = 0; i < 256; ++i) {
    uint32_t c = plain[i];
    for (size_t k = 0; k < 8; ++k) {
      t[k][i ^ 0xFF] = static_cast<uint16_t>(c);
      c = (c >> 8) ^ plain[c & 0xFF];
    }
  }
  return t;
}
constexpr SliceTables kSlices = MakeSlices();

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Nonzero when some byte of `w` equals `b` (exact for "any").
constexpr uint64_t HasByte(uint64_t w, uint8_t b) {
  const uint64_t x = w ^ (kOnes * b);
  return (x - kOnes) & ~x & kHighs;
}
// 0x7E, 0x7D, 0x11 or 0x13 somewhere in the word (b | 2 == 0x13 for 11 and 13).
constexpr uint64_t HasReserved(uint64_t w) {
  return HasByte(w, 0x7E) | HasByte(w, 0x7D) | HasByte(w | (kOnes * 0x02), 0x13);
}
// A flag or an escape somewhere in the word.
constexpr uint64_t HasControl(uint64_t w) {
  return HasByte(w, 0x7E) | HasByte(w, 0x7D);
}

uint64_t Load64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

#if defined(__SSE2__)
// Bit i set when byte i of the 16 at `p` is a flag or an escape (or, with
// `reserved`, also 0x11 or 0x13: b | 2 == 0x13 picks out exactly those two).
unsigned ControlMask(const uint8_t* p, bool reserved) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7E)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7D)));
  if (reserved)
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x02)), _mm_set1_epi8(0x13)));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif
}  // namespace

CFrameCodec::CFrameCodec() {
  Init();
  ClaimChannel(0);
}

CFrameCodec::~CFrameCodec() {
  ReleaseChannel(0);
}

int CFrameCodec::Init() {
  BuildCrcTable();
  std::memset(&channel_, 0, sizeof(channel_));
  return 0;
}

void CFrameCodec::BuildCrcTable() {
  for (int i = 0; i < 256; ++i) {
    uint32_t c = static_cast<uint32_t>(i);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x8408 : c >> 1;
    table_[i] = static_cast<uint16_t>(c);
  }
}

bool CFrameCodec::ClaimChannel(int channel) {
  if (channel != 0 || channel_.claimed) return false;
  std::memset(&channel_, 0, sizeof(channel_));
  channel_.claimed = 1;
  channel_.decoder_state = kHunt;
  return true;
}

void CFrameCodec::ReleaseChannel(int channel) {
  if (channel == 0) channel_.claimed = 0;
}

uint32_t CFrameCodec::CrcBlock(uint32_t crc, const uint8_t* data, size_t length) const {
  for (; length >= 8; length -= 8, data += 8) {
    crc = kSlices[7][data[0] ^ (crc & 0xFF)] ^ kSlices[6][data[1] ^ (crc >> 8)] ^ kSlices[5][data[2]] ^
          kSlices[4][data[3]] ^ kSlices[3][data[4]] ^ kSlices[2][data[5]] ^ kSlices[1][data[6]] ^
          kSlices[0][data[7]];
  }
  for (; length > 0; --length) CrcUpdate(crc, *data++);
  return crc;
}

uint16_t CFrameCodec::Fcs(const uint8_t* data, size_t length) const {
  uint32_t crc;
  CrcInit(crc);
  return CrcFinal(CrcBlock(crc, data, length));
}

uint32_t CFrameCodec::EncodeLocked(Channel& ch, const uint8_t* message, uint32_t length) {
  ch.encoder_state = 0;
  if (length == 0 || length > kMaxMessage) return 0;
  uint8_t* out = ch.tx_buffer;
  uint32_t n = 0;
  auto put = [&](uint8_t b) {
    if (NeedsEscape(b)) {
      out[n++] = kEscape;
      out[n++] = b ^ 0x20;
    } else {
      out[n++] = b;
    }
  };
  out[n++] = kFlag;
  // Bytes up to the next reserved one go out whole.
  uint32_t i = 0;
#if defined(__SSE2__)
  // A whole block is stored before its mask is looked at; the buffer has room
  // for that even when every earlier byte was escaped.
  while (i + 16 <= length) {
    if (NeedsEscape(message[i])) {  // dense reserved bytes skip the block
      out[n++] = kEscape;
      out[n++] = message[i++] ^ 0x20;
      continue;
    }
    std::memcpy(out + n, message + i, 16);
    const unsigned mask = ControlMask(message + i, true);
    if (mask == 0) {
      n += 16;
      i += 16;
      continue;
    }
    const uint32_t k = static_cast<uint32_t>(std::countr_zero(mask));
    n += k;
    i += k;
    out[n++] = kEscape;
    out[n++] = message[i++] ^ 0x20;
  }
#endif
  for (; i + 8 <= length; i += 8) {
    const uint64_t w = Load64(message + i);
    if (HasReserved(w) == 0) {
      std::memcpy(out + n, &w, 8);
      n += 8;
    } else {
      for (uint32_t k = 0; k < 8; ++k) put(message[i + k]);
    }
  }
  for (; i < length; ++i) put(message[i]);
  CrcInit(ch.tx_crc);
  ch.tx_crc = CrcBlock(ch.tx_crc, message, length);
  const uint16_t fcs = CrcFinal(ch.tx_crc);
  put(static_cast<uint8_t>(fcs >> 8));
  put(static_cast<uint8_t>(fcs & 0xFF));
  out[n++] = kFlag;
  ch.tx_position = ch.tx_buffer;
  ch.tx_remaining = n;
  return n;
}

uint32_t CFrameCodec::Encode(int channel, const uint8_t*& message, uint32_t& length) {
  platform::MutexLock lock(encoder_mutex_);
  Channel* ch = GetChannel(channel);
  if (!ch) return 0;
  const uint32_t n = EncodeLocked(*ch, message, length);
  if (n == 0) return 0;
  message = ch->tx_buffer;
  length = n;
  return n;
}

bool CFrameCodec::BuildFrame(int channel, uint8_t address, uint8_t code, const uint8_t* payload,
                             uint32_t& length, const uint8_t** frame) {
  platform::MutexLock lock(encoder_mutex_);
  Channel* ch = GetChannel(channel);
  if (!ch || length > kMaxPayload || (length > 0 && !payload)) return false;
  std::memset(message_buffer_, 0, sizeof(message_buffer_));
  message_buffer_[0] = address;
  message_buffer_[1] = code;
  if (length > 0) std::memcpy(message_buffer_ + 2, payload, length);
  const uint32_t n = EncodeLocked(*ch, message_buffer_, length + 2);
  if (n == 0) return false;
  length = n;
  if (frame) *frame = ch->tx_buffer;
  return true;
}

bool CFrameCodec::BuildFrameCopy(uint8_t address, uint8_t code, const uint8_t* payload, size_t payload_length,
                                 std::vector<uint8_t>& out) {
  if (payload_length > kMaxPayload) return false;
  platform::MutexLock lock(encoder_mutex_);
  Channel* ch = GetChannel(0);
  if (!ch || (payload_length > 0 && !payload)) return false;
  std::memset(message_buffer_, 0, sizeof(message_buffer_));
  message_buffer_[0] = address;
  message_buffer_[1] = code;
  if (payload_length > 0) std::memcpy(message_buffer_ + 2, payload, payload_length);
  const uint32_t n = EncodeLocked(*ch, message_buffer_, static_cast<uint32_t>(payload_length + 2));
  if (n == 0) return false;
  out.assign(ch->tx_buffer, ch->tx_buffer + n);
  return true;
}

bool CFrameCodec::EncodeCopy(const uint8_t* message, size_t length, std::vector<uint8_t>& out) {
  if (length == 0 || length > kMaxMessage || !message) return false;
  platform::MutexLock lock(encoder_mutex_);
  Channel* ch = GetChannel(0);
  if (!ch) return false;
  const uint32_t n = EncodeLocked(*ch, message, static_cast<uint32_t>(length));
  if (n == 0) return false;
  out.assign(ch->tx_buffer, ch->tx_buffer + n);
  return true;
}

// Bytes pass through a three-byte delay line so the last two of a frame (its
// FCS) stay out of the crc and the buffer until the closing flag shows what
// they were.
//
// Each byte is stored as it arrives (while it fits), not when it leaves the
// delay line: the buffer then holds every byte up to the newest, which lets a
// run of bytes be copied in one piece and checked afterwards.
uint32_t CFrameCodec::DataByte(Channel& ch, uint8_t byte) {
  if (ch.rx_count < kMaxMessage) ch.rx_buffer[ch.rx_count] = byte;
  ++ch.rx_count;
  ch.delay[2] = ch.delay[1];
  ch.delay[1] = ch.delay[0];
  ch.delay[0] = byte;
  if (ch.rx_count < 3) return kDecodeNothing;
  CrcUpdate(ch.rx_crc, ch.delay[2]);
  if (ch.rx_count >= kMaxMessage + 3) {
    ch.decoder_state = kHunt;
    ch.flag_seen = 0;
    return kDecodeBadFrame;
  }
  return kDecodeNothing;
}

// `n` data bytes (none of them a flag or an escape) as DataByte on each;
// `taken` is n, or fewer when the frame was dropped within the run.
uint32_t CFrameCodec::DataRun(Channel& ch, const uint8_t* data, size_t n, size_t& taken) {
  const uint32_t c = ch.rx_count;
  taken = n;
  if (c + n >= kMaxMessage + 3) {
    // The frame overflows within the run: byte by byte up to the drop.
    for (size_t i = 0; i < n; ++i) {
      if (DataByte(ch, data[i]) != kDecodeNothing) {
        taken = i + 1;
        return kDecodeBadFrame;
      }
    }
    return kDecodeNothing;
  }
  const uint32_t end = c + static_cast<uint32_t>(n);
  if (c < kMaxMessage) std::memcpy(ch.rx_buffer + c, data, std::min<size_t>(n, kMaxMessage - c));
  // The crc covers the bytes that have left the delay line: 0 .. count - 3.
  if (end >= 3) {
    const uint32_t from = c >= 2 ? c - 2 : 0;
    ch.rx_crc = CrcBlock(ch.rx_crc, ch.rx_buffer + from, end - 2 - from);
  }
  for (size_t i = n > 3 ? n - 3 : 0; i < n; ++i) {
    ch.delay[2] = ch.delay[1];
    ch.delay[1] = ch.delay[0];
    ch.delay[0] = data[i];
  }
  ch.rx_count = end;
  return kDecodeNothing;
}

uint32_t CFrameCodec::EndOfFrame(Channel& ch, const uint8_t** message, uint32_t* length) {
  ch.decoder_state = kAfterFlag;
  ch.flag_seen = 1;
  if (ch.rx_count < 4) return kDecodeBadFrame;
  ch.rx_fcs = (static_cast<uint32_t>(ch.delay[1]) << 8) | ch.delay[0];
  if (ch.rx_fcs != CrcFinal(ch.rx_crc)) return kDecodeBadFrame;
  if (message) *message = ch.rx_buffer;
  if (length) *length = ch.rx_count - 2;
  return kDecodeMessage;
}

uint32_t CFrameCodec::DecodeByte(int channel, uint8_t byte, const uint8_t** message, uint32_t* length) {
  if (length) *length = 0;
  Channel* chp = GetChannel(channel);
  if (!chp) return kDecodeNothing;
  Channel& ch = *chp;
  switch (ch.decoder_state) {
    case kHunt:
      if (byte == kFlag) {
        ch.flag_seen = 1;
        ch.decoder_state = kAfterFlag;
      }
      return kDecodeNothing;
    case kAfterFlag:
      if (byte == kFlag) {
        ch.flag_seen = 1;
        return kDecodeNothing;
      }
      ch.flag_seen = 0;
      CrcInit(ch.rx_crc);
      ch.rx_count = 0;
      if (byte == kEscape) {
        ch.decoder_state = kAfterEscape;
        return kDecodeNothing;
      }
      ch.decoder_state = kInFrame;
      return DataByte(ch, byte);
    case kInFrame: {
      if (byte == kEscape) {
        ch.decoder_state = kAfterEscape;
        return kDecodeNothing;
      }
      if (byte != kFlag) return DataByte(ch, byte);
      return EndOfFrame(ch, message, length);
    }
    case kAfterEscape:
    default:
      ch.decoder_state = kInFrame;
      return DataByte(ch, byte ^ 0x20);
  }
}

uint32_t CFrameCodec::DecodeBytes(int channel, const uint8_t* data, size_t size, size_t* used,
                                  const uint8_t** message, uint32_t* length) {
  if (length) *length = 0;
  size_t i = 0;
  uint32_t r = kDecodeNothing;
  Channel* chp = GetChannel(channel);
  if (!chp) {
    if (used) *used = size;
    return kDecodeNothing;
  }
  Channel& ch = *chp;
  while (i < size && r == kDecodeNothing) {
    switch (ch.decoder_state) {
      case kHunt: {
        const void* flag = std::memchr(data + i, kFlag, size - i);
        if (flag == nullptr) {
          i = size;
          break;
        }
        i = static_cast<size_t>(static_cast<const uint8_t*>(flag) - data) + 1;
        ch.flag_seen = 1;
        ch.decoder_state = kAfterFlag;
        break;
      }
      case kInFrame: {
        if (data[i] == kEscape && i + 1 < size) {  // dense escapes skip the scan
          r = DataByte(ch, data[i + 1] ^ 0x20);
          i += 2;
          break;
        }
        // The plain bytes up to the next flag or escape, a block at a time.
        size_t run = i;
#if defined(__SSE2__)
        for (; run + 16 <= size; run += 16) {
          if (const unsigned mask = ControlMask(data + run, false); mask != 0) {
            run += static_cast<size_t>(std::countr_zero(mask));
            break;
          }
        }
#endif
        while (run + 8 <= size && HasControl(Load64(data + run)) == 0) run += 8;
        while (run < size && data[run] != kFlag && data[run] != kEscape) ++run;
        if (run > i) {
          size_t taken = 0;
          r = DataRun(ch, data + i, run - i, taken);
          i += taken;
          break;
        }
        const uint8_t byte = data[i++];
        if (byte == kFlag) {
          r = EndOfFrame(ch, message, length);
        } else if (i < size) {  // an escape with its byte
          r = DataByte(ch, data[i++] ^ 0x20);
        } else {
          ch.decoder_state = kAfterEscape;
        }
        break;
      }
      default:
        r = DecodeByte(channel, data[i++], message, length);
        break;
    }
  }
  if (used) *used = i;
  return r;
}
