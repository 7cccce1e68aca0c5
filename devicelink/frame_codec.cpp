#include "devicelink/frame_codec.h"

#include <cstring>

namespace {
enum DecoderState : uint32_t { kHunt = 0, kAfterFlag = 1, kInFrame = 2, kAfterEscape = 3 };
}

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

CFrameCodec::Channel* CFrameCodec::GetChannel(int channel) {
  if (channel != 0 || !channel_.claimed) return nullptr;
  return &channel_;
}

uint16_t CFrameCodec::Fcs(const uint8_t* data, size_t length) const {
  uint32_t crc;
  CrcInit(crc);
  for (size_t i = 0; i < length; ++i) CrcUpdate(crc, data[i]);
  return CrcFinal(crc);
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
  CrcInit(ch.tx_crc);
  for (uint32_t i = 0; i < length; ++i) {
    CrcUpdate(ch.tx_crc, message[i]);
    put(message[i]);
  }
  const uint16_t fcs = CrcFinal(ch.tx_crc);
  put(static_cast<uint8_t>(fcs >> 8));
  put(static_cast<uint8_t>(fcs & 0xFF));
  out[n++] = kFlag;
  ch.tx_position = ch.tx_buffer;
  ch.tx_remaining = n;
  return n;
}

uint32_t CFrameCodec::Encode(int channel, const uint8_t*& message, uint32_t& length) {
  std::lock_guard<std::mutex> lock(encoder_mutex_);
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
  std::lock_guard<std::mutex> lock(encoder_mutex_);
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
  std::lock_guard<std::mutex> lock(encoder_mutex_);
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
  std::lock_guard<std::mutex> lock(encoder_mutex_);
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
uint32_t CFrameCodec::DataByte(Channel& ch, uint8_t byte) {
  ++ch.rx_count;
  ch.delay[2] = ch.delay[1];
  ch.delay[1] = ch.delay[0];
  ch.delay[0] = byte;
  if (ch.rx_count < 3) return kDecodeNothing;
  const uint8_t oldest = ch.delay[2];
  CrcUpdate(ch.rx_crc, oldest);
  if (ch.rx_count >= kMaxMessage + 3) {
    ch.decoder_state = kHunt;
    ch.flag_seen = 0;
    return kDecodeBadFrame;
  }
  ch.rx_buffer[ch.rx_count - 3] = oldest;
  return kDecodeNothing;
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
      ch.decoder_state = kAfterFlag;
      ch.flag_seen = 1;
      if (ch.rx_count < 4) return kDecodeBadFrame;
      ch.rx_fcs = (static_cast<uint32_t>(ch.delay[1]) << 8) | ch.delay[0];
      if (ch.rx_fcs != CrcFinal(ch.rx_crc)) return kDecodeBadFrame;
      if (message) *message = ch.rx_buffer;
      if (length) *length = ch.rx_count - 2;
      return kDecodeMessage;
    }
    case kAfterEscape:
    default:
      ch.decoder_state = kInFrame;
      return DataByte(ch, byte ^ 0x20);
  }
}
