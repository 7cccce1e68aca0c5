// The simulator's readers of outside input: a CAPI message from the transport,
// an access-point request, and a device message, all from the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulator/access_point.h"
#include "simulator/capi_message.h"
#include "simulator/device_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::CapiMessage m;
  sim::ParseCapiMessage(data, size, m);
  sim::Bytes bytes(data, data + size);
  sim::SimState state;
  sim::AccessPoint ap(state);
  std::vector<sim::Bytes> inds;
  ap.HandleRequest(bytes, inds);
  sim::FaultOptions faults;
  sim::DeviceModel model(state, faults);
  if (size > 0) {
    sim::Bytes payload(data + 1, data + size);
    // Twice, so that a block announced by the first message meets the second.
    model.Handle(data[0], payload, 0);
    model.Handle(data[0] ^ 0x01, payload, 0);
  }
  return 0;
}
