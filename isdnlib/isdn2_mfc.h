// CIsdn2Mfc: the library bound to a CAPI implementation (libcapi20 by
// default), with the signal thread, semaphore-paced polling, the data queues
// and delivery of events as messages to a notify window.
//
// The owner's thread calls everything except what the signal thread calls:
// CAPI_WAIT_FOR_SIGNAL, OnSignal, OnSignalError and the semaphore. The signal
// thread is joined before the object goes away. The notify window must outlive
// its registration (set and clear it with SetNotifyWindow).
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "isdnlib/capi_binding.h"
#include "isdnlib/data_queue.h"
#include "isdnlib/isdn2.h"
#include "isdnlib/isdn_notify.h"
#include "platform/mutex.h"
#include "platform/win_sync.h"

class CSignalTable;

class CIsdn2Mfc : public CIsdn2 {
 public:
  // How long the signal thread waits for the semaphore or for CAPI before it
  // re-checks whether it should stop.
  static constexpr std::chrono::milliseconds kSignalWaitSlice{100};
  // How long DeactivateSignal waits for the thread to end.
  static constexpr std::chrono::milliseconds kSignalStopTimeout{6000};
  static constexpr int kThreadPriorityHighest = 2;

  explicit CIsdn2Mfc(CapiBinding& binding = LibCapi20(), CSignalTable* table = nullptr);
  ~CIsdn2Mfc() override;

  // CCapiInterface over the binding.
  WORD CAPI_REGISTER(DWORD msgBufSize, DWORD maxConnections, DWORD maxBDataBlocks, DWORD maxBDataLen,
                     WORD* appId) override;
  WORD CAPI_RELEASE(WORD appId) override;
  WORD CAPI_PUT_MESSAGE(WORD appId, BYTE* message) override;
  WORD CAPI_GET_MESSAGE(WORD appId, CAPIMSG* message) override;
  WORD CAPI_INSTALLED() override;
  WORD CAPI_GET_PROFILE(BYTE* buffer, WORD controller) override;
  WORD CAPI_GET_MANUFACTURER(char* buffer) override;
  WORD CAPI_GET_VERSION(DWORD* capiMajor, DWORD* capiMinor, DWORD* manuMajor, DWORD* manuMinor) override;
  WORD CAPI_GET_SERIAL_NUMBER(char* buffer) override;
  // Signal thread: 0 when a message waits, kQueueEmpty after one wait slice.
  WORD CAPI_WAIT_FOR_SIGNAL(WORD appId);

  WORD Register(WORD maxB3Blocks, WORD maxB3DataLen, BYTE controller, bool internal) override;
  WORD Release() override;
  int Listen(const char* calling, DWORD cipMask, DWORD infoMask) override;

  bool IsReceiveQueueEmpty() const override { return m_ReceiveQueue.IsEmpty(); }
  int GetReceiveQueueCount() const override { return m_ReceiveQueue.GetCount(); }
  bool IsSendQueueEmpty() const override { return m_SendQueue.IsEmpty(); }
  int GetSendQueueCount() const override { return m_SendQueue.GetCount(); }
  bool IsConfirmQueueEmpty() const override { return m_ConfirmQueue.IsEmpty(); }
  int GetConfirmQueueCount() const override { return m_ConfirmQueue.GetCount(); }

  WORD DoPoll(WORD* count) override;

  virtual bool ActivateSignal(DWORD param) { return ActivateSignalEx(kThreadPriorityHighest, param); }
  virtual bool ActivateSignalEx(int priority, DWORD param);
  virtual bool DeactivateSignal(WORD appId);
  virtual bool DeactivateSignal();
  virtual bool IsSignalActive();
  virtual void OnSignal(DWORD param);
  virtual void OnSignalError(int kind, WORD result);
  virtual DWORD GetPendingSignalCount();
  virtual bool GetData(std::string& text, WORD& handle, WORD& flags);
  virtual bool GetData(const BYTE*& data, WORD& length, WORD& handle, WORD& flags);
  virtual bool UngetData(const BYTE* data, WORD length, WORD handle, WORD flags);
  virtual bool PutData(const std::string& data, WORD handle, WORD flags);
  virtual void ClearDataQueues();
  virtual std::string FormatCallingNumber(bool withPrefix);
  virtual std::string GetRemoteNumber();
  virtual std::string GetManufacturerText();
  virtual std::string GetVersionText();
  virtual std::string GetSerialNumberText();

  void SetNotifyWindow(CIsdnNotifyWindow* window) { m_pNotifyWnd = window; }
  CIsdnNotifyWindow* GetNotifyWindow() const { return m_pNotifyWnd.load(); }
  DWORD GetSignalsReceived() const { return m_nSignalsReceived.load(); }
  DWORD GetSignalsHandled() const { return m_nSignalsHandled.load(); }

  // What the signal thread calls for a signal and for a CAPI error. They make
  // no virtual call, so an object may be destroyed while its thread still
  // runs (the destructor joins it); OnSignal and OnSignalError do the same.
  void SignalArrived();
  void SignalFailed(int kind, WORD result);

  // The poll semaphore: count 0 or 1, never more.
  bool AcquirePollSemaphore(std::chrono::milliseconds timeout);
  void ReleasePollSemaphore();

 protected:
  void DeliverIsdnError(int kind, WORD info) override;
  void DeliverIsdnNewState(int state) override;
  void DeliverIsdnListen() override;
  DWORD DeliverIsdnIncomingCall(const CCapiMsg& ind) override;
  void DeliverIsdnConnect() override;
  void DeliverIsdnDisconnect(WORD reason) override;
  void DeliverIsdnDataReceived(WORD handle) override;
  void DeliverIsdnDataConfirmed(WORD handle) override;
  void DeliverIsdnCharging(DWORD type, DWORD amount, DWORD multiplier, const char* currency) override;
  void DeliverIsdnDtmf(const char* digits, int count) override;
  void DeliverIsdnGSMInd(const CMsgStruct& parameter) override;
  void DeliverIsdnGSMConf(const CMsgStruct& parameter) override;
  void DeliverIsdnSupplementaryNotification(const CMsgStruct& parameter) override;
  void DeliverIsdnRecall() override;

  bool ClearReceiveQueue() override;
  bool AddReceiveTail(const BYTE* data, WORD length, WORD handle, WORD flags) override;
  bool RemoveReceiveHead(const BYTE** data, WORD* length, WORD* handle, WORD* flags) override;
  bool ClearSendQueue() override;
  bool AddSendTail(BYTE* data, WORD length, WORD handle, WORD flags) override;
  bool AddSendHead(BYTE* data, WORD length, WORD handle, WORD flags) override;
  bool RemoveSendHead(BYTE** data, WORD* length, WORD* handle, WORD* flags) override;
  bool ClearConfirmQueue() override;
  bool AddConfirmTail(BYTE* data, WORD length, WORD handle) override;
  bool RemoveConfirmByHandle(WORD handle) override;

  void Post(unsigned message, LPARAM lParam);
  LRESULT Send(unsigned message, LPARAM lParam, LRESULT noWindow = 0);

 private:
  // Stops and joins the thread of `appId`; the entry is removed in any case.
  void StopSignalThread(WORD appId, bool wake);

  CapiBinding& m_Binding;
  CSignalTable& m_Table;
  std::atomic<CIsdnNotifyWindow*> m_pNotifyWnd{nullptr};
  std::atomic<DWORD> m_nSignalsReceived{0};
  std::atomic<DWORD> m_nSignalsHandled{0};
  platform::Mutex m_SemaphoreMutex;
  platform::CondVar m_SemaphoreCv;
  bool m_bSemaphoreAvailable GUARDED_BY(m_SemaphoreMutex) = false;
  bool m_bSemaphoreOpen = false;  // owner's thread: exists while signalling
  CCritSec m_csPoll;              // one poll at a time; Listen may poll inside
  std::atomic<bool> m_bInRelease{false};
  WORD m_wSignalAppId = 0;  // application id of the running signal thread
  CIsdn2DataQueue m_ReceiveQueue{false};
  CIsdn2DataQueue m_SendQueue{true};
  CIsdn2DataQueue m_ConfirmQueue{true};
};
