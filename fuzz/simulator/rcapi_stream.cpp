// quarn-sim's remote-CAPI stream: the input, cut into reads of the sizes its
// first bytes give, splits into the same packets (and loses the stream at the
// same point) as when it arrives in one read; each packet is parsed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulator/capi_message.h"
#include "simulator/packet_stream.h"

namespace {

struct Split {
  std::vector<sim::Bytes> packets;
  bool lost = false;
};

void Feed(Split& s, sim::Bytes& buffer, const uint8_t* p, size_t n) {
  if (s.lost) return;
  buffer.insert(buffer.end(), p, p + n);
  s.lost = !sim::TakePackets(buffer, [&](const uint8_t* m, size_t len) {
    s.packets.emplace_back(m, m + len);
    sim::CapiMessage parsed;
    sim::ParseCapiMessage(m, len, parsed);
    return true;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t cuts = data[0] % 8 + 1;
  if (size < 1 + cuts) return 0;
  const uint8_t* sizes = data + 1;
  const uint8_t* stream = data + 1 + cuts;
  const size_t length = size - 1 - cuts;

  Split whole, pieces;
  sim::Bytes a, b;
  Feed(whole, a, stream, length);
  size_t pos = 0;
  for (size_t i = 0; pos < length; i = (i + 1) % cuts) {
    const size_t n = std::min<size_t>(sizes[i] % 64 + 1, length - pos);
    Feed(pieces, b, stream + pos, n);
    pos += n;
  }
  if (whole.lost != pieces.lost || whole.packets != pieces.packets) __builtin_trap();
  if (!whole.lost && a != b) __builtin_trap();
  return 0;
}
