// A scripted device for the request engine: records every frame the port
// sends and answers it at once (on the sending thread) with the messages the
// script returns, fed byte by byte into the port's receive path.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "devicelink/device_frame_link.h"
#include "devicelink/frame_codec.h"
#include "devicelink/vrenny_port.h"

namespace devicelink_test {

using Bytes = std::vector<uint8_t>;

inline std::string Hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < b.size(); ++i) {
    snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
    s += buf;
  }
  return s;
}

// Address, code and payload.
inline Bytes Msg(uint8_t code, const Bytes& payload = {}) {
  Bytes m(2 + payload.size());
  m[0] = 0xFF;
  m[1] = code;
  std::copy(payload.begin(), payload.end(), m.begin() + 2);
  return m;
}

inline Bytes Cat(const Bytes& a, const Bytes& b) {
  Bytes out(a.size() + b.size());
  std::copy(a.begin(), a.end(), out.begin());
  std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(a.size()));
  return out;
}

class ScriptedDevice : public IDeviceFrameLink {
 public:
  enum class Feed { kDirect, kPipe };
  using Script = std::function<std::vector<Bytes>(const Bytes& message, int index)>;

  explicit ScriptedDevice(CVrennYPort& port, Feed feed = Feed::kDirect) : port_(port), feed_(feed) {
    port_.SetFrameLink(this);
  }
  ~ScriptedDevice() override { port_.SetFrameLink(nullptr); }

  bool IsChannelOpen() const override { return open; }
  int CapiSendFrame(const uint8_t* frame, uint32_t length, uint32_t) override {
    const Bytes f(frame, frame + length);
    Bytes message;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      frames.push_back(f);
      for (uint8_t b : f) {
        const uint8_t* m = nullptr;
        uint32_t n = 0;
        if (decoder_.DecodeByte(0, b, &m, &n) == CFrameCodec::kDecodeMessage) message.assign(m, m + n);
      }
      messages.push_back(message);
    }
    if (send_result != 0) return send_result;
    if (!script) return 0;
    for (const Bytes& answer : script(message, static_cast<int>(messages.size()) - 1)) Inject(answer);
    return 0;
  }

  // Sends one device message into the port.
  void Inject(const Bytes& message) {
    Bytes frame;
    encoder_.EncodeCopy(message.data(), message.size(), frame);
    InjectRaw(frame);
  }
  void InjectRaw(const Bytes& bytes) {
    if (feed_ == Feed::kPipe) {
      port_.OnManufacturerData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else {
      for (uint8_t b : bytes) port_.Pipe().HandleRxByte(b);
    }
  }

  std::vector<std::string> SentHex() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(Hex(m));
    return out;
  }
  std::vector<Bytes> Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    frames.clear();
    messages.clear();
  }

  bool open = true;
  int send_result = 0;
  Script script;

 private:
  CVrennYPort& port_;
  Feed feed_;
  std::mutex mutex_;
  CFrameCodec decoder_, encoder_;
  std::vector<Bytes> frames;    // guarded by mutex_
  std::vector<Bytes> messages;  // guarded by mutex_
};

// Answers every request or indication of the PC with `answer` once.
inline ScriptedDevice::Script AnswerWith(uint8_t expect_code, Bytes answer) {
  return [expect_code, answer](const Bytes& m, int) -> std::vector<Bytes> {
    if (m.size() >= 2 && m[1] == expect_code) return {answer};
    return {};
  };
}

}  // namespace devicelink_test
