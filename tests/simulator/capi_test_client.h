// A small CAPI application for the simulator's end-to-end tests, linked with
// the real libcapi20: it registers, sends CAPI messages, and speaks the device
// protocol over the maker's data channel with a retry loop of its own.
// One thread only.
#pragma once

#include <capi20.h>

#include <deque>
#include <string>
#include <vector>

#include "devicelink/frame_codec.h"
#include "simulator/capi_message.h"
#include "simulator/device_model.h"

namespace simtest {

class CapiTestClient {
 public:
  CapiTestClient() = default;
  ~CapiTestClient();

  unsigned Register();
  unsigned appl() const { return appl_; }

  unsigned Put(uint8_t command, uint8_t subcommand, const sim::Bytes& params, uint16_t number = 0);
  // DATA_B3_REQ in the 64-bit form with the data passed by pointer.
  unsigned PutDataB3(uint32_t ncci, const sim::Bytes& data, uint16_t handle);
  // The next message within `timeout_ms`; DATA_B3_IND data are copied into `data`.
  bool Get(sim::CapiMessage& out, int timeout_ms);
  // The next message of this command and subcommand; device bytes that arrive
  // meanwhile are decoded and kept.
  bool WaitFor(uint8_t command, uint8_t subcommand, sim::CapiMessage& out, int timeout_ms = 3000);

  // LISTEN_REQ on controller 1; the CONF's Info.
  int Listen(uint32_t cip_mask);
  // Manufacturer request of the data channel; the CONF's result word or -1.
  int ChannelRequest(const sim::Bytes& data, uint32_t controller = 1);
  int OpenChannel() { return ChannelRequest({1, 0}); }
  int CloseChannel() { return ChannelRequest({2, 0}); }
  // Sends one frame in data-channel chunks of at most 127 bytes (or as one
  // DATA_B3 block when `ncci` is not 0); false when a chunk was refused.
  bool SendFrame(const sim::Bytes& frame, uint32_t ncci = 0);
  // Sends a device message and waits for the first message with `answer_code`;
  // up to `tries` sends, waiting `timeout_ms` each.
  bool Transact(uint8_t code, const sim::Bytes& payload, uint8_t answer_code, sim::Bytes& answer,
                int tries = 3, int timeout_ms = 1000, uint32_t ncci = 0);
  // A decoded device message already received (or arriving within the time).
  bool TakeDeviceMessage(sim::DeviceMessage& out, int timeout_ms);
  // Bluetooth request (function 9); the CONF's manufacturer data and any
  // indications that arrive within `ind_wait_ms`.
  bool Bluetooth(const sim::Bytes& request, sim::Bytes& conf, std::vector<sim::Bytes>* inds = nullptr,
                 int ind_wait_ms = 0);

  std::deque<sim::DeviceMessage>& device_messages() { return device_; }
  // Confirms the device's indications (all but 0xB0) with status 0 once they
  // were taken, as the PC does; on by default.
  void set_auto_confirm(bool on) { auto_confirm_ = on; }

 private:
  void Feed(const uint8_t* p, size_t n);
  void Consume(const sim::CapiMessage& m);
  void FlushConfirms();

  unsigned appl_ = 0;
  uint16_t number_ = 1;
  CFrameCodec codec_;
  std::deque<sim::DeviceMessage> device_;
  std::deque<sim::CapiMessage> other_;
  std::vector<uint8_t> to_confirm_;
  bool auto_confirm_ = true;
};

}  // namespace simtest
