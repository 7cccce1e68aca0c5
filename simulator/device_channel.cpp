/*
 * Runs the device's end of the frame link and spoils its own output on demand. Bytes enter at
 * OnBytes, become messages for the model, and the model's answers leave through SendMessage and
 * SendFrame, where the faults are drawn. Indications wait in unconfirmed_ until OnConfirmation
 * finds their code. Tick has to be called regularly, since it sends the delayed frames and the
 * repeats.
 */
#include "simulator/device_channel.h"

#include <algorithm>
#include <cstdio>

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
  // OnChannelClosed leaves the codec's channel claimed, so it is released here before it is
  // claimed again.
  codec_.ReleaseChannel(0);
  codec_.ClaimChannel(0);
  unconfirmed_.clear();
  model_.OnChannelOpened(NowMs());
}

void DeviceChannel::OnChannelClosed() {
  delayed_.clear();
  unconfirmed_.clear();
  model_.OnChannelClosed();
}

// The trace is pasted into bug reports: the PIN of an identification or of a
// PIN change is shown as '*'s.
std::string DeviceChannel::TraceText(uint8_t code, const Bytes& payload) {
  Bytes shown = payload;
  if (code == 0x09) {
    // Here the whole payload is the PIN; in 0x89 it starts at the second byte, so the leading 3
    // stays readable.
    std::fill(shown.begin(), shown.end(), '*');
  } else if (code == 0x89 && !shown.empty() && shown[0] == 3) {
    std::fill(shown.begin() + 1, shown.end(), '*');
  }
  return ToHex(shown);
}

void DeviceChannel::OnConfirmation(uint8_t code, const Bytes& payload) {
  char entry[8];
  std::snprintf(entry, sizeof entry, "%02X:%02X", code, payload.empty() ? 0 : payload[0]);
  confirms_.push_back(entry);
  if (confirms_.size() > 256) confirms_.pop_front();
  // Clearing 0x40 gives the code being confirmed: 0xC4 belongs to 0x84. One confirmation removes
  // one waiting entry, the oldest with that code.
  const uint8_t indication = static_cast<uint8_t>(code & ~0x40);
  if (indication == 0xB0) ++counters_.confirm_faults;
  for (auto it = unconfirmed_.begin(); it != unconfirmed_.end(); ++it) {
    if (it->code == indication) {
      unconfirmed_.erase(it);
      break;
    }
  }
}

bool DeviceChannel::Chance(int percent) {
  // 0 and 100 percent draw no number, so a fault that is switched off does not shift the seeded
  // sequence.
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
    // A chunk may hold several frames or part of one; the loop goes on behind what the decoder
    // used.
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
    platform::TraceLog("quarn-sim: PC -> device %02X %s", code, TraceText(code, payload).c_str());
    if ((code & 0xC0) == 0xC0) OnConfirmation(code, payload);
    for (DeviceMessage& m : model_.Handle(code, payload, NowMs())) SendMessage(m.code, m.payload);
    // Asked once the answers are out, because a restart closes the channel they need. The rest of
    // the chunk is dropped with it.
    const int restart = model_.TakeRestartRequest();
    if (restart != DeviceModel::kNoRestart) {
      Restart(restart);
      return;
    }
  }
}

bool DeviceChannel::SendMessage(uint8_t code, const Bytes& payload) {
  if (!controller_.ChannelOpen() && !controller_.CallUp()) return false;
  Bytes frame;
  if (!codec_.BuildFrameCopy(0xFF, code, payload.data(), payload.size(), frame)) return false;
  platform::TraceLog("quarn-sim: device -> PC %02X %s", code, ToHex(payload).c_str());
  // The PC confirms every indication but the next-block signal.
  if ((code & 0xC0) == 0x80 && code != 0xB0)
    unconfirmed_.push_back({code, NowMs() + kConfirmWaitMs, 1, frame});
  // The entry above keeps the intact frame, so one dropped or corrupted here is repeated whole.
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
    // Picks a byte between the first and the last: 1 to 8 in a frame of 10.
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
  // With an unchanging delay_ms the frames queue in order of their due time, so looking at the
  // front is enough.
  while (!delayed_.empty() && delayed_.front().due_ms <= now) {
    Bytes frame = std::move(delayed_.front().frame);
    delayed_.pop_front();
    controller_.DeviceSend(frame);
  }
  for (auto it = unconfirmed_.begin(); it != unconfirmed_.end();) {
    if (it->due_ms > now) {
      ++it;
    } else if (it->tries >= kIndicationTries || !(controller_.ChannelOpen() || controller_.CallUp())) {
      it = unconfirmed_.erase(it);
    } else {
      // The first sending counts as a try: sent at 0, repeated at 3000 and 6000 ms, given up at
      // 9000.
      ++it->tries;
      it->due_ms = now + kConfirmWaitMs;
      ++counters_.resent;
      SendFrame(it->frame);
      ++it;
    }
  }
  return !delayed_.empty() || !unconfirmed_.empty();
}

void DeviceChannel::Restart(int ms) {
  ++counters_.restarts;
  delayed_.clear();
  unconfirmed_.clear();
  controller_.DropChannel();
  model_.Restart();
  // Until then AcceptsOpen is false and the controller refuses an open. A negative ms takes the
  // configured time.
  restart_until_ms_ = NowMs() + (ms >= 0 ? ms : faults_.restart_ms);
}

}  // namespace sim
