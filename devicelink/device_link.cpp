#include "devicelink/device_link.h"

#include "devicelink/device_codes.h"
#include "devicelink/device_object_diversion_read.h"
#include "platform/clock.h"
#include "platform/output.h"

namespace {

constexpr uint32_t kIdentTimeoutMs = 3000;
constexpr int64_t kCapiReadyWaitMs = 25000;
constexpr uint32_t kCapiReadyPauseMs = 1000;
constexpr int64_t kReconnectGiveUpMs = 30000;
constexpr uint32_t kReconnectPauseMs = 1000;
constexpr uint32_t kRemoteHangUpPauseMs = 20000;
constexpr uint32_t kRemoteCipMask = 1u << 24;

platform::Clock& Clock() {
  return platform::Clock::Default();
}
void Sleep(uint32_t ms) {
  Clock().Sleep(platform::Clock::Duration(ms));
}
int64_t Since(platform::Clock::TimePoint t0) {
  return (Clock().Now() - t0).count();
}

}  // namespace

CDeviceLink::CDeviceLink(CapiLibraryLoader& loader) : m_Capi(*this, loader) {
  SetFrameLink(&m_Capi);
}

CDeviceLink::~CDeviceLink() {
  // The pipe reader calls this object's hooks and the CAPI receive thread
  // writes into the pipe: stop both before any member goes.
  Close();
  m_Capi.Shutdown();
  ClosePipe();
  SetFrameLink(nullptr);
}

void CDeviceLink::SetSinks(devicelink::IDeviceDocument* document, devicelink::IChargeSink* charges,
                           devicelink::ICallerSink* callers, devicelink::IExternalDiversionSink* diversion) {
  m_Document = document;
  m_Diversion = diversion;
  m_Indications.SetSinks(document, charges, callers, diversion);
}

void CDeviceLink::ClosePipe() {
  try {
    if (Pipe().IsOpen() || Pipe().IsBroken()) Pipe().Close();
  } catch (const CPortException&) {
  }
}

bool CDeviceLink::AskRetry() {
  return platform::ShowMessageId(kMessageRetry, 0x20, 0x04) == platform::kIdYes;
}

int CDeviceLink::Connect(int progress, int noCapi, int capiOnly) {
  if (m_Document && m_Document->IsRemoteLink()) {
    if (Pipe().Open() == 0) {
      if (ConnectRemote() && m_Capi.IsB3()) return 1;
    }
    // CAPI goes first: its receive thread writes into the pipe.
    CapiShutdown();
    ClosePipe();
    return 0;
  }
  return Open(progress, noCapi, capiOnly) == kOpened ? 1 : 0;
}

int CDeviceLink::Open(int progress, int noCapi, int capiOnly) {
  OnLinkOpening();
  for (int retries = 0;; ++retries) {
    if (!noCapi && CapiOpen()) {
      const int pipe = Pipe().Open();
      if (pipe != 0) {
        // A failed open releases the CAPI registration too.
        CapiShutdown();
        return pipe;
      }
      if (CapiConnect()) return kOpened;
      if (progress) platform::ShowProgressId(kProgressNoChannel, 15, 0);
      CapiShutdown();
      ClosePipe();
    }
    if (capiOnly) return kNoCapiDevice;
    // No serial transport on this platform: the attempt fails at once, so a
    // retry can only repeat the CAPI attempt, and only so often.
    OnSerialOpenFailed();
    if (noCapi || retries >= kMaxOpenRetries || !AskRetry()) return kDeclined;
  }
}

void CDeviceLink::Close() {
  CommitSettings();
  if (m_Capi.GetState() == CCapiApplication::kUnloaded) {
    try {
      if (Serial().IsOpen()) Serial().Close();
    } catch (const CPortException&) {
    }
  } else {
    if (m_Capi.GetState() > CCapiApplication::kRunning) CloseCapiChannel();
    // A channel close the device did not confirm leaves state 4, at which
    // CapiClose does nothing: the registration would outlive the link and
    // every later connect would fail.
    if (m_Capi.GetState() > CCapiApplication::kRunning) {
      CapiShutdown();
    } else {
      CapiClose();
    }
    ClosePipe();
  }
  OnLinkClosed();
}

int CDeviceLink::CloseCapiChannel() {
  const uint32_t state = m_Capi.GetState();
  if (state < CCapiApplication::kRunning) return 0;
  if (state == CCapiApplication::kOpen && !m_Capi.Close()) return 0;
  if (m_Capi.GetState() == CCapiApplication::kListening) return m_Capi.PermitAutoDisable() ? 1 : 0;
  return 1;
}

int CDeviceLink::Identify(std::string* out, int quiet, const char* pin) {
  SetQuietOnce(quiet != 0);
  const std::string sent = pin ? std::string(pin).substr(0, 4) : GetStoredPin();
  int status;
  try {
    status = Transact(reqIdent, reinterpret_cast<const uint8_t*>(sent.data()),
                      static_cast<uint32_t>(sent.size()), kIdentTimeoutMs);
  } catch (const CPortException& e) {
    ReportPortException(e);
    return 0;
  }
  if (IsPinError(status)) ShowDeviceStatus(status);
  if (status != 0) return 0;
  const std::string text = GetIdentText();
  if (out) *out = text;
  const size_t subtype = text.find("Subtype");
  if (subtype != std::string::npos && text.find("BT", subtype + 7) != std::string::npos) SetBluetoothFlag();
  SetBlockInitResult(0);
  return 1;
}

// The probe asks whether the device answers at all. A device with a PIN
// answers a probe without one with a PIN status, never with 0: that device is
// back too, and the caller identifies it with the PIN.
int CDeviceLink::ProbeIdent() {
  try {
    const int status = SendNoRetry(reqIdent, nullptr, 0, kIdentTimeoutMs);
    return status == 0 || IsPinError(status) ? 1 : 0;
  } catch (const CPortException& e) {
    ReportPortException(e);
    return 0;
  }
}

int CDeviceLink::WaitCapiReady() {
  // The probe loads and unloads the library. A channel close the device did
  // not confirm leaves state 4, which CapiClose skips: shut such a link down
  // first, so the receive thread never polls an unloaded library.
  if (m_Capi.GetState() != CCapiApplication::kUnloaded) CapiShutdown();
  const auto t0 = Clock().Now();
  for (;;) {
    if (m_Capi.LoadDll()) {
      const bool present = m_Capi.IsCapiPresent();
      if (!m_Capi.UnloadDll()) return 0;
      if (present) return 1;
    }
    if (Since(t0) >= kCapiReadyWaitMs) return 0;
    // A pause between probes instead of a busy loop.
    Sleep(kCapiReadyPauseMs);
  }
}

int CDeviceLink::ReconnectIfCapi(uint32_t reconnect) {
  if (m_Capi.GetState() > CCapiApplication::kRunning && reconnect != 0) return ReconnectAfterReset(reconnect);
  return 1;
}

int CDeviceLink::ReconnectAfterReset(uint32_t extraProbes) {
  if (m_Capi.GetState() == CCapiApplication::kOpen) m_Capi.Close();
  m_Capi.PermitAutoDisableForce();
  CapiShutdown();
  ClosePipe();
  Sleep(2000);
  Sleep(5000);
  if (!WaitCapiReady()) return 0;
  try {
    if (!CapiOpen()) return 0;
  } catch (const CCapiException&) {
    return 0;
  }
  if (Pipe().Open() != 0) {
    CapiShutdown();
    return 0;
  }
  const auto t0 = Clock().Now();
  while (!CapiConnect()) {
    Sleep(kReconnectPauseMs);
    if (Since(t0) >= kReconnectGiveUpMs) return 0;
  }
  uint32_t failed = 0;
  while (!ProbeIdent()) {
    if (failed > extraProbes || Since(t0) >= kReconnectGiveUpMs) return 0;
    ++failed;
  }
  return 1;
}

int CDeviceLink::ConnectRemote() {
  if (!CapiOpen()) return 0;
  if (!m_Document || !m_Document->IsRemoteLink()) return 1;
  m_Capi.SetLastReason(kRemoteReasonPending);
  const int index = m_Capi.Connect(m_Document->GetRemoteZiel(), "", kRemoteCipMask, 0, 1, 0);
  if (index < 0) return 0;
  m_RemoteConnection = index;
  SetRemoteConnectionIndex(static_cast<uint32_t>(index));
  m_Capi.SetB3Connection(index);
  m_Capi.SetState(CCapiApplication::kOpen);
  OnLinkOpening();
  return 1;
}

void CDeviceLink::DisconnectRemote() {
  if (m_Capi.IsB3()) {
    m_Capi.Disconnect(m_RemoteConnection);
    m_Capi.ClearB3Connection();
    m_Capi.SetState(CCapiApplication::kRunning);
    OnLinkClosed();
    Sleep(kRemoteHangUpPauseMs);
  }
  CapiClose();
}

int CDeviceLink::ReconnectCapi() {
  if (m_Capi.IsB3()) return 1;
  return CapiConnect();
}

int CDeviceLink::GetExternalDiversion(const std::function<void(int)>& post) {
  m_ExtDiversionStart = Clock().Now().count();
  return devicelink::RunExternalDiversionRead(
      [this] { return Request(reqGetExternalDiversion, nullptr, 0, kDefaultTimeout); }, post);
}

int64_t CDeviceLink::SecondsSinceStart() const {
  const int64_t start = m_ExtDiversionStart.load();
  return start < 0 ? 0 : (Clock().Now().count() - start) / 1000;
}

int CDeviceLink::SaveExternalDiversion() {
  if (m_Diversion) m_Diversion->SaveCopy();
  return 0;
}

void CDeviceLink::OnStatus(const uint8_t* payload, uint32_t length) {
  // The port base has confirmed already.
  m_Indications.OnStatus(payload, length);
}

void CDeviceLink::OnNewChargeInformation(const uint8_t* payload, uint32_t length) {
  m_Indications.OnNewChargeInformation(payload, length);
  SendConfirm(indNewChargeInformation, 0);
}

void CDeviceLink::OnExternalDiversion(const uint8_t* payload, uint32_t length) {
  m_Indications.OnExternalDiversion(payload, length);
}
