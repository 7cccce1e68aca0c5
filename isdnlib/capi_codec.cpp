/*
 * Translates between the flat _cmsg record and CAPI message bytes, driven by per-message lists of
 * parameter indices that end in pEnd. A command/subcommand pair selects a slot in a table built
 * once, at first use; the Encoder or Decoder then walks that slot's list and looks up each index
 * for the type and offset of the record field. List order is therefore wire order. Both start
 * behind the 8-byte header, which the outer functions handle themselves, and both call themselves
 * again for the members of a composed struct.
 */
#include "isdnlib/capi_codec.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace capi {
namespace {

// The position in kParamDefs is the parameter index, so the entries must stay in ParamIndex order:
// pAdr is 3 and means the fourth entry. The fields may stand in another order in _cmsg, since only
// the offset is used. The type must fit the field's real width, because Field() casts accordingly.
#define FIELD(type, name)       \
  ParamDef {                    \
    type, offsetof(_cmsg, name) \
  }

// By parameter index; entries 0-2 are END markers.
const ParamDef kParamDefs[kParamCount] = {
    {kEnd, 0},
    {kEnd, 0},
    {kEnd, 0},
    FIELD(kDword, adr),
    FIELD(kComposed, AdditionalInfo),
    FIELD(kStruct, B1configuration),
    FIELD(kWord, B1protocol),
    FIELD(kStruct, B2configuration),
    FIELD(kWord, B2protocol),
    FIELD(kStruct, B3configuration),
    FIELD(kWord, B3protocol),
    FIELD(kStruct, BC),
    FIELD(kStruct, BChannelinformation),
    FIELD(kComposed, BProtocol),
    FIELD(kStruct, CalledPartyNumber),
    FIELD(kStruct, CalledPartySubaddress),
    FIELD(kStruct, CallingPartyNumber),
    FIELD(kStruct, CallingPartySubaddress),
    FIELD(kDword, CIPmask),
    FIELD(kDword, CIPmask2),
    FIELD(kWord, CIPValue),
    FIELD(kDword, Class),
    FIELD(kStruct, ConnectedNumber),
    FIELD(kStruct, ConnectedSubaddress),
    FIELD(kDword, Data),
    FIELD(kWord, DataHandle),
    FIELD(kWord, DataLength),
    FIELD(kStruct, FacilityConfirmationParameter),
    FIELD(kStruct, Facilitydataarray),
    FIELD(kStruct, FacilityIndicationParameter),
    FIELD(kStruct, FacilityRequestParameter),
    FIELD(kWord, FacilitySelector),
    FIELD(kWord, Flags),
    FIELD(kDword, Function),
    FIELD(kStruct, HLC),
    FIELD(kWord, Info),
    FIELD(kStruct, InfoElement),
    FIELD(kDword, InfoMask),
    FIELD(kWord, InfoNumber),
    FIELD(kStruct, Keypadfacility),
    FIELD(kStruct, LLC),
    FIELD(kStruct, ManuData),
    FIELD(kDword, ManuID),
    FIELD(kStruct, NCPI),
    FIELD(kWord, Reason),
    FIELD(kWord, Reason_B3),
    FIELD(kWord, Reject),
    FIELD(kStruct, Useruserdata),
    FIELD(kStruct, FacilityResponseParameter),
    FIELD(kStruct, Sendingcomplete),
    FIELD(kStruct, SecondCallingPartyNumber),
    FIELD(kQword, Data64),
};
#undef FIELD

const char* const kParamNames[kParamCount] = {
    "",
    "",
    "",
    "Controller/PLCI/NCCI",
    "AdditionalInfo",
    "B1configuration",
    "B1protocol",
    "B2configuration",
    "B2protocol",
    "B3configuration",
    "B3protocol",
    "BC",
    "BChannelinformation",
    "BProtocol",
    "CalledPartyNumber",
    "CalledPartySubaddress",
    "CallingPartyNumber",
    "CallingPartySubaddress",
    "CIPmask",
    "CIPmask2",
    "CIPValue",
    "Class",
    "ConnectedNumber",
    "ConnectedSubaddress",
    "Data",
    "DataHandle",
    "DataLength",
    "FacilityConfirmationParameter",
    "Facilitydataarray",
    "FacilityIndicationParameter",
    "FacilityRequestParameter",
    "FacilitySelector",
    "Flags",
    "Function",
    "HLC",
    "Info",
    "InfoElement",
    "InfoMask",
    "InfoNumber",
    "Keypadfacility",
    "LLC",
    "ManuData",
    "ManuID",
    "NCPI",
    "Reason",
    "Reason_B3",
    "Reject",
    "Useruserdata",
    "FacilityResponseParameter",
    "Sendingcomplete",
    "SecondCallingPartyNumber",
    "Data64",
};

// Composed structs spelled out with their members and their own END.
#define ADDITIONAL_INFO                                                                      \
  pAdditionalInfo, pBChannelinformation, pKeypadfacility, pUseruserdata, pFacilitydataarray, \
      pSendingcomplete, pEnd
// The inner pEnd returns the nested Run() to the message level, where the message's own pEnd still
// follows. In a zeroed record the members take three words and three empty structs, 6 + 3 = 9
// bytes, after a length byte of 9.
#define B_PROTOCOL                                                                                         \
  pBProtocol, pB1protocol, pB2protocol, pB3protocol, pB1configuration, pB2configuration, pB3configuration, \
      pEnd

const BYTE kAlertReq[] = {pAdr, ADDITIONAL_INFO, pEnd};
const BYTE kAlertConf[] = {pAdr, pInfo, pEnd};
// The shortest encoding has both composed structs at CAPI_DEFAULT and the other structs empty: 8
// header bytes, 4 + 2 for address and CIP value, 4 for the party structs, 1 for BProtocol, 3 for
// BC, LLC and HLC, 1 for AdditionalInfo, 23 in all.
const BYTE kConnectReq[] = {pAdr,
                            pCIPValue,
                            pCalledPartyNumber,
                            pCallingPartyNumber,
                            pCalledPartySubaddress,
                            pCallingPartySubaddress,
                            B_PROTOCOL,
                            pBC,
                            pLLC,
                            pHLC,
                            ADDITIONAL_INFO,
                            pEnd};
const BYTE kConnectConf[] = {pAdr, pInfo, pEnd};
const BYTE kConnectInd[] = {pAdr,
                            pCIPValue,
                            pCalledPartyNumber,
                            pCallingPartyNumber,
                            pCalledPartySubaddress,
                            pCallingPartySubaddress,
                            pBC,
                            pLLC,
                            pHLC,
                            ADDITIONAL_INFO,
                            pSecondCallingPartyNumber,
                            pEnd};
const BYTE kConnectResp[] = {pAdr, pReject,         B_PROTOCOL, pConnectedNumber, pConnectedSubaddress,
                             pLLC, ADDITIONAL_INFO, pEnd};
const BYTE kConnectActiveInd[] = {pAdr, pConnectedNumber, pConnectedSubaddress, pLLC, pEnd};
const BYTE kAdrOnly[] = {pAdr, pEnd};
const BYTE kDisconnectReq[] = {pAdr, ADDITIONAL_INFO, pEnd};
// Shared by seven confirmations, so a change here alters all of them.
const BYTE kAdrInfo[] = {pAdr, pInfo, pEnd};
const BYTE kDisconnectInd[] = {pAdr, pReason, pEnd};
const BYTE kListenReq[] = {pAdr, pInfoMask, pCIPmask, pCIPmask2, pCallingPartyNumber, pCallingPartySubaddress,
                           pEnd};
const BYTE kInfoReq[] = {pAdr, pCalledPartyNumber, ADDITIONAL_INFO, pEnd};
const BYTE kInfoInd[] = {pAdr, pInfoNumber, pInfoElement, pEnd};
const BYTE kSelectBProtocolReq[] = {pAdr, B_PROTOCOL, pEnd};
const BYTE kFacilityReq[] = {pAdr, pFacilitySelector, pFacilityRequestParameter, pEnd};
const BYTE kFacilityConf[] = {pAdr, pInfo, pFacilitySelector, pFacilityConfirmationParameter, pEnd};
const BYTE kFacilityInd[] = {pAdr, pFacilitySelector, pFacilityIndicationParameter, pEnd};
const BYTE kFacilityResp[] = {pAdr, pFacilitySelector, pFacilityResponseParameter, pEnd};
const BYTE kAdrNcpi[] = {pAdr, pNCPI, pEnd};
const BYTE kConnectB3Resp[] = {pAdr, pReject, pNCPI, pEnd};
const BYTE kDisconnectB3Ind[] = {pAdr, pReason_B3, pNCPI, pEnd};
// Serves DATA_B3_REQ and DATA_B3_IND alike. Data64 comes last, so a 22-byte message (8 + 4 + 4 + 2
// + 2 + 2) decodes with Data64 left at 0; the encoder writes it every time and produces 30 bytes.
const BYTE kDataB3Req[] = {pAdr, pData, pDataLength, pDataHandle, pFlags, pData64, pEnd};
const BYTE kDataB3Conf[] = {pAdr, pDataHandle, pInfo, pEnd};
const BYTE kDataB3Resp[] = {pAdr, pDataHandle, pEnd};
const BYTE kManufacturerList[] = {pAdr, pManuID, pClass, pFunction, pManuData, pEnd};
#undef ADDITIONAL_INFO
#undef B_PROTOCOL

// The pair is kept beside the list because different pairs can map to the same index;
// CapiCommandIndex compares it before accepting a slot.
struct Slot {
  const BYTE* list;
  BYTE command;
  BYTE subcommand;
  const char* name;
};

// One more than the highest index in use, that of MANUFACTURER_RESP: 3 * 18 + 15 + 9 = 78.
constexpr int kSlots = 79;

struct SlotTable {
  std::array<Slot, kSlots> slots{};
  void Set(BYTE command, BYTE subcommand, const BYTE* list, const char* name);
  SlotTable();
};

// Folds a pair into a small index: 18 columns for each of the four subcommands, with low commands
// in the column of their own value and those with bit 7 set from column 9 on. The mapping is not
// one-to-one, and only the low two bits of the subcommand count, so the caller must check what it
// finds. -1 means beyond the table.
int SlotIndex(BYTE command, BYTE subcommand) {
  int c;
  if (command & 0x80) {
    // MANUFACTURER (0xFF) gets 24, past the 18 columns, and so lands in column 6 of the next
    // subcommand's block, which no command in the table uses.
    c = (command & 0x0F) + 9;
  } else if (command == kSelectBProtocol) {
    // Taken as it is, 0x41 would fall into the block of another subcommand, and with CONF past the
    // end of the table. Column 10 is free because no row has command 0x81.
    c = 10;
  } else {
    c = command;
  }
  // DATA_B3_IND (0x86, 0x82) has column 6 + 9 = 15 and index 2 * 18 + 15 = 51.
  int index = (subcommand & 3) * 18 + c;
  return index < kSlots ? index : -1;
}

// The index is not checked here, so pairs for which SlotIndex gives -1 must be filtered out
// beforehand, as the constructor does.
void SlotTable::Set(BYTE command, BYTE subcommand, const BYTE* list, const char* name) {
  slots[static_cast<std::size_t>(SlotIndex(command, subcommand))] = Slot{list, command, subcommand, name};
}

SlotTable::SlotTable() {
  struct Row {
    BYTE command;
    const char* name;
    // In the order REQ, CONF, IND, RESP, which matches the low two bits of the subcommand. NULL
    // marks a message that does not exist and leaves its slot empty.
    const BYTE* lists[4];
  };
  static const Row rows[] = {
      {kAlert, "ALERT", {kAlertReq, kAlertConf, nullptr, nullptr}},
      {kConnect, "CONNECT", {kConnectReq, kConnectConf, kConnectInd, kConnectResp}},
      {kConnectActive, "CONNECT_ACTIVE", {nullptr, nullptr, kConnectActiveInd, kAdrOnly}},
      {kDisconnect, "DISCONNECT", {kDisconnectReq, kAdrInfo, kDisconnectInd, kAdrOnly}},
      {kListen, "LISTEN", {kListenReq, kAdrInfo, nullptr, nullptr}},
      {kInfo, "INFO", {kInfoReq, kAdrInfo, kInfoInd, kAdrOnly}},
      {kSelectBProtocol, "SELECT_B_PROTOCOL", {kSelectBProtocolReq, kAdrInfo, nullptr, nullptr}},
      {kFacility, "FACILITY", {kFacilityReq, kFacilityConf, kFacilityInd, kFacilityResp}},
      {kConnectB3, "CONNECT_B3", {kAdrNcpi, kAdrInfo, kAdrNcpi, kConnectB3Resp}},
      {kConnectB3Active, "CONNECT_B3_ACTIVE", {nullptr, nullptr, kAdrNcpi, kAdrOnly}},
      {kDisconnectB3, "DISCONNECT_B3", {kAdrNcpi, kAdrInfo, kDisconnectB3Ind, kAdrOnly}},
      {kDataB3, "DATA_B3", {kDataB3Req, kDataB3Conf, kDataB3Req, kDataB3Resp}},
      {kResetB3, "RESET_B3", {kAdrNcpi, kAdrInfo, kAdrNcpi, kAdrOnly}},
      {kConnectB3T90Active, "CONNECT_B3_T90_ACTIVE", {nullptr, nullptr, kAdrNcpi, kAdrOnly}},
      {kManufacturer,
       "MANUFACTURER",
       {kManufacturerList, kManufacturerList, kManufacturerList, kManufacturerList}},
  };
  static const char* const kSuffix[4] = {"_REQ", "_CONF", "_IND", "_RESP"};
  // The slots keep bare pointers to these names, so the buffers are static and outlive the
  // constructor. The longest name, CONNECT_B3_T90_ACTIVE_RESP, takes 27 bytes with its terminator.
  static std::array<std::array<char, 40>, kSlots> names{};
  for (const Row& row : rows) {
    for (int s = 0; s < 4; ++s) {
      if (row.lists[s] == nullptr) continue;
      BYTE sub = static_cast<BYTE>(0x80 + s);
      int index = SlotIndex(row.command, sub);
      if (index < 0) continue;
      auto& buf = names[static_cast<std::size_t>(index)];
      std::snprintf(buf.data(), buf.size(), "%s%s", row.name, kSuffix[s]);
      Set(row.command, sub, row.lists[s], buf.data());
    }
  }
}

// C++ guarantees a single initialisation even when several threads make the first call together,
// and nothing writes to the table afterwards, so lookups need no lock.
const SlotTable& Slots() {
  static const SlotTable table;
  return table;
}

template <typename T>
T& Field(_cmsg* record, std::size_t offset) {
  return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(record) + offset);
}

// Encoder: writes the parameters of `record->par` from the current list
// position until END.
class Encoder {
 public:
  Encoder(_cmsg* record, BYTE* buffer, std::size_t size) : r_(record), buf_(buffer), size_(size) {}

  // Writes one nesting level. `list` is a reference so that a nested call leaves it on the inner
  // END, which the caller's ++list then steps over. On false the buffer holds part of the
  // parameters and no header.
  bool Run(const BYTE*& list) {
    for (; *list != pEnd; ++list) {
      BYTE index = *list;
      const ParamDef& def = kParamDefs[index];
      switch (def.type) {
        case kByte:
          if (!Room(1)) return false;
          buf_[pos_++] = Field<BYTE>(r_, def.offset);
          break;
        case kWord:
          if (!Room(2)) return false;
          PutWord(buf_ + pos_, Field<WORD>(r_, def.offset));
          pos_ += 2;
          break;
        case kDword:
          if (!Room(4)) return false;
          PutDword(buf_ + pos_, Field<DWORD>(r_, def.offset));
          pos_ += 4;
          break;
        case kQword:
          if (!Room(8)) return false;
          PutQword(buf_ + pos_, Field<QWORD>(r_, def.offset));
          pos_ += 8;
          break;
        case kStruct: {
          const BYTE* s = Field<const BYTE*>(r_, def.offset);
          // NULL becomes a single 0 byte. Otherwise the size comes from the struct's own length: 4
          // gives 1 + 4 = 5 bytes to copy, 0xFF followed by the word 300 gives 3 + 300 = 303. The
          // source must really be that long, as only the room in the destination is checked.
          std::size_t n = 1;
          if (s != nullptr) {
            n = (s[0] == 0xFF) ? 3u + GetWord(s + 1) : 1u + s[0];
          }
          if (!Room(n)) return false;
          if (s == nullptr) {
            buf_[pos_] = 0;
          } else {
            std::memcpy(buf_ + pos_, s, n);
          }
          pos_ += n;
          break;
        }
        case kComposed: {
          ++list;  // first member
          // One 0 byte stands for the whole struct here, and whatever its member fields hold is
          // ignored.
          if (Field<BYTE>(r_, def.offset) == CAPI_DEFAULT) {
            if (!Room(1)) return false;
            buf_[pos_++] = 0;
            SkipMembers(list);
            break;
          }
          if (!Room(1)) return false;
          // Reserves one length byte, filled in once the members are written. AdditionalInfo from
          // a zeroed record holds five empty structs and gets length 5.
          std::size_t start = pos_++;
          if (!Run(list)) return false;
          std::size_t len = pos_ - start - 1;
          if (len < 255) {
            buf_[start] = static_cast<BYTE>(len);
          } else {
            if (len > 0xFFFF || !Room(2)) return false;
            // A length byte of 0xFF is the escape for the long form, so content of 255 bytes or
            // more moves up by two to make room for a three-byte header. The old and new ranges
            // overlap, hence memmove.
            std::memmove(buf_ + start + 3, buf_ + start + 1, len);
            buf_[start] = 0xFF;
            PutWord(buf_ + start + 1, static_cast<WORD>(len));
            pos_ += 2;
          }
          break;
        }
        case kEnd:
          return true;
      }
    }
    return true;
  }

  std::size_t pos_ = 8;

 private:
  bool Room(std::size_t n) const { return pos_ + n <= size_; }
  static void SkipMembers(const BYTE*& list) {
    while (*list != pEnd) ++list;
  }

  _cmsg* r_;
  BYTE* buf_;
  std::size_t size_;
};

// Decoder: reads the parameters of the list within [pos, end).
class Decoder {
 public:
  Decoder(_cmsg* record, CAPIMSG msg) : r_(record), m_(msg) {}

  // `end` is an offset from the start of the message, not a length. Each read is checked against
  // it, so pos_ never passes it and the members of a composed struct cannot run into the parameter
  // behind that struct.
  bool Run(const BYTE*& list, std::size_t end) {
    for (; *list != pEnd; ++list) {
      BYTE index = *list;
      const ParamDef& def = kParamDefs[index];
      if (def.type == kComposed) {
        ++list;
        // A struct that is missing altogether keeps its flag at 0, which equals CAPI_COMPOSE, with
        // its members zero; a struct present with length 0 gets CAPI_DEFAULT instead.
        if (pos_ >= end) {
          Skip(list);
          continue;
        }
        std::size_t header = 0, len = 0;
        if (!ReadStructLength(m_ + pos_, end - pos_, &header, &len)) return false;
        if (len == 0) {
          Field<BYTE>(r_, def.offset) = CAPI_DEFAULT;
          pos_ += header;
          Skip(list);
          continue;
        }
        Field<BYTE>(r_, def.offset) = CAPI_COMPOSE;
        pos_ += header;
        std::size_t inner_end = pos_ + len;
        if (!Run(list, inner_end)) return false;
        pos_ = inner_end;  // extra trailing members are skipped
        continue;
      }
      if (pos_ >= end) continue;  // beyond the end: keeps its zero value
      std::size_t avail = end - pos_;
      switch (def.type) {
        case kByte:
          Field<BYTE>(r_, def.offset) = m_[pos_];
          pos_ += 1;
          break;
        case kWord:
          // A value cut in the middle is malformed, unlike one that is missing: one byte left for
          // a word fails, none left keeps the zero.
          if (avail < 2) return false;
          Field<WORD>(r_, def.offset) = GetWord(m_ + pos_);
          pos_ += 2;
          break;
        case kDword:
          if (avail < 4) return false;
          Field<DWORD>(r_, def.offset) = GetDword(m_ + pos_);
          pos_ += 4;
          break;
        case kQword:
          if (avail < 8) return false;
          Field<QWORD>(r_, def.offset) = GetQword(m_ + pos_);
          pos_ += 8;
          break;
        case kStruct: {
          std::size_t header = 0, len = 0;
          if (!ReadStructLength(m_ + pos_, avail, &header, &len)) return false;
          // Points at the length byte inside the message, the form the Encoder expects. An empty
          // struct thus gives a pointer to a 0 byte, while NULL means that the parameter was
          // missing.
          Field<const BYTE*>(r_, def.offset) = m_ + pos_;
          pos_ += header + len;
          break;
        }
        default:
          return true;
      }
    }
    return true;
  }

  std::size_t pos_ = 8;

 private:
  static void Skip(const BYTE*& list) {
    while (*list != pEnd) ++list;
  }
  _cmsg* r_;
  CAPIMSG m_;
};

}  // namespace

// An index out of range gets entry 0, an END marker, so the reference is valid for any byte.
const ParamDef& GetParamDef(BYTE index) {
  return kParamDefs[index < kParamCount ? index : 0];
}

const char* GetParamName(BYTE index) {
  return index < kParamCount ? kParamNames[index] : "";
}

const BYTE* GetParamList(BYTE command, BYTE subcommand) {
  int index = CapiCommandIndex(command, subcommand);
  return index < 0 ? nullptr : Slots().slots[static_cast<std::size_t>(index)].list;
}

// A first byte of 3 gives header 1 and length 3, which fits when avail is 4 and fails when it is
// 3. The outputs may already be set when the result is false, so test the result before using
// them.
bool ReadStructLength(const BYTE* p, std::size_t avail, std::size_t* header, std::size_t* length) {
  if (avail < 1) return false;
  if (p[0] != 0xFF) {
    *header = 1;
    *length = p[0];
  } else {
    if (avail < 3) return false;
    *header = 3;
    *length = GetWord(p + 1);
  }
  return *header + *length <= avail;
}

}  // namespace capi

int CapiCommandIndex(BYTE command, BYTE subcommand) {
  if ((subcommand & 0xFC) != 0x80) return -1;
  int index = capi::SlotIndex(command, subcommand);
  if (index < 0) return -1;
  const capi::Slot& slot = capi::Slots().slots[static_cast<std::size_t>(index)];
  // The index alone is no proof: command 0x81 shares column 10 with SELECT_B_PROTOCOL and is
  // turned away only by this comparison.
  if (slot.list == nullptr || slot.command != command || slot.subcommand != subcommand) return -1;
  return index;
}

const char* GetCapiMessageName(BYTE command, BYTE subcommand) {
  int index = CapiCommandIndex(command, subcommand);
  return index < 0 ? "unknown" : capi::Slots().slots[static_cast<std::size_t>(index)].name;
}

// Call this before setting any parameter, since it wipes the record. Zero leaves struct fields
// NULL and the composed flags at CAPI_COMPOSE, so their members are written out unless the caller
// then sets CAPI_DEFAULT.
void CapiCmsgHeader(_cmsg* record, WORD applId, BYTE command, BYTE subcommand, WORD messageNumber,
                    DWORD adr) {
  std::memset(record, 0, sizeof(*record));
  record->ApplId = applId;
  record->Command = command;
  record->Subcommand = subcommand;
  record->Messagenumber = messageNumber;
  record->adr = adr;
}

unsigned CapiCmsgToMessage(_cmsg* record, BYTE* buffer, std::size_t size) {
  const BYTE* list = capi::GetParamList(record->Command, record->Subcommand);
  if (list == nullptr) return kCodecUnknownMessage;
  if (size < 8) return kCodecTooLong;
  record->par = list;
  // The total length is a 16-bit field in the header, so a larger buffer is used only up to 0xFFFF
  // bytes.
  capi::Encoder enc(record, buffer, size < 0xFFFF ? size : 0xFFFF);
  if (!enc.Run(list)) return kCodecTooLong;
  record->l = static_cast<WORD>(enc.pos_);
  record->p = enc.pos_;
  // The header comes last because its length is known only after the parameters are written.
  capi::PutWord(buffer, record->l);
  capi::PutWord(buffer + 2, record->ApplId);
  buffer[4] = record->Command;
  buffer[5] = record->Subcommand;
  capi::PutWord(buffer + 6, record->Messagenumber);
  return kCodecOk;
}

// The record is wiped even when decoding then fails. For an unknown message the header fields are
// still filled in; when a parameter is malformed, those before it are set as well and p stands
// where decoding stopped.
unsigned CapiMessageToCmsg(_cmsg* record, CAPIMSG message, std::size_t size) {
  std::memset(record, 0, sizeof(*record));
  if (message == nullptr || size < 8) return kCodecMalformed;
  WORD total = capi::GetWord(message);
  if (total < 8) return kCodecMalformed;
  // The smaller limit wins. With a stated length of 30 and only 22 bytes available, parameters are
  // read up to offset 22, though l still reports 30.
  std::size_t end = total < size ? total : size;
  record->l = total;
  record->ApplId = capi::GetWord(message + 2);
  record->Command = message[4];
  record->Subcommand = message[5];
  record->Messagenumber = capi::GetWord(message + 6);
  record->m = message;
  const BYTE* list = capi::GetParamList(record->Command, record->Subcommand);
  if (list == nullptr) return kCodecUnknownMessage;
  record->par = list;
  capi::Decoder dec(record, message);
  bool ok = dec.Run(list, end);
  record->p = dec.pos_;
  return ok ? kCodecOk : kCodecMalformed;
}
