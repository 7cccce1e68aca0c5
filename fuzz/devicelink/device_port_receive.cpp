// Arbitrary received bytes into the device port's receive path (decoder,
// answer parsers, indication handlers) while a request of the first byte's
// code is awaited: nothing may crash or read out of bounds.
#include <cstdint>
#include <vector>

#include "devicelink/vrenny_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CVrennYPort* port = new CVrennYPort();  // no link: confirmations are refused and reported
  if (size == 0) return 0;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  port->Pipe().BeginAwait(data[0]);
  for (uint8_t b : bytes) port->Pipe().HandleRxByte(b);
  int result;
  uint32_t code;
  std::vector<uint8_t> answer;
  port->Pipe().TakeAnswer(result, code, answer);
  port->Pipe().EndAwait();
  return 0;
}
