// CCapiApplication: this program's CAPI 2.0 application. It binds libcapi20 by
// name at run time, registers, runs a receive thread that dispatches every
// confirmation and indication to a virtual handler, sends messages and waits
// for their confirmation, and keeps the table of B-channel connections for the
// remote variant of the device link.
//
// Threads: Open, Close, Shutdown, PutMessage (waiting), Connect and Disconnect
// run on one caller thread at a time (a worker); the handlers run on the
// receive thread, which puts its responses without waiting. Encoding and
// putting are serialised per application, and each put encodes into a buffer
// of its own. The receive thread is joined before Close returns and before the
// object goes; a derived class must call Shutdown in its own destructor.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "devicelink/capi_connection_table.h"
#include "devicelink/capi_exception.h"
#include "devicelink/capi_message.h"
#include "platform/capi_library.h"
#include "platform/mutex.h"
#include "platform/win_sync.h"

class CCapiApplication {
 public:
  // States of the link (the channel adds 4 and 5).
  enum : uint32_t { kUnloaded = 0, kLoaded = 1, kRegistered = 2, kRunning = 3, kListening = 4, kOpen = 5 };
  // The state's name for traces and test output ("unknown" for others).
  static const char* StateName(uint32_t state);
  static constexpr uint32_t kQueueEmpty = 0x1104;
  static constexpr uint32_t kNotInstalled = 0x1109;
  static constexpr size_t kSendBuffer = 3072;
  static constexpr uint16_t kRejectIgnore = 1;  // CONNECT_RESP: ignore the call
  static constexpr unsigned kMaxLogicalConnections = 2, kMaxBDataBlocks = 7, kMaxBDataLength = 2048;
  static constexpr const char* kDefaultLibrary = "libcapi20.so.3";

  explicit CCapiApplication(CapiLibraryLoader& loader = CapiLibraryLoader::System());
  virtual ~CCapiApplication();
  CCapiApplication(const CCapiApplication&) = delete;
  CCapiApplication& operator=(const CCapiApplication&) = delete;

  // Takes the library path ("User"/"CapiDLL" from the machine scope) only when
  // IsAcceptableCapiLibraryPath holds; false leaves the path as it was.
  bool SetDllPath(const std::string& path);
  const std::string& GetDllPath() const { return m_dllPath; }
  bool LoadDll();
  bool UnloadDll() EXCLUDES(m_putLock);
  bool IsCapiPresent();
  unsigned GetControllerCount();
  // True at state 3; false (and nothing changed) when already registered.
  // Throws CCapiException (1) when the receive thread cannot be started (the
  // registration is released first).
  bool Open();
  bool Close() EXCLUDES(m_putLock);
  bool Shutdown() EXCLUDES(m_putLock);
  virtual void StopRxThread();
  std::string CheckManufacturer();

  // 0 (no wait), the handler result of the matching confirmation, -1 time-out,
  // -3 put failed.
  int PutMessage(CCapiMessage& message, uint32_t waitMs);
  // Connection index >= 0; -1 no called number; -2 no B3 connection within
  // 10000 ms; -3 the put failed. Numbers are digit strings.
  int Connect(const std::string& called, const std::string& calling, uint32_t cipMask, uint16_t b1,
              uint16_t b2, uint16_t b3);
  bool Disconnect(int index);

  uint32_t GetState() const { return m_state.load(); }
  uint16_t GetApplId() const { return m_applId.load(); }
  uint16_t GetLastReason() const { return m_lastReason.load(); }
  void SetLastReason(uint16_t reason) { m_lastReason = reason; }
  // The receive thread's remembered error (0x1109 when CAPI went away).
  uint32_t GetRxError() const { return m_rxError.load(); }

  virtual std::string GetManufacturerName() { return ""; }
  virtual std::string GetManufacturerPrefix() { return ""; }

 protected:
  // Handlers: (message, out 1, out 2) -> result; -1 = nothing to hand over.
  virtual int HandleConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleAlertConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual bool OnIdle(uint32_t idleCounter);
  virtual int OnMessage(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual void OnError(uint32_t error);
  virtual int HandleConnectActiveInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleConnectB3ActiveInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleConnectB3Conf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleConnectB3Ind(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleConnectB3T90ActiveInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleConnectConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleConnectInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual void OnData(const uint8_t* data, uint16_t length, uint16_t handle);
  virtual int HandleDataB3Conf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleDataB3Ind(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleDisconnectB3Conf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleDisconnectB3Ind(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleDisconnectConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleDisconnectInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleFacilityConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleFacilityInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleInfoConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleInfoInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleListenConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleManufacturerConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleManufacturerInd(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleResetB3Conf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleResetB3Ind(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  virtual int HandleSelectBProtocolConf(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  // Called on the receive thread when connection `index` lost its B3 link or
  // was cleared by the far end or the exchange.
  virtual void OnConnectionDown(uint32_t index);

  int HandleUnknown(CCapiMessage& m, uint32_t& out1, uint32_t& out2);
  void SetState(uint32_t state) { m_state = state; }
  uint16_t NextBaseMessageNumber() { return m_baseMessageNumber++; }

  // DATA_B3 window: requests sent and not yet confirmed.
  std::atomic<uint32_t> m_outstandingDataB3{0};
  // Automatic-reset events: a wait takes the signal it was released by.
  CWinEvent m_b3Disconnected{false, false};
  CWinEvent m_b3Active{false, false};
  CWinEvent m_connectActive{false, false};
  CWinEvent m_disconnected{false, false};
  CWinEvent m_dataWindow{false, false};
  // Guards the connection table (changed by the receive thread and by
  // Connect and Disconnect).
  platform::Mutex m_tableLock;
  CCapiConnectionTable m_connections GUARDED_BY(m_tableLock);
  uint16_t m_acceptB1 = 0, m_acceptB2 = 0, m_acceptB3 = 0;

 private:
  void RxThread();
  // Encodes and puts one message under the put lock; false when that failed.
  bool Put(CCapiMessage& message) EXCLUDES(m_putLock);
  // Hands a confirmation's result to the waiting put it belongs to.
  void Deliver(const CCapiMessage& m, int result, uint32_t out1, uint32_t out2);
  void DeliverError();

  CapiLibraryLoader& m_loader;
  std::atomic<uint16_t> m_applId{0};
  std::atomic<uint16_t> m_lastReason{0};
  std::atomic<uint32_t> m_state{kUnloaded};
  std::atomic<uint32_t> m_rxError{0};
  std::atomic<uint16_t> m_baseMessageNumber{0x8000};

  // The wait of one put for its confirmation (the waiting sender against the
  // receive thread's Deliver).
  platform::Mutex m_resultLock;
  platform::CondVar m_resultReady;
  bool m_pending GUARDED_BY(m_resultLock) = false;
  uint32_t m_pendingCommand GUARDED_BY(m_resultLock) = 0;
  uint32_t m_pendingNumber GUARDED_BY(m_resultLock) = 0;
  bool m_ready GUARDED_BY(m_resultLock) = false;
  int m_handlerResult GUARDED_BY(m_resultLock) = -1;
  uint32_t m_handlerOut1 GUARDED_BY(m_resultLock) = 0;
  uint32_t m_handlerOut2 GUARDED_BY(m_resultLock) = 0;

  platform::Mutex m_senderLock;  // one waiting sender at a time
  platform::Mutex m_putLock;     // encode and put, per application

  std::atomic<bool> m_abort{false};
  platform::Mutex m_abortLock;
  platform::CondVar m_abortSignal;
  std::thread m_rxThread;

  void* m_module = nullptr;
  CapiFunctions m_fn;
  std::string m_dllPath = kDefaultLibrary;
  std::string m_manufacturer;
};
