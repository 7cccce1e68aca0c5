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
};

class DeviceChannel : public DataChannelPeer {
 public:
  DeviceChannel(DeviceModel& model, const FaultOptions& faults, Controller& controller);

  bool AcceptsOpen() override;
  void OnChannelOpened() override;
  void OnChannelClosed() override;
  void OnBytes(const uint8_t* data, size_t size) override;

  // Sends a message the device starts (an indication); false without a channel.
  bool SendMessage(uint8_t code, const Bytes& payload);
  // Restarts the device: the channel closes, uncommitted changes are lost and
  // the channel cannot be opened for the configured restart time.
  void Restart();
  bool Restarting();
  // Sends the delayed frames that are due. Returns true while frames wait.
  bool Tick();

  const ChannelCounters& counters() const { return counters_; }

 private:
  struct Pending {
    int64_t due_ms;
    Bytes frame;
  };
  static int64_t NowMs();
  void SendFrame(Bytes frame);
  bool Chance(int percent);

  DeviceModel& model_;
  const FaultOptions& faults_;
  Controller& controller_;
  CFrameCodec codec_;
  std::mt19937 rng_;
  std::deque<Pending> delayed_;
  int64_t restart_until_ms_ = 0;
  ChannelCounters counters_;
};

}  // namespace sim
