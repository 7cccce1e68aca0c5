// Frame codec of the device protocol: messages (address, code, payload) are
// carried in 0x7E-delimited frames with 0x7D escapes and a 16-bit FCS sent
// high byte first.
//
// Ownership: one codec per device channel; it allocates nothing beyond itself.
// Threads: the decoder (DecodeByte) is driven by one thread only. BuildFrame and
// Encode write the codec's shared transmit buffer, so the returned pointer is
// valid only until the next encoding; they are serialised by an internal mutex
// but callers on more than one thread must use EncodeCopy / BuildFrameCopy,
// which hand each send a frame of its own. Decoding and encoding may overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mutex.h"

class CFrameCodec {
 public:
  static constexpr uint32_t kMaxMessage = 1024;             // address + code + payload
  static constexpr uint32_t kMaxPayload = kMaxMessage - 2;  // 1022
  static constexpr uint32_t kMaxFrame = 2054;               // every byte escaped, plus flags
  static constexpr uint8_t kFlag = 0x7E;
  static constexpr uint8_t kEscape = 0x7D;
  static constexpr uint32_t kDecodeNothing = 0;
  static constexpr uint32_t kDecodeMessage = 1;
  static constexpr uint32_t kDecodeBadFrame = 0xFFFF;

  // One channel record; the codec has room for exactly channel 0.
  struct Channel {
    uint8_t claimed;
    uint8_t flag_seen;
    uint8_t rx_buffer[kMaxMessage];
    uint8_t tx_buffer[kMaxFrame];
    uint32_t encoder_return_state;
    uint32_t decoder_state;
    uint32_t encoder_state;
    uint32_t rx_crc;
    uint32_t rx_count;
    uint32_t rx_fcs;
    uint32_t tx_crc;
    uint8_t delay[3];  // newest first
    uint8_t pending_escape;
    const uint8_t* tx_position;
    uint32_t tx_remaining;
  };

  CFrameCodec();
  ~CFrameCodec();
  CFrameCodec(const CFrameCodec&) = delete;
  CFrameCodec& operator=(const CFrameCodec&) = delete;

  int Init();
  void BuildCrcTable();
  bool ClaimChannel(int channel);
  void ReleaseChannel(int channel);
  Channel* GetChannel(int channel) { return channel == 0 && channel_.claimed ? &channel_ : nullptr; }

  static void CrcInit(uint32_t& crc) { crc = 0xFFFF; }
  void CrcUpdate(uint32_t& crc, uint8_t byte) const {
    crc = (crc >> 8) ^ table_[(crc ^ static_cast<uint8_t>(~byte)) & 0xFF];
  }
  static uint16_t CrcFinal(uint32_t crc) { return static_cast<uint16_t>(~crc & 0xFFFF); }
  uint16_t Fcs(const uint8_t* data, size_t length) const;
  uint16_t TableEntry(int i) const { return table_[i & 0xFF]; }

  // Assembles address, code and payload and encodes them. `length` is the
  // payload length in and the frame length out; `frame` points into the
  // channel's transmit buffer. False when the channel is missing or the
  // message is empty or longer than 1024 bytes (nothing is written then).
  bool BuildFrame(int channel, uint8_t address, uint8_t code, const uint8_t* payload, uint32_t& length,
                  const uint8_t** frame);
  // Encodes `length` message bytes; on success `message` and `length` are set
  // to the transmit buffer and the frame length, which is also returned. 0 on
  // failure.
  uint32_t Encode(int channel, const uint8_t*& message, uint32_t& length);

  // Thread-safe forms: the frame is copied into `out` (replaced) before the
  // encoder is released. False as for BuildFrame / Encode.
  bool BuildFrameCopy(uint8_t address, uint8_t code, const uint8_t* payload, size_t payload_length,
                      std::vector<uint8_t>& out);
  bool EncodeCopy(const uint8_t* message, size_t length, std::vector<uint8_t>& out);

  // Feeds one received byte. Returns kDecodeMessage with `message` pointing
  // into the receive buffer (valid until the next byte) and `length` the
  // message length; kDecodeNothing; or kDecodeBadFrame when a frame was
  // dropped. `length` is 0 unless the result is kDecodeMessage.
  uint32_t DecodeByte(int channel, uint8_t byte, const uint8_t** message, uint32_t* length);
  // Feeds up to `size` received bytes and stops after the first one that
  // completes a message or drops a frame; `*used` is the number taken. The
  // results and the state left behind are those of DecodeByte on each byte in
  // turn, so the two may be mixed; runs of plain bytes are copied and checked
  // a word at a time.
  uint32_t DecodeBytes(int channel, const uint8_t* data, size_t size, size_t* used, const uint8_t** message,
                       uint32_t* length);

 private:
  static bool NeedsEscape(uint8_t b) { return b == 0x7E || b == 0x7D || b == 0x11 || b == 0x13; }
  uint32_t EncodeLocked(Channel& ch, const uint8_t* message, uint32_t length) REQUIRES(encoder_mutex_);
  uint32_t DataByte(Channel& ch, uint8_t byte);
  uint32_t DataRun(Channel& ch, const uint8_t* data, size_t n, size_t& taken);
  uint32_t EndOfFrame(Channel& ch, const uint8_t** message, uint32_t* length);
  // The crc steps over `length` bytes, eight at a time.
  uint32_t CrcBlock(uint32_t crc, const uint8_t* data, size_t length) const;

  Channel channel_{};
  uint16_t table_[256]{};
  platform::Mutex encoder_mutex_;
  uint8_t message_buffer_[kMaxMessage] GUARDED_BY(encoder_mutex_){};
};
