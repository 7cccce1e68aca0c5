// CCBS (ETS 300 359) over ROSE components in Facility information elements.
// Every component is read within its own length and its element's length.
#include "isdnlib/capi_trace.h"
#include "isdnlib/isdn2.h"

namespace {

// The sixth and last content byte is the operation or error number, so CcbsValue compares these
// five and takes the value from the byte after them.
const BYTE kCcbsOidPrefix[] = {0x04, 0x00, 0x82, 0x67, 0x01};

// One BER element inside [p, p + n).
struct Tlv {
  // Content points into the buffer being read; nothing is copied, so a Tlv is usable only while
  // that buffer lives.
  BYTE tag = 0;
  const BYTE* content = nullptr;
  std::size_t length = 0;
};

// Walks consecutive elements. The position moves only after a whole element has been found to fit,
// so pos_ stays at or below n_ and RestLength cannot wrap. A failed Next leaves both the position
// and *out unchanged.
class BerReader {
 public:
  BerReader(const BYTE* p, std::size_t n) : p_(p), n_(n) {}
  bool Next(Tlv* out) {
    if (pos_ + 2 > n_) return false;
    BYTE tag = p_[pos_];
    BYTE l = p_[pos_ + 1];
    std::size_t header = 2, length = l;
    // With the high bit set, the low seven bits count the length bytes that follow. One or two are
    // accepted: 0x82 0x01 0x00 gives length 256 and header 4. A count of 0, the indefinite form,
    // is refused.
    if (l & 0x80) {
      std::size_t count = l & 0x7F;
      if (count == 0 || count > 2 || pos_ + 2 + count > n_) return false;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | p_[pos_ + 2 + i];
      header += count;
    }
    if (pos_ + header + length > n_) return false;
    out->tag = tag;
    out->content = p_ + pos_ + header;
    out->length = length;
    pos_ += header + length;
    return true;
  }
  bool Peek(BYTE* tag) const {
    if (pos_ >= n_) return false;
    *tag = p_[pos_];
    return true;
  }
  const BYTE* Rest() const { return p_ + pos_; }
  std::size_t RestLength() const { return n_ - pos_; }

 private:
  const BYTE* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

// The first byte carries the sign: the single byte 0x80 reads as -128, while 0x00 0x80 reads as
// 128. Longer or empty values are refused and *value stays untouched.
bool Integer(const Tlv& t, int* value) {
  if (t.length == 0 || t.length > 2) return false;
  int v = static_cast<signed char>(t.content[0]);
  if (t.length == 2) v = (v << 8) | t.content[1];
  *value = v;
  return true;
}

// Operation or error value: a local INTEGER, or a CCBS-family OID. Returns
// true for the CCBS family with its number in *value.
bool CcbsValue(const Tlv& t, int* value, bool* local) {
  *local = false;
  // False with *local set tells the caller that this was a plain INTEGER, not an unknown OID; its
  // value is not passed on.
  if (t.tag == 0x02) {
    *local = true;
    return false;
  }
  if (t.tag != 0x06 || t.length != sizeof(kCcbsOidPrefix) + 1) return false;
  for (std::size_t i = 0; i < sizeof(kCcbsOidPrefix); ++i) {
    if (t.content[i] != kCcbsOidPrefix[i]) return false;
  }
  *value = t.content[t.length - 1];
  return true;
}

// The first INTEGER of an argument: the argument itself or the first one
// inside a SEQUENCE.
bool FirstInteger(const BYTE* p, std::size_t n, int* value) {
  // Looks one SEQUENCE deep and skips elements before the first INTEGER. If that INTEGER is too
  // long to read, the search ends there and a later one is not tried.
  BerReader r(p, n);
  Tlv t;
  if (!r.Next(&t)) return false;
  if (t.tag == 0x02) return Integer(t, value);
  if (t.tag != 0x30) return false;
  BerReader inner(t.content, t.length);
  while (inner.Next(&t)) {
    if (t.tag == 0x02) return Integer(t, value);
  }
  return false;
}

// The argument is an INTEGER: from 128 on it takes a leading zero byte, or it
// would read back as negative (invoke ids stay below 128).
std::vector<BYTE> Invoke(BYTE invokeId, BYTE operation, BYTE argument) {
  // The zeros at index 1 and 4 are placeholders, filled in once the argument has settled the total
  // size. The closing 0x02 is the argument's tag, so its length byte must be pushed next.
  std::vector<BYTE> v = {0x1C, 0x00, 0x91, 0xA1, 0x00, 0x02, 0x01,      invokeId, 0x06,
                         0x06, 0x04, 0x00, 0x82, 0x67, 0x01, operation, 0x02};
  if (argument >= 0x80) {
    v.insert(v.end(), {0x02, 0x00});
  } else {
    v.push_back(0x01);
  }
  v.push_back(argument);
  // Both lengths count the bytes after themselves. Argument 5 makes 19 bytes in all, giving 17
  // here and 14 below; argument 0x90 makes 20 bytes, giving 18 and 15.
  v[1] = static_cast<BYTE>(v.size() - 2);  // facility element
  v[4] = static_cast<BYTE>(v.size() - 5);  // invoke component
  return v;
}

}  // namespace

namespace rose {

std::vector<BYTE> CcbsRequestInvoke(BYTE invokeId, BYTE linkageId) {
  return Invoke(invokeId, 0x02, linkageId);
}
std::vector<BYTE> CcbsDeactivateInvoke(BYTE invokeId, BYTE reference) {
  return Invoke(invokeId, 0x03, reference);
}
std::vector<BYTE> CcbsCallInvoke(BYTE invokeId, BYTE reference) {
  return Invoke(invokeId, 0x07, reference);
}

// The answer has to repeat the peer's invoke id, which may need two bytes, unlike our own ids. The
// caller's id comes from Integer, so it fits in 16 bits.
std::vector<BYTE> CcbsStatusRequestResultTrue(int invokeId) {
  const BYTE tail[] = {0x30, 0x0B, 0x06, 0x06, 0x04, 0x00, 0x82, 0x67, 0x01, 0x08, 0x01, 0x01, 0x01};
  std::vector<BYTE> v;
  // One byte is enough only within the signed range: 200 would read back as -56, so it goes out as
  // 0x00 0xC8 and both enclosing lengths grow by one.
  if (invokeId >= -128 && invokeId <= 127) {
    v = {0x1C, 0x13, 0x91, 0xA2, 0x10, 0x02, 0x01, static_cast<BYTE>(invokeId)};
  } else {
    v = {0x1C,
         0x14,
         0x91,
         0xA2,
         0x11,
         0x02,
         0x02,
         static_cast<BYTE>(invokeId >> 8),
         static_cast<BYTE>(invokeId)};
  }
  v.insert(v.end(), tail, tail + sizeof(tail));
  return v;
}

}  // namespace rose

WORD CIsdn2::PutInfoReqFacility(const std::vector<BYTE>& element) {
  CCapiMsgReqInfo req;
  req.SetAddress(ControllerAddress());
  req.SetFacilityData(element.data(), static_cast<WORD>(element.size()));
  return Put(req);
}

// Needs a linkage id retained by an earlier invoke and no recall in progress. The invoke id is
// stored only after the request was put, and the CCBS state is not changed here.
int CIsdn2::ActivateRecall() {
  if (m_nCcbsState != kCcbsIdle || m_nRetentionState != 1) return kRequestRefused;
  BYTE id = NextInvokeId();
  if (PutInfoReqFacility(rose::CcbsRequestInvoke(id, static_cast<BYTE>(m_wCallLinkageId))) != 0) {
    return kRequestRefused;
  }
  m_nPendingInfoReq = 1;
  m_wInvokeId = id;
  return kRequestPut;
}

// If the request cannot be put, the recall is ended locally: the owner is told, the reference is
// cleared and the state returns to idle, as after a confirmed deactivation.
int CIsdn2::DeactivateRecall() {
  if (!IsCcbsActive()) return kRequestRefused;
  BYTE id = NextInvokeId();
  if (PutInfoReqFacility(rose::CcbsDeactivateInvoke(id, static_cast<BYTE>(m_wCcbsReference))) != 0) {
    DeliverIsdnError(kIsdnErrorCcbs, 1);
    m_wCcbsReference = 0;
    m_nCcbsState = kCcbsIdle;
    return 0;
  }
  m_nPendingInfoReq = 3;
  m_wInvokeId = id;
  return kRequestPut;
}

// A reject or a local error value does not say which operation failed, so the state selects it. In
// other states just the stored invoke id is cleared.
void CIsdn2::OperationFailed() {
  if (m_nCcbsState == kCcbsRequested) {
    HandleCcbsReturnError(rose::kCcbsRequest);
  } else if (m_nCcbsState == kCcbsDeactivating) {
    HandleCcbsReturnError(rose::kCcbsDeactivate);
  }
  m_wInvokeId = 0;
}

void CIsdn2::HandleInfoIndFacilities(const BYTE* element, std::size_t length) {
  if (length < 2) return;
  // The byte before the component is skipped; the elements built above carry 0x91 there. Only the
  // first component is handled.
  BerReader components(element + 1, length - 1);
  Tlv component;
  if (!components.Next(&component)) return;
  BerReader r(component.content, component.length);
  Tlv t;
  int invokeId = 0;
  bool haveId = false;
  if (r.Next(&t)) {
    if (t.tag == 0x02) haveId = Integer(t, &invokeId);
    // A NULL invoke id (reject of an unidentified component) counts as 0.
  }
  // Decides whether a reject or a local error concerns our own request. A missing or zero id
  // counts as ours because the peer may have been unable to name the request.
  bool ours = !haveId || invokeId == 0 || invokeId == m_wInvokeId;
  switch (component.tag) {
    case 0xA1: {  // invoke
      if (!haveId) return;
      BYTE tag = 0;
      // The optional linked id stands between invoke id and operation; left in place, it would be
      // taken for the operation.
      if (r.Peek(&tag) && tag == 0x80) r.Next(&t);  // linked id
      if (!r.Next(&t)) return;
      int operation = 0;
      bool local = false;
      if (!CcbsValue(t, &operation, &local)) return;
      HandleCcbsInvoke(operation, r.Rest(), r.RestLength(), invokeId);
      break;
    }
    case 0xA2: {  // return result
      if (!haveId || !r.Next(&t) || t.tag != 0x30) return;
      BerReader seq(t.content, t.length);
      Tlv op;
      int operation = 0;
      bool local = false;
      // Inside the SEQUENCE the operation comes first and the result after it, so what the reader
      // has left is exactly the result.
      if (!seq.Next(&op) || !CcbsValue(op, &operation, &local)) return;
      HandleCcbsReturnResult(operation, seq.Rest(), seq.RestLength());
      m_wInvokeId = 0;
      break;
    }
    case 0xA3: {  // return error
      if (!haveId || !r.Next(&t)) return;
      int error = 0;
      bool local = false;
      if (CcbsValue(t, &error, &local)) {
        HandleCcbsReturnError(error);
      } else if (local && ours) {
        OperationFailed();
      }
      break;
    }
    case 0xA4:  // reject
      if (ours) OperationFailed();
      break;
    default:
      break;
  }
}

// Ids and references are compared by their low byte, the width in which they are sent. A peer that
// encodes 0x90 in one byte yields -112 from Integer, and the mask restores 0x90.
void CIsdn2::HandleCcbsInvoke(int operation, const BYTE* arguments, std::size_t length, int invokeId) {
  int value = 0;
  bool haveValue = FirstInteger(arguments, length, &value);
  switch (operation) {
    case rose::kCallInfoRetain:
      // A linkage id already retained is kept until its erase arrives; a second retain does not
      // replace it.
      if (haveValue && m_nRetentionState == 0) {
        m_wCallLinkageId = static_cast<WORD>(value & 0xFF);
        m_nRetentionState = 1;
      }
      break;
    case rose::kEraseCallLinkageId:
      if (haveValue && static_cast<WORD>(value & 0xFF) == m_wCallLinkageId) m_nRetentionState = 0;
      break;
    case rose::kCcbsStatusRequest:
      if (haveValue && m_nCcbsState == kCcbsActive && static_cast<WORD>(value & 0xFF) == m_wCcbsReference) {
        PutInfoReqFacility(rose::CcbsStatusRequestResultTrue(invokeId));
      }
      break;
    case rose::kCcbsErase:
      if (haveValue && static_cast<WORD>(value & 0xFF) == m_wCcbsReference) {
        // Once the recall is being set up, the erase is not reported as an error, but reference
        // and state are cleared all the same.
        if (m_nCcbsState != kCcbsRecalling) DeliverIsdnError(kIsdnErrorCcbs, 1);
        m_wCcbsReference = 0;
        m_nCcbsState = kCcbsIdle;
      }
      break;
    case rose::kCcbsRemoteUserFree:
      if (haveValue && m_nCcbsState == kCcbsActive && static_cast<WORD>(value & 0xFF) == m_wCcbsReference)
        DoCCBSRecall();
      break;
    default:
      break;
  }
}

void CIsdn2::HandleCcbsReturnResult(int operation, const BYTE* result, std::size_t length) {
  if (operation == rose::kCcbsRequest && m_nCcbsState == kCcbsRequested) {
    int reference = 0;
    // The recall becomes active only with a reference, since later invokes are matched against it.
    if (FirstInteger(result, length, &reference)) {
      m_wCcbsReference = static_cast<WORD>(reference & 0xFF);
      m_nCcbsState = kCcbsActive;
    }
  } else if (operation == rose::kCcbsDeactivate && m_nCcbsState == kCcbsDeactivating) {
    // Info 1 reports the end of an established recall, here after a successful deactivation too;
    // info 0 is used when the request itself fails.
    DeliverIsdnError(kIsdnErrorCcbs, 1);
    m_wCcbsReference = 0;
    m_nCcbsState = kCcbsIdle;
  }
}

void CIsdn2::HandleCcbsReturnError(int errorValue) {
  if (errorValue == rose::kCcbsRequest && m_nCcbsState == kCcbsRequested) {
    DeliverIsdnError(kIsdnErrorCcbs, 0);
    m_nCcbsState = kCcbsIdle;
  } else if (errorValue == rose::kCcbsDeactivate && m_nCcbsState == kCcbsDeactivating) {
    DeliverIsdnError(kIsdnErrorCcbs, 1);
    m_wCcbsReference = 0;
    m_nCcbsState = kCcbsIdle;
  }
}

// Sets up the call again from the stored CIP value, protocols and configurations. The facility
// element carries the reference, which ties the new call to the recall.
void CIsdn2::DoCCBSRecall() {
  CCapiMsgReqConnect req;
  req.SetController(m_bController, m_bInternal);
  req.SetCIPValue(m_wCipValue);
  req.SetB1Protocol(m_wB1Protocol);
  req.SetB2Protocol(m_wB2Protocol);
  req.SetB3Protocol(m_wB3Protocol);
  req.SetB1Configuration(m_B1Configuration);
  req.SetB2Configuration(m_B2Configuration);
  req.SetB3Configuration(m_B3Configuration);
  std::vector<BYTE> element = rose::CcbsCallInvoke(NextInvokeId(), static_cast<BYTE>(m_wCcbsReference));
  req.SetFacilityData(element.data(), static_cast<WORD>(element.size()));
  if (Put(req) == 0) {
    m_nCcbsState = kCcbsRecalling;
    m_bClearDChannel = false;
  } else {
    // The recall cannot be used without the connect request, so it is given up through the normal
    // deactivation.
    DeactivateRecall();
  }
}
