/*
 * Turns puts on the fake CAPI back into a byte stream, decodes frames from it and sends the
 * handler's answers back. The responder gives each message to the controller first, then to OnPut,
 * which finds the payload for Feed; Send frames the answers and queues them through Deliver.
 * mutex_ guards the codecs and the received list.
 */
#include "capi_frame_device.h"

#include <chrono>
#include <cstring>

namespace testsupport {

CapiFrameDevice::CapiFrameDevice(FakeCapi& fake) : controller(fake), capi_(fake) {
  capi_.responder = [this](const Bytes& m) {
    controller.OnPut(m);
    OnPut(m);
  };
}

void CapiFrameDevice::OnPut(const Bytes& m) {
  if (m.size() < 8 || m[5] != 0x80) return;
  if (m[4] == 0xFF && m.size() >= 28 && m[25] == 3) {
    const size_t n = m[27];
    if (m.size() >= 28 + n) Feed(m.data() + 28, n);
  } else if (m[4] == 0x86 && m.size() >= 30) {
    uint64_t ptr = 0;
    // DATA_B3_REQ carries the payload's address, low byte first at offset 22, not the bytes; it
    // can be read directly because both sides share one process.
    for (int i = 0; i < 8; ++i) ptr |= static_cast<uint64_t>(m[22 + i]) << (8 * i);
    const size_t n = static_cast<size_t>(m[16] | m[17] << 8);
    Feed(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(ptr)), n);
  }
}

void CapiFrameDevice::Feed(const uint8_t* bytes, size_t n) {
  std::vector<DeviceMessage> answers;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* msg = nullptr;
    uint32_t len = 0;
    std::unique_lock lock(mutex_);
    if (rx_.DecodeByte(0, bytes[i], &msg, &len) != CFrameCodec::kDecodeMessage || len < 2) continue;
    DeviceMessage dm{msg[1], Bytes(msg + 2, msg + len)};
    received_.push_back(dm);
    cv_.notify_all();
    // Dropped before the handler runs, so the handler may call Received or Send, which lock mutex_
    // themselves.
    lock.unlock();
    if (handler) {
      auto more = handler(dm);
      answers.insert(answers.end(), more.begin(), more.end());
    }
  }
  if (!answers.empty()) Send(answers);
}

void CapiFrameDevice::Send(const std::vector<DeviceMessage>& messages) {
  for (const auto& dm : messages) {
    Bytes frame;
    {
      std::lock_guard lock(mutex_);
      tx_.BuildFrameCopy(0xFF, dm.code, dm.payload.data(), dm.payload.size(), frame);
    }
    if (remote) {
      capi_.Deliver(DataB3Ind(7, indNumber_++, CapiTestDevice::kNcci, frame, 1));
      continue;
    }
    // Chunks of at most 200 keep the struct length n + 3 at 203 or less, within one length byte. A
    // 450-byte frame goes as 200, 200 and 50.
    for (size_t off = 0; off < frame.size(); off += 200) {
      const size_t n = std::min<size_t>(200, frame.size() - off);
      Bytes manu(4 + n);
      manu[0] = static_cast<uint8_t>(n + 3);
      manu[1] = 4;
      manu[2] = 0;
      manu[3] = static_cast<uint8_t>(n);
      std::memcpy(manu.data() + 4, frame.data() + off, n);
      capi_.Deliver(ManufacturerInd(7, indNumber_++, manu));
    }
  }
}

std::vector<DeviceMessage> CapiFrameDevice::Received() {
  std::lock_guard lock(mutex_);
  return received_;
}

bool CapiFrameDevice::WaitForReceived(size_t n) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return received_.size() >= n; });
}

}  // namespace testsupport
