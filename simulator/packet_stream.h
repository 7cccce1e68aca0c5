// The remote-CAPI transport's packets on one TCP stream: a 2-byte big-endian
// length that counts itself, then one CAPI message. Reads split the stream
// anywhere, also inside the length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "simulator/bytes.h"

namespace sim {

// Hands each whole packet's message in `in` to `packet` and removes the bytes
// taken; an incomplete packet stays for the next read. `packet` returns false
// to stop (the connection went away): the bytes are then left as they are.
// False when the stream is lost (a length that cannot hold itself).
bool TakePackets(Bytes& in, const std::function<bool(const uint8_t*, size_t)>& packet);

}  // namespace sim
