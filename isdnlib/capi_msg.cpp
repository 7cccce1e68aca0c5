/*
 * Turns message objects into CAPI wire messages and received messages back into objects. On the
 * way out, the setters fill the parameter store, BuildMessage maps it onto a flat codec record,
 * and the codec writes the bytes into a buffer the caller owns. On the way in, a factory picks the
 * class from the command byte and its constructor decodes the message into the same store.
 * Commands without a class bypass the codec and keep their content as one raw struct. Setters must
 * run before BuildMessage, which reads the store as it stands at that moment.
 */
#include "isdnlib/capi_msg.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Bytes placed in front of the text in the number structs. Their lengths must match the prefix
// counts the getters skip: one byte for the called party number, two for the rest. The two
// presentation prefixes differ only in their second byte.
const BYTE kUnknownNumber[] = {0x80};
const BYTE kPresentationAllowed[] = {0x00, 0x80};
const BYTE kPresentationRestricted[] = {0x00, 0xA0};
const BYTE kSubaddressPrefix[] = {0x80, 0x50};

// No subaddress counts as success and removes one set earlier, so each call of a party setter
// replaces both the number and the subaddress.
bool SetSubaddress(CMsgStruct* s, const char* subaddress) {
  if (subaddress == nullptr || *subaddress == '\0') {
    s->Delete();
    return true;
  }
  return s->NewString(subaddress, kSubaddressPrefix, sizeof(kSubaddressPrefix));
}

// Holds the encoded structs of one record while it is encoded.
class StructPool {
 public:
  // The record keeps the returned pointer while more structs are added. Growth of the outer vector
  // moves the inner ones without moving their bytes, so earlier pointers stay valid until the pool
  // is destroyed.
  const BYTE* Add(const CMsgStruct& s) {
    if (s.IsEmpty()) return nullptr;
    pool_.push_back(s.Encoded());
    return pool_.back().data();
  }

 private:
  std::vector<std::vector<BYTE>> pool_;
};

std::size_t NumberAfter(const CMsgStruct& s, std::size_t prefix, char* buffer, std::size_t size) {
  return s.GetString(buffer, size, prefix);
}

// Returns the text after the two prefix bytes and, if asked, those two bytes as one word. A struct
// shorter than two bytes gives type 0.
std::size_t NumberWithType(const CMsgStruct& s, char* buffer, std::size_t size, WORD* type) {
  if (type != nullptr) {
    *type = s.GetLength() >= 2 ? capi::GetWord(s.GetData()) : 0;
  }
  return s.GetString(buffer, size, 2);
}

// A null position leaves the target as it was, which the facility loop in Decode relies on.
void TakeStruct(CMsgStruct* target, const BYTE* position) {
  if (position != nullptr) target->New(position);
}

}  // namespace

// The object holds only the address; the bytes belong to whoever supplied them and must still
// exist when this pointer is used.
const BYTE* CCapiMsg::GetDataPointer() const {
  return reinterpret_cast<const BYTE*>(static_cast<std::uintptr_t>(m_P.DataPointer));
}

// The number fills the low seven bits and bit 7 marks an external controller: number 2 with
// internal false gives 0x82. This overwrites the whole address, so where a class offers both this
// and SetPLCI, the later call wins. A number out of range leaves the address unchanged.
bool CCapiMsg::SetController(int number, bool internal) {
  if (number < 1 || number > 127) return false;
  m_dwAddress = static_cast<DWORD>(number) | (internal ? 0u : 0x80u);
  return true;
}

bool CCapiMsg::SetCalledParty(const char* number, const char* subaddress) {
  bool ok = true;
  if (number == nullptr || *number == '\0') {
    m_P.CalledPartyNumber.Delete();
  } else {
    ok = m_P.CalledPartyNumber.NewString(number, kUnknownNumber, sizeof(kUnknownNumber));
  }
  // The subaddress call stands first so that it runs even when the number failed; the result is
  // true only if both succeeded.
  return SetSubaddress(&m_P.CalledPartySubaddress, subaddress) && ok;
}

// An empty number normally removes the struct. With suppress set, the struct is still built from
// the restricted prefix and an empty text, so that the restriction is passed on without a number.
bool CCapiMsg::SetCallingParty(const char* number, const char* subaddress, bool suppress) {
  bool ok = true;
  bool empty = number == nullptr || *number == '\0';
  if (empty && !suppress) {
    m_P.CallingPartyNumber.Delete();
  } else {
    ok = m_P.CallingPartyNumber.NewString(empty ? "" : number,
                                          suppress ? kPresentationRestricted : kPresentationAllowed, 2);
  }
  return SetSubaddress(&m_P.CallingPartySubaddress, subaddress) && ok;
}

bool CCapiMsg::SetConnected(const char* number, const char* subaddress) {
  bool ok = true;
  if (number == nullptr || *number == '\0') {
    m_P.ConnectedNumber.Delete();
  } else {
    ok = m_P.ConnectedNumber.NewString(number, kPresentationAllowed, 2);
  }
  return SetSubaddress(&m_P.ConnectedSubaddress, subaddress) && ok;
}

// Stores the address, not the bytes. BuildMessage passes the same address on, so the caller must
// keep the data alive until CAPI has finished with it.
void CCapiMsg::SetData(const BYTE* data, WORD length, WORD handle, WORD flags) {
  m_P.DataPointer = reinterpret_cast<std::uintptr_t>(data);
  m_P.DataLength = length;
  m_P.DataHandle = handle;
  m_P.Flags = flags;
}

std::size_t CCapiMsg::GetCalledPartyNumber(char* buffer, std::size_t size) const {
  return NumberAfter(m_P.CalledPartyNumber, 1, buffer, size);
}
std::size_t CCapiMsg::GetCalledPartySubaddress(char* buffer, std::size_t size) const {
  return NumberAfter(m_P.CalledPartySubaddress, 2, buffer, size);
}
std::size_t CCapiMsg::GetCallingPartyNumber(char* buffer, std::size_t size, WORD* type) const {
  return NumberWithType(m_P.CallingPartyNumber, buffer, size, type);
}
std::size_t CCapiMsg::GetCallingPartySubaddress(char* buffer, std::size_t size) const {
  return NumberAfter(m_P.CallingPartySubaddress, 2, buffer, size);
}
std::size_t CCapiMsg::GetSecondCallingPartyNumber(char* buffer, std::size_t size, WORD* type) const {
  return NumberWithType(m_P.SecondCallingPartyNumber, buffer, size, type);
}
std::size_t CCapiMsg::GetConnectedNumber(char* buffer, std::size_t size, WORD* type) const {
  return NumberWithType(m_P.ConnectedNumber, buffer, size, type);
}
std::size_t CCapiMsg::GetConnectedSubaddress(char* buffer, std::size_t size) const {
  return NumberAfter(m_P.ConnectedSubaddress, 2, buffer, size);
}

// Encodes the store without changing it. The record holds raw pointers into the pool, so the pool
// has to outlive the codec call at the end.
CapiMsgBuffer CCapiMsg::BuildMessage() const {
  _cmsg record;
  CapiCmsgHeader(&record, m_wAppId, GetCommand(), GetSubCommand(), m_wMessageNumber, m_dwAddress);
  StructPool pool;
  const CCapiParams& p = m_P;

  CMsgStruct b1, b2, b3;
  p.B1configuration.Build(&b1);
  p.B2configuration.Build(&b2);
  // The B3 layout depends on the protocol, so B3protocol must match the configuration that was
  // set.
  p.B3configuration.Build(&b3, p.B3protocol);
  record.B1protocol = p.B1protocol;
  record.B2protocol = p.B2protocol;
  record.B3protocol = p.B3protocol;
  record.B1configuration = pool.Add(b1);
  record.B2configuration = pool.Add(b2);
  record.B3configuration = pool.Add(b3);
  // An all-zero B protocol is the CAPI default (64 kbit/s HDLC, X.75, transparent).
  bool default_b = p.B1protocol == 0 && p.B2protocol == 0 && p.B3protocol == 0 && b1.IsEmpty() &&
                   b2.IsEmpty() && b3.IsEmpty();
  // One nonzero protocol or one nonempty configuration is enough for the composed form: B2protocol
  // 1 with all the rest zero or empty already selects it.
  record.BProtocol = default_b ? CAPI_DEFAULT : CAPI_COMPOSE;

  record.BChannelinformation = pool.Add(p.BChannelinformation);
  record.Keypadfacility = pool.Add(p.Keypadfacility);
  record.Useruserdata = pool.Add(p.Useruserdata);
  record.Facilitydataarray = pool.Add(p.Facilitydataarray);
  record.Sendingcomplete = pool.Add(p.Sendingcomplete);
  bool default_info = p.BChannelinformation.IsEmpty() && p.Keypadfacility.IsEmpty() &&
                      p.Useruserdata.IsEmpty() && p.Facilitydataarray.IsEmpty() &&
                      p.Sendingcomplete.IsEmpty();
  record.AdditionalInfo = default_info ? CAPI_DEFAULT : CAPI_COMPOSE;

  record.CIPValue = p.CIPValue;
  record.BC = pool.Add(p.BC);
  record.LLC = pool.Add(p.LLC);
  record.HLC = pool.Add(p.HLC);
  record.CalledPartyNumber = pool.Add(p.CalledPartyNumber);
  record.CalledPartySubaddress = pool.Add(p.CalledPartySubaddress);
  record.CallingPartyNumber = pool.Add(p.CallingPartyNumber);
  record.CallingPartySubaddress = pool.Add(p.CallingPartySubaddress);
  record.ConnectedNumber = pool.Add(p.ConnectedNumber);
  record.ConnectedSubaddress = pool.Add(p.ConnectedSubaddress);
  record.SecondCallingPartyNumber = pool.Add(p.SecondCallingPartyNumber);
  record.CIPmask = p.CIPmask;
  record.CIPmask2 = p.CIPmask2;
  record.InfoMask = p.InfoMask;
  record.ManuID = p.ManuID;
  record.Class = p.Class;
  record.Function = p.Function;
  record.ManuData = pool.Add(p.ManuData);
  record.Info = p.Info;
  record.Reason = p.Reason;
  record.Reason_B3 = p.Reason_B3;
  // A nonzero RejectGSM takes precedence: Reject 2 with RejectGSM 0x3490 sends 0x3490. SetReject
  // clears RejectGSM, so a later SetReject takes effect again. Decode puts the received value in
  // Reject only.
  record.Reject = p.RejectGSM != 0 ? p.RejectGSM : p.Reject;
  record.FacilitySelector = p.FacilitySelector;
  // The store has one facility parameter while the record has a field per message kind. Setting
  // all four to the same pointer spares a choice by subcommand here.
  const BYTE* facility = pool.Add(p.FacilityParameter);
  record.FacilityRequestParameter = facility;
  record.FacilityConfirmationParameter = facility;
  record.FacilityIndicationParameter = facility;
  record.FacilityResponseParameter = facility;
  record.InfoNumber = p.InfoNumber;
  record.InfoElement = pool.Add(p.InfoElement);
  record.NCPI = pool.Add(p.NCPI);
  // On this platform the data pointer travels in the 64-bit field only.
  record.Data = 0;
  record.Data64 = p.DataPointer;
  record.DataLength = p.DataLength;
  record.DataHandle = p.DataHandle;
  record.Flags = p.Flags;

  // The buffer starts zeroed, and the codec's limit is kMessageBufferSize, not the allocated size.
  // A failed allocation and a failed encoding both return null.
  CapiMsgBuffer buffer(new (std::nothrow) BYTE[capi::kPutBufferSize]());
  if (!buffer) return nullptr;
  if (CapiCmsgToMessage(&record, buffer.get(), capi::kMessageBufferSize) != kCodecOk) return nullptr;
  return buffer;
}

bool CCapiMsg::Decode(CAPIMSG message, std::size_t size) {
  // Old values are cleared before anything can fail, so a false return never leaves parts of an
  // earlier message behind.
  m_wAppId = 0;
  m_wMessageNumber = 0;
  m_dwAddress = 0;
  m_P = CCapiParams{};
  _cmsg r;
  if (CapiMessageToCmsg(&r, message, size) != kCodecOk) return false;
  // These virtual calls also work during construction, because Decode is called from the
  // constructor of the class that overrides GetCommand, or one derived from it. Called from a
  // constructor further up, they would reach a pure virtual function.
  if (r.Command != GetCommand() || r.Subcommand != GetSubCommand()) return false;
  m_wAppId = r.ApplId;
  m_wMessageNumber = r.Messagenumber;
  m_dwAddress = r.adr;
  CCapiParams& p = m_P;
  p.CIPValue = r.CIPValue;
  p.B1protocol = r.B1protocol;
  p.B2protocol = r.B2protocol;
  p.B3protocol = r.B3protocol;
  // The temporary struct turns the encoded position into the data pointer and length that Parse
  // takes. Without a received struct the configuration keeps its default.
  if (r.B1configuration) {
    CMsgStruct s;
    s.New(r.B1configuration);
    p.B1configuration.Parse(s.GetData(), s.GetLength());
  }
  TakeStruct(&p.BC, r.BC);
  TakeStruct(&p.LLC, r.LLC);
  TakeStruct(&p.HLC, r.HLC);
  TakeStruct(&p.CalledPartyNumber, r.CalledPartyNumber);
  TakeStruct(&p.CalledPartySubaddress, r.CalledPartySubaddress);
  TakeStruct(&p.CallingPartyNumber, r.CallingPartyNumber);
  TakeStruct(&p.CallingPartySubaddress, r.CallingPartySubaddress);
  TakeStruct(&p.ConnectedNumber, r.ConnectedNumber);
  TakeStruct(&p.ConnectedSubaddress, r.ConnectedSubaddress);
  TakeStruct(&p.SecondCallingPartyNumber, r.SecondCallingPartyNumber);
  TakeStruct(&p.BChannelinformation, r.BChannelinformation);
  TakeStruct(&p.Keypadfacility, r.Keypadfacility);
  TakeStruct(&p.Useruserdata, r.Useruserdata);
  TakeStruct(&p.Facilitydataarray, r.Facilitydataarray);
  TakeStruct(&p.Sendingcomplete, r.Sendingcomplete);
  p.CIPmask = r.CIPmask;
  p.CIPmask2 = r.CIPmask2;
  p.InfoMask = r.InfoMask;
  p.ManuID = r.ManuID;
  p.Class = r.Class;
  p.Function = r.Function;
  TakeStruct(&p.ManuData, r.ManuData);
  p.Info = r.Info;
  p.Reason = r.Reason;
  p.Reason_B3 = r.Reason_B3;
  p.Reject = r.Reject;
  p.FacilitySelector = r.FacilitySelector;
  // Null fields are skipped, so the parameter comes from whichever field the codec filled; if
  // several were set, the last would win.
  for (const BYTE* f : {r.FacilityRequestParameter, r.FacilityConfirmationParameter,
                        r.FacilityIndicationParameter, r.FacilityResponseParameter}) {
    TakeStruct(&p.FacilityParameter, f);
  }
  p.InfoNumber = r.InfoNumber;
  TakeStruct(&p.InfoElement, r.InfoElement);
  TakeStruct(&p.NCPI, r.NCPI);
  // The 64-bit field is preferred, and the 32-bit one is used only when it is zero.
  p.DataPointer = r.Data64 != 0 ? r.Data64 : r.Data;
  p.DataLength = r.DataLength;
  p.DataHandle = r.DataHandle;
  p.Flags = r.Flags;
  return true;
}

// The base is default-constructed and decoding happens here, so the selector can be adjusted
// afterwards. Selectors 0 to 3, 0x100 and 0x101 are kept, while 5, for example, becomes 0. The
// facility parameter is not touched.
CCapiMsgConfFacility::CCapiMsgConfFacility(CAPIMSG message, std::size_t size) {
  Decode(message, size);
  WORD s = m_P.FacilitySelector;
  if (!(s <= 3 || s == 0x100 || s == 0x101)) m_P.FacilitySelector = 0;
}

// Copies as much of the header as is present. The length word is capped at size, so a stated
// length of 12 with size 10 is read as 10 and yields two data bytes. Each field is read only if
// its last byte lies within that total; otherwise its target keeps its value.
void CCapiMsgRaw::CopyRaw(CAPIMSG message, std::size_t size, WORD* appId, WORD* messageNumber) {
  if (message == nullptr || size < 2) return;
  std::size_t total = capi::GetWord(message);
  if (total > size) total = size;
  if (total > 3) *appId = capi::GetWord(message + 2);
  if (total > 4) m_bCommand = message[4];
  if (total > 5) m_bSubCommand = message[5];
  if (total > 7) *messageNumber = capi::GetWord(message + 6);
  if (total > 8) m_Data.New(reinterpret_cast<const char*>(message + 8), static_cast<WORD>(total - 8));
}

// Despite the class name, the subcommand is that of a response. The application id stays 0 until
// SetAppId is called.
CCapiMsgReqUnknown::CCapiMsgReqUnknown(BYTE command, WORD messageNumber, const BYTE* data, WORD length) {
  m_bCommand = command;
  m_bSubCommand = capi::kResp;
  m_wMessageNumber = messageNumber;
  m_Data.New(reinterpret_cast<const char*>(data), length);
}

CapiMsgBuffer CCapiMsgReqUnknown::BuildMessage() const {
  // The total counts the struct's length prefix as well as its data: 5 data bytes encode to 6,
  // giving 14. Checking it before allocating also bounds what Fill writes.
  std::size_t total = 8 + m_Data.GetEncodedSize();
  if (total > capi::kMessageBufferSize) return nullptr;
  CapiMsgBuffer buffer(new (std::nothrow) BYTE[capi::kPutBufferSize]());
  if (!buffer) return nullptr;
  capi::PutWord(buffer.get(), static_cast<WORD>(total));
  capi::PutWord(buffer.get() + 2, m_wAppId);
  // The stored command is used because GetCommand returns 0 for this class.
  buffer[4] = m_bCommand;
  buffer[5] = GetSubCommand();
  capi::PutWord(buffer.get() + 6, m_wMessageNumber);
  m_Data.Fill(buffer.get() + 8);
  return buffer;
}

namespace {

// Constructors ignore the result of Decode, so a malformed message still gives an object, with
// zero values and empty structs. Null means only that the object could not be allocated.
template <class T>
std::unique_ptr<CCapiMsg> Make(CAPIMSG message, std::size_t size) {
  return std::unique_ptr<CCapiMsg>(new (std::nothrow) T(message, size));
}

}  // namespace

// Only the command byte is examined here. For a known command, Decode then compares the
// subcommand, so an indication passed in by mistake gives a zeroed object. Messages of four bytes
// or fewer count as command 0 and become unknown.
std::unique_ptr<CCapiMsg> MakeCapiConfirmation(CAPIMSG message, std::size_t size) {
  BYTE command = size > 4 ? message[4] : 0;
  switch (command) {
    case capi::kAlert:
      return Make<CCapiMsgConfAlert>(message, size);
    case capi::kConnect:
      return Make<CCapiMsgConfConnect>(message, size);
    case capi::kDisconnect:
      return Make<CCapiMsgConfDisconnect>(message, size);
    case capi::kListen:
      return Make<CCapiMsgConfListen>(message, size);
    case capi::kInfo:
      return Make<CCapiMsgConfInfo>(message, size);
    case capi::kSelectBProtocol:
      return Make<CCapiMsgConfSelectBProtocol>(message, size);
    case capi::kFacility:
      return Make<CCapiMsgConfFacility>(message, size);
    case capi::kConnectB3:
      return Make<CCapiMsgConfConnectB3>(message, size);
    case capi::kDisconnectB3:
      return Make<CCapiMsgConfDisconnectB3>(message, size);
    case capi::kDataB3:
      return Make<CCapiMsgConfDataB3>(message, size);
    case capi::kResetB3:
      return Make<CCapiMsgConfResetB3>(message, size);
    case capi::kManufacturer:
      return Make<CCapiMsgConfManufacturer>(message, size);
    // GetCommand returns 0 on these objects; the received command is available through
    // GetRawCommand.
    default:
      return Make<CCapiMsgConfUnknown>(message, size);
  }
}

// The command set differs from the confirmations: the active messages occur only here, while
// alert, listen and B protocol selection have no case and end up as unknown. A new indication
// class needs its own case to be created at all.
std::unique_ptr<CCapiMsg> MakeCapiIndication(CAPIMSG message, std::size_t size) {
  BYTE command = size > 4 ? message[4] : 0;
  switch (command) {
    case capi::kConnect:
      return Make<CCapiMsgIndConnect>(message, size);
    case capi::kConnectActive:
      return Make<CCapiMsgIndConnectActive>(message, size);
    case capi::kDisconnect:
      return Make<CCapiMsgIndDisconnect>(message, size);
    case capi::kInfo:
      return Make<CCapiMsgIndInfo>(message, size);
    case capi::kFacility:
      return Make<CCapiMsgIndFacility>(message, size);
    case capi::kConnectB3:
      return Make<CCapiMsgIndConnectB3>(message, size);
    case capi::kConnectB3Active:
      return Make<CCapiMsgIndConnectB3Active>(message, size);
    case capi::kDisconnectB3:
      return Make<CCapiMsgIndDisconnectB3>(message, size);
    case capi::kDataB3:
      return Make<CCapiMsgIndDataB3>(message, size);
    case capi::kResetB3:
      return Make<CCapiMsgIndResetB3>(message, size);
    case capi::kConnectB3T90Active:
      return Make<CCapiMsgIndConnectB3T90Active>(message, size);
    case capi::kManufacturer:
      return Make<CCapiMsgIndManufacturer>(message, size);
    default:
      return Make<CCapiMsgIndUnknown>(message, size);
  }
}
