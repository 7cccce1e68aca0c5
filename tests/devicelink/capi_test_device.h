// A scripted controller for the CAPI tests: answers what the application
// puts the way controller 1 with the telephone system's channel does.
#pragma once

#include <atomic>
#include <mutex>

#include "capi_fake.h"

namespace testsupport {

struct CapiTestDevice {
  explicit CapiTestDevice(FakeCapi& fake);

  FakeCapi& capi;
  std::atomic<uint16_t> listenInfo{0};
  std::atomic<uint16_t> manufacturerResult{0};
  std::atomic<bool> answerManufacturer{true};
  std::atomic<bool> answerData{true};
  // Remote call: answer CONNECT_REQ and CONNECT_B3_REQ.
  std::atomic<bool> answerCall{true};
  // Confirm CONNECT_B3_REQ without ever bringing the B3 link up.
  std::atomic<bool> answerB3Active{true};
  static constexpr uint32_t kPlci = 0x0101, kNcci = 0x010101;

  void OnPut(const Bytes& m);
};

Bytes DataB3Ind(uint16_t applId, uint16_t number, uint32_t ncci, const Bytes& data, uint16_t handle);
Bytes AddressOnly(uint8_t command, uint8_t sub, uint16_t applId, uint16_t number, uint32_t address);
Bytes DisconnectB3Ind(uint16_t applId, uint16_t number, uint32_t ncci);
Bytes DisconnectInd(uint16_t applId, uint16_t number, uint32_t plci, uint16_t reason);

}  // namespace testsupport
