// A scripted telephone system behind the fake CAPI controller: it decodes the
// frames the device link sends (manufacturer chunks or B-channel data),
// records each message, and answers through a handler with frames delivered
// as manufacturer data indications (or DATA_B3_IND while the call is up).
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "capi_test_device.h"
#include "devicelink/frame_codec.h"

namespace testsupport {

struct DeviceMessage {
  uint8_t code = 0;
  Bytes payload;
  bool operator==(const DeviceMessage&) const = default;
};

class CapiFrameDevice {
 public:
  using Handler = std::function<std::vector<DeviceMessage>(const DeviceMessage&)>;
  explicit CapiFrameDevice(FakeCapi& fake);

  // Sends messages to the PC unasked (indications).
  void Send(const std::vector<DeviceMessage>& messages);
  std::vector<DeviceMessage> Received();
  bool WaitForReceived(size_t n);

  CapiTestDevice controller;
  Handler handler;
  std::atomic<bool> remote{false};

 private:
  void OnPut(const Bytes& m);
  void Feed(const uint8_t* bytes, size_t n);

  FakeCapi& capi_;
  std::mutex mutex_;
  std::condition_variable cv_;
  CFrameCodec rx_;
  CFrameCodec tx_;
  std::vector<DeviceMessage> received_;
  uint16_t indNumber_ = 0x100;
};

}  // namespace testsupport
