// The request engine: one message out, its answer awaited, with tries.
#include "devicelink/vrenny_port.h"

#include "devicelink/device_status.h"
#include "platform/clock.h"
#include "platform/output.h"

namespace {
constexpr int kTries = 3;
constexpr int kRepeatPauseMs = 100;
constexpr uint32_t kSerialWriteWaitMs = 1000;
constexpr unsigned kPortExceptionMessage = 10903;
}  // namespace

CVrennYPort::CVrennYPort() {
  InitState();
  m_QuietOnce.store(0);
  m_SettingsChanged.store(0);
  m_HotDialBlockMode.store(kHotDialModeUnknown);
}

CVrennYPort::~CVrennYPort() {
  // The transports' threads call into this object: stop them before anything
  // of it goes.
  for (CPortBase* port : {static_cast<CPortBase*>(&m_Pipe), static_cast<CPortBase*>(&m_Serial)}) {
    // A destructor must not let an exception out. The try sits inside the loop so that a failed
    // close of the pipe does not keep the serial port from being closed.
    try {
      if (port->IsOpen() || port->IsBroken()) port->Close();
    } catch (const CPortException&) {
    }
  }
}

// Closes while the RxPipe part still exists; once the base destructor runs, virtual calls no
// longer reach this class.
CVrennYPort::RxPipe::~RxPipe() {
  try {
    if (IsOpen() || IsBroken()) Close();
  } catch (const CPortException&) {
  }
}

CVrennYPort::RxSerial::~RxSerial() {
  try {
    if (IsOpen() || IsBroken()) Close();
  } catch (const CPortException&) {
  }
}

// Resets the stored device data under the data lock. The atomics set in the constructor are left
// alone, and the flash destination is only forgotten, not freed.
void CVrennYPort::InitState() {
  platform::MutexLock lock(m_DataLock);
  m_Pin.fill(0);
  m_RingLockAnswer.fill(0);
  m_RingCircuitAnswer.fill(0);
  for (size_t i = 5; i < 9; ++i) m_RingCircuitAnswer[i] = 0xFF;
  m_ClipClir = devicelink::ClipClir{};
  m_IdentAnswer.fill(0);
  m_Misc = devicelink::InitialMiscBlock();
  m_MsnBlock = devicelink::MsnBlock{};
  m_MsnBlock.header = 0xFF;
  m_HotDialArea.fill(0);
  for (auto& e : m_HotDialTable) e = devicelink::HotDialRecord{};  // marker 0xFF
  m_Disconnect = devicelink::Disconnected{};
  m_FlashDest = nullptr;
  m_FlashSize = 0;
  m_FlashDone = 0;
  m_PortEvent.Reset();
}

void CVrennYPort::ResetMiscBlock() {
  platform::MutexLock lock(m_DataLock);
  m_Misc = devicelink::InitialMiscBlock();
}

// Passes the bytes into the pipe, through which Exchange gets its answers on the CAPI path. The
// return value is -1 whether or not there was data.
int CVrennYPort::OnManufacturerData(const uint8_t* data, uint32_t length) {
  if (data && length > 0) m_Pipe.WriteBytes(data, length);
  return -1;
}

// An answer carries the request code with bit 0x40 set, so 0x12 is answered by 0x52. A negative
// request matches nothing.
bool CVrennYPort::AnswersRequest(int request, uint32_t answer) {
  if (request < 0) return false;
  if (answer == (static_cast<uint32_t>(request) | 0x40)) return true;
  // Streamed records stand for the answer of the request that started them.
  if (request == reqGetHotDialList && answer == indSetHotDialList) return true;
  if (request == reqGetFlashData && answer == indUpdateLine) return true;
  return false;
}

// The two failure codes steer Exchange: a refused CAPI send ends the exchange, while a serial
// frame not queued or not written in time lets the next try run. The link is loaded again here
// because it may have become null since Exchange looked.
int CVrennYPort::SendFrame(CPortBase& rx, bool capi, const Bytes& frame) {
  if (capi) {
    IDeviceFrameLink* link = m_pLink.load();
    if (!link) return kResultSendRefused;
    return link->CapiSendFrame(frame.data(), static_cast<uint32_t>(frame.size()), m_RemoteIndex.load()) == 0
               ? 0
               : kResultSendRefused;
  }
  auto message = rx.QueueWrite(frame.data(), static_cast<uint32_t>(frame.size()));
  if (!message) return kResultNoAnswer;
  return message->Wait(kSerialWriteWaitMs) ? 0 : kResultNoAnswer;
}

// CAPI path: every try waits (t + 1) x time-out and pauses 100 ms after a
// silent wait. Serial path: the time-out is not multiplied and a frame not
// written within 1000 ms costs the try.
int CVrennYPort::Exchange(uint8_t code, const uint8_t* payload, uint32_t length, uint32_t timeout_ms,
                          uint8_t address, int tries, bool multiply, bool pause) {
  IDeviceFrameLink* link = m_pLink.load();
  const bool capi = link && link->IsChannelOpen();
  if (!capi && !m_Serial.IsOpen()) return kResultNoLink;
  // Answers come back through the pipe: without its reader the link is deaf.
  if (capi && !m_Pipe.IsOpen()) return kResultNoLink;
  // On serial the same port sends and receives; on CAPI rx is just the receiving pipe and the link
  // does the sending.
  CPortBase& rx = capi ? static_cast<CPortBase&>(m_Pipe) : static_cast<CPortBase&>(m_Serial);
  if (!capi) multiply = pause = false;

  Bytes frame;  // this send's own copy, repeated unchanged on every try
  if (!m_Codec.BuildFrameCopy(address, code, payload, length, frame)) return kResultFrameBuild;

  if (timeout_ms == 0) {
    // Nothing is awaited, so nothing of a waiting request is touched.
    for (int t = 0; t < tries; ++t) {
      // A CAPI send returns after the first try, refused or not; serial repeats until a frame is
      // written or the tries run out.
      const int sent = SendFrame(rx, capi, frame);
      if (capi || sent == 0) return sent;
    }
    return kResultNoAnswer;
  }

  m_LastAnswerCode = 0;
  m_LastAnswerData.clear();
  int result = kResultNoAnswer;
  for (int t = 0; t < tries; ++t) {
    // The wait is armed before sending, so an answer that arrives at once is not missed.
    rx.BeginAwait(code);
    const int sent = SendFrame(rx, capi, frame);
    if (sent == kResultSendRefused) {
      rx.EndAwait();
      return kResultSendRefused;
    }
    if (sent != 0) continue;  // serial frame not written: next try
    // With 500 ms and three silent tries, Transact over CAPI waits 500, 1000 and 1500 ms plus
    // three pauses of 100, 3300 ms in all; over serial it waits 500 each time.
    const uint32_t wait = multiply ? static_cast<uint32_t>(t + 1) * timeout_ms : timeout_ms;
    int answer = kResultNoAnswer;
    uint32_t answer_code = 0;
    Bytes data;
    if (rx.WaitResponse(wait) && rx.TakeAnswer(answer, answer_code, data)) {
      result = answer;
      m_LastAnswerCode = answer_code;
      m_LastAnswerData = std::move(data);
    } else if (pause) {
      platform::Clock::Default().Sleep(std::chrono::milliseconds(kRepeatPauseMs));
    }
    // A device error is an answer too and ends the tries.
    if (result != kResultNoAnswer) break;
  }
  rx.EndAwait();
  return result;
}

int CVrennYPort::Transact(uint8_t code, const uint8_t* payload, uint32_t length, uint32_t timeout_ms,
                          uint8_t address, uint32_t /*wait*/) {
  return Exchange(code, payload, length, timeout_ms, address, kTries, true, true);
}

// Sends once; a missing link is thrown as kNotOpen here, whereas Transact returns it as
// kResultNoLink.
int CVrennYPort::SendNoRetry(uint8_t code, const uint8_t* payload, uint32_t length, uint32_t timeout_ms,
                             uint8_t address, uint32_t /*wait*/) {
  const int result = Exchange(code, payload, length, timeout_ms, address, 1, false, false);
  if (result == kResultNoLink) throw CPortException(CPortException::kNotOpen);
  return result;
}

int CVrennYPort::Request(uint8_t code, const uint8_t* payload, uint32_t length, uint32_t timeout_ms,
                         uint8_t address, uint32_t wait) {
  // Reading the flag clears it, so it covers this one request even if that succeeds. It does not
  // silence port exceptions.
  const bool quiet = m_QuietOnce.exchange(0) != 0;
  int status;
  try {
    status = Transact(code, payload, length, timeout_ms, address, wait);
  } catch (const CPortException& e) {
    ReportPortException(e);
    return 0;
  }
  if (status == 0) return 1;
  if (!quiet) ShowDeviceStatus(status);
  return 0;
}

int CVrennYPort::ShowDeviceStatus(int result) {
  // The namespace qualifier is needed: unqualified, the name would find this member and recurse
  // without end.
  return devicelink::ShowDeviceStatus(result);
}

// Exceptions with a code other than kNotOpen show nothing; Request still returns 0 for them.
void CVrennYPort::ReportPortException(const CPortException& e) {
  if (e.m_Code == CPortException::kNotOpen)
    platform::ShowMessageId(kPortExceptionMessage, devicelink::kIconExclamation);
}

int CVrennYPort::ReconnectIfCapi(uint32_t /*reconnect*/) {
  return 1;
}
