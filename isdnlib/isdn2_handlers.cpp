// The confirmation and indication handlers of the connection engine.
#include <cstring>

#include "isdnlib/capi_trace.h"
#include "isdnlib/isdn2.h"
#include "platform/clock.h"

// Reacts to CAPI confirmations and indications and moves the single connection through its states.
// A confirmation tells whether a request was taken; an indication brings a change on the line and
// is usually answered with a response. An outgoing call gets its PLCI in HandleConnectConf,
// becomes kConnectedD on CONNECT_ACTIVE_IND and kConnectedB once its NCCI is active; clearing runs
// back through the B3 and then the D channel handlers. The handlers share m_dwPlci and m_dwNcci,
// where 0 means none, and compare them with incoming addresses to keep foreign messages from
// changing the call.
void CIsdn2::ClearCall() {
  m_dwPlci = 0;
  m_bIncoming = false;
  m_bResumePending = false;
  SetRemoteNumber(nullptr, 0x80);
  NewState(kDisconnected);
}

WORD CIsdn2::PutConnectB3() {
  CCapiMsgReqConnectB3 req;
  req.SetPLCI(m_dwPlci);
  req.SetNCPI(m_Ncpi);
  return Put(req);
}

// The PLCI first becomes known here, so the mismatch checks of the later handlers depend on this
// confirmation having been handled.
void CIsdn2::HandleConnectConf(const CCapiMsg& conf) {
  if (conf.GetInfo() != 0) {
    NewState(kDisconnected);
    // While recalling, a refused call ends the CCBS recall through DeactivateRecall and is not
    // reported as a request error.
    if (m_nCcbsState == kCcbsRecalling) {
      DeactivateRecall();
    } else {
      DeliverIsdnError(kIsdnErrorRequest, conf.GetInfo());
    }
    return;
  }
  m_dwPlci = conf.GetPLCI();
  NewState(kConnectingD);
  if (m_nCcbsState == kCcbsRecalling) DeliverIsdnRecall();
}

void CIsdn2::HandleDisconnectConf(const CCapiMsg& conf) {
  // With no call left there is nothing to compare, so a late confirmation is dropped without an
  // error.
  if (m_dwPlci == 0) return;
  if (conf.GetPLCI() != m_dwPlci) {
    // A confirmation for another PLCI notes the current state in m_nPrevState and is reported, but
    // leaves the call's own state as it is.
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
    return;
  }
  if (conf.GetInfo() != 0) {
    m_bClearDChannel = false;
    DeliverIsdnError(kIsdnErrorRequest, conf.GetInfo());
    return;
  }
  // The PLCI stays valid here; HandleDisconnectInd still needs it to recognise the end of this
  // call.
  NewState(kDisconnectingD);
}

void CIsdn2::HandleConnectB3Conf(const CCapiMsg& conf) {
  // The low word of an NCCI is the PLCI it belongs to: NCCI 0x00010101 masks to 0x0101 and so fits
  // PLCI 0x0101. The NCCI itself is not yet stored, so this is the one check possible.
  if ((conf.GetNCCI() & 0xFFFF) != (m_dwPlci & 0xFFFF)) {
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
    return;
  }
  if (conf.GetInfo() != 0) {
    // Only the B3 connection failed; the D channel still stands, so the state falls back to
    // kConnectedD and the PLCI is kept.
    NewState(kConnectedD);
    DeliverIsdnError(kIsdnErrorRequest, conf.GetInfo());
    return;
  }
  m_dwNcci = conf.GetNCCI();
  NewState(kConnectingB);
}

void CIsdn2::HandleDisconnectB3Conf(const CCapiMsg& conf) {
  if (m_dwNcci == 0) return;
  if (conf.GetNCCI() != m_dwNcci) {
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
    return;
  }
  WORD info = conf.GetInfo();
  if (info >= 2) {
    // Stops HandleDisconnectB3Ind from putting DISCONNECT_REQ by itself when the B3 connection
    // goes down later.
    m_bClearDChannel = false;
    DeliverIsdnError(kIsdnErrorRequest, info);
    return;
  }
  NewState(kDisconnectingB);
}

// Advances the listen state: 1 (switching on) becomes 2, the one value with which HandleConnectInd
// takes calls, and 3 (switching off) becomes 0. A failed request leaves the state unchanged.
void CIsdn2::HandleListenConf(const CCapiMsg& conf) {
  if (conf.GetInfo() != 0) {
    DeliverIsdnError(kIsdnErrorRequest, conf.GetInfo());
    return;
  }
  if (m_nListenState == 1) {
    m_nListenState = 2;
    DeliverIsdnListen();
  } else if (m_nListenState == 3) {
    m_nListenState = 0;
  }
}

void CIsdn2::HandleDataB3Conf(const CCapiMsg& conf) {
  if (conf.GetNCCI() != m_dwNcci) {
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
    return;
  }
  WORD handle = conf.GetDataHandle();
  // The block leaves the confirm queue before the owner hears of it, and also when info reports a
  // failure, since no second confirmation follows for this handle.
  RemoveConfirmByHandle(handle);
  WORD info = conf.GetInfo();
  if (info != 0 && info != 2) DeliverIsdnError(kIsdnErrorRequest, info);
  DeliverIsdnDataConfirmed(handle);
}

void CIsdn2::HandleAlertConf(const CCapiMsg& conf) {
  if (m_dwPlci == 0) return;
  if (conf.GetPLCI() != m_dwPlci) {
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
    return;
  }
  WORD info = conf.GetInfo();
  // A lower info value leaves the call alerting. From 0x100 on the alert has failed: the call is
  // rejected and its data cleared before the error is delivered, so the receiver of the error
  // already finds the state kDisconnected.
  if (info >= 0x100 && m_nState == kAlertingD) {
    CCapiMsgRespConnect resp;
    resp.SetPLCI(m_dwPlci);
    resp.SetReject(1);
    Put(resp);
    m_dwPlci = 0;
    m_bIncoming = false;
    SetRemoteNumber(nullptr, 0x80);
    NewState(kDisconnected);
    DeliverIsdnError(kIsdnErrorRequest, info);
  }
}

// Ties the confirmation to the CCBS step noted in m_nPendingInfoReq: 1 is the request to the
// exchange, 3 the deactivation. Success moves kCcbsIdle to kCcbsRequested or kCcbsActive to
// kCcbsDeactivating; the final result comes later as a ROSE component. Failure drops the reference
// and returns to kCcbsIdle.
void CIsdn2::HandleInfoConf(const CCapiMsg& conf) {
  WORD info = conf.GetInfo();
  if (conf.GetAddress() == m_dwPlci && info != 0) DeliverIsdnError(kIsdnErrorRequest, info);
  if (info != 0) {
    if (m_nPendingInfoReq == 1) {
      DeliverIsdnError(kIsdnErrorCcbs, 0);
      m_wCcbsReference = 0;
      m_nCcbsState = kCcbsIdle;
    } else if (m_nPendingInfoReq == 3 && m_nCcbsState == kCcbsActive) {
      DeliverIsdnError(kIsdnErrorCcbs, 1);
      m_wCcbsReference = 0;
      m_nCcbsState = kCcbsIdle;
    }
  } else {
    if (m_nPendingInfoReq == 1 && m_nCcbsState == kCcbsIdle) {
      m_nCcbsState = kCcbsRequested;
    } else if (m_nPendingInfoReq == 3 && m_nCcbsState == kCcbsActive) {
      m_nCcbsState = kCcbsDeactivating;
    }
  }
  // Cleared on success and failure alike, so that a later INFO_CONF is not taken for the answer to
  // this step.
  m_nPendingInfoReq = 0;
}

void CIsdn2::HandleResetB3Conf(const CCapiMsg& conf) {
  HandleUnknownConf(conf);
}

void CIsdn2::HandleFacilityConf(const CCapiMsg& conf) {
  WORD selector = conf.GetFacilitySelector();
  WORD info = conf.GetInfo();
  if (selector == 0x101) {
    if (info != 0) {
      DeliverIsdnError(kIsdnErrorRequest, info);
    } else {
      DeliverIsdnGSMConf(conf.GetFacilityParameter());
    }
    return;
  }
  if (selector == 1) {
    if (conf.GetPLCI() == m_dwPlci && info != 0) DeliverIsdnError(kIsdnErrorRequest, info);
    return;
  }
  if (selector != 3) return;
  // This info value ends the handling without an error and leaves m_dwSupportedServices as it was.
  if (info == 0x300B) return;
  if (info != 0) {
    DeliverIsdnError(kIsdnErrorRequest, info);
    return;
  }
  const CMsgStruct& parameter = conf.GetFacilityParameter();
  // The parameter is a function word and a struct that starts with its own info word. For example
  // 00 00 06 00 00 03 00 00 00 reads as function 0, six bytes of content, info 0 and the services
  // mask 3. A parameter cut short ends the handling without a change.
  StructReader r(parameter.GetData(), parameter.GetLength());
  WORD function = 0;
  const BYTE* content = nullptr;
  std::size_t length = 0;
  if (!r.Word(&function) || !r.Struct(&content, &length)) return;
  StructReader inner(content, length);
  WORD ssInfo = 0;
  if (!inner.Word(&ssInfo)) return;
  switch (function) {
    case 0: {
      DWORD services = 0;
      if (ssInfo == 0 && inner.Dword(&services)) m_dwSupportedServices = services;
      break;
    }
    case 4:
      if (ssInfo != 0) DeliverIsdnError(kIsdnErrorRequest, ssInfo);
      break;
    case 5:
      if (ssInfo != 0) {
        DeliverIsdnError(kIsdnErrorRequest, ssInfo);
      } else {
        // The resumed call has a new PLCI, taken here so that the facility indication that follows
        // passes the address check in HandleFacilityInd. The state does not change until that
        // indication confirms the resume.
        m_dwPlci = conf.GetPLCI() & 0xFFFF;
        m_bClearDChannel = false;
        m_bIncoming = false;
        m_bResumePending = true;
        SetRemoteNumber(nullptr, 0x80);
      }
      break;
    default:
      break;
  }
}

void CIsdn2::HandleSelectBProtocolConf(const CCapiMsg& conf) {
  // After a resume this confirms the protocols put by HandleFacilityInd. A PLCI of 0 means the
  // call has ended meanwhile; then just the pending flag is cleared.
  if (m_dwPlci != 0 && conf.GetPLCI() != m_dwPlci) {
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
  } else if (m_dwPlci != 0) {
    if (conf.GetInfo() != 0) {
      DeliverIsdnError(kIsdnErrorRequest, conf.GetInfo());
    } else if (m_wB2Protocol == 8) {
      platform::Clock::Default().Sleep(std::chrono::milliseconds(100));
      PutConnectB3();
    }
  }
  m_bResumePending = false;
}

void CIsdn2::HandleManufacturerConf(const CCapiMsg& conf) {
  HandleUnknownConf(conf);
}

void CIsdn2::HandleUnknownConf(const CCapiMsg& conf) {
  Isdn2TraceLevel(1, "unsupported confirmation 0x%02x", conf.GetCommand());
}

void CIsdn2::HandleConnectInd(const CCapiMsg& ind) {
  // Refuses the call and counts it in m_nIgnoredCalls. The DISCONNECT_IND that follows carries a
  // PLCI this object never took, and HandleDisconnectInd uses the count to absorb it instead of
  // reporting a mismatch. Causes above 8 go through SetRejectGSM, the others through SetReject.
  auto reject = [&](WORD cause) {
    CCapiMsgRespConnect resp;
    resp.SetMessageNumber(ind.GetMessageNumber());
    resp.SetPLCI(ind.GetPLCI());
    if (cause > 8) {
      resp.SetRejectGSM(cause);
    } else {
      resp.SetReject(cause);
    }
    ++m_nIgnoredCalls;
    Put(resp);
  };
  // There is room for one connection, so a call arriving during another, or without an active
  // listen, is refused without asking the window.
  if (m_nListenState != 2 || m_nState != kDisconnected) {
    reject(1);
    return;
  }
  char number[64] = "";
  WORD type = 0;
  ind.GetCallingPartyNumber(number, sizeof(number), &type);
  DWORD answer = DeliverIsdnIncomingCall(ind);
  // The high word is tested first. 0x00010000 alerts, 0x00000011 rejects with cause 17, and 0
  // accepts at once.
  if ((answer >> 16) == 1) {
    CCapiMsgReqAlert alert;
    alert.SetPLCI(ind.GetPLCI());
    WORD r = Put(alert);
    if (r == 0) {
      // The call is taken over only after the alert was put; until then m_dwPlci stays 0 and a
      // refusal has nothing to undo.
      m_dwPlci = ind.GetPLCI();
      m_bIncoming = true;
      SetRemoteNumber(number, static_cast<WORD>(type & 0xFF));
      NewState(kAlertingD);
    } else {
      DeliverIsdnError(kIsdnErrorRequest, r);
      reject(1);
    }
    return;
  }
  WORD cause = static_cast<WORD>(answer & 0xFFFF);
  if (cause != 0) {
    reject(cause);
    return;
  }
  CCapiMsgRespConnect resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetPLCI(ind.GetPLCI());
  resp.SetReject(0);
  resp.SetB1Protocol(m_wB1Protocol);
  resp.SetB2Protocol(m_wB2Protocol);
  resp.SetB3Protocol(m_wB3Protocol);
  resp.SetB1Configuration(m_B1Configuration);
  resp.SetB2Configuration(m_B2Configuration);
  resp.SetB3Configuration(m_B3Configuration);
  // PLCI, number and state are set only after the response was put, so a failed put leaves the
  // object in kDisconnected.
  if (Put(resp) != 0) return;
  m_dwPlci = ind.GetPLCI();
  m_bIncoming = true;
  SetRemoteNumber(number, static_cast<WORD>(type & 0xFF));
  NewState(kConnectingD);
}

void CIsdn2::HandleConnectActiveInd(const CCapiMsg& ind) {
  CCapiMsgRespConnectActive resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetPLCI(ind.GetPLCI());
  // The response goes out before the address check, so an indication for a foreign PLCI is
  // answered too.
  Put(resp);
  if (ind.GetPLCI() != m_dwPlci) {
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
    return;
  }
  NewState(kConnectedD);
  // For an outgoing call the number of the party that really answered replaces the stored one; an
  // incoming call keeps the caller's number from HandleConnectInd.
  if (!m_bIncoming) {
    char number[64] = "";
    WORD type = 0;
    ind.GetConnectedNumber(number, sizeof(number), &type);
    SetRemoteNumber(number, static_cast<WORD>(type & 0xFF));
    if (m_wB2Protocol == 8) {
      platform::Clock::Default().Sleep(std::chrono::milliseconds(100));
      PutConnectB3();
    }
  }
}

void CIsdn2::HandleDisconnectInd(const CCapiMsg& ind) {
  CCapiMsgRespDisconnect resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetPLCI(ind.GetPLCI());
  Put(resp);
  if (m_dwPlci != 0 && ind.GetPLCI() == m_dwPlci) {
    // The call is cleared before the delivery, so the receiver already finds the object free. The
    // reason comes from the indication and is not touched by ClearCall.
    ClearCall();
    DeliverIsdnDisconnect(ind.GetReason());
  } else if (m_nIgnoredCalls > 0) {
    --m_nIgnoredCalls;
  } else {
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
  }
}

void CIsdn2::HandleConnectB3Ind(const CCapiMsg& ind) {
  CCapiMsgRespConnectB3 resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetNCCI(ind.GetNCCI());
  // An incoming call may get its B3 connection straight from kConnectedD, as the other side opens
  // it. An outgoing call must already be in kConnectingB.
  bool accept = m_nState == kConnectingB || (m_nState == kConnectedD && m_bIncoming);
  if (accept) {
    m_dwNcci = ind.GetNCCI();
    m_Ncpi = ind.GetNcpi();
    resp.SetReject(0);
    Put(resp);
    NewState(kConnectingB);
  } else {
    resp.SetReject(2);
    Put(resp);
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
  }
}

void CIsdn2::HandleConnectB3ActiveInd(const CCapiMsg& ind) {
  CCapiMsgRespConnectB3Active resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetNCCI(ind.GetNCCI());
  Put(resp);
  if (ind.GetNCCI() != m_dwNcci) {
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
    return;
  }
  m_Ncpi = ind.GetNcpi();
  NewState(kConnectedB);
  // The owner learns of the connection here and not at kConnectedD, because data needs the active
  // NCCI.
  DeliverIsdnConnect();
}

void CIsdn2::HandleDisconnectB3Ind(const CCapiMsg& ind) {
  CCapiMsgRespDisconnectB3 resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetNCCI(ind.GetNCCI());
  Put(resp);
  if (m_dwNcci == 0 || ind.GetNCCI() != m_dwNcci) {
    m_nPrevState = m_nState;
    DeliverIsdnError(kIsdnErrorMismatch, 0);
    return;
  }
  m_dwNcci = 0;
  m_Ncpi = ind.GetNcpi();
  NewState(kConnectedD);
  // The D channel normally follows the B3 connection down. The flag is false after a resume or a
  // failed disconnect request, and then the call stays in kConnectedD.
  if (m_bClearDChannel) {
    CCapiMsgReqDisconnect req;
    req.SetPLCI(m_dwPlci);
    Put(req);
  }
}

void CIsdn2::HandleInfoInd(const CCapiMsg& ind) {
  CCapiMsgRespInfo resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetPLCI(ind.GetPLCI());
  Put(resp);
  WORD number = ind.GetInfoNumber();
  const CMsgStruct& element = ind.GetInfoElement();
  // The top two bits of the info number select the charge class, the low byte its kind: 0x4000 is
  // charge units, 0x4001 an amount in currency. Charges of other calls are passed over.
  if (m_dwPlci != 0 && ind.GetPLCI() == m_dwPlci && (number & 0xC000) == 0x4000) {
    StructReader r(element.GetData(), element.GetLength());
    DWORD amount = 0;
    if ((number & 0xFF) == 0) {
      if (r.Dword(&amount)) DeliverIsdnCharging(0, amount, 0, nullptr);
    } else if ((number & 0xFF) == 1) {
      if (element.GetLength() <= 10) {
        if (r.Dword(&amount)) DeliverIsdnCharging(1, amount, 1, "");
      } else {
        WORD multiplier = 0;
        const BYTE* currency = nullptr;
        std::size_t n = 0;
        if (r.Dword(&amount) && r.Word(&multiplier) && r.Struct(&currency, &n)) {
          // The currency bytes carry no terminating zero, hence the copy; its text is valid only
          // during the delivery.
          std::string text(reinterpret_cast<const char*>(currency), n);
          DeliverIsdnCharging(1, amount, multiplier, text.c_str());
        }
      }
    }
  }
  // The PLCI is not compared, since CCBS components may arrive outside the current call. The mask
  // leaves bits 8 to 13 out of the test, and a first byte of 0x91 gives 0x11, the profile for
  // supplementary services.
  if ((number & 0xC0FF) == 0x1C && element.GetLength() > 0 && (element.GetData()[0] & 0x1F) == 0x11) {
    HandleInfoIndFacilities(element.GetData(), element.GetLength());
  }
}

void CIsdn2::HandleDataB3Ind(const CCapiMsg& ind) {
  if (m_dwNcci != 0 && ind.GetNCCI() == m_dwNcci) {
    // A queued block gets no response here; its handle goes to the owner for a later confirmation.
    // A refused or foreign block is answered at once, as an unanswered one would keep occupying
    // the receive window of the CAPI.
    if (AddReceiveTail(ind.GetDataPointer(), ind.GetDataLength(), ind.GetDataHandle(), ind.GetFlags())) {
      DeliverIsdnDataReceived(ind.GetDataHandle());
      return;
    }
    CCapiMsgRespDataB3 resp(ind.GetNCCI(), ind.GetDataHandle());
    resp.SetMessageNumber(ind.GetMessageNumber());
    Put(resp);
    DeliverIsdnError(kIsdnErrorDataNotQueued, 0);
    return;
  }
  CCapiMsgRespDataB3 resp(ind.GetNCCI(), ind.GetDataHandle());
  resp.SetMessageNumber(ind.GetMessageNumber());
  Put(resp);
  m_nPrevState = m_nState;
  DeliverIsdnError(kIsdnErrorMismatch, 0);
}

void CIsdn2::HandleConnectB3T90ActiveInd(const CCapiMsg& ind) {
  CCapiMsgRespConnectB3T90Active resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetNCCI(ind.GetNCCI());
  Put(resp);
}

void CIsdn2::HandleResetB3Ind(const CCapiMsg& ind) {
  CCapiMsgRespResetB3 resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetNCCI(ind.GetNCCI());
  Put(resp);
  if (m_dwNcci != 0 && ind.GetNCCI() == m_dwNcci) DeliverIsdnError(kIsdnErrorResetB3, 0);
}

void CIsdn2::HandleFacilityInd(const CCapiMsg& ind) {
  WORD selector = ind.GetFacilitySelector();
  const CMsgStruct& parameter = ind.GetFacilityParameter();
  // GSM indications are handed over before a response is built, so none is put here, unlike for
  // the other selectors.
  if (selector == 0x101) {
    DeliverIsdnGSMInd(parameter);
    return;
  }
  CCapiMsgRespFacility resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  resp.SetPLCI(ind.GetAddress());
  resp.SetFacilitySelector(selector);
  Put(resp);
  // The address may be a PLCI or an NCCI, so the low words are compared: 0x00010101 belongs to
  // PLCI 0x0101.
  bool own = m_dwPlci != 0 && (ind.GetAddress() & 0xFFFF) == (m_dwPlci & 0xFFFF);
  if (!own) return;
  if (selector == 1) {
    std::string digits(reinterpret_cast<const char*>(parameter.GetData() ? parameter.GetData() : nullptr),
                       parameter.GetData() ? parameter.GetLength() : 0);
    if (!digits.empty()) DeliverIsdnDtmf(digits.c_str(), static_cast<int>(digits.size()));
    return;
  }
  if (selector != 3) return;
  StructReader r(parameter.GetData(), parameter.GetLength());
  WORD function = 0;
  if (!r.Word(&function)) return;
  const BYTE* content = nullptr;
  std::size_t length = 0;
  WORD ssInfo = 0;
  if (r.Struct(&content, &length)) {
    StructReader inner(content, length);
    inner.Word(&ssInfo);
  }
  if (function == 4) {
    if (ssInfo != 0) DeliverIsdnError(kIsdnErrorRequest, ssInfo);
  } else if (function == 5 && m_bResumePending) {
    if (ssInfo != 0) {
      // Gives up the PLCI that HandleFacilityConf took when the resume was accepted.
      ClearCall();
      DeliverIsdnDisconnect(ssInfo);
    } else {
      NewState(kConnectedD);
      // A resumed call did not pass through a connect request or response that would carry the B
      // protocols, so they are selected here. m_bResumePending stays set until
      // HandleSelectBProtocolConf.
      CCapiMsgReqSelectBProtocol req;
      req.SetPLCI(m_dwPlci);
      req.SetB1Protocol(m_wB1Protocol);
      req.SetB2Protocol(m_wB2Protocol);
      req.SetB3Protocol(m_wB3Protocol);
      req.SetB1Configuration(m_B1Configuration);
      req.SetB2Configuration(m_B2Configuration);
      req.SetB3Configuration(m_B3Configuration);
      Put(req);
    }
  } else if (function >= 0x8000 && function <= 0x800F) {
    // The whole parameter is passed on, function word included, so the receiver can tell the
    // notifications apart.
    DeliverIsdnSupplementaryNotification(parameter);
  }
}

void CIsdn2::HandleManufacturerInd(const CCapiMsg& ind) {
  CCapiMsgRespManufacturer resp;
  resp.SetMessageNumber(ind.GetMessageNumber());
  // Only the low byte of the address, the controller part, goes back in the response.
  resp.SetAddress(ind.GetAddress() & 0xFF);
  resp.SetManuID(ind.GetManuID());
  Put(resp);
}

void CIsdn2::HandleUnknownInd(const CCapiMsg& ind) {
  Isdn2TraceLevel(1, "unsupported indication 0x%02x", ind.GetCommand());
}
