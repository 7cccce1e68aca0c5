/*
 * Cuts a byte stream into length-prefixed messages and erases what was consumed in one step after
 * the loop.
 */
#include "simulator/packet_stream.h"

namespace sim {

bool TakePackets(Bytes& in, const std::function<bool(const uint8_t*, size_t)>& packet) {
  size_t pos = 0;
  while (in.size() - pos >= 2) {
    // 00 0A is 10: the two length bytes and 8 for the callback.
    const size_t len = static_cast<size_t>(in[pos] << 8 | in[pos + 1]);
    if (len < 2) return false;
    if (in.size() - pos < len) break;
    if (!packet(in.data() + pos + 2, len - 2)) return true;
    pos += len;
  }
  in.erase(in.begin(), in.begin() + static_cast<long>(pos));
  return true;
}

}  // namespace sim
