/*
 * Converts between a flat record of CAPI parameters and the byte message with its 8-byte header.
 * The Set methods fill the record for one message type; ToMessage and FromMessage look up that
 * type's parameter list through CommandIndex and walk it, with Bind linking each parameter to its
 * member, so one encoder and one decoder serve the different message types. Struct parameters are
 * held as pointers, not copies: a caller's arrays must live until ToMessage has run, and the
 * message buffer as long as a decoded record is used.
 */
#include "devicelink/capi_message.h"

#include <cstring>

#include "devicelink/capi_message_lists.h"

using capi_lists::Kind;
using capi_lists::Param;

namespace {

// "BRN!" as it lies in the message (little-endian u32).
constexpr uint32_t kManufacturerIdBrn = 0x214E5242u;

// Size of a stored struct including its length header.
size_t StructSize(const uint8_t* s) {
  // A first byte of 05 gives 6 bytes in all; FF 2C 01 gives 3 + 300 = 303.
  if (s[0] == 0xFF) return 3 + (static_cast<size_t>(s[1]) | static_cast<size_t>(s[2]) << 8);
  return 1 + static_cast<size_t>(s[0]);
}

// Appends to a buffer of fixed capacity. Put and PutBytes write all their bytes or none, while
// Skip checks nothing, so a caller must ask Room first.
class Writer {
 public:
  Writer(uint8_t* buffer, size_t capacity) : buf_(buffer), cap_(capacity) {}
  bool Put(uint64_t value, size_t bytes) {
    if (!Room(bytes)) return false;
    for (size_t i = 0; i < bytes; ++i) buf_[pos_++] = static_cast<uint8_t>(value >> (8 * i));
    return true;
  }
  bool PutBytes(const uint8_t* p, size_t n) {
    if (!Room(n)) return false;
    std::memcpy(buf_ + pos_, p, n);
    pos_ += n;
    return true;
  }
  // Written with a subtraction so that a huge n cannot overflow pos_ + n and seem to fit; the
  // first test keeps cap_ - n from wrapping.
  bool Room(size_t n) const { return n <= cap_ && pos_ <= cap_ - n; }
  size_t pos() const { return pos_; }
  uint8_t* at(size_t i) { return buf_ + i; }
  void Skip(size_t n) { pos_ += n; }

 private:
  uint8_t* buf_;
  size_t cap_;
  size_t pos_ = 0;
};

}  // namespace

CCapiMessage::CCapiMessage(uint16_t applIdValue) : applId(applIdValue) {
  manufacturerId = kManufacturerIdBrn;
}

CCapiMessage::CCapiMessage(uint16_t applIdValue, uint16_t b1, uint16_t b2, uint16_t b3)
    : CCapiMessage(applIdValue) {
  b1Protocol = b1;
  b2Protocol = b2;
  b3Protocol = b3;
}

// Maps command and subcommand to a position in the parameter lists: 18 slots per subcommand, whose
// low two bits choose the block. Command 0x02 with subcommand 0x82 gives 2 + 18 * 2 = 38. Commands
// 0x41 and 0x81 share slot 10, and a command outside the ranges gives -1.
int CCapiMessage::CommandIndex(uint32_t cmd, uint32_t sub) {
  int slot;
  if (cmd == 0xFF) {
    slot = 0;
  } else if (cmd >= 0x01 && cmd <= 0x08) {
    slot = static_cast<int>(cmd);
  } else if (cmd == 0x41) {
    slot = 10;
  } else if (cmd >= 0x80 && cmd <= 0x88) {
    slot = 9 + static_cast<int>(cmd & 0x0F);
  } else {
    return -1;
  }
  return slot + 18 * static_cast<int>(sub & 0x03);
}

// The address holds a controller, PLCI or NCCI, depending on the message. Only the low byte of
// command and subcommand and the low 16 bits of the number reach the wire.
void CCapiMessage::SetHeader(uint32_t cmd, uint32_t sub, uint32_t number, uint32_t addr) {
  command = cmd;
  subcommand = sub;
  messageNumber = number;
  address = addr;
}

void CCapiMessage::SetConnectReq(uint32_t number, uint32_t controller, uint16_t cip, const uint8_t* called,
                                 const uint8_t* calling, const uint8_t* calledSub, const uint8_t* callingSub,
                                 uint16_t b1, uint16_t b2, uint16_t b3, const uint8_t* b1Config,
                                 const uint8_t* b2Config, const uint8_t* b3Config, const uint8_t* bcValue,
                                 const uint8_t* llcValue, const uint8_t* hlcValue, const uint8_t* bChannel,
                                 const uint8_t* keypad, const uint8_t* userUser,
                                 const uint8_t* facilityData) {
  SetHeader(kConnect, kReq, number, controller);
  cipValue = cip;
  calledPartyNumber = called;
  callingPartyNumber = calling;
  calledPartySubaddress = calledSub;
  callingPartySubaddress = callingSub;
  // The B protocol is marked present even when all three configurations are null, so the protocol
  // numbers are sent.
  bProtocol = kPresent;
  b1Protocol = b1;
  b2Protocol = b2;
  b3Protocol = b3;
  b1Configuration = b1Config;
  b2Configuration = b2Config;
  b3Configuration = b3Config;
  bc = bcValue;
  llc = llcValue;
  hlc = hlcValue;
  bChannelInformation = bChannel;
  keypadFacility = keypad;
  userUserData = userUser;
  facilityDataArray = facilityData;
  // With all four pointers null the composite goes out as a single zero byte; one non-null pointer
  // is enough to have it written in full, the null members as empty structs.
  additionalInfo = (bChannel || keypad || userUser || facilityData) ? kPresent : kAbsent;
}

void CCapiMessage::SetConnectResp(uint32_t number, uint32_t plci, uint16_t rejectValue, uint16_t b1,
                                  uint16_t b2, uint16_t b3, const uint8_t* b1Config, const uint8_t* b2Config,
                                  const uint8_t* b3Config, const uint8_t* connected,
                                  const uint8_t* connectedSub, const uint8_t* llcValue,
                                  const uint8_t* bChannel, const uint8_t* keypad, const uint8_t* userUser,
                                  const uint8_t* facilityData) {
  SetHeader(kConnect, kResp, number, plci);
  reject = rejectValue;
  bProtocol = kPresent;
  b1Protocol = b1;
  b2Protocol = b2;
  b3Protocol = b3;
  b1Configuration = b1Config;
  b2Configuration = b2Config;
  b3Configuration = b3Config;
  connectedNumber = connected;
  connectedSubaddress = connectedSub;
  llc = llcValue;
  bChannelInformation = bChannel;
  keypadFacility = keypad;
  userUserData = userUser;
  facilityDataArray = facilityData;
  additionalInfo = (bChannel || keypad || userUser || facilityData) ? kPresent : kAbsent;
}

void CCapiMessage::SetConnectActiveResp(uint32_t number, uint32_t plci) {
  SetHeader(kConnectActive, kResp, number, plci);
}

void CCapiMessage::SetConnectB3Req(uint32_t number, uint32_t plci, const uint8_t* ncpiValue) {
  SetHeader(kConnectB3, kReq, number, plci);
  ncpi = ncpiValue;
}

void CCapiMessage::SetConnectB3Resp(uint32_t number, uint32_t ncci, uint16_t rejectValue,
                                    const uint8_t* ncpiValue) {
  SetHeader(kConnectB3, kResp, number, ncci);
  reject = rejectValue;
  ncpi = ncpiValue;
}

void CCapiMessage::SetConnectB3ActiveResp(uint32_t number, uint32_t ncci) {
  SetHeader(kConnectB3Active, kResp, number, ncci);
}

// The message carries the address of the data, not the bytes, so the buffer must stay valid while
// the receiver of the message reads it.
void CCapiMessage::SetDataB3Req(uint32_t number, uint32_t ncci, const uint8_t* dataValue, uint16_t len,
                                uint16_t handle, uint16_t flagsValue) {
  SetHeader(kDataB3, kReq, number, ncci);
  data = dataValue;
  dataLength = len;
  dataHandle = handle;
  flags = flagsValue;
}

void CCapiMessage::SetDataB3Resp(uint32_t number, uint32_t ncci, uint16_t handle) {
  SetHeader(kDataB3, kResp, number, ncci);
  dataHandle = handle;
}

void CCapiMessage::SetDisconnectB3Req(uint32_t number, uint32_t ncci, const uint8_t* ncpiValue) {
  SetHeader(kDisconnectB3, kReq, number, ncci);
  ncpi = ncpiValue;
}

void CCapiMessage::SetDisconnectB3Resp(uint32_t number, uint32_t ncci) {
  SetHeader(kDisconnectB3, kResp, number, ncci);
}

void CCapiMessage::SetDisconnectReq(uint32_t number, uint32_t plci, const uint8_t* bChannel,
                                    const uint8_t* keypad, const uint8_t* userUser,
                                    const uint8_t* facilityData) {
  SetHeader(kDisconnect, kReq, number, plci);
  bChannelInformation = bChannel;
  keypadFacility = keypad;
  userUserData = userUser;
  facilityDataArray = facilityData;
  additionalInfo = (bChannel || keypad || userUser || facilityData) ? kPresent : kAbsent;
}

void CCapiMessage::SetDisconnectResp(uint32_t number, uint32_t plci) {
  SetHeader(kDisconnect, kResp, number, plci);
}

void CCapiMessage::SetListenReq(uint32_t number, uint32_t controller, uint32_t cip, uint32_t infoMaskValue,
                                uint32_t cip2, const uint8_t* calling, const uint8_t* callingSub) {
  SetHeader(kListen, kReq, number, controller);
  cipMask = cip;
  infoMask = infoMaskValue;
  cipMask2 = cip2;
  callingPartyNumber = calling;
  callingPartySubaddress = callingSub;
}

void CCapiMessage::SetManufacturerReq(uint32_t number, uint32_t functionValue, const uint8_t* manuData) {
  SetHeader(kManufacturer, kReq, number, 1);
  classValue = 0;
  function = functionValue;
  manufacturerData = manuData;
}

void CCapiMessage::SetManufacturerResp(uint32_t number, uint32_t classArg, uint32_t functionValue) {
  SetHeader(kManufacturer, kResp, number, 1);
  classValue = classArg;
  function = functionValue;
  manufacturerData = nullptr;
}

namespace {

// Binds a parameter id to its field in the record.
struct FieldRef {
  Kind kind;
  uint32_t* u32 = nullptr;
  uint16_t* u16 = nullptr;
  const uint8_t** ptr = nullptr;
};

}  // namespace

// One switch binds each parameter to its member; the codec below is generic.
#define CAPI_FIELD_U32(P, M)               \
  case Param::P:                           \
    return {                               \
      Kind::kDword, &m.M, nullptr, nullptr \
    }
#define CAPI_FIELD_U16(P, M)              \
  case Param::P:                          \
    return {                              \
      Kind::kWord, nullptr, &m.M, nullptr \
    }
#define CAPI_FIELD_PTR(P, M)                \
  case Param::P:                            \
    return {                                \
      Kind::kStruct, nullptr, nullptr, &m.M \
    }

// Returns where the record keeps a parameter. A new Param needs a case here: without one all three
// pointers stay null, and the codec would dereference a null ptr. The width bound here must also
// match KindOf, because decoding takes the byte count from KindOf and stores through the pointer
// found here.
static FieldRef Bind(CCapiMessage& m, Param p) {
  switch (p) {
    CAPI_FIELD_U32(kAddress, address);
    CAPI_FIELD_U32(kCipMask, cipMask);
    CAPI_FIELD_U32(kCipMask2, cipMask2);
    CAPI_FIELD_U32(kClass, classValue);
    CAPI_FIELD_U32(kFunction, function);
    CAPI_FIELD_U32(kInfoMask, infoMask);
    CAPI_FIELD_U32(kManufacturerId, manufacturerId);
    CAPI_FIELD_U32(kAdditionalInfo, additionalInfo);
    CAPI_FIELD_U32(kBProtocol, bProtocol);
    CAPI_FIELD_U16(kB1Protocol, b1Protocol);
    CAPI_FIELD_U16(kB2Protocol, b2Protocol);
    CAPI_FIELD_U16(kB3Protocol, b3Protocol);
    CAPI_FIELD_U16(kCipValue, cipValue);
    CAPI_FIELD_U16(kDataHandle, dataHandle);
    CAPI_FIELD_U16(kDataLength, dataLength);
    CAPI_FIELD_U16(kFacilitySelector, facilitySelector);
    CAPI_FIELD_U16(kFlags, flags);
    CAPI_FIELD_U16(kInfo, info);
    CAPI_FIELD_U16(kInfoNumber, infoNumber);
    CAPI_FIELD_U16(kReason, reason);
    CAPI_FIELD_U16(kReasonB3, reasonB3);
    CAPI_FIELD_U16(kReject, reject);
    CAPI_FIELD_PTR(kB1Configuration, b1Configuration);
    CAPI_FIELD_PTR(kB2Configuration, b2Configuration);
    CAPI_FIELD_PTR(kB3Configuration, b3Configuration);
    CAPI_FIELD_PTR(kBc, bc);
    CAPI_FIELD_PTR(kBChannelInformation, bChannelInformation);
    CAPI_FIELD_PTR(kCalledPartyNumber, calledPartyNumber);
    CAPI_FIELD_PTR(kCalledPartySubaddress, calledPartySubaddress);
    CAPI_FIELD_PTR(kCallingPartyNumber, callingPartyNumber);
    CAPI_FIELD_PTR(kCallingPartySubaddress, callingPartySubaddress);
    CAPI_FIELD_PTR(kConnectedNumber, connectedNumber);
    CAPI_FIELD_PTR(kConnectedSubaddress, connectedSubaddress);
    CAPI_FIELD_PTR(kFacilityConfirmationParameter, facilityConfirmationParameter);
    CAPI_FIELD_PTR(kFacilityDataArray, facilityDataArray);
    CAPI_FIELD_PTR(kFacilityIndicationParameter, facilityIndicationParameter);
    CAPI_FIELD_PTR(kFacilityRequestParameter, facilityRequestParameter);
    CAPI_FIELD_PTR(kFacilityResponseParameter, facilityResponseParameter);
    CAPI_FIELD_PTR(kHlc, hlc);
    CAPI_FIELD_PTR(kInfoElement, infoElement);
    CAPI_FIELD_PTR(kKeypadFacility, keypadFacility);
    CAPI_FIELD_PTR(kLlc, llc);
    CAPI_FIELD_PTR(kManufacturerData, manufacturerData);
    CAPI_FIELD_PTR(kNcpi, ncpi);
    CAPI_FIELD_PTR(kUserUserData, userUserData);
    // Both data parameters belong to the single member data, which the codec handles itself before
    // it would call Bind.
    case Param::kData:
    case Param::kData64:
      return {capi_lists::KindOf(p)};
  }
  return {Kind::kStruct};
}

#undef CAPI_FIELD_U32
#undef CAPI_FIELD_U16
#undef CAPI_FIELD_PTR

namespace {

// Declared ahead because lists and composites call each other: a composite's members are a list
// again.
bool EncodeList(CCapiMessage& m, std::span<const Param> list, Writer& w);

// Appends one parameter in its wire form; false means the buffer is full or a composite is too
// long, and what was already written stays in the buffer.
bool EncodeParam(CCapiMessage& m, Param p, Writer& w) {
  const Kind kind = capi_lists::KindOf(p);
  if (kind == Kind::kComposite) {
    const FieldRef f = Bind(m, p);
    if (*f.u32 == CCapiMessage::kAbsent) return w.Put(0, 1);
    const size_t header = w.pos();
    // The content length is known only after the members are written, so one byte is reserved here
    // and filled in below.
    if (!w.Put(0, 1)) return false;
    if (!EncodeList(m, capi_lists::CompositeMembers(p), w)) return false;
    const size_t n = w.pos() - header - 1;
    // 0xFF is the mark of the long header, so 254 is the largest length one byte can hold.
    if (n < 255) {
      *w.at(header) = static_cast<uint8_t>(n);
      return true;
    }
    if (n > 0xFFFF || !w.Room(2)) return false;
    // The long header needs two more bytes, so the content moves up from header + 1 to header + 3;
    // the ranges overlap, hence memmove. 300 bytes of content get the header FF 2C 01.
    std::memmove(w.at(header + 3), w.at(header + 1), n);
    w.Skip(2);
    *w.at(header) = 0xFF;
    *w.at(header + 1) = static_cast<uint8_t>(n);
    *w.at(header + 2) = static_cast<uint8_t>(n >> 8);
    return true;
  }
  switch (p) {
    case Param::kData:
      // 64-bit form: the pointer travels in the trailing 64-bit field.
      return w.Put(0, 4);
    case Param::kData64:
      return w.Put(reinterpret_cast<uintptr_t>(m.data), 8);
    default:
      break;
  }
  const FieldRef f = Bind(m, p);
  if (f.u32) return w.Put(*f.u32, 4);
  if (f.u16) return w.Put(*f.u16, 2);
  const uint8_t* s = *f.ptr;
  if (!s) return w.Put(0, 1);
  // The stored struct already has its header, so it is copied as it is; its own length decides how
  // many bytes are read from the caller's array.
  return w.PutBytes(s, StructSize(s));
}

bool EncodeList(CCapiMessage& m, std::span<const Param> list, Writer& w) {
  for (Param p : list) {
    if (!EncodeParam(m, p, w)) return false;
  }
  return true;
}

// Reads from pos_ up to end_, which may be the end of a composite instead of the whole message.
// pos_ must never pass end_, since the size checks subtract one from the other.
class Reader {
 public:
  Reader(const uint8_t* msg, size_t end, size_t pos) : msg_(msg), end_(end), pos_(pos) {}
  bool AtEnd() const { return pos_ >= end_; }
  bool Get(size_t bytes, uint64_t& out) {
    if (bytes > end_ - pos_) return false;
    out = 0;
    for (size_t i = 0; i < bytes; ++i) out |= static_cast<uint64_t>(msg_[pos_ + i]) << (8 * i);
    pos_ += bytes;
    return true;
  }
  // A struct's header and content must lie inside the current bound.
  bool GetStruct(const uint8_t*& out, size_t& contentLength, size_t& contentStart) {
    if (AtEnd()) return false;
    const uint8_t* s = msg_ + pos_;
    size_t header = 1, n = s[0];
    if (s[0] == 0xFF) {
      if (end_ - pos_ < 3) return false;
      header = 3;
      n = static_cast<size_t>(s[1]) | static_cast<size_t>(s[2]) << 8;
    }
    // The header is known to fit at this point, so the subtraction cannot wrap; a length that
    // reaches past the bound fails the read and leaves pos_ unchanged.
    if (n > end_ - pos_ - header) return false;
    out = s;
    contentStart = pos_ + header;
    contentLength = n;
    pos_ += header + n;
    return true;
  }
  const uint8_t* msg() const { return msg_; }

 private:
  const uint8_t* msg_;
  size_t end_;
  size_t pos_;
};

// Fills the record from the list in order. False means a parameter is cut off in the middle;
// members decoded before it keep their values.
bool DecodeList(CCapiMessage& m, std::span<const Param> list, Reader& r) {
  for (Param p : list) {
    // A message or composite that ends early leaves the rest 0 or none;
    // members behind the known ones are skipped with the composite.
    if (r.AtEnd()) return true;
    const Kind kind = capi_lists::KindOf(p);
    if (kind == Kind::kStruct || kind == Kind::kComposite) {
      const uint8_t* s = nullptr;
      size_t n = 0, start = 0;
      if (!r.GetStruct(s, n, start)) return false;
      if (kind == Kind::kComposite) {
        const FieldRef f = Bind(m, p);
        if (n == 0) {
          *f.u32 = CCapiMessage::kAbsent;
          continue;
        }
        *f.u32 = CCapiMessage::kPresent;
        // The inner reader sees only this composite's content, so a wrong length inside cannot run
        // into the next parameter. r already stands behind the composite, whatever the inner list
        // leaves unread.
        Reader inner(r.msg(), start + n, start);
        if (!DecodeList(m, capi_lists::CompositeMembers(p), inner)) return false;
      } else {
        *Bind(m, p).ptr = s;
      }
      continue;
    }
    uint64_t v = 0;
    const size_t bytes = kind == Kind::kDword ? 4 : kind == Kind::kWord ? 2 : 8;
    if (!r.Get(bytes, v)) return false;
    if (p == Param::kData) continue;  // the 32-bit pointer means nothing here
    if (p == Param::kData64) {
      m.data = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(v));
      continue;
    }
    const FieldRef f = Bind(m, p);
    if (f.u32) *f.u32 = static_cast<uint32_t>(v);
    if (f.u16) *f.u16 = static_cast<uint16_t>(v);
  }
  return true;
}

}  // namespace

size_t CCapiMessage::ToMessage(uint8_t* buffer, size_t capacity) {
  // The header's length field has 16 bits, so a larger buffer is used only up to 65535 bytes.
  if (capacity > 0xFFFF) capacity = 0xFFFF;
  Writer w(buffer, capacity);
  if (!w.Room(8)) return 0;
  w.Skip(8);
  if (!EncodeList(*this, capi_lists::List(CommandIndex(command, subcommand)), w)) return 0;
  length = static_cast<uint16_t>(w.pos());
  buffer[0] = static_cast<uint8_t>(length);
  buffer[1] = static_cast<uint8_t>(length >> 8);
  buffer[2] = static_cast<uint8_t>(applId);
  buffer[3] = static_cast<uint8_t>(applId >> 8);
  buffer[4] = static_cast<uint8_t>(command);
  buffer[5] = static_cast<uint8_t>(subcommand);
  buffer[6] = static_cast<uint8_t>(messageNumber);
  buffer[7] = static_cast<uint8_t>(messageNumber >> 8);
  return length;
}

void CCapiMessage::ResetParameters() {
  const uint16_t keepAppl = applId;
  *this = CCapiMessage(keepAppl);
  // The constructor sets the manufacturer id for sending; a decoded message must show 0 unless it
  // carried one itself.
  manufacturerId = 0;
}

// On a parameter error the header fields are still filled in, so the caller can tell which message
// failed; a null, short or inconsistent buffer returns before that, with the record reset.
bool CCapiMessage::FromMessage(const uint8_t* message, size_t available) {
  ResetParameters();
  if (!message || available < 8) return false;
  const size_t total = static_cast<size_t>(message[0]) | static_cast<size_t>(message[1]) << 8;
  // The buffer may hold more than the message; decoding stops at the message's own length, so of
  // 40 available bytes with a stated length of 30 only the first 30 are decoded.
  if (total < 8 || total > available) return false;
  command = message[4];
  subcommand = message[5];
  Reader r(message, total, 8);
  const bool ok = DecodeList(*this, capi_lists::List(CommandIndex(command, subcommand)), r);
  length = static_cast<uint16_t>(total);
  applId = static_cast<uint16_t>(message[2] | message[3] << 8);
  messageNumber = static_cast<uint32_t>(message[6] | message[7] << 8);
  // Without a 64-bit pointer in the indication, the payload is taken to start right behind the
  // message: a length of 30 gives message + 30.
  if (command == kDataB3 && subcommand == kInd && ok && !data) data = message + total;
  return ok;
}
