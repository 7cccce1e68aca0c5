// The device's end of the data channel: decodes the PC's frames with the
// project's frame codec, hands each message to the device model, and frames
// what the model answers, with the configured share of frames dropped,
// corrupted, delayed or duplicated. Also carries the device's restart: the
// channel closes and the controller refuses a new one for a while.
//
// Single-threaded: owned by the simulator's event loop.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>

#include "devicelink/frame_codec.h"
#include "simulator/controller.h"
#include "simulator/device_model.h"
#include "simulator/options.h"

namespace sim {

struct ChannelCounters {
  unsigned frames_in = 0;
  unsigned bad_frames_in = 0;
  unsigned frames_out = 0;
  unsigned dropped = 0;
  unsigned corrupted = 0;
  unsigned delayed = 0;
  unsigned duplicated = 0;
  unsigned restarts = 0;
  unsigned resent = 0;          // indications sent again for want of a confirmation
  unsigned confirm_faults = 0;  // confirmations of what the PC must not confirm (0xB0)
};

class DeviceChannel : public DataChannelPeer {
 public:
  DeviceChannel(DeviceModel& model, const FaultOptions& faults, Controller& controller);

  bool AcceptsOpen() override;
  void OnChannelOpened() override;
  void OnChannelClosed() override;
  void OnBytes(const uint8_t* data, size_t size) override;

  // The hex text of a message in the trace, a PIN's characters masked as '*'.
  static std::string TraceText(uint8_t code, const Bytes& payload);

  // Sends a message the device starts (an indication); false without a channel.
  bool SendMessage(uint8_t code, const Bytes& payload);
  // Restarts the device: the channel closes, uncommitted changes are lost and
  // the channel cannot be opened for `ms` (-1: the configured restart time).
  void Restart(int ms = -1);
  bool Restarting();
  // Sends the delayed frames that are due. Returns true while frames wait.
  bool Tick();

  const ChannelCounters& counters() const { return counters_; }
  // "CODE:STATUS" of every confirmation the PC sent, oldest first (the last 256).
  const std::deque<std::string>& confirms() const { return confirms_; }

  // An indication not confirmed within this time is sent again, twice at most.
  static constexpr int64_t kConfirmWaitMs = 3000;
  static constexpr int kIndicationTries = 3;

 private:
  struct Pending {
    int64_t due_ms;
    Bytes frame;
  };
  struct Unconfirmed {
    uint8_t code;
    int64_t due_ms;
    int tries;
    Bytes frame;
  };
  static int64_t NowMs();
  void SendFrame(Bytes frame);
  void OnConfirmation(uint8_t code, const Bytes& payload);
  bool Chance(int percent);

  DeviceModel& model_;
  const FaultOptions& faults_;
  Controller& controller_;
  CFrameCodec codec_;
  std::mt19937 rng_;
  std::deque<Pending> delayed_;
  std::deque<Unconfirmed> unconfirmed_;
  std::deque<std::string> confirms_;
  int64_t restart_until_ms_ = 0;
  ChannelCounters counters_;
};

}  // namespace sim
