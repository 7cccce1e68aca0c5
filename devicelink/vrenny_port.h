// The device port: the request engine of the device protocol and one method
// per configuration block, with the port's stored copies of the blocks.
//
// Bytes out: every frame is built into storage of the send's own and handed to
// the IDeviceFrameLink (the CAPI channel) or, when only the serial transport
// is open, to its writer thread. Bytes in: the channel writes the received
// bytes into the pipe transport (OnManufacturerData); the pipe's reader thread
// feeds them one by one to OnRxByte, which decodes frames, parses answers into
// the stored copies, handles the device's indications and hands the awaited
// answer to the waiting request.
//
// Threads: the block methods and the engine run on the caller's thread and
// block it until the answer or the last time-out; one transaction at a time is
// assumed. OnRxByte and the handlers run on the pipe reader thread. Stored
// copies are guarded by one lock, so getters may run on any thread.
// Lifetime: the port closes its transports in its destructor; the frame link
// must outlive the port or be detached with SetFrameLink(nullptr).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "devicelink/device_codes.h"
#include "devicelink/device_frame_link.h"
#include "devicelink/frame_codec.h"
#include "devicelink/payloads.h"
#include "devicelink/pipe_port.h"
#include "devicelink/serial_port.h"
#include "platform/mutex.h"
#include "platform/win_sync.h"

class CVrennYPort {
 public:
  using U32x4 = std::array<uint32_t, 4>;
  using Bytes = std::vector<uint8_t>;
  static constexpr uint32_t kDefaultTimeout = 3000;
  static constexpr uint32_t kSettingsTimeout = 8000;
  static constexpr uint32_t kStreamTimeout = 15000;
  // The device sends an indication again when it has no confirmation after
  // 3 s: a streamed speed-dial list that lost a record shows it within this.
  static constexpr uint32_t kRepeatWindow = 3500;
  static constexpr size_t kChargeScoreSize = 611;
  static constexpr size_t kChargeScoreAnswer = 227;
  static constexpr size_t kHotDialEntries = 100;
  static constexpr size_t kHotDialAreaSize = 2000;
  static constexpr size_t kHotDialBlockOffset = 1000;
  static constexpr size_t kIdentSize = 257;

  CVrennYPort();
  virtual ~CVrennYPort();
  CVrennYPort(const CVrennYPort&) = delete;
  CVrennYPort& operator=(const CVrennYPort&) = delete;

  // ---- Wiring ----
  void SetFrameLink(IDeviceFrameLink* link) { m_pLink.store(link); }
  CPipePort& Pipe() { return m_Pipe; }
  CSerialPort& Serial() { return m_Serial; }
  CFrameCodec& Codec() { return m_Codec; }
  // Received CAPI bytes: written into the pipe (the reader thread decodes
  // them). Always -1: nothing is handed to a sender directly.
  int OnManufacturerData(const uint8_t* data, uint32_t length);
  void SetRemoteConnectionIndex(uint32_t index) { m_RemoteIndex.store(index); }

  // ---- Engine ----
  // Status: 0, a device status, or a negative transport result.
  int Transact(uint8_t code, const uint8_t* payload, uint32_t length, uint32_t timeout_ms,
               uint8_t address = kDeviceAddress, uint32_t wait = 1);
  // One try, no pause; raises CPortException(1) when no link is open. With
  // time-out 0 nothing is awaited and an answer already delivered to a
  // waiting request stays in place.
  int SendNoRetry(uint8_t code, const uint8_t* payload, uint32_t length, uint32_t timeout_ms,
                  uint8_t address = kDeviceAddress, uint32_t wait = 1);
  // 1 when the status is 0, else 0 (reported unless quiet).
  int Request(uint8_t code, const uint8_t* payload, uint32_t length, uint32_t timeout_ms,
              uint8_t address = kDeviceAddress, uint32_t wait = 1);
  void SetQuietOnce(bool quiet = true) { m_QuietOnce.store(quiet ? 1 : 0); }
  // Code and parsed data of the last completed transaction (requesting thread).
  uint32_t LastAnswerCode() const { return m_LastAnswerCode; }
  const Bytes& LastAnswerData() const { return m_LastAnswerData; }

  // ---- Block requests (1 success, 0 failure) ----
  int GetPreferedDialtone(U32x4& out);
  int GetCallWaitingTone(U32x4& out);
  int GetRingCircuit(U32x4& flags, U32x4& values);
  int GetHotDialList(std::array<devicelink::HotDialRecord, kHotDialEntries>& out);
  int GetDivertData(std::array<std::string, 4>& numbers, U32x4& types, int count = 4);
  int GetCLIPCLIR(U32x4& clip, U32x4& clir, U32x4& busy_on_busy, U32x4& colr);
  int GetChargeScore(std::array<uint8_t, kChargeScoreSize>& out);
  int GetMisc(devicelink::PerPort& tone_type, devicelink::PerPort& ring_type, devicelink::PerPort& flash_type,
              devicelink::PerPort& charge_pulse, devicelink::PerPort& sms, std::string* call_through_msn,
              std::string* call_through_caller);
  int GetISDNMisc(U32x4& cip_value, U32x4& cip_mask, U32x4& lcr);
  int GetRingLock(std::array<uint8_t, 41>& out);
  // The data arrive later on the reader thread; poll IsFlashDataDone. The
  // destination must stay valid until the read ends: done, failed, or
  // EndFlashDataRead() returned.
  int GetFlashData(uint8_t selector, uint8_t* destination, uint32_t size);
  void EndFlashDataRead();
  // reqGetMSN [1]. The stored MSN block is the device's (header below 255) or
  // marked with header 255, in which case `per_port` receives the numbers.
  int GetMsnAnswer(devicelink::PortNumbers* per_port);

  int SetMSN(const devicelink::MsnBlock& block);
  int SetMsn240(const devicelink::PortNumbers& numbers);
  int SetPreferedDialtone(const U32x4& values);
  int SetCallWaitingTone(const U32x4& values);
  int SetRingCircuit(const U32x4& flags, const U32x4& values);
  // The speed-dial list's 2000-byte number block (block mode sends offset 1000).
  int SetHotDialList(const uint8_t* number_block);
  int SetDivertData(const std::array<std::string, 4>& numbers, const U32x4& types, int count = 4);
  int SetCLIPCLIR(const U32x4& clip, const U32x4& clir, const U32x4& busy_on_busy, const U32x4& colr);
  int SetExternalDiversion(const std::string& msn, const std::string& target, uint32_t pattern,
                           uint32_t first_wait_ms);
  int SendExternalDiversionRecord(const std::string& msn, const std::string& text, uint8_t kind,
                                  uint32_t wait_with_msn_ms, uint32_t wait_without_msn_ms);
  int SendSettings(uint8_t mode, uint32_t value = 0);
  int CommitSettings();
  int SetMisc(const devicelink::PerPort& tone_type, const devicelink::PerPort& ring_type,
              const devicelink::PerPort& flash_type, const devicelink::PerPort& charge_pulse,
              const devicelink::PerPort& sms, const std::string* call_through_msn,
              const std::string* call_through_caller);
  int SetISDNMisc(const U32x4& cip_value, const U32x4& cip_mask, const U32x4& lcr);
  int SetRingLock(const devicelink::RingLockBlock& block);
  int InitUpdate(uint8_t type);
  int InitUpdateQuiet(uint8_t type);
  int UpdateLine(const uint8_t* record, uint32_t length);
  int ResetController(uint32_t reconnect);
  int WaitNextUpdBlockReady();

  // ---- Accessors ----
  void SetPin(const char* pin);
  static bool IsPinError(int status) { return status == 12 || status == 13 || status == 14; }
  static int ShowDeviceStatus(int result);
  bool IsFlashDataDone() const;
  bool IsHotDialBlockMode() const { return m_HotDialBlockMode.load() == kHotDialBlocks; }
  bool IsHotDialModeKnown() const { return m_HotDialBlockMode.load() != kHotDialModeUnknown; }
  // Asks the device for its speed-dial list when its mode is not known yet
  // (the list then replaces the port's table); 1 when the mode is known.
  int LearnHotDialMode();
  std::array<devicelink::HotDialRecord, kHotDialEntries> GetHotDialTable() const;
  void SetHotDialEntry(size_t index, const devicelink::HotDialRecord& entry);
  devicelink::MsnBlock GetMsnBlock() const;
  bool IsBluetoothDevice() const { return m_Bluetooth.load() != 0; }
  bool IsSettingsChanged() const { return m_SettingsChanged.load() != 0; }
  std::string GetIdentText() const;
  std::array<uint8_t, 1000> GetHotDialBlock() const;  // the last block-mode answer's 800 bytes, zero-padded
  devicelink::Disconnected GetDisconnectValues() const;
  uint32_t GetBlockInitResult() const { return m_BlockInitResult.load(); }
  // For the identification of the device object.
  std::string GetStoredPin() const {
    platform::MutexLock lock(m_DataLock);
    return std::string(m_Pin.data());
  }
  void SetBluetoothFlag() { m_Bluetooth.store(1); }
  void SetBlockInitResult(uint32_t value) { m_BlockInitResult.store(value); }

  // ---- Receive side (pipe reader thread) ----
  // One received byte: >= 0 an answer for the waiting request, -1 nothing, -5 a
  // bad frame.
  virtual int OnRxByte(uint8_t byte, uint32_t& code, Bytes& data);
  int DispatchFrame(uint8_t address, uint8_t code, const uint8_t* payload, uint32_t length,
                    uint32_t& out_code, Bytes& out_data);
  int DispatchAnswer(uint8_t address, uint8_t code, const uint8_t* payload, uint32_t length,
                     uint32_t& out_code, Bytes& out_data);
  int DispatchDeviceMessage(uint8_t address, uint8_t code, const uint8_t* payload, uint32_t length);
  int SendConfirm(uint8_t indication_code, uint8_t status);
  // Whether an answer with `answer` completes the request `request`: its
  // response or confirmation code, or a streamed record that stands for it.
  static bool AnswersRequest(int request, uint32_t answer);

 protected:
  void InitState();
  void ResetMiscBlock();
  int ParseResponse(uint8_t code, const uint8_t* payload, uint32_t length, Bytes& out_data);
  int ParseConfirm(uint8_t code, const uint8_t* payload, uint32_t length, Bytes& out_data);
  virtual int HandleIndication(uint8_t code, const uint8_t* payload, uint32_t length);
  int RejectRequest(uint8_t code);

  // Indication hooks (reader thread). The base confirms as the protocol wants;
  // the device object overrides the ones it handles.
  virtual void OnSetHotDialList(const uint8_t* payload, uint32_t length);
  virtual int OnUpdateLine(const uint8_t* payload, uint32_t length);
  virtual void OnStatus(const uint8_t* payload, uint32_t length);
  virtual void OnDisconnected(const uint8_t* payload, uint32_t length);
  virtual void OnWaitingCall(const uint8_t* payload, uint32_t length);
  virtual void OnNewChargeInformation(const uint8_t* payload, uint32_t length);
  virtual void OnDiverting(const uint8_t* payload, uint32_t length);
  virtual void OnExternalDiversion(const uint8_t* payload, uint32_t length);
  virtual void OnNextUpdBlockReady(const uint8_t* payload, uint32_t length);

  // Reports a caught port exception (message 10903 for "nothing open").
  virtual void ReportPortException(const CPortException& e);
  // After a controller reset: 1 when the link is back (the connect logic
  // overrides this).
  virtual int ReconnectIfCapi(uint32_t reconnect);

  CWinEvent m_PortEvent{false, true};
  // Set by every end of the speed-dial list (auto reset), which are counted.
  CWinEvent m_HotDialEndEvent{false, false};
  std::atomic<uint32_t> m_HotDialEnds{0};
  // Frames the decoder threw away: each may have been a speed-dial record.
  std::atomic<uint32_t> m_BadFrames{0};

 private:
  // After the end of a streamed list: true when the device sends the end
  // again, having missed a confirmation for a record it sent.
  bool HotDialEndRepeated(const std::array<bool, kHotDialEntries>& known, uint32_t bad_frames, uint32_t ends);
  bool MissesKnownHotDial(const std::array<bool, kHotDialEntries>& known) const;
  // Transports whose byte handler is this port.
  class RxPipe final : public CPipePort {
   public:
    explicit RxPipe(CVrennYPort& owner) : m_Owner(owner) {}
    ~RxPipe() override;
    int OnRxByte(uint8_t byte, uint32_t& code, std::vector<uint8_t>& data) override {
      return m_Owner.OnRxByte(byte, code, data);
    }
    bool AnswerMatches(int awaited, uint32_t code) const override { return AnswersRequest(awaited, code); }

   private:
    CVrennYPort& m_Owner;
  };
  class RxSerial final : public CSerialPort {
   public:
    explicit RxSerial(CVrennYPort& owner) : CSerialPort(1, 19200, 1, false, 0), m_Owner(owner) {}
    ~RxSerial() override;
    int OnRxByte(uint8_t byte, uint32_t& code, std::vector<uint8_t>& data) override {
      return m_Owner.OnRxByte(byte, code, data);
    }
    bool AnswerMatches(int awaited, uint32_t code) const override { return AnswersRequest(awaited, code); }

   private:
    CVrennYPort& m_Owner;
  };

  int Exchange(uint8_t code, const uint8_t* payload, uint32_t length, uint32_t timeout_ms, uint8_t address,
               int tries, bool multiply, bool pause);
  int SendFrame(CPortBase& rx, bool capi, const Bytes& frame);
  int RequestBytes(uint8_t code, const Bytes& payload, uint32_t timeout_ms = kDefaultTimeout) {
    return Request(code, payload.data(), static_cast<uint32_t>(payload.size()), timeout_ms);
  }
  int SetWrite(uint8_t code, const Bytes& payload);

  std::atomic<IDeviceFrameLink*> m_pLink{nullptr};
  CFrameCodec m_Codec;
  std::atomic<uint32_t> m_RemoteIndex{0};

  // Requesting thread only.
  uint32_t m_LastAnswerCode = 0;
  Bytes m_LastAnswerData;

  std::atomic<uint32_t> m_QuietOnce{0};
  std::atomic<uint8_t> m_SettingsChanged{0};
  // The form the device stores its speed dials in, known only from its own
  // answer: a list sent in a form the device does not store is lost.
  static constexpr uint8_t kHotDialRecords = 0, kHotDialBlocks = 1, kHotDialModeUnknown = 2;
  std::atomic<uint8_t> m_HotDialBlockMode{kHotDialModeUnknown};
  std::atomic<uint32_t> m_BlockInitResult{0};
  std::atomic<uint32_t> m_Bluetooth{0};
  std::atomic<uint8_t> m_NextBlock{0xFF};
  uint32_t m_ComPortCount = 0;

  // Stored copies, written on the reader thread, read by the requesters.
  mutable platform::Mutex m_DataLock;
  devicelink::Disconnected m_Disconnect GUARDED_BY(m_DataLock);
  std::array<uint8_t, 41> m_RingLockAnswer GUARDED_BY(m_DataLock){};
  std::array<uint8_t, 9> m_RingCircuitAnswer GUARDED_BY(m_DataLock){};
  devicelink::ClipClir m_ClipClir GUARDED_BY(m_DataLock);  // document form
  std::array<uint8_t, kIdentSize> m_IdentAnswer GUARDED_BY(m_DataLock){};
  devicelink::MiscBlock m_Misc GUARDED_BY(m_DataLock);  // device form
  devicelink::MsnBlock m_MsnBlock GUARDED_BY(m_DataLock);
  std::array<uint8_t, kHotDialAreaSize> m_HotDialArea GUARDED_BY(m_DataLock){};
  std::array<devicelink::HotDialRecord, kHotDialEntries> m_HotDialTable GUARDED_BY(m_DataLock){};
  std::array<char, 5> m_Pin GUARDED_BY(m_DataLock){};
  uint8_t* m_FlashDest GUARDED_BY(m_DataLock) = nullptr;
  uint32_t m_FlashSize GUARDED_BY(m_DataLock) = 0;
  uint32_t m_FlashDone GUARDED_BY(m_DataLock) = 0;

  // Last: the transports' threads call into everything above.
  RxSerial m_Serial{*this};
  RxPipe m_Pipe{*this};
};
