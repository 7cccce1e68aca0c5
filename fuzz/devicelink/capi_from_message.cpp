// Decodes arbitrary bytes as a received CAPI message, then re-encodes what was
// decoded: neither may read or write outside its buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devicelink/capi_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> message(data, data + size);  // exact bounds for the sanitizers
  CCapiMessage m(1);
  if (m.FromMessage(message.data(), message.size())) {
    // DATA_B3 carries a pointer that only the library can make valid.
    if (m.command == CCapiMessage::kDataB3) m.data = nullptr;
    uint8_t out[CCapiMessage::kMaxMessage];
    m.ToMessage(out, sizeof out);
  }
  return 0;
}
