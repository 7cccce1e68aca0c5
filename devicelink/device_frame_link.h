// The narrow send side of the device port: what the request engine needs from
// the CAPI manufacturer channel. The channel implements it; tests script it.
//
// Threads: CapiSendFrame is called from every thread that sends (requesting
// threads and the pipe reader thread, which sends confirmations).
#pragma once

#include <cstdint>

class IDeviceFrameLink {
 public:
  virtual ~IDeviceFrameLink() = default;
  // The channel is open (the CAPI state has reached 5).
  virtual bool IsChannelOpen() const = 0;
  // Sends one complete frame. 0 when sent; any other value is the channel's
  // failure (-2 window full, -3 put failed, a confirmation's info, -1 none).
  // The frame stays valid only for the duration of the call.
  virtual int CapiSendFrame(const uint8_t* frame, uint32_t length, uint32_t connection_index) = 0;
};
