// Receive side of the device port: frames from the decoder, answers parsed
// into the stored copies, and the port-level handling of device indications.
// Runs on the pipe (or serial) reader thread.
#include <algorithm>
#include <array>
#include <cstring>

#include "devicelink/vrenny_port.h"

using devicelink::Bytes;

int CVrennYPort::OnRxByte(uint8_t byte, uint32_t& code, Bytes& data) {
  const uint8_t* message = nullptr;
  uint32_t length = 0;
  const uint32_t r = m_Codec.DecodeByte(0, byte, &message, &length);
  if (r == CFrameCodec::kDecodeBadFrame) {
    m_BadFrames.fetch_add(1);
    return kResultBadFrame;
  }
  if (r != CFrameCodec::kDecodeMessage || length < 2) return -1;
  return DispatchFrame(message[0], message[1], message + 2, length - 2, code, data);
}

int CVrennYPort::DispatchFrame(uint8_t address, uint8_t code, const uint8_t* payload, uint32_t length,
                               uint32_t& out_code, Bytes& out_data) {
  out_code = code;
  if (devicelink::IsAnswerCode(code))
    return DispatchAnswer(address, code, payload, length, out_code, out_data);
  return DispatchDeviceMessage(address, code, payload, length);
}

int CVrennYPort::DispatchAnswer(uint8_t /*address*/, uint8_t code, const uint8_t* payload, uint32_t length,
                                uint32_t& out_code, Bytes& out_data) {
  out_code = code;
  // An answer nobody waits for (a late one to a request that timed out) is
  // dropped whole: it neither completes another request nor overwrites the
  // stored copies. rspGetSipRules completes nothing and is always taken.
  const bool awaited = AnswersRequest(m_Pipe.Awaited(), code) || AnswersRequest(m_Serial.Awaited(), code);
  if (!awaited && code != rspGetSipRules) return -1;
  if (code > 0x7F) return ParseConfirm(code, payload, length, out_data);
  return ParseResponse(code, payload, length, out_data);
}

int CVrennYPort::ParseConfirm(uint8_t code, const uint8_t* payload, uint32_t length, Bytes& out_data) {
  if (code == cnfDial) {
    if (length < 2) return -1;
    out_data.assign(payload, payload + 1);
    return payload[1];
  }
  if (length < 1) return -1;
  return payload[0];
}

namespace {
// A failure answer may carry its status alone: the status counts, nothing is
// parsed. A short success answer counts as no answer.
int Short(const uint8_t* p, uint32_t n) {
  return n >= 1 && p[0] != 0 ? p[0] : -1;
}

// The answers the device may send shorter than their block: what arrived,
// then zeros up to the block's size, so no stale tail survives.
template <size_t N>
std::array<uint8_t, N> ZeroFilled(const uint8_t* p, uint32_t n) {
  std::array<uint8_t, N> out{};
  std::copy(p, p + std::min<size_t>(n, N), out.begin());
  return out;
}
}  // namespace

// Every answer's length is checked first; a short answer counts as none,
// except where the device may answer shorter (misc, ring circuit, MSN block).
int CVrennYPort::ParseResponse(uint8_t code, const uint8_t* p, uint32_t n, Bytes& data) {
  platform::MutexLock lock(m_DataLock);
  switch (code) {
    case rspGetMSN:
      if (n == 1 + devicelink::PortNumbers::kSize) {
        data.assign(p + 1, p + n);
        m_MsnBlock.header = 0xFF;
        return p[0];
      }
      if (n < 1 || (n < devicelink::MsnBlock::kSize && p[0] != 0)) return Short(p, n);
      devicelink::UnpackMsnBlock(ZeroFilled<devicelink::MsnBlock::kSize>(p, n).data(),
                                 devicelink::MsnBlock::kSize, m_MsnBlock);
      return p[0];
    case rspGetPreferedDialtone:
      if (n < 5) return Short(p, n);
      data.assign(p + 1, p + 5);
      return p[0];
    case rspGetCallWaitingTone:
    case rspGetChargeScore:
    case rspGetISDNMisc: {
      const uint32_t need = code == rspGetCallWaitingTone ? 5
                            : code == rspGetChargeScore   ? kChargeScoreAnswer
                                                          : 37;
      if (n < need) return Short(p, n);
      data.assign(p, p + n);
      return p[0];
    }
    case rspGetRingCircuit:
      if (n < 1 || (n < m_RingCircuitAnswer.size() && p[0] != 0)) return Short(p, n);
      m_RingCircuitAnswer = ZeroFilled<std::tuple_size_v<decltype(m_RingCircuitAnswer)>>(p, n);
      return p[0];
    case rspGetHotDialList:
      if (n < 1) return -1;
      m_HotDialBlockMode.store(n - 1 == devicelink::kHotDialBlockSize ? kHotDialBlocks : kHotDialRecords);
      if (n - 1 == devicelink::kHotDialBlockSize) {
        std::copy(p + 1, p + n, m_HotDialArea.begin() + kHotDialBlockOffset);
        m_PortEvent.Set();
      }
      return p[0];
    case rspGetDivertData:
      if (n < 1 + devicelink::DivertData::kSize) return Short(p, n);
      data.assign(p + 1, p + 1 + devicelink::DivertData::kSize);
      return p[0];
    case rspGetCLIPCLIR:
      if (n < 17) return Short(p, n);
      devicelink::UnpackClipClir(p + 1, n - 1, m_ClipClir);
      return p[0];
    case rspGetExternalDiversion:
      if (n < 1) return -1;
      return p[0];
    case rspIdent:
      if (n < 1) return -1;
      m_IdentAnswer.fill(0);
      std::copy(p, p + std::min<uint32_t>(n, kIdentSize), m_IdentAnswer.begin());
      return p[0];
    case rspGetCheckCode:
      if (n < 1) return -1;
      data.assign(p, p + 1);
      return 0;
    case rspGetMisc:
      if (n < 1 || (n < 1 + devicelink::MiscBlock::kSize && p[0] != 0)) return Short(p, n);
      devicelink::UnpackMisc(ZeroFilled<devicelink::MiscBlock::kSize>(p + 1, n - 1).data(),
                             devicelink::MiscBlock::kSize, m_Misc);
      data.assign(p, p + 1);
      return p[0];
    case rspGetRingLock:
      if (n < 41) return Short(p, n);
      std::copy(p, p + 41, m_RingLockAnswer.begin());
      return p[0];
    case rspGetSipRules:
      if (m_FlashDest) std::memcpy(m_FlashDest, p, std::min(n, m_FlashSize));
      return -1;
    case rspGetFlashData:
      if (n < 1) return -1;
      if (m_FlashDest) {
        std::memset(m_FlashDest, 0, m_FlashSize);
        std::memcpy(m_FlashDest, p + 1, std::min(n - 1, m_FlashSize));
      }
      m_FlashDone = 1;
      m_FlashDest = nullptr;  // the read has ended
      m_FlashSize = 0;
      return p[0];
    default:
      return -1;
  }
}

int CVrennYPort::DispatchDeviceMessage(uint8_t /*address*/, uint8_t code, const uint8_t* payload,
                                       uint32_t length) {
  if (code > 0x7F) return HandleIndication(code, payload, length);
  return RejectRequest(code);
}

int CVrennYPort::HandleIndication(uint8_t code, const uint8_t* payload, uint32_t length) {
  switch (code) {
    case indSetHotDialList: {
      // A device that streams records keeps them as records. The end of the
      // list never stands for the answer: taken for a lost answer it would
      // end the read with nothing read.
      const bool record = length >= devicelink::HotDialRecord::kSize && payload[0] < kHotDialEntries;
      if (length >= 1 && (record || payload[0] == devicelink::HotDialRecord::kEndOfList))
        m_HotDialBlockMode.store(kHotDialRecords);
      OnSetHotDialList(payload, length);
      SendConfirm(code, 0);
      return record ? 0 : -1;
    }
    case indUpdateLine:
      if (OnUpdateLine(payload, length) < 0) return -1;  // not stored, not confirmed
      SendConfirm(code, 0);
      return 0;
    case indStatus:
      SendConfirm(code, 0);
      OnStatus(payload, length);
      return -1;
    case indDisconnected:
      SendConfirm(code, 0);
      OnDisconnected(payload, length);
      return -1;
    case indWaitingCall:
      OnWaitingCall(payload, length);
      SendConfirm(code, 0);
      return -1;
    case indNewChargeInformation:
      OnNewChargeInformation(payload, length);  // confirms itself
      return -1;
    case indDiverting:
      OnDiverting(payload, length);
      SendConfirm(code, 0);
      return -1;
    case indExternalDiversion:
      SendConfirm(code, 0);
      OnExternalDiversion(payload, length);
      return -1;
    case indNextUpdBlockReady:
      OnNextUpdBlockReady(payload, length);  // not confirmed
      return -1;
    default:
      SendConfirm(code, kStatusNoHandler);
      return -1;
  }
}

int CVrennYPort::RejectRequest(uint8_t code) {
  SendConfirm(code, kStatusNoHandler);
  return -1;
}

int CVrennYPort::SendConfirm(uint8_t indication_code, uint8_t status) {
  try {
    SendNoRetry(devicelink::AnswerCode(indication_code), &status, 1, 0);
    return 1;
  } catch (const CPortException& e) {
    ReportPortException(e);
    return 0;
  }
}

void CVrennYPort::OnSetHotDialList(const uint8_t* p, uint32_t n) {
  if (n < 1) return;
  const uint8_t index = p[0];
  if (index == devicelink::HotDialRecord::kEndOfList) {
    m_HotDialEnds.fetch_add(1);
    m_PortEvent.Set();
    m_HotDialEndEvent.Set();
    return;
  }
  if (index >= kHotDialEntries) return;
  devicelink::HotDialRecord record;
  if (!devicelink::UnpackHotDialRecord(p, n, record)) return;
  record.index = 0xFF;  // read from the device: counts as unchanged
  platform::MutexLock lock(m_DataLock);
  m_HotDialTable[index] = record;
}

int CVrennYPort::OnUpdateLine(const uint8_t* p, uint32_t n) {
  if (n < 4 || n < 4u + p[0]) return -1;
  const uint32_t ll = p[0];
  const uint32_t offset = (static_cast<uint32_t>(p[1]) << 8) | p[2];
  platform::MutexLock lock(m_DataLock);
  if (!m_FlashDest || offset + ll > 65536 || offset + ll > m_FlashSize) return -1;
  std::memcpy(m_FlashDest + offset, p + 4, ll);
  m_FlashDone = ll < 255 ? 1 : 0;
  if (m_FlashDone) {
    m_FlashDest = nullptr;  // the read has ended
    m_FlashSize = 0;
  }
  return 0;
}

void CVrennYPort::OnStatus(const uint8_t*, uint32_t) {}

void CVrennYPort::OnDisconnected(const uint8_t* p, uint32_t n) {
  devicelink::Disconnected d;
  if (!devicelink::UnpackDisconnected(p, n, d)) return;
  platform::MutexLock lock(m_DataLock);
  m_Disconnect = d;
}

void CVrennYPort::OnWaitingCall(const uint8_t*, uint32_t) {}

void CVrennYPort::OnNewChargeInformation(const uint8_t*, uint32_t) {
  SendConfirm(indNewChargeInformation, 1);
}

void CVrennYPort::OnDiverting(const uint8_t*, uint32_t) {}

void CVrennYPort::OnExternalDiversion(const uint8_t*, uint32_t) {}

void CVrennYPort::OnNextUpdBlockReady(const uint8_t* p, uint32_t n) {
  m_NextBlock.store(n >= 1 ? p[0] : 0xFF);
  m_PortEvent.Set();
}
