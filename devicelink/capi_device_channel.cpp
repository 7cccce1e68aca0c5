/*
 * Moves frames between the program and the telephone system by way of CAPI messages. The sending
 * thread raises the state step by step: a listen request takes it from kRunning to kListening, a
 * manufacturer open from there to kOpen, and CapiSendFrame refuses to send in another state.
 * Received data reaches OnManufacturerData by two paths, each with its own buffer. The sender and
 * the receive thread meet in the atomic B3 flag and index, the connection table under its lock and
 * the data window event.
 */
#include "devicelink/capi_device_channel.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/output.h"

namespace {

constexpr uint32_t kListenCipMask = 0x400;
constexpr uint32_t kListenPauseMs = 2000;
constexpr uint32_t kConnectRetryPauseMs = 1000;
constexpr int64_t kConnectGiveUpMs = 15000;
constexpr uint8_t kOpenData[] = {3, 1, 0, 0};
constexpr uint8_t kCloseData[] = {3, 2, 0, 0};

// The content of a received struct, bounded by its own length.
struct Content {
  const uint8_t* bytes = nullptr;
  size_t length = 0;
};

// A first byte of 0xFF announces a 16-bit length, low byte first: FF 2C 01 means 300 bytes
// starting at s + 3. A null struct yields length 0 with a null pointer, so callers check the
// length before they touch the bytes.
Content StructContent(const uint8_t* s) {
  if (!s) return {};
  if (s[0] == 0xFF) return {s + 3, static_cast<size_t>(s[1] | s[2] << 8)};
  return {s + 1, s[0]};
}

void Sleep(uint32_t ms) {
  platform::Clock::Default().Sleep(platform::Clock::Duration(ms));
}

}  // namespace

CDeviceCapiChannel::CDeviceCapiChannel(CapiLibraryLoader& loader) : CCapiApplication(loader) {}

CDeviceCapiChannel::~CDeviceCapiChannel() {
  // The receive thread calls into this object: stop it while it still exists.
  StopRxThread();
}

int CDeviceCapiChannel::SendListen(uint32_t cipMask) {
  CCapiMessage m(GetApplId());
  m.SetListenReq(NextMessageNumber(), 1, cipMask, 0, 0, nullptr, nullptr);
  return PutMessage(m, kRequestWaitMs);
}

int CDeviceCapiChannel::SendManufacturer(const uint8_t* manuData) {
  CCapiMessage m(GetApplId());
  m.SetManufacturerReq(NextMessageNumber(), kFunction, manuData);
  return PutMessage(m, kRequestWaitMs);
}

bool CDeviceCapiChannel::ForbidAutoDisable() {
  if (GetState() != kRunning || m_enableCount != 0) return false;
  const bool ok = SendListen(kListenCipMask) == 0;
  if (ok) SetState(kListening);
  Sleep(kListenPauseMs);
  return ok;
}

bool CDeviceCapiChannel::PermitAutoDisable() {
  if (m_enableCount != 0) return false;
  const bool ok = GetState() >= kRunning && SendListen(0) == 0;
  // The state drops back even when the listen request failed, so a new ForbidAutoDisable can start
  // from kRunning.
  if (GetState() >= kRunning) SetState(kRunning);
  return ok;
}

bool CDeviceCapiChannel::PermitAutoDisableForce() {
  return PermitAutoDisable();
}

bool CDeviceCapiChannel::Open() {
  if (GetState() != kListening || m_enableCount != 0) return false;
  if (SendManufacturer(kOpenData) != 0) return false;
  SetState(kOpen);
  return true;
}

bool CDeviceCapiChannel::Close() {
  if (GetState() != kOpen || m_enableCount != 0) return false;
  const bool ok = SendManufacturer(kCloseData) == 0;
  SetState(kListening);
  return ok;
}

int CDeviceCapiChannel::SendManufacturerResp(uint32_t messageNumber) {
  if (GetState() < kRunning || m_enableCount != 0) return 0;
  CCapiMessage m(GetApplId());
  m.SetManufacturerResp(messageNumber, 0, kFunction);
  return PutMessage(m, 0);
}

int CDeviceCapiChannel::CapiSendFrame(const uint8_t* frame, size_t length, int connectionIndex) {
  // A channel that is not open (or a remote call the far end cleared) fails
  // the send instead of reporting it as sent.
  if (GetState() != kOpen || m_enableCount != 0) return -3;
  platform::MutexLock wholeFrame(m_frameLock);
  const bool b3 = m_b3.load();
  const size_t chunk = b3 ? kB3Chunk : kManufacturerChunk;
  for (size_t offset = 0; offset < length;) {
    const size_t n = std::min(chunk, length - offset);
    int r;
    if (!b3) {
      uint8_t manuData[3 + 1 + kManufacturerChunk];
      // The length byte counts the word 3, the count byte and the data: a 300-byte frame goes out
      // as 127, 127 and 46 bytes with length bytes 130, 130 and 49.
      manuData[0] = static_cast<uint8_t>(n + 3);
      manuData[1] = 3;
      manuData[2] = 0;
      manuData[3] = static_cast<uint8_t>(n);
      std::memcpy(manuData + 4, frame + offset, n);
      r = SendManufacturer(manuData);
    } else {
      if (m_outstandingDataB3 >= kMaxBDataBlocks && !m_dataWindow.Wait(kRequestWaitMs)) return -2;
      uint32_t ncci = CCapiConnection::kNone;
      {
        platform::MutexLock lock(m_tableLock);
        if (CCapiConnection* e = m_connections.Get(connectionIndex)) ncci = e->ncci;
      }
      // The link can fall while this thread waits for the window; OnConnectionDown then sets the
      // event, and this check ends the send.
      if (!m_b3.load() || ncci == CCapiConnection::kNone) return -3;
      CCapiMessage m(GetApplId());
      m.SetDataB3Req(NextMessageNumber(), ncci, frame + offset, static_cast<uint16_t>(n), 0, 0);
      // Counted before the put because the confirmation can arrive on the receive thread before
      // PutMessage returns; only a failed put, which will get no confirmation, is taken back.
      ++m_outstandingDataB3;
      r = PutMessage(m, kRequestWaitMs);
      if (r == -3) --m_outstandingDataB3;
    }
    if (r != 0) return r;
    offset += n;
  }
  return 0;
}

int CDeviceCapiChannel::HandleManufacturerConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2) {
  if (m.classValue != 0) return -1;
  out1 = m.manufacturerId;
  out2 = 0;
  if (m.function == kFunction) {
    const Content c = StructContent(m.manufacturerData);
    if (c.length < 2) return -1;
    return c.bytes[0] | c.bytes[1] << 8;
  }
  if (m.function == kFunctionAlt) return m.info;
  return -1;
}

int CDeviceCapiChannel::HandleManufacturerInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2) {
  if (m.classValue != 0 || m.function != kFunction) return -1;
  // Answered before the content is checked, so a malformed indication gets its response as well.
  SendManufacturerResp(m.messageNumber);
  m_receiveArea.fill(0);
  const Content c = StructContent(m.manufacturerData);
  if (c.length < 3 || (c.bytes[0] | c.bytes[1] << 8) != 4) return -1;
  const size_t n = c.bytes[2];
  // The check above guarantees at least 3 bytes, so the subtraction cannot wrap; n comes from one
  // byte, at most 255, and fits the 256-byte area.
  if (n > c.length - 3) {
    platform::TraceLog("CDeviceCapiChannel: data indication of %zu bytes in %zu dropped", n, c.length);
    return -1;
  }
  std::memcpy(m_receiveArea.data(), c.bytes + 3, n);
  return OnManufacturerData(m_receiveArea.data(), n, out1, out2);
}

void CDeviceCapiChannel::OnData(const uint8_t* data, uint16_t length, uint16_t) {
  if (!m_b3.load() || length > kB3Buffer) return;
  std::memcpy(m_b3Receive.data(), data, length);
  uint32_t out1 = 0, out2 = 0;
  OnManufacturerData(m_b3Receive.data(), length, out1, out2);
}

int CDeviceCapiChannel::OnManufacturerData(const uint8_t*, size_t, uint32_t&, uint32_t&) {
  return -1;
}

void CDeviceCapiChannel::SetB3Connection(int index) {
  // The index is stored before the flag, so a thread that sees the flag set also finds the index.
  m_b3Index = index;
  m_b3 = true;
}

void CDeviceCapiChannel::ClearB3Connection() {
  m_b3 = false;
  m_b3Index = -1;
}

void CDeviceCapiChannel::OnConnectionDown(uint32_t index) {
  if (!m_b3.load() || m_b3Index.load() != static_cast<int>(index)) return;
  // The far end hung up: the next send fails instead of using the removed
  // connection.
  ClearB3Connection();
  if (GetState() == kOpen) SetState(kRunning);
  m_dataWindow.Set();
}

int CDeviceCapiChannel::CapiConnect() {
  if (GetState() < kRunning || m_enableCount != 0) return 0;
  if (GetState() == kRunning && !ForbidAutoDisable()) return 0;
  if (GetState() == kOpen) return 0;
  const auto t0 = platform::Clock::Default().Now();
  // Each failed round undoes the steps in reverse, restarts the CAPI application and listens
  // again. The time limit is tested only after that, so the call can run past 15 seconds.
  while (!Open()) {
    Close();
    PermitAutoDisable();
    CCapiApplication::Close();
    Sleep(kConnectRetryPauseMs);
    if (CCapiApplication::Open()) ForbidAutoDisable();
    if ((platform::Clock::Default().Now() - t0).count() >= kConnectGiveUpMs) return 0;
  }
  return 1;
}
