// CDeviceLink: the device object. It is the device port with its CAPI part
// (the manufacturer channel, or the remote B-channel call), opens and closes
// the link, identifies the device with the PIN, rebuilds the link after the
// device restarts, and turns the device's charge, status and external-
// diversion indications into records of the configuration data.
//
// The serial variant of the link is not built: on this platform the device is
// reached through CAPI only.
//
// Threads: Connect, Open, Close, Identify, the reconnects and the remote
// connect run on one caller thread at a time (a worker or the update thread)
// and never overlap a request. The indication hooks run on the pipe reader
// thread; the CAPI part's handlers on the CAPI receive thread.
// Lifetime: one instance for the whole run; the destructor closes the link
// before the CAPI part and the port go. The sinks outlive it or are detached.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "devicelink/capi_device_channel.h"
#include "devicelink/device_frame_link.h"
#include "devicelink/device_object_indications.h"
#include "devicelink/device_object_sinks.h"
#include "devicelink/vrenny_port.h"

class CDeviceLink : public CVrennYPort {
 public:
  // Open results.
  static constexpr int kOpened = 0, kNoCapiDevice = 48, kDeclined = 255;
  static constexpr unsigned kProgressNoChannel = 61997;
  static constexpr unsigned kMessageRetry = 10003;
  // Retries of a failed open: the message function answers every question
  // with yes, so the loop needs a bound of its own.
  static constexpr int kMaxOpenRetries = 2;
  static constexpr uint16_t kRemoteReasonPending = 0x3493;

  explicit CDeviceLink(CapiLibraryLoader& loader = CapiLibraryLoader::System());
  ~CDeviceLink() override;

  void SetSinks(devicelink::IDeviceDocument* document, devicelink::IChargeSink* charges,
                devicelink::ICallerSink* callers, devicelink::IExternalDiversionSink* diversion);
  // The library path from the machine scope; false when it is not acceptable.
  bool SetDllPath(const std::string& path) { return m_Capi.SetDllPath(path); }

  // 1 connected, 0 not. The load worker passes (0, 0, 1).
  int Connect(int progress, int noCapi, int capiOnly);
  // 0 open; 1 the pipe failed; 2 its threads failed; 48 no device over CAPI
  // (CAPI only); 255 the user declined another try. A CCapiException from the
  // CAPI application reaches the caller.
  int Open(int progress, int noCapi, int capiOnly);
  virtual void Close();
  // 1 when the device answered the identification with status 0. `out`
  // (nullptr = do not copy) receives the ident text; `pin` nullptr = the
  // stored PIN.
  int Identify(std::string* out, int quiet, const char* pin = nullptr);
  int ProbeIdent();

  bool CapiOpen() { return m_Capi.CCapiApplication::Open(); }
  bool CapiClose() { return m_Capi.CCapiApplication::Close(); }
  bool CapiShutdown() { return m_Capi.Shutdown(); }
  int CapiConnect() { return m_Capi.CapiConnect(); }
  int CloseCapiChannel();
  // 1 when a CAPI controller is present within 25 s (probes 1000 ms apart).
  int WaitCapiReady();
  int ReconnectIfCapi(uint32_t reconnect) override;
  int ReconnectAfterReset(uint32_t extraProbes);
  int ConnectRemote();
  void DisconnectRemote();
  int ReconnectCapi();

  uint32_t GetCapiState() const { return m_Capi.GetState(); }
  bool IsB3() const { return m_Capi.IsB3(); }
  uint16_t GetDisconnectReason() const { return m_Capi.GetLastReason(); }
  CDeviceObjectIndications& Indications() { return m_Indications; }

  // The exchange-forwarding read (4 s pause, request, progress until 20 s).
  int GetExternalDiversion(const std::function<void(int)>& post);
  // Whole seconds since the start of the running (or last) exchange-forwarding
  // read; 0 before the first. Any thread.
  int64_t SecondsSinceStart() const;
  int SaveExternalDiversion();

 protected:
  virtual void OnLinkOpening() {}
  virtual void OnLinkClosed() {}
  virtual void OnSerialOpenFailed() {}
  // Asks with message 10003 whether to try again.
  virtual bool AskRetry();

  void OnStatus(const uint8_t* payload, uint32_t length) override;
  void OnNewChargeInformation(const uint8_t* payload, uint32_t length) override;
  void OnExternalDiversion(const uint8_t* payload, uint32_t length) override;

 private:
  // The CAPI part: the manufacturer channel feeding this port's pipe, and the
  // port's frame link.
  class CapiPart final : public CDeviceCapiChannel, public IDeviceFrameLink {
   public:
    CapiPart(CDeviceLink& owner, CapiLibraryLoader& loader) : CDeviceCapiChannel(loader), m_Owner(owner) {}
    ~CapiPart() override { Shutdown(); }
    bool IsChannelOpen() const override { return GetState() == kOpen; }
    int CapiSendFrame(const uint8_t* frame, uint32_t length, uint32_t connectionIndex) override {
      return CDeviceCapiChannel::CapiSendFrame(frame, length, static_cast<int>(connectionIndex));
    }
    using CCapiApplication::SetState;

   protected:
    int OnManufacturerData(const uint8_t* data, size_t length, uint32_t&, uint32_t&) override {
      return m_Owner.OnManufacturerData(data, static_cast<uint32_t>(length));
    }

   private:
    CDeviceLink& m_Owner;
  };

  void ClosePipe();

  devicelink::IDeviceDocument* m_Document = nullptr;
  devicelink::IExternalDiversionSink* m_Diversion = nullptr;
  int m_RemoteConnection = -1;
  // Clock time (ms) at the start of the exchange-forwarding read; -1 = none yet.
  std::atomic<int64_t> m_ExtDiversionStart{-1};
  CDeviceObjectIndications m_Indications;
  // Last: its receive thread calls into everything above.
  CapiPart m_Capi;
};
