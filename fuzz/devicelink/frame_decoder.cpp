// Arbitrary bytes into the frame decoder: no crash, every message it yields
// re-encodes to a frame that decodes to the same message, and the block
// decoder yields exactly what the byte decoder yields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devicelink/frame_codec.h"

namespace {

struct Event {
  uint32_t result;
  std::vector<uint8_t> message;
  bool operator==(const Event&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFrameCodec decoder;  // state carries over inputs, as on a live link
  CFrameCodec fresh;
  std::vector<Event> by_byte;
  for (CFrameCodec* codec : {&decoder, &fresh}) {
    for (size_t i = 0; i < size; ++i) {
      const uint8_t* msg = nullptr;
      uint32_t len = 0;
      const uint32_t r = codec->DecodeByte(0, data[i], &msg, &len);
      if (codec == &fresh && r != CFrameCodec::kDecodeNothing)
        by_byte.push_back({r, r == CFrameCodec::kDecodeMessage ? std::vector<uint8_t>(msg, msg + len)
                                                               : std::vector<uint8_t>()});
      if (r != CFrameCodec::kDecodeMessage) {
        if (len != 0) abort();
        continue;
      }
      if (len < 2 || len > CFrameCodec::kMaxMessage) abort();
      const std::vector<uint8_t> message(msg, msg + len);
      CFrameCodec echo;
      std::vector<uint8_t> frame;
      if (!echo.EncodeCopy(message.data(), message.size(), frame)) abort();
      if (frame.size() > CFrameCodec::kMaxFrame) abort();
      int found = 0;
      for (uint8_t b : frame) {
        const uint8_t* m2 = nullptr;
        uint32_t l2 = 0;
        if (echo.DecodeByte(0, b, &m2, &l2) == CFrameCodec::kDecodeMessage) {
          if (l2 != len || std::memcmp(m2, message.data(), len) != 0) abort();
          ++found;
        }
      }
      if (found != 1) abort();
    }
  }
  // The same bytes through the block decoder, in pieces cut by the input.
  CFrameCodec block;
  std::vector<Event> by_block;
  size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
  for (size_t at = 0; at < size;) {
    const uint8_t* msg = nullptr;
    uint32_t len = 0;
    size_t used = 0;
    const size_t n = piece < size - at ? piece : size - at;
    const uint32_t r = block.DecodeBytes(0, data + at, n, &used, &msg, &len);
    if (used == 0 || used > n || (r == CFrameCodec::kDecodeNothing && used != n)) abort();
    if (r != CFrameCodec::kDecodeMessage && len != 0) abort();
    if (r != CFrameCodec::kDecodeNothing)
      by_block.push_back({r, r == CFrameCodec::kDecodeMessage ? std::vector<uint8_t>(msg, msg + len)
                                                              : std::vector<uint8_t>()});
    at += used;
    piece = piece * 7 % 2100 + 1;
  }
  if (by_block != by_byte) abort();
  return 0;
}
