// The table-driven CAPI 2.0 message codec: a flat record with one field per
// named parameter (`_cmsg`) to a CAPI message and back.
//
// Plain functions without state; any thread may call them on its own record.
#pragma once

#include <cstddef>

#include "isdnlib/capi_types.h"

// Flag values of a composed struct (AdditionalInfo, BProtocol).
constexpr BYTE CAPI_COMPOSE = 0;
constexpr BYTE CAPI_DEFAULT = 1;

// The codec record. A struct field points at an encoded struct (its length
// byte first), NULL meaning empty. After decoding, struct fields point into the
// decoded message, which must outlive the record's use.
struct _cmsg {
  WORD ApplId;
  BYTE Command;
  BYTE Subcommand;
  WORD Messagenumber;
  DWORD adr;  // controller, PLCI or NCCI

  BYTE AdditionalInfo;
  const BYTE* B1configuration;
  WORD B1protocol;
  const BYTE* B2configuration;
  WORD B2protocol;
  const BYTE* B3configuration;
  WORD B3protocol;
  const BYTE* BC;
  const BYTE* BChannelinformation;
  BYTE BProtocol;
  const BYTE* CalledPartyNumber;
  const BYTE* CalledPartySubaddress;
  const BYTE* CallingPartyNumber;
  const BYTE* CallingPartySubaddress;
  DWORD CIPmask;
  DWORD CIPmask2;
  WORD CIPValue;
  DWORD Class;
  const BYTE* ConnectedNumber;
  const BYTE* ConnectedSubaddress;
  DWORD Data;  // the 32-bit data pointer field; 0 on this platform
  WORD DataHandle;
  WORD DataLength;
  const BYTE* FacilityConfirmationParameter;
  const BYTE* Facilitydataarray;
  const BYTE* FacilityIndicationParameter;
  const BYTE* FacilityRequestParameter;
  const BYTE* FacilityResponseParameter;
  WORD FacilitySelector;
  WORD Flags;
  DWORD Function;
  const BYTE* HLC;
  WORD Info;
  const BYTE* InfoElement;
  DWORD InfoMask;
  WORD InfoNumber;
  const BYTE* Keypadfacility;
  const BYTE* LLC;
  const BYTE* ManuData;
  DWORD ManuID;
  const BYTE* NCPI;
  WORD Reason;
  WORD Reason_B3;
  WORD Reject;
  const BYTE* SecondCallingPartyNumber;
  const BYTE* Sendingcomplete;
  const BYTE* Useruserdata;
  QWORD Data64;  // the 64-bit data pointer of DATA_B3

  // Working fields.
  WORD l;           // message length
  std::size_t p;    // read/write position
  const BYTE* par;  // current parameter list
  const BYTE* m;    // message being decoded
};

// Codec results beyond 0.
enum CapiCodecResult : unsigned {
  kCodecOk = 0,
  kCodecUnknownMessage = 1,  // no parameter list for this command/subcommand
  kCodecTooLong = 2,         // the encoding would not fit the message buffer
  kCodecMalformed = 3,       // a length runs past the message or its enclosing struct
};

// Encodes `record` into `buffer` of `size` bytes (the 2048-byte message buffer).
unsigned CapiCmsgToMessage(_cmsg* record, BYTE* buffer, std::size_t size = capi::kMessageBufferSize);

// Zeroes `record` and decodes `message`, reading at most `size` bytes and never
// beyond the message's own total length.
unsigned CapiMessageToCmsg(_cmsg* record, CAPIMSG message, std::size_t size);

void CapiCmsgHeader(_cmsg* record, WORD applId, BYTE command, BYTE subcommand, WORD messageNumber, DWORD adr);
inline void CapiCmsgAnswer(_cmsg* record) {
  record->Subcommand |= 0x01;
}

// Index of a message's parameter list, or -1 when the command/subcommand pair
// is not a message of the codec.
int CapiCommandIndex(BYTE command, BYTE subcommand);

// Constant texts.
const char* GetCapiInfoText(WORD value);
const char* GetCapiCommandName(BYTE command);
const char* GetCapiSubCommandName(BYTE subcommand);
// "ALERT_REQ" ... "MANUFACTURER_RESP"; "unknown" when not a message of the codec.
const char* GetCapiMessageName(BYTE command, BYTE subcommand);

namespace capi {

// Parameter types of the definition table.
enum ParamType : BYTE { kByte = 1, kWord = 2, kDword = 3, kStruct = 4, kComposed = 5, kEnd = 6, kQword = 7 };

// Parameter indices: 0-2 END, then the parameters in name order.
enum ParamIndex : BYTE {
  pEnd = 1,
  pAdr = 3,
  pAdditionalInfo,
  pB1configuration,
  pB1protocol,
  pB2configuration,
  pB2protocol,
  pB3configuration,
  pB3protocol,
  pBC,
  pBChannelinformation,
  pBProtocol,
  pCalledPartyNumber,
  pCalledPartySubaddress,
  pCallingPartyNumber,
  pCallingPartySubaddress,
  pCIPmask,
  pCIPmask2,
  pCIPValue,
  pClass,
  pConnectedNumber,
  pConnectedSubaddress,
  pData,
  pDataHandle,
  pDataLength,
  pFacilityConfirmationParameter,
  pFacilitydataarray,
  pFacilityIndicationParameter,
  pFacilityRequestParameter,
  pFacilitySelector,
  pFlags,
  pFunction,
  pHLC,
  pInfo,
  pInfoElement,
  pInfoMask,
  pInfoNumber,
  pKeypadfacility,
  pLLC,
  pManuData,
  pManuID,
  pNCPI,
  pReason,
  pReason_B3,
  pReject,
  pUseruserdata,
  pFacilityResponseParameter,
  pSendingcomplete,
  pSecondCallingPartyNumber,
  pData64,
  kParamCount
};

struct ParamDef {
  ParamType type;
  std::size_t offset;  // of the field in _cmsg; 0 for END
};

const ParamDef& GetParamDef(BYTE index);
const char* GetParamName(BYTE index);
// The parameter list of a message (ended by END), or NULL.
const BYTE* GetParamList(BYTE command, BYTE subcommand);

// Reads the length of the encoded struct at `p` with `avail` bytes available:
// sets the header size (1 or 3) and the content length; false when the
// length bytes or the content do not fit into `avail`.
bool ReadStructLength(const BYTE* p, std::size_t avail, std::size_t* header, std::size_t* length);

}  // namespace capi
