// Arbitrary bytes into the frame decoder: no crash, and every message it yields
// re-encodes to a frame that decodes to the same message.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devicelink/frame_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFrameCodec decoder;  // state carries over inputs, as on a live link
  CFrameCodec fresh;
  for (CFrameCodec* codec : {&decoder, &fresh}) {
    for (size_t i = 0; i < size; ++i) {
      const uint8_t* msg = nullptr;
      uint32_t len = 0;
      if (codec->DecodeByte(0, data[i], &msg, &len) != CFrameCodec::kDecodeMessage) {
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
  return 0;
}
