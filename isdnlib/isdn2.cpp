/*
 * Drives an ISDN connection by building CAPI requests and by polling for messages, which Dispatch
 * routes to a handler for each command. Most requests go out through Put, which records failures,
 * and the current state decides which of them are allowed. Outgoing data wait in a send queue,
 * move to a confirmation queue when TransmitData puts them, and leave it through DropDataBlock.
 * State changes made through NewState are traced and reported to the application.
 */
#include "isdnlib/isdn2.h"

#include <atomic>
#include <cstring>

#include "isdnlib/capi_trace.h"
#include "platform/value_string.h"

namespace {

constexpr platform::ValueString kStateNames[] = {
    {CIsdn2::kDisconnected, "disconnected"},      {CIsdn2::kConnectingD, "connecting D"},
    {CIsdn2::kConnectedD, "connected D"},         {CIsdn2::kConnectingB, "connecting B"},
    {CIsdn2::kConnectedB, "connected B"},         {CIsdn2::kDisconnectingB, "disconnecting B"},
    {CIsdn2::kDisconnectingD, "disconnecting D"}, {CIsdn2::kAlertingD, "alerting D"},
};

constexpr platform::ValueString kCcbsStateNames[] = {
    {CIsdn2::kCcbsIdle, "idle"},           {CIsdn2::kCcbsRequested, "requested"},
    {CIsdn2::kCcbsActive, "active"},       {CIsdn2::kCcbsDeactivating, "deactivating"},
    {CIsdn2::kCcbsRecalling, "recalling"},
};

}  // namespace

const char* CIsdn2::StateName(int state) {
  return platform::ValueName(kStateNames, state, "unknown");
}

const char* CIsdn2::CcbsStateName(int state) {
  return platform::ValueName(kCcbsStateNames, state, "unknown");
}

// The first id is 1, and 127 is followed by 1, so 0 is never handed out.
BYTE CIsdn2::NextInvokeId() {
  // Shared by every application of the process: 1 to 127, then round again.
  static std::atomic<BYTE> counter{0};
  BYTE current = counter.load();
  BYTE next;
  // A failed exchange reloads `current`, so `next` is worked out afresh from the value another
  // thread stored. Two threads therefore cannot both take the same step.
  do {
    next = static_cast<BYTE>(current >= 127 ? 1 : current + 1);
  } while (!counter.compare_exchange_weak(current, next));
  return next;
}

// Setting the current state again is silent. The member is updated before the notification, so
// code run by it already sees the new state, and after the trace, which still needs the old one.
void CIsdn2::NewState(int state) {
  if (state == m_nState) return;
  Isdn2TraceLevel(1, "state %s -> %s", StateName(m_nState), StateName(state));
  m_nState = state;
  DeliverIsdnNewState(state);
}

// Success leaves m_wLastError alone, so it holds the latest recorded failure, not the result of
// the latest call.
WORD CIsdn2::Put(CCapiMsg& message) {
  WORD r = CapiPutMessage(message);
  if (r != 0) m_wLastError = r;
  return r;
}

WORD CIsdn2::Register(WORD maxB3Blocks, WORD maxB3DataLen, BYTE controller, bool internal) {
  WORD r = CIsdn2Low::Register(maxB3Blocks, maxB3DataLen, controller, internal);
  // Cleared even when registration failed, so that no services from an earlier registration
  // remain.
  m_dwSupportedServices = 0;
  if (r != 0) return r;
  m_nIgnoredCalls = 0;
  CCapiMsgReqFacility req;
  req.SetController(controller, internal);
  req.SetFacilitySelector(3);
  // Function word 0 followed by an empty struct, whose length byte is 0.
  const BYTE parameter[] = {0x00, 0x00, 0x00};
  req.SetFacilityParam(parameter, sizeof(parameter));
  WORD put = CapiPutMessage(req);
  // Only results that mean the application no longer exists at CAPI fail the registration. Any
  // other refusal, such as kBusy, still returns 0, because the registration itself stands.
  if (put == 0 || capi::IsFatalExchangeResult(put)) return put;
  return 0;
}

// Maps a service number to its three protocols and uses the same number as CIP value. Service 17,
// for instance, selects 4, 4, 4. Service 0 clears the service and the CIP value but leaves the
// protocols as they are.
bool CIsdn2::SetService(int service) {
  WORD b1 = 0, b2 = 0, b3 = 0;
  switch (service) {
    case 0:
      m_nService = 0;
      m_wCipValue = 0;
      return true;
    case 2:
      break;
    case 16:
      b1 = 1;
      b2 = 1;
      break;
    case 17:
      b1 = 4;
      b2 = 4;
      b3 = 4;
      break;
    default:
      return false;
  }
  // All three are checked before the first assignment, so a refused service leaves the previous
  // settings whole.
  if (!IsB1Supported(b1) || !IsB2Supported(b2) || !IsB3Supported(b3)) return false;
  m_wB1Protocol = b1;
  m_wB2Protocol = b2;
  m_wB3Protocol = b3;
  m_nService = service;
  m_wCipValue = static_cast<WORD>(service);
  return true;
}

// An accepted protocol resets its configuration, whose contents applied to the old one, and clears
// m_nService, since the protocols no longer come from a named service. An unsupported number
// changes nothing.
bool CIsdn2::SetB1Protocol(WORD n) {
  if (!IsB1Supported(n)) return false;
  m_wB1Protocol = n;
  m_B1Configuration = CB1Configuration{};
  m_nService = 0;
  return true;
}

bool CIsdn2::SetB2Protocol(WORD n) {
  if (!IsB2Supported(n)) return false;
  m_wB2Protocol = n;
  m_B2Configuration = CB2Configuration{};
  m_nService = 0;
  return true;
}

bool CIsdn2::SetB3Protocol(WORD n) {
  if (!IsB3Supported(n)) return false;
  m_wB3Protocol = n;
  m_B3Configuration = CB3Configuration{};
  // The NCPI's layout depends on the B3 protocol, so the stored one cannot be kept for the new
  // protocol.
  m_Ncpi.Delete();
  m_nService = 0;
  return true;
}

void CIsdn2::SetRemoteNumber(const char* text, WORD type) {
  m_pszRemoteNumber = text ? text : "";
  m_wRemoteNumberType = type;
}

// Returns 0 without sending anything unless the state is kDisconnected; otherwise the result tells
// whether the requests were put or refused. Two messages go out: a listen request that sets the
// info mask, then the connect request itself.
int CIsdn2::Connect(const char* called, const char* calling, bool suppress) {
  if (m_nState != kDisconnected) return 0;
  CCapiMsgReqListen listen;
  listen.SetController(m_bController, m_bInternal);
  listen.SetInfoMask(m_dwInfoMask);
  // A CIP mask of 0 asks for no incoming calls, so this replaces the mask of an earlier Listen.
  listen.SetCIPMask(0);
  listen.SetCallingParty(calling);
  if (Put(listen) != 0) return kRequestRefused;
  CCapiMsgReqConnect req;
  req.SetController(m_bController, m_bInternal);
  req.SetCIPValue(m_wCipValue);
  if (!req.SetCalledParty(called, nullptr) || !req.SetCallingParty(calling, nullptr, suppress)) {
    return kRequestRefused;
  }
  req.SetB1Protocol(m_wB1Protocol);
  req.SetB2Protocol(m_wB2Protocol);
  req.SetB3Protocol(m_wB3Protocol);
  req.SetB1Configuration(m_B1Configuration);
  req.SetB2Configuration(m_B2Configuration);
  req.SetB3Configuration(m_B3Configuration);
  if (Put(req) != 0) return kRequestRefused;
  // Disconnect sets this flag, and a new call must not inherit it from the previous one.
  m_bClearDChannel = false;
  return kRequestPut;
}

int CIsdn2::Listen(const char* calling, DWORD cipMask, DWORD infoMask) {
  CCapiMsgReqListen req;
  req.SetController(m_bController, m_bInternal);
  req.SetInfoMask(infoMask);
  req.SetCIPMask(cipMask);
  req.SetCallingParty(calling);
  if (Put(req) != 0) return kRequestRefused;
  // Updated only once the request was accepted: 1 for a listen with any CIP bit set, 3 for one
  // that turns listening off.
  m_nListenState = cipMask != 0 ? 1 : 3;
  return kRequestPut;
}

// The state picks the message: a D-channel connection is ended by its PLCI, a B-channel connection
// by its NCCI, and an alerting call is turned down through StopAlerting. In the remaining states,
// including those already disconnecting, nothing is sent and the result is 0.
int CIsdn2::Disconnect() {
  WORD r = 0;
  switch (m_nState) {
    case kConnectingD:
    case kConnectedD: {
      CCapiMsgReqDisconnect req;
      req.SetPLCI(m_dwPlci);
      r = Put(req);
      break;
    }
    case kConnectingB:
    case kConnectedB: {
      CCapiMsgReqDisconnectB3 req;
      req.SetNCCI(m_dwNcci);
      if (m_wB3Protocol != 4 && m_wB3Protocol != 5) req.SetNCPI(m_Ncpi);
      r = Put(req);
      break;
    }
    case kAlertingD:
      r = StopAlerting(2) == 0 ? 0 : 1;
      break;
    default:
      return 0;
  }
  if (r != 0) return kRequestRefused;
  m_bClearDChannel = true;
  return kRequestPut;
}

// A reject value of 0 accepts the call, which is why only then the protocols are filled in and the
// state moves on to kConnectingD. Other values send just the refusal and leave the state alone. If
// the put fails, the state stays kAlertingD.
int CIsdn2::StopAlerting(WORD reject) {
  if (m_nState != kAlertingD) return kRequestRefused;
  CCapiMsgRespConnect resp;
  resp.SetPLCI(m_dwPlci);
  resp.SetReject(reject);
  if (reject == 0) {
    resp.SetB1Protocol(m_wB1Protocol);
    resp.SetB2Protocol(m_wB2Protocol);
    resp.SetB3Protocol(m_wB3Protocol);
    resp.SetB1Configuration(m_B1Configuration);
    resp.SetB2Configuration(m_B2Configuration);
    resp.SetB3Configuration(m_B3Configuration);
  }
  if (Put(resp) != 0) return kRequestRefused;
  if (reject == 0) NewState(kConnectingD);
  return 0;
}

// The caller supplies the complete facility parameter. The result is the CAPI code itself, not one
// of the kRequest values.
WORD CIsdn2::SendGSMRequest(const CMsgStruct& parameter) {
  CCapiMsgReqFacility req;
  req.SetController(m_bController, m_bInternal);
  req.SetFacilitySelector(0x101);
  req.SetFacilityParam(parameter);
  return Put(req);
}

WORD CIsdn2::SendGSMResponse(const CMsgStruct& parameter) {
  CCapiMsgRespFacility resp;
  resp.SetController(m_bController, m_bInternal);
  resp.SetFacilitySelector(0x101);
  resp.SetFacilityParam(parameter);
  return Put(resp);
}

namespace {

// WORD function + struct(struct(identity)).
bool SuspendParameter(WORD function, const char* identity, CMsgStruct* out) {
  std::size_t n = identity ? std::strlen(identity) : 0;
  // The finished parameter must fit a WORD length. The longest identity allowed, 65526 bytes,
  // grows by 3 + 3 + 2 bytes to 65534.
  if (n >= 0xFFFF - 8) return false;
  std::vector<BYTE> inner;
  AppendStruct(&inner, reinterpret_cast<const BYTE*>(identity), n);
  // Function 4 with identity "12" gives 04 00 03 02 31 32: the function word, the outer length,
  // the inner length and the text. A null identity becomes an empty inner struct.
  std::vector<BYTE> v = {static_cast<BYTE>(function), static_cast<BYTE>(function >> 8)};
  AppendStruct(&v, inner.data(), inner.size());
  return out->New(reinterpret_cast<const char*>(v.data()), static_cast<WORD>(v.size()));
}

}  // namespace

int CIsdn2::Suspend(const char* callIdentity) {
  // The range test depends on the numeric order of the state values, so a new state must be
  // numbered with this in mind.
  if (!IsServiceSupported(1) || m_nState < kConnectedD || m_nState > kDisconnectingB) return kRequestRefused;
  CMsgStruct parameter;
  if (!SuspendParameter(4, callIdentity, &parameter)) return kRequestRefused;
  CCapiMsgReqFacility req;
  req.SetPLCI(m_dwPlci);
  req.SetFacilitySelector(3);
  req.SetFacilityParam(parameter);
  Put(req);
  return kRequestPut;
}

int CIsdn2::Resume(const char* callIdentity) {
  if (!IsServiceSupported(1) || m_nState != kDisconnected) return kRequestRefused;
  CMsgStruct parameter;
  if (!SuspendParameter(5, callIdentity, &parameter)) return kRequestRefused;
  CCapiMsgReqFacility req;
  // No connection exists yet, so the request is addressed to the controller, where Suspend uses
  // the PLCI of its call.
  req.SetController(m_bController, m_bInternal);
  req.SetFacilitySelector(3);
  req.SetFacilityParam(parameter);
  Put(req);
  return kRequestPut;
}

int CIsdn2::ListenSupplementaryNotification(int service, bool on) {
  if (!IsServiceSupported(service)) return kRequestRefused;
  // The request carries the whole mask, so one service is changed by editing the stored mask and
  // sending all of it: 0x1 with service 3 turned on becomes 0x9.
  DWORD mask = m_dwNotificationMask;
  if (on) {
    mask |= 1u << service;
  } else {
    mask &= ~(1u << service);
  }
  return ListenSupplementaryNotification(mask);
}

int CIsdn2::ListenSupplementaryNotification(DWORD mask) {
  m_dwNotificationMask = mask;
  // Function word 1, then a struct of 4 bytes holding the mask with its low byte first: 0x9 is
  // sent as 01 00 04 09 00 00 00.
  const BYTE parameter[] = {0x01,
                            0x00,
                            0x04,
                            static_cast<BYTE>(mask),
                            static_cast<BYTE>(mask >> 8),
                            static_cast<BYTE>(mask >> 16),
                            static_cast<BYTE>(mask >> 24)};
  CCapiMsgReqFacility req;
  req.SetController(m_bController, m_bInternal);
  req.SetFacilitySelector(3);
  req.SetFacilityParam(parameter, sizeof(parameter));
  return Put(req) == 0 ? kRequestPut : kRequestRefused;
}

int CIsdn2::EnableDtmfReceive() {
  if (m_nState < kConnectedD || !IsDtmfSupported()) return kRequestRefused;
  CCapiMsgReqFacility req;
  req.SetPLCI(m_dwPlci);
  req.SetFacilitySelector(1);
  // Function word 1 starts the detection of tones; DisableDtmfReceive sends the same request with
  // 2.
  const BYTE parameter[] = {0x01, 0x00};
  req.SetFacilityParam(parameter, sizeof(parameter));
  return Put(req) == 0 ? kRequestPut : kRequestRefused;
}

int CIsdn2::DisableDtmfReceive() {
  if (m_nState < kConnectedD || !IsDtmfSupported()) return kRequestRefused;
  CCapiMsgReqFacility req;
  req.SetPLCI(m_dwPlci);
  req.SetFacilitySelector(1);
  const BYTE parameter[] = {0x02, 0x00};
  req.SetFacilityParam(parameter, sizeof(parameter));
  return Put(req) == 0 ? kRequestPut : kRequestRefused;
}

int CIsdn2::SendDtmf(const char* digits) {
  std::size_t n = digits ? std::strlen(digits) : 0;
  // Sending needs the B connection, because the request is addressed by NCCI, whereas receiving is
  // already allowed from kConnectedD. The length limit leaves room for 6 fixed bytes and a 3-byte
  // struct header within a WORD.
  if (m_nState != kConnectedB || !IsDtmfSupported() || n == 0 || n >= 0xFFFF - 9) return kRequestRefused;
  std::vector<BYTE> v = {0x03,
                         0x00,
                         static_cast<BYTE>(m_wDtmfTone),
                         static_cast<BYTE>(m_wDtmfTone >> 8),
                         static_cast<BYTE>(m_wDtmfGap),
                         static_cast<BYTE>(m_wDtmfGap >> 8)};
  AppendStruct(&v, reinterpret_cast<const BYTE*>(digits), n);
  CCapiMsgReqFacility req;
  req.SetNCCI(m_dwNcci);
  req.SetFacilitySelector(1);
  req.SetFacilityParam(v.data(), static_cast<WORD>(v.size()));
  return Put(req) == 0 ? kRequestPut : kRequestRefused;
}

// Gives the received block back to CAPI, which may then reuse its memory, so the data must have
// been used or copied before.
WORD CIsdn2::ConfirmReceivedData(WORD handle) {
  CCapiMsgRespDataB3 resp(m_dwNcci, handle);
  return Put(resp);
}

bool CIsdn2::PutDataBuffer(BYTE* data, WORD length, WORD handle, WORD flags) {
  if (data == nullptr || length == 0) return false;
  // The send queue takes over the buffer, which must come from new[]. Only the low four flag bits
  // are kept, so 0x13 becomes 0x3.
  return AddSendTail(data, length, handle, static_cast<WORD>(flags & 0xF));
}

bool CIsdn2::TransmitData() {
  if (m_nState != kConnectedB) return false;
  // Blocks put but not yet dropped count against kSendWindow, so each dropped block makes room for
  // one more. An empty send queue also ends the loop, and the result is still true.
  while (GetConfirmQueueCount() < kSendWindow) {
    BYTE* data = nullptr;
    WORD length = 0, handle = 0, flags = 0;
    if (!RemoveSendHead(&data, &length, &handle, &flags)) break;
    CCapiMsgReqDataB3 req(m_dwNcci, data, length, handle, flags);
    if (Put(req) != 0) {
      // Goes back to the front, so the order of the data is kept for the next attempt.
      AddSendHead(data, length, handle, flags);
      return false;
    }
    // The buffer must outlive the put, since CAPI may read it until it confirms the block. The
    // flags are not kept, as the block is not sent again from here.
    AddConfirmTail(data, length, handle);
  }
  return true;
}

bool CIsdn2::DropDataBlock(WORD handle) {
  return RemoveConfirmByHandle(handle);
}

// `count` gives the most messages to take and returns how many were handled; null means one. With
// 10 wanted and 3 waiting, three are dispatched, *count becomes 3 and the result is kQueueEmpty.
WORD CIsdn2::DoPoll(WORD* count) {
  int wanted = count ? *count : 1;
  int handled = 0;
  WORD r = 0;
  while (handled < wanted) {
    std::unique_ptr<CCapiMsg> msg;
    r = CapiGetMessage(&msg);
    if (r != 0) break;
    // The fetch succeeded but gave no object, so it is reported, counted as handled, and ends this
    // round with result 0.
    if (!msg) {
      DeliverIsdnError(kIsdnErrorNoObject, 0);
      ++handled;
      break;
    }
    // The message is destroyed at the end of this pass, so a handler must copy what it wants to
    // keep.
    Dispatch(*msg);
    ++handled;
  }
  if (count) *count = static_cast<WORD>(handled);
  // An empty queue is the normal end of polling and is not recorded as an error.
  if (r == 0 || r == capi::kQueueEmpty) return r;
  if (r == capi::kQueueOverflow) DeliverIsdnError(kIsdnErrorOverflow, 0);
  m_wLastError = r;
  return r;
}

// Confirmations are split off first because one command can arrive both as confirmation and as
// indication. Any other subcommand is treated as an indication.
void CIsdn2::Dispatch(const CCapiMsg& msg) {
  if (msg.GetSubCommand() == capi::kConf) {
    switch (msg.GetCommand()) {
      case capi::kAlert:
        return HandleAlertConf(msg);
      case capi::kConnect:
        return HandleConnectConf(msg);
      case capi::kDisconnect:
        return HandleDisconnectConf(msg);
      case capi::kListen:
        return HandleListenConf(msg);
      case capi::kInfo:
        return HandleInfoConf(msg);
      case capi::kSelectBProtocol:
        return HandleSelectBProtocolConf(msg);
      case capi::kFacility:
        return HandleFacilityConf(msg);
      case capi::kConnectB3:
        return HandleConnectB3Conf(msg);
      case capi::kDisconnectB3:
        return HandleDisconnectB3Conf(msg);
      case capi::kDataB3:
        return HandleDataB3Conf(msg);
      case capi::kResetB3:
        return HandleResetB3Conf(msg);
      case capi::kManufacturer:
        return HandleManufacturerConf(msg);
      default:
        return HandleUnknownConf(msg);
    }
  }
  switch (msg.GetCommand()) {
    case capi::kConnect:
      return HandleConnectInd(msg);
    case capi::kConnectActive:
      return HandleConnectActiveInd(msg);
    case capi::kDisconnect:
      return HandleDisconnectInd(msg);
    case capi::kInfo:
      return HandleInfoInd(msg);
    case capi::kFacility:
      return HandleFacilityInd(msg);
    case capi::kConnectB3:
      return HandleConnectB3Ind(msg);
    case capi::kConnectB3Active:
      return HandleConnectB3ActiveInd(msg);
    case capi::kDisconnectB3:
      return HandleDisconnectB3Ind(msg);
    case capi::kDataB3:
      return HandleDataB3Ind(msg);
    case capi::kResetB3:
      return HandleResetB3Ind(msg);
    case capi::kConnectB3T90Active:
      return HandleConnectB3T90ActiveInd(msg);
    case capi::kManufacturer:
      return HandleManufacturerInd(msg);
    // Commands handled above only as confirmations, such as kAlert and kListen, also end up here
    // if they arrive with another subcommand.
    default:
      return HandleUnknownInd(msg);
  }
}
