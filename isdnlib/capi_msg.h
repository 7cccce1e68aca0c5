// The message classes: one class per CAPI 2.0 message that the library sends
// or receives, plus "unknown" classes for anything else.
//
// Every class shares one parameter store (`CCapiParams`) and the codec of
// capi_codec.h; a class only fixes its command and subcommand and publishes the
// setters its message has. A request or response builds its CAPI message with
// BuildMessage(); a confirmation or indication is built from a received message.
// Objects are values owned by one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "isdnlib/capi_codec.h"
#include "isdnlib/msg_struct.h"

// Every parameter a message may carry; a message uses those of its list.
struct CCapiParams {
  WORD CIPValue = 0;
  WORD B1protocol = 0, B2protocol = 0, B3protocol = 0;
  CB1Configuration B1configuration;
  CB2Configuration B2configuration;
  CB3Configuration B3configuration;
  CMsgStruct BC, LLC, HLC;
  CMsgStruct CalledPartyNumber, CalledPartySubaddress, CallingPartyNumber, CallingPartySubaddress;
  CMsgStruct ConnectedNumber, ConnectedSubaddress, SecondCallingPartyNumber;
  CMsgStruct BChannelinformation, Keypadfacility, Useruserdata, Facilitydataarray, Sendingcomplete;
  DWORD CIPmask = 0, CIPmask2 = 0, InfoMask = 0;
  DWORD ManuID = 0, Class = 0, Function = 0;
  CMsgStruct ManuData;
  WORD Info = 0, Reason = 0, Reason_B3 = 0, Reject = 0, RejectGSM = 0;
  WORD FacilitySelector = 0;
  CMsgStruct FacilityParameter;  // request, confirmation, indication or response parameter
  WORD InfoNumber = 0;
  CMsgStruct InfoElement;
  CNcpi NCPI;
  QWORD DataPointer = 0;
  WORD DataLength = 0, DataHandle = 0, Flags = 0;
};

class CCapiMsg {
 public:
  virtual ~CCapiMsg() = default;
  virtual BYTE GetCommand() const = 0;
  virtual BYTE GetSubCommand() const = 0;
  // The CAPI message in a new 2048-byte buffer owned by the caller; NULL when
  // the record does not fit or the message is not one of the codec's.
  virtual CapiMsgBuffer BuildMessage() const;
  explicit operator CapiMsgBuffer() const { return BuildMessage(); }

  WORD GetAppId() const { return m_wAppId; }
  WORD GetMessageNumber() const { return m_wMessageNumber; }
  DWORD GetAddress() const { return m_dwAddress; }
  DWORD GetPLCI() const { return m_dwAddress; }
  DWORD GetNCCI() const { return m_dwAddress; }
  BYTE GetController() const { return static_cast<BYTE>(m_dwAddress & 0x7F); }
  void SetAppId(WORD id) { m_wAppId = id; }
  void SetMessageNumber(WORD number) { m_wMessageNumber = number; }
  void SetAddress(DWORD address) { m_dwAddress = address; }

  // Readers of received parameters (0 or empty where a message has none).
  WORD GetInfo() const { return m_P.Info; }
  WORD GetReason() const { return m_P.Reason; }
  WORD GetReasonB3() const { return m_P.Reason_B3; }
  WORD GetCIPValue() const { return m_P.CIPValue; }
  WORD GetFacilitySelector() const { return m_P.FacilitySelector; }
  const CMsgStruct& GetFacilityParameter() const { return m_P.FacilityParameter; }
  const CNcpi& GetNcpi() const { return m_P.NCPI; }
  WORD GetInfoNumber() const { return m_P.InfoNumber; }
  const CMsgStruct& GetInfoElement() const { return m_P.InfoElement; }
  DWORD GetManuID() const { return m_P.ManuID; }
  DWORD GetClass() const { return m_P.Class; }
  DWORD GetFunction() const { return m_P.Function; }
  const CMsgStruct& GetManuData() const { return m_P.ManuData; }
  const BYTE* GetDataPointer() const;
  WORD GetDataLength() const { return m_P.DataLength; }
  WORD GetDataHandle() const { return m_P.DataHandle; }
  WORD GetFlags() const { return m_P.Flags; }
  const CMsgStruct& GetBChannelInformation() const { return m_P.BChannelinformation; }
  const CMsgStruct& GetKeypadFacility() const { return m_P.Keypadfacility; }
  const CMsgStruct& GetUserUserData() const { return m_P.Useruserdata; }
  const CMsgStruct& GetFacilityData() const { return m_P.Facilitydataarray; }
  const CMsgStruct& GetBC() const { return m_P.BC; }
  const CMsgStruct& GetLLC() const { return m_P.LLC; }
  const CMsgStruct& GetHLC() const { return m_P.HLC; }
  // Number texts after their prefix bytes; results as CMsgStruct::GetString.
  std::size_t GetCalledPartyNumber(char* buffer, std::size_t size) const;
  std::size_t GetCalledPartySubaddress(char* buffer, std::size_t size) const;
  std::size_t GetCallingPartyNumber(char* buffer, std::size_t size, WORD* type = nullptr) const;
  std::size_t GetCallingPartySubaddress(char* buffer, std::size_t size) const;
  std::size_t GetSecondCallingPartyNumber(char* buffer, std::size_t size, WORD* type = nullptr) const;
  std::size_t GetConnectedNumber(char* buffer, std::size_t size, WORD* type = nullptr) const;
  std::size_t GetConnectedSubaddress(char* buffer, std::size_t size) const;
  const CCapiParams& Params() const { return m_P; }

 protected:
  CCapiMsg() = default;
  // Zeroes everything and decodes `message` (at most `size` bytes); on failure
  // all values stay 0 and the structs empty.
  bool Decode(CAPIMSG message, std::size_t size);

  // Setters; each class publishes those of its message.
  bool SetController(int number, bool internal = true);
  void SetPLCI(DWORD plci) { m_dwAddress = plci; }
  void SetNCCI(DWORD ncci) { m_dwAddress = ncci; }
  void SetCIPValue(WORD value) { m_P.CIPValue = value; }
  void SetB1Protocol(WORD n) { m_P.B1protocol = n; }
  void SetB2Protocol(WORD n) { m_P.B2protocol = n; }
  void SetB3Protocol(WORD n) { m_P.B3protocol = n; }
  void SetB1Configuration(const CB1Configuration& c) { m_P.B1configuration = c; }
  void SetB2Configuration(const CB2Configuration& c) { m_P.B2configuration = c; }
  void SetB3Configuration(const CB3Configuration& c) { m_P.B3configuration = c; }
  void SetChannelInfo(const CBChannelInformation& info) { info.Build(&m_P.BChannelinformation); }
  bool SetCalledParty(const char* number, const char* subaddress = nullptr);
  bool SetCallingParty(const char* number, const char* subaddress = nullptr, bool suppress = false);
  bool SetConnected(const char* number, const char* subaddress = nullptr);
  bool SetBC(const BYTE* data, WORD length) {
    return m_P.BC.New(reinterpret_cast<const char*>(data), length);
  }
  bool SetLLC(const BYTE* data, WORD length) {
    return m_P.LLC.New(reinterpret_cast<const char*>(data), length);
  }
  bool SetHLC(const BYTE* data, WORD length) {
    return m_P.HLC.New(reinterpret_cast<const char*>(data), length);
  }
  bool SetKeypadFacility(const BYTE* data, WORD length) {
    return m_P.Keypadfacility.New(reinterpret_cast<const char*>(data), length);
  }
  bool SetUserUserData(const BYTE* data, WORD length) {
    return m_P.Useruserdata.New(reinterpret_cast<const char*>(data), length);
  }
  bool SetFacilityData(const BYTE* data, WORD length) {
    return m_P.Facilitydataarray.New(reinterpret_cast<const char*>(data), length);
  }
  void SetReject(WORD reject) {
    m_P.Reject = reject;
    m_P.RejectGSM = 0;
  }
  void SetRejectGSM(WORD cause) { m_P.RejectGSM = cause; }
  void SetInfoMask(DWORD mask) { m_P.InfoMask = mask; }
  void SetCIPMask(DWORD mask) { m_P.CIPmask = mask; }
  void SetFacilitySelector(WORD selector) { m_P.FacilitySelector = selector; }
  bool SetFacilityParam(const BYTE* data, WORD length) {
    return m_P.FacilityParameter.New(reinterpret_cast<const char*>(data), length);
  }
  void SetFacilityParam(const CMsgStruct& s) { m_P.FacilityParameter = s; }
  void SetNCPI(const CNcpi& ncpi) { m_P.NCPI = ncpi; }
  void SetManuID(DWORD id) { m_P.ManuID = id; }
  void SetClass(DWORD c) { m_P.Class = c; }
  void SetFunction(DWORD f) { m_P.Function = f; }
  bool SetManuData(const BYTE* data, WORD length) {
    return m_P.ManuData.New(reinterpret_cast<const char*>(data), length);
  }
  void SetManuData(const CMsgStruct& s) { m_P.ManuData = s; }
  void SetData(const BYTE* data, WORD length, WORD handle, WORD flags);

  WORD m_wAppId = 0;
  WORD m_wMessageNumber = 0;
  DWORD m_dwAddress = 0;
  CCapiParams m_P;
};

class CCapiMsgReq : public CCapiMsg {
 public:
  BYTE GetSubCommand() const override { return capi::kReq; }
};
class CCapiMsgConf : public CCapiMsg {
 public:
  BYTE GetSubCommand() const override { return capi::kConf; }
};
class CCapiMsgInd : public CCapiMsg {
 public:
  BYTE GetSubCommand() const override { return capi::kInd; }
};
class CCapiMsgResp : public CCapiMsg {
 public:
  BYTE GetSubCommand() const override { return capi::kResp; }
};

// One message class: fixes the command; received kinds decode at construction.
template <BYTE Cmd, class Base>
class CCapiMsgT : public Base {
 public:
  CCapiMsgT() = default;
  CCapiMsgT(CAPIMSG message, std::size_t size) { this->Decode(message, size); }
  BYTE GetCommand() const override { return Cmd; }
};

#define CAPI_MSG_CLASS(name, cmd, base)      \
  class name : public CCapiMsgT<cmd, base> { \
   public:                                   \
    using CCapiMsgT::CCapiMsgT;

CAPI_MSG_CLASS(CCapiMsgReqAlert, capi::kAlert, CCapiMsgReq)
using CCapiMsg::SetChannelInfo;
using CCapiMsg::SetFacilityData;
using CCapiMsg::SetKeypadFacility;
using CCapiMsg::SetPLCI;
using CCapiMsg::SetUserUserData;
}
;
CAPI_MSG_CLASS(CCapiMsgConfAlert, capi::kAlert, CCapiMsgConf)
}
;

class CCapiMsgReqConnect : public CCapiMsgT<capi::kConnect, CCapiMsgReq> {
 public:
  CCapiMsgReqConnect() { m_dwAddress = 0x01; }
  using CCapiMsg::SetB1Configuration;
  using CCapiMsg::SetB1Protocol;
  using CCapiMsg::SetB2Configuration;
  using CCapiMsg::SetB2Protocol;
  using CCapiMsg::SetB3Configuration;
  using CCapiMsg::SetB3Protocol;
  using CCapiMsg::SetBC;
  using CCapiMsg::SetCalledParty;
  using CCapiMsg::SetCallingParty;
  using CCapiMsg::SetChannelInfo;
  using CCapiMsg::SetCIPValue;
  using CCapiMsg::SetController;
  using CCapiMsg::SetFacilityData;
  using CCapiMsg::SetHLC;
  using CCapiMsg::SetKeypadFacility;
  using CCapiMsg::SetLLC;
  using CCapiMsg::SetUserUserData;
};
CAPI_MSG_CLASS(CCapiMsgConfConnect, capi::kConnect, CCapiMsgConf)
}
;
CAPI_MSG_CLASS(CCapiMsgIndConnect, capi::kConnect, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespConnect, capi::kConnect, CCapiMsgResp)
using CCapiMsg::SetB1Configuration;
using CCapiMsg::SetB1Protocol;
using CCapiMsg::SetB2Configuration;
using CCapiMsg::SetB2Protocol;
using CCapiMsg::SetB3Configuration;
using CCapiMsg::SetB3Protocol;
using CCapiMsg::SetChannelInfo;
using CCapiMsg::SetConnected;
using CCapiMsg::SetFacilityData;
using CCapiMsg::SetKeypadFacility;
using CCapiMsg::SetLLC;
using CCapiMsg::SetPLCI;
using CCapiMsg::SetReject;
using CCapiMsg::SetRejectGSM;
using CCapiMsg::SetUserUserData;
}
;
CAPI_MSG_CLASS(CCapiMsgIndConnectActive, capi::kConnectActive, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespConnectActive, capi::kConnectActive, CCapiMsgResp)
using CCapiMsg::SetPLCI;
}
;
CAPI_MSG_CLASS(CCapiMsgReqDisconnect, capi::kDisconnect, CCapiMsgReq)
using CCapiMsg::SetChannelInfo;
using CCapiMsg::SetFacilityData;
using CCapiMsg::SetKeypadFacility;
using CCapiMsg::SetPLCI;
using CCapiMsg::SetUserUserData;
}
;
CAPI_MSG_CLASS(CCapiMsgConfDisconnect, capi::kDisconnect, CCapiMsgConf)
}
;
CAPI_MSG_CLASS(CCapiMsgIndDisconnect, capi::kDisconnect, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespDisconnect, capi::kDisconnect, CCapiMsgResp)
using CCapiMsg::SetPLCI;
}
;

class CCapiMsgReqListen : public CCapiMsgT<capi::kListen, CCapiMsgReq> {
 public:
  CCapiMsgReqListen() { m_dwAddress = 0x01; }
  using CCapiMsg::SetCIPMask;
  using CCapiMsg::SetController;
  using CCapiMsg::SetInfoMask;
  // 0x00 0x80 + number, 0x80 0x50 + subaddress.
  bool SetCallingParty(const char* number, const char* subaddress = nullptr) {
    return CCapiMsg::SetCallingParty(number, subaddress, false);
  }
};
CAPI_MSG_CLASS(CCapiMsgConfListen, capi::kListen, CCapiMsgConf)
}
;

CAPI_MSG_CLASS(CCapiMsgReqInfo, capi::kInfo, CCapiMsgReq)
using CCapiMsg::SetChannelInfo;
using CCapiMsg::SetController;
using CCapiMsg::SetFacilityData;
using CCapiMsg::SetKeypadFacility;
using CCapiMsg::SetPLCI;
using CCapiMsg::SetUserUserData;
bool SetCalledParty(const char* number) {
  return CCapiMsg::SetCalledParty(number, nullptr);
}
}
;
CAPI_MSG_CLASS(CCapiMsgConfInfo, capi::kInfo, CCapiMsgConf)
}
;
CAPI_MSG_CLASS(CCapiMsgIndInfo, capi::kInfo, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespInfo, capi::kInfo, CCapiMsgResp)
using CCapiMsg::SetController;
using CCapiMsg::SetPLCI;
}
;

CAPI_MSG_CLASS(CCapiMsgReqSelectBProtocol, capi::kSelectBProtocol, CCapiMsgReq)
using CCapiMsg::SetB1Configuration;
using CCapiMsg::SetB1Protocol;
using CCapiMsg::SetB2Configuration;
using CCapiMsg::SetB2Protocol;
using CCapiMsg::SetB3Configuration;
using CCapiMsg::SetB3Protocol;
using CCapiMsg::SetPLCI;
}
;
CAPI_MSG_CLASS(CCapiMsgConfSelectBProtocol, capi::kSelectBProtocol, CCapiMsgConf)
}
;

class CCapiMsgReqFacility : public CCapiMsgT<capi::kFacility, CCapiMsgReq> {
 public:
  CCapiMsgReqFacility() { m_P.FacilitySelector = 1; }
  using CCapiMsg::SetController;
  using CCapiMsg::SetFacilityParam;
  using CCapiMsg::SetFacilitySelector;
  using CCapiMsg::SetNCCI;
  using CCapiMsg::SetPLCI;
};
class CCapiMsgConfFacility : public CCapiMsgT<capi::kFacility, CCapiMsgConf> {
 public:
  CCapiMsgConfFacility(CAPIMSG message, std::size_t size);
};
CAPI_MSG_CLASS(CCapiMsgIndFacility, capi::kFacility, CCapiMsgInd)
}
;
class CCapiMsgRespFacility : public CCapiMsgT<capi::kFacility, CCapiMsgResp> {
 public:
  CCapiMsgRespFacility() { m_P.FacilitySelector = 1; }
  using CCapiMsg::SetController;
  using CCapiMsg::SetFacilityParam;
  using CCapiMsg::SetFacilitySelector;
  using CCapiMsg::SetNCCI;
  using CCapiMsg::SetPLCI;
};

CAPI_MSG_CLASS(CCapiMsgReqConnectB3, capi::kConnectB3, CCapiMsgReq)
using CCapiMsg::SetNCPI;
using CCapiMsg::SetPLCI;
}
;
CAPI_MSG_CLASS(CCapiMsgConfConnectB3, capi::kConnectB3, CCapiMsgConf)
}
;
CAPI_MSG_CLASS(CCapiMsgIndConnectB3, capi::kConnectB3, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespConnectB3, capi::kConnectB3, CCapiMsgResp)
using CCapiMsg::SetNCCI;
using CCapiMsg::SetNCPI;
using CCapiMsg::SetReject;
using CCapiMsg::SetRejectGSM;
}
;
CAPI_MSG_CLASS(CCapiMsgIndConnectB3Active, capi::kConnectB3Active, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespConnectB3Active, capi::kConnectB3Active, CCapiMsgResp)
using CCapiMsg::SetNCCI;
}
;
CAPI_MSG_CLASS(CCapiMsgReqDisconnectB3, capi::kDisconnectB3, CCapiMsgReq)
using CCapiMsg::SetNCCI;
using CCapiMsg::SetNCPI;
}
;
CAPI_MSG_CLASS(CCapiMsgConfDisconnectB3, capi::kDisconnectB3, CCapiMsgConf)
}
;
CAPI_MSG_CLASS(CCapiMsgIndDisconnectB3, capi::kDisconnectB3, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespDisconnectB3, capi::kDisconnectB3, CCapiMsgResp)
using CCapiMsg::SetNCCI;
}
;

class CCapiMsgReqDataB3 : public CCapiMsgT<capi::kDataB3, CCapiMsgReq> {
 public:
  CCapiMsgReqDataB3(DWORD ncci, const BYTE* data, WORD length, WORD handle, WORD flags) {
    m_dwAddress = ncci;
    SetData(data, length, handle, flags);
  }
};
CAPI_MSG_CLASS(CCapiMsgConfDataB3, capi::kDataB3, CCapiMsgConf)
}
;
CAPI_MSG_CLASS(CCapiMsgIndDataB3, capi::kDataB3, CCapiMsgInd)
}
;
class CCapiMsgRespDataB3 : public CCapiMsgT<capi::kDataB3, CCapiMsgResp> {
 public:
  CCapiMsgRespDataB3(DWORD ncci, WORD handle) {
    m_dwAddress = ncci;
    m_P.DataHandle = handle;
  }
};

CAPI_MSG_CLASS(CCapiMsgReqResetB3, capi::kResetB3, CCapiMsgReq)
using CCapiMsg::SetNCCI;
using CCapiMsg::SetNCPI;
}
;
CAPI_MSG_CLASS(CCapiMsgConfResetB3, capi::kResetB3, CCapiMsgConf)
}
;
CAPI_MSG_CLASS(CCapiMsgIndResetB3, capi::kResetB3, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespResetB3, capi::kResetB3, CCapiMsgResp)
using CCapiMsg::SetNCCI;
}
;
CAPI_MSG_CLASS(CCapiMsgIndConnectB3T90Active, capi::kConnectB3T90Active, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespConnectB3T90Active, capi::kConnectB3T90Active, CCapiMsgResp)
using CCapiMsg::SetNCCI;
}
;

CAPI_MSG_CLASS(CCapiMsgReqManufacturer, capi::kManufacturer, CCapiMsgReq)
using CCapiMsg::SetClass;
using CCapiMsg::SetController;
using CCapiMsg::SetFunction;
using CCapiMsg::SetManuData;
using CCapiMsg::SetManuID;
}
;
CAPI_MSG_CLASS(CCapiMsgConfManufacturer, capi::kManufacturer, CCapiMsgConf)
}
;
CAPI_MSG_CLASS(CCapiMsgIndManufacturer, capi::kManufacturer, CCapiMsgInd)
}
;
CAPI_MSG_CLASS(CCapiMsgRespManufacturer, capi::kManufacturer, CCapiMsgResp)
using CCapiMsg::SetClass;
using CCapiMsg::SetController;
using CCapiMsg::SetFunction;
using CCapiMsg::SetManuData;
using CCapiMsg::SetManuID;
}
;
#undef CAPI_MSG_CLASS

// Raw copies of messages the library has no class for: application id,
// command, message number and the bytes after the 8-byte header as one struct.
class CCapiMsgRaw {
 public:
  BYTE GetRawCommand() const { return m_bCommand; }
  BYTE GetRawSubCommand() const { return m_bSubCommand; }
  const CMsgStruct& GetRawData() const { return m_Data; }

 protected:
  void CopyRaw(CAPIMSG message, std::size_t size, WORD* appId, WORD* messageNumber);
  BYTE m_bCommand = 0;
  BYTE m_bSubCommand = 0;
  CMsgStruct m_Data;
};

class CCapiMsgConfUnknown : public CCapiMsgConf, public CCapiMsgRaw {
 public:
  CCapiMsgConfUnknown(CAPIMSG message, std::size_t size) {
    CopyRaw(message, size, &m_wAppId, &m_wMessageNumber);
  }
  BYTE GetCommand() const override { return 0; }
};
class CCapiMsgIndUnknown : public CCapiMsgInd, public CCapiMsgRaw {
 public:
  CCapiMsgIndUnknown(CAPIMSG message, std::size_t size) {
    CopyRaw(message, size, &m_wAppId, &m_wMessageNumber);
  }
  BYTE GetCommand() const override { return 0; }
};
// A raw message to send: the 8-byte header and the struct encoded after it.
class CCapiMsgReqUnknown : public CCapiMsgResp, public CCapiMsgRaw {
 public:
  CCapiMsgReqUnknown(BYTE command, WORD messageNumber, const BYTE* data, WORD length);
  BYTE GetCommand() const override { return 0; }
  CapiMsgBuffer BuildMessage() const override;
};

// New message objects for a received confirmation or indication, by command;
// "unknown" classes for any other command. NULL when memory runs out.
std::unique_ptr<CCapiMsg> MakeCapiConfirmation(CAPIMSG message, std::size_t size);
std::unique_ptr<CCapiMsg> MakeCapiIndication(CAPIMSG message, std::size_t size);
