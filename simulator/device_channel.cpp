#include "simulator/device_channel.h"

#include "platform/clock.h"
#include "platform/output.h"

namespace sim {

DeviceChannel::DeviceChannel(DeviceModel& model, const FaultOptions& faults, Controller& controller)
    : model_(model), faults_(faults), controller_(controller), rng_(faults.seed) {}

int64_t DeviceChannel::NowMs() {
  return platform::Clock::Default().Now().count();
}

bool DeviceChannel::Restarting() {
  return NowMs() < restart_until_ms_;
}

bool DeviceChannel::AcceptsOpen() {
  return !Restarting();
}

void DeviceChannel::OnChannelOpened() {
  codec_.ReleaseChannel(0);
  codec_.ClaimChannel(0);
  model_.OnChannelOpened(NowMs());
}

void DeviceChannel::OnChannelClosed() {
  delayed_.clear();
}

bool DeviceChannel::Chance(int percent) {
  if (percent <= 0) return false;
  if (percent >= 100) return true;
  return static_cast<int>(rng_() % 100) < percent;
}

void DeviceChannel::OnBytes(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size;) {
    const uint8_t* message = nullptr;
    uint32_t length = 0;
    size_t used = 0;
    uint32_t r = codec_.DecodeBytes(0, data + i, size - i, &used, &message, &length);
    i += used;
    if (r == CFrameCodec::kDecodeBadFrame) {
      ++counters_.bad_frames_in;
      continue;
    }
    if (r != CFrameCodec::kDecodeMessage || length < 2) continue;
    ++counters_.frames_in;
    if (faults_.silent) continue;
    const uint8_t code = message[1];
    Bytes payload(message + 2, message + length);
    platform::TraceLog("quarn-sim: PC -> device %02X %s", code, ToHex(payload).c_str());
    for (DeviceMessage& m : model_.Handle(code, payload, NowMs())) SendMessage(m.code, m.payload);
    if (model_.TakeRestartRequest()) Restart();
  }
}

bool DeviceChannel::SendMessage(uint8_t code, const Bytes& payload) {
  if (!controller_.ChannelOpen() && !controller_.CallUp()) return false;
  Bytes frame;
  if (!codec_.BuildFrameCopy(0xFF, code, payload.data(), payload.size(), frame)) return false;
  platform::TraceLog("quarn-sim: device -> PC %02X %s", code, ToHex(payload).c_str());
  SendFrame(std::move(frame));
  return true;
}

void DeviceChannel::SendFrame(Bytes frame) {
  ++counters_.frames_out;
  if (Chance(faults_.drop)) {
    ++counters_.dropped;
    return;
  }
  if (Chance(faults_.corrupt) && frame.size() > 2) {
    ++counters_.corrupted;
    size_t at = 1 + rng_() % (frame.size() - 2);
    frame[at] ^= 0x01;
  }
  int copies = 1;
  if (Chance(faults_.duplicate)) {
    ++counters_.duplicated;
    copies = 2;
  }
  if (Chance(faults_.delay)) {
    ++counters_.delayed;
    for (int i = 0; i < copies; ++i) delayed_.push_back({NowMs() + faults_.delay_ms, frame});
    return;
  }
  for (int i = 0; i < copies; ++i) controller_.DeviceSend(frame);
}

bool DeviceChannel::Tick() {
  const int64_t now = NowMs();
  while (!delayed_.empty() && delayed_.front().due_ms <= now) {
    Bytes frame = std::move(delayed_.front().frame);
    delayed_.pop_front();
    controller_.DeviceSend(frame);
  }
  return !delayed_.empty();
}

void DeviceChannel::Restart() {
  ++counters_.restarts;
  delayed_.clear();
  controller_.DropChannel();
  model_.Restart();
  restart_until_ms_ = NowMs() + faults_.restart_ms;
}

}  // namespace sim
