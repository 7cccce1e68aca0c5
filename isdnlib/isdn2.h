// CIsdn2: one CAPI application with at most one ISDN connection: the
// supported-services request at registration, getting and dispatching
// messages (DoPoll), the connection's state machine, listen, data with a send
// window, DTMF, GSM facilities, suspend/resume and CCBS with its ROSE
// components. Results leave through the abstract delivery and queue
// operations, which CIsdn2Mfc implements.
//
// Everything runs on the owner's thread.
#pragma once

#include <string>
#include <vector>

#include "isdnlib/isdn2_low.h"
#include "isdnlib/isdn_notify.h"

class CIsdn2 : public CIsdn2Low {
 public:
  enum State {
    kDisconnected = 0,
    kConnectingD = 1,
    kConnectedD = 2,
    kConnectingB = 3,
    kConnectedB = 4,
    kDisconnectingB = 5,
    kDisconnectingD = 6,
    kAlertingD = 7,
  };
  static const char* StateName(int state);

  // CCBS (completion of calls to busy subscriber) as the engine runs it:
  // requested from the exchange, active with its reference, being
  // deactivated, or recalling (the call to the now free subscriber is put).
  enum CcbsState : int {
    kCcbsIdle = 0,
    kCcbsRequested = 1,
    kCcbsActive = 2,
    kCcbsDeactivating = 3,
    kCcbsRecalling = 4,
  };
  static const char* CcbsStateName(int state);

  // Request results.
  static constexpr int kRequestPut = 1;
  static constexpr int kRequestRefused = 10;

  // Maximum number of sent blocks awaiting DATA_B3_CONF.
  static constexpr int kSendWindow = 7;

  CIsdn2() = default;
  ~CIsdn2() override = default;

  WORD Register(WORD maxB3Blocks, WORD maxB3DataLen, BYTE controller, bool internal) override;

  virtual int Connect(const char* called, const char* calling, bool suppress);
  virtual int Disconnect();
  virtual int Listen(const char* calling, DWORD cipMask, DWORD infoMask);
  virtual int StopAlerting(WORD reject);
  virtual WORD SendGSMRequest(const CMsgStruct& parameter);
  virtual WORD SendGSMResponse(const CMsgStruct& parameter);
  virtual bool IsServiceSupported(int n) const { return Bit(m_dwSupportedServices, n); }
  virtual int Suspend(const char* callIdentity);
  virtual int Resume(const char* callIdentity);
  virtual int ListenSupplementaryNotification(int service, bool on);
  virtual int ListenSupplementaryNotification(DWORD mask);
  virtual bool IsRetentionActive() const { return m_nRetentionState == 1; }
  virtual bool IsCcbsActive() const { return m_nCcbsState == kCcbsActive || m_nCcbsState == kCcbsRecalling; }
  virtual int ActivateRecall();
  virtual int DeactivateRecall();

  virtual bool IsReceiveQueueEmpty() const = 0;
  virtual int GetReceiveQueueCount() const = 0;
  virtual bool IsSendQueueEmpty() const = 0;
  virtual int GetSendQueueCount() const = 0;
  virtual bool IsConfirmQueueEmpty() const = 0;
  virtual int GetConfirmQueueCount() const = 0;

  virtual WORD ConfirmReceivedData(WORD handle);
  virtual bool PutDataBuffer(BYTE* data, WORD length, WORD handle, WORD flags);
  virtual bool TransmitData();
  virtual bool DropDataBlock(WORD handle);
  virtual WORD DoPoll(WORD* count);

  // Set-up of a call.
  bool SetService(int service);
  bool SetB1Protocol(WORD n);
  bool SetB2Protocol(WORD n);
  bool SetB3Protocol(WORD n);
  void SetRemoteNumber(const char* text, WORD type);
  int EnableDtmfReceive();
  int DisableDtmfReceive();
  void SetDtmfParams(WORD tone, WORD gap) {
    m_wDtmfTone = tone;
    m_wDtmfGap = gap;
  }
  int SendDtmf(const char* digits);

  int GetState() const { return m_nState; }
  int GetListenState() const { return m_nListenState; }
  int GetCcbsState() const { return m_nCcbsState; }
  DWORD GetPlci() const { return m_dwPlci; }
  DWORD GetNcci() const { return m_dwNcci; }
  WORD GetLastError() const { return m_wLastError; }
  DWORD GetSupportedServices() const { return m_dwSupportedServices; }
  const std::string& GetRemoteNumberText() const { return m_pszRemoteNumber; }
  WORD GetRemoteNumberType() const { return m_wRemoteNumberType; }
  int GetIgnoredCalls() const { return m_nIgnoredCalls; }

  // The process-wide invoke-id counter: 1..127, then 1 again.
  static BYTE NextInvokeId();

 protected:
  virtual void HandleConnectConf(const CCapiMsg& conf);
  virtual void HandleDisconnectConf(const CCapiMsg& conf);
  virtual void HandleConnectB3Conf(const CCapiMsg& conf);
  virtual void HandleDisconnectB3Conf(const CCapiMsg& conf);
  virtual void HandleListenConf(const CCapiMsg& conf);
  virtual void HandleDataB3Conf(const CCapiMsg& conf);
  virtual void HandleAlertConf(const CCapiMsg& conf);
  virtual void HandleInfoConf(const CCapiMsg& conf);
  virtual void HandleResetB3Conf(const CCapiMsg& conf);
  virtual void HandleFacilityConf(const CCapiMsg& conf);
  virtual void HandleSelectBProtocolConf(const CCapiMsg& conf);
  virtual void HandleManufacturerConf(const CCapiMsg& conf);
  virtual void HandleUnknownConf(const CCapiMsg& conf);

  virtual void HandleConnectInd(const CCapiMsg& ind);
  virtual void HandleConnectActiveInd(const CCapiMsg& ind);
  virtual void HandleDisconnectInd(const CCapiMsg& ind);
  virtual void HandleConnectB3Ind(const CCapiMsg& ind);
  virtual void HandleDisconnectB3Ind(const CCapiMsg& ind);
  virtual void HandleConnectB3ActiveInd(const CCapiMsg& ind);
  virtual void HandleInfoInd(const CCapiMsg& ind);
  virtual void HandleDataB3Ind(const CCapiMsg& ind);
  virtual void HandleConnectB3T90ActiveInd(const CCapiMsg& ind);
  virtual void HandleResetB3Ind(const CCapiMsg& ind);
  virtual void HandleFacilityInd(const CCapiMsg& ind);
  virtual void HandleManufacturerInd(const CCapiMsg& ind);
  virtual void HandleUnknownInd(const CCapiMsg& ind);

  virtual void DeliverIsdnError(int kind, WORD info) = 0;
  virtual void DeliverIsdnNewState(int state) = 0;
  virtual void DeliverIsdnListen() = 0;
  // The window's answer: high word 1 alerts, low word != 0 rejects with that
  // cause, 0 accepts.
  virtual DWORD DeliverIsdnIncomingCall(const CCapiMsg& ind) = 0;
  virtual void DeliverIsdnConnect() = 0;
  virtual void DeliverIsdnDisconnect(WORD reason) = 0;
  virtual void DeliverIsdnDataReceived(WORD handle) = 0;
  virtual void DeliverIsdnDataConfirmed(WORD handle) = 0;
  virtual void DeliverIsdnCharging(DWORD type, DWORD amount, DWORD multiplier, const char* currency) = 0;
  virtual void DeliverIsdnDtmf(const char* digits, int count) = 0;
  virtual void DeliverIsdnGSMInd(const CMsgStruct& parameter) = 0;
  virtual void DeliverIsdnGSMConf(const CMsgStruct& parameter) = 0;
  virtual void DeliverIsdnSupplementaryNotification(const CMsgStruct& parameter) = 0;
  virtual void DeliverIsdnRecall() = 0;

  virtual bool ClearReceiveQueue() = 0;
  virtual bool AddReceiveTail(const BYTE* data, WORD length, WORD handle, WORD flags) = 0;
  virtual bool RemoveReceiveHead(const BYTE** data, WORD* length, WORD* handle, WORD* flags) = 0;
  virtual bool ClearSendQueue() = 0;
  virtual bool AddSendTail(BYTE* data, WORD length, WORD handle, WORD flags) = 0;
  virtual bool AddSendHead(BYTE* data, WORD length, WORD handle, WORD flags) = 0;
  virtual bool RemoveSendHead(BYTE** data, WORD* length, WORD* handle, WORD* flags) = 0;
  virtual bool ClearConfirmQueue() = 0;
  virtual bool AddConfirmTail(BYTE* data, WORD length, WORD handle) = 0;
  virtual bool RemoveConfirmByHandle(WORD handle) = 0;

  // ROSE components of a Facility information element (its content, first
  // byte the protocol profile).
  virtual void HandleInfoIndFacilities(const BYTE* element, std::size_t length);
  virtual void HandleCcbsInvoke(int operation, const BYTE* arguments, std::size_t length, int invokeId);
  virtual void HandleCcbsReturnResult(int operation, const BYTE* result, std::size_t length);
  virtual void HandleCcbsReturnError(int errorValue);
  virtual void DoCCBSRecall();

  // Dispatches one received object to its handler.
  void Dispatch(const CCapiMsg& msg);
  void NewState(int state);
  WORD Put(CCapiMsg& message);
  void ClearCall();
  void OperationFailed();
  WORD PutConnectB3();
  WORD PutInfoReqFacility(const std::vector<BYTE>& element);

  int m_nPrevState = 0;
  WORD m_wLastError = 0;
  int m_nListenState = 0;
  bool m_bIncoming = false;
  bool m_bClearDChannel = true;
  int m_nService = 0;
  WORD m_wCipValue = 2;
  WORD m_wB1Protocol = 0;
  CB1Configuration m_B1Configuration;
  WORD m_wB2Protocol = 0;
  CB2Configuration m_B2Configuration;
  WORD m_wB3Protocol = 0;
  CB3Configuration m_B3Configuration;
  CNcpi m_Ncpi;
  DWORD m_dwInfoMask = 127;
  DWORD m_dwPlci = 0;
  int m_nIgnoredCalls = 0;
  DWORD m_dwNcci = 0;
  WORD m_wDtmfTone = 40;
  WORD m_wDtmfGap = 40;
  bool m_bResumePending = false;
  DWORD m_dwSupportedServices = 0;
  DWORD m_dwNotificationMask = 0;
  int m_nRetentionState = 0;
  int m_nCcbsState = kCcbsIdle;
  int m_nPendingInfoReq = 0;
  WORD m_wCallLinkageId = 0;
  WORD m_wCcbsReference = 0;
  WORD m_wInvokeId = 0;
  int m_nState = 0;
  std::string m_pszRemoteNumber;
  WORD m_wRemoteNumberType = 0x80;
};

// ROSE helpers shared by the engine and its tests.
namespace rose {

// The facility information elements the engine sends (identifier 0x1C first).
std::vector<BYTE> CcbsRequestInvoke(BYTE invokeId, BYTE linkageId);
std::vector<BYTE> CcbsDeactivateInvoke(BYTE invokeId, BYTE reference);
std::vector<BYTE> CcbsCallInvoke(BYTE invokeId, BYTE reference);
std::vector<BYTE> CcbsStatusRequestResultTrue(int invokeId);

// Operation numbers of the CCBS family (0.4.0.359.1.n).
enum Operation {
  kCallInfoRetain = 1,
  kCcbsRequest = 2,
  kCcbsDeactivate = 3,
  kCcbsErase = 5,
  kCcbsRemoteUserFree = 6,
  kCcbsCall = 7,
  kCcbsStatusRequest = 8,
  kEraseCallLinkageId = 10,
};

}  // namespace rose
