// English texts of the CAPI 2.0 Info and Reason values and the command names.
#include <algorithm>
#include <iterator>

#include "isdnlib/capi_codec.h"
#include "platform/value_string.h"

namespace {

// One exact 16-bit value with its text. Rows must stay in ascending order without duplicates,
// because the lookup is a binary search: a row out of place could be missed or hide others, and of
// two rows with the same value only the first would be found.
struct InfoText {
  WORD value;
  const char* text;
};

// Sorted by value.
const InfoText kInfoTexts[] = {
    {0x0001, "NCPI not supported by current protocol, NCPI ignored"},
    {0x0002, "Flags not supported by current protocol, flags ignored"},
    {0x0003, "Alert already sent by another application"},
    {0x1001, "Too many applications"},
    {0x1002, "Logical block size to small, must be at least 128 Bytes"},
    {0x1003, "Buffer exceeds 64 kByte"},
    {0x1004, "Message buffer size to small, must be at least 1024 Bytes"},
    {0x1005, "Max. number of logical connections not supported"},
    {0x1006, "Reserved"},
    {0x1007, "The message could not be accepted because of an internal busy condition"},
    {0x1008, "OS resource error (no memory ?)"},
    {0x1009, "CAPI not installed"},
    {0x100A, "Controller does not support external equipment"},
    {0x100B, "Controller does only support external equipment"},
    {0x1101, "Illegal application number"},
    {0x1102, "Illegal command or subcommand or message length less than 12 bytes"},
    {0x1103,
     "The message could not be accepted because of a queue full condition !! The error code does not imply "
     "that CAPI cannot receive messages directed to another controller, PLCI or NCCI"},
    {0x1104, "Queue is empty"},
    {0x1105,
     "Queue overflow, a message was lost !! This indicates a configuration error. The only recovery from "
     "this error is to perform a CAPI_RELEASE"},
    {0x1106, "Unknown notification parameter"},
    {0x1107, "The Message could not be accepted because of an internal busy condition"},
    {0x1108, "OS Resource error (no memory ?)"},
    {0x1109, "CAPI not installed"},
    {0x110A, "Controller does not support external equipment"},
    {0x110B, "Controller does only support external equipment"},
    {0x2001, "Message not supported in current state"},
    {0x2002, "Illegal Controller / PLCI / NCCI"},
    {0x2003, "Out of PLCI"},
    {0x2004, "Out of NCCI"},
    {0x2005, "Out of LISTEN"},
    {0x2006, "Out of FAX resources (protocol T.30)"},
    {0x2007, "Illegal message parameter coding"},
    {0x3001, "B1 protocol not supported"},
    {0x3002, "B2 protocol not supported"},
    {0x3003, "B3 protocol not supported"},
    {0x3004, "B1 protocol parameter not supported"},
    {0x3005, "B2 protocol parameter not supported"},
    {0x3006, "B3 protocol parameter not supported"},
    {0x3007, "B protocol combination not supported"},
    {0x3008, "NCPI not supported"},
    {0x3009, "CIP Value unknown"},
    {0x300A, "Flags not supported (reserved bits)"},
    {0x300B, "Facility not supported"},
    {0x300C, "Data length not supported by current protocol"},
    {0x300D, "Reset procedure not supported by current protocol"},
    {0x300E, "Supplementary service not supported"},
    {0x3010, "Supplementary service: request not allowed in this state"},
    {0x3301, "Protocol error layer 1 (broken line or B-channel removed by signalling protocol)"},
    {0x3302, "Protocol error layer 2"},
    {0x3303, "Protocol error layer 3"},
    {0x3304, "Another application got that call"},
    {0x3311, "Connecting not successful (remote station is no FAX G3 machine)"},
    {0x3312, "Connecting not successful (training error)"},
    {0x3313, "Disconnected before transfer (remote station does not support transfer mode, e.g. resolution)"},
    {0x3314, "Disconnected during transfer (remote abort)"},
    {0x3315,
     "Disconnected during transfer (remote procedure error, e.g. unsuccessful repetition of T.30 commands)"},
    {0x3316, "Disconnected during transfer (local tx data underrun)"},
    {0x3317, "Disconnected during transfer (local rx data overflow)"},
    {0x3318, "Disconnected during transfer (local abort)"},
    {0x3319, "Illegal parameter coding (e.g. SFF coding error)"},
    {0x3400, "Unspecified"},
    {0x3481, "Unallocated (unassigned) number"},
    {0x3482, "No route to specified transit network"},
    {0x3483, "No route to destination"},
    {0x3486, "Channel unacceptable"},
    {0x3487, "Call awarded and being delivered in an established channel"},
    {0x3490, "Normal call clearing"},
    {0x3491, "User busy"},
    {0x3492, "No user responding"},
    {0x3493, "No answer from user (user alerted)"},
    {0x3495, "Call rejected"},
    {0x3496, "Number changed"},
    {0x349A, "Non-selected user clearing"},
    {0x349B, "Destination out of order"},
    {0x349C, "Invalid number format"},
    {0x349D, "Facility rejected"},
    {0x349E, "Response to STATUS ENQUIRY"},
    {0x349F, "Normal, unspecified"},
    {0x34A2, "No circuit / channel available"},
    {0x34A6, "Network out of order"},
    {0x34A9, "Temporary failure"},
    {0x34AA, "Switching equipment congestion"},
    {0x34AB, "Access information discarded"},
    {0x34AC, "Requested circuit / channel not available"},
    {0x34AF, "Resources unavailable, unspecified"},
    {0x34B1, "Quality of service unavailable"},
    {0x34B2, "Requested facility not subscribed"},
    {0x34B9, "Bearer capability not authorized"},
    {0x34BA, "Bearer capability not presently available"},
    {0x34BF, "Service or option not available, unspecified"},
    {0x34C1, "Bearer capability not implemented"},
    {0x34C2, "Channel type not implemented"},
    {0x34C5, "Requested facility not implemented"},
    {0x34C6, "Only restricted digital information bearer capability is available"},
    {0x34CF, "Service or option not implemented, unspecified"},
    {0x34D1, "Invalid call reference value"},
    {0x34D2, "Identified channel does not exist"},
    {0x34D3, "A suspended call exists, but this call identity does not"},
    {0x34D4, "Call identity in use"},
    {0x34D5, "No call suspended"},
    {0x34D6, "Call having the requested call identity has been cleared"},
    {0x34D8, "Incompatible destination"},
    {0x34DB, "Invalid transit network selection"},
    {0x34DF, "Invalid message, unspecified"},
    {0x34E0, "Mandatory information element is missing"},
    {0x34E1, "Message type non-existent or not implemented"},
    {0x34E2, "Message not compatible with call state or message type non-existent or not implemented"},
    {0x34E3, "Information element non-existent or not implemented"},
    {0x34E4, "Invalid information element contents"},
    {0x34E5, "Message not compatible with call state"},
    {0x34E6, "Recovery on timer expiry"},
    {0x34EF, "Protocol error, unspecified"},
    {0x34FF, "Interworking, unspecified"},
    {0x3500, "Normal end of connection"},
    {0x3501, "Carrier lost"},
    {0x3502, "Error in negotiation, i.e. no modem with error correction at the other end"},
    {0x3503, "No answer to protocol request"},
    {0x3504, "Remote modem only works in synchronous mode"},
    {0x3505, "Framing fails"},
    {0x3506, "Protocol negotiation fails"},
    {0x3507, "Other modem sends wrong protocol request"},
    {0x3508, "Sync information (data or flags) missing"},
    {0x3509, "Normal end of connection from the other modem"},
    {0x350A, "No answer from other modem"},
    {0x350B, "Protocol error"},
    {0x350C, "Error on comression"},
    {0x350D, "No connect (timeout or wrong modulation)"},
    {0x350E, "No protocol fall-back allowed"},
    {0x350F, "No modem or fax at requested number"},
    {0x3510, "Handshake error"},
    {0x8101, "No radio coverage (no service possible)"},
};

}  // namespace

// Looks for the exact value first, then falls back on the high byte for a few groups, and at last
// on "unknown". The result is a string literal, so it is never NULL, stays valid for the whole run
// and must not be freed. 0 has no row and gives "unknown", so a caller that wants a text for
// success must supply it.
const char* GetCapiInfoText(WORD value) {
  // The comparison takes a row on the left and the bare value on the right, as lower_bound calls
  // it. The search yields the first row that is not less than the value, which need not be equal:
  // 0x300F has no row and lands on 0x3010.
  auto it = std::lower_bound(std::begin(kInfoTexts), std::end(kInfoTexts), value,
                             [](const InfoText& e, WORD v) { return e.value < v; });
  // The end test must come first: a value above the last row, such as 0x8102, gives the end
  // iterator, which must not be dereferenced.
  if (it != std::end(kInfoTexts) && it->value == value) return it->text;
  // Reached only by values without a row, so an exact text wins over the text of its group: 0x8101
  // has its own, while 0x8102 is shifted down to 0x81 and gets the general one.
  switch (value >> 8) {
    case 0x81:
      return "GSM specific local Reason";
    case 0x82:
      return "GSM reject cause from network";
    case 0x83:
      return "GSM cause from network";
    case 0x84:
      return "RP cause from network (GSM)";
    // The table has no rows starting with 0x36 or 0x37, so each value in these two groups gets the
    // group text, whatever its low byte.
    case 0x36:
      return "Error information concerning requested supplementary service";
    case 0x37:
      return "Error information regarding context of supplementary service request";
    // Unlisted values of a group that does have rows can end here too: 0x3484 is not in the table
    // and 0x34 has no case, so it gives "unknown".
    default:
      return "unknown";
  }
}

namespace {

// Keyed by the command byte alone and fixed at compile time, so it needs no set-up at run time. It
// is separate from the rows of the codec's slot table: a command added there does not get a name
// here by itself.
constexpr platform::ValueString kCapiCommandNames[] = {
    {capi::kAlert, "ALERT"},
    {capi::kConnect, "CONNECT"},
    {capi::kConnectActive, "CONNECT_ACTIVE"},
    {capi::kDisconnect, "DISCONNECT"},
    {capi::kListen, "LISTEN"},
    {capi::kInfo, "INFO"},
    {capi::kSelectBProtocol, "SELECT_B_PROTOCOL"},
    {capi::kFacility, "FACILITY"},
    {capi::kConnectB3, "CONNECT_B3"},
    {capi::kConnectB3Active, "CONNECT_B3_ACTIVE"},
    {capi::kDisconnectB3, "DISCONNECT_B3"},
    {capi::kDataB3, "DATA_B3"},
    {capi::kResetB3, "RESET_B3"},
    {capi::kConnectB3T90Active, "CONNECT_B3_T90_ACTIVE"},
};

}  // namespace

// Does not ask whether the command forms a message with a given subcommand. For CONNECT_ACTIVE
// with REQ, which the codec does not have, this still finds the command's name, while
// GetCapiMessageName answers "unknown" for the pair.
const char* GetCapiCommandName(BYTE command) {
  return platform::ValueName(kCapiCommandNames, command, "unknown");
}

namespace {

// The whole byte is the key, including bit 7, so the rows cover 0x80 to 0x83 and a bare 0 to 3
// does not match.
constexpr platform::ValueString kCapiSubCommandNames[] = {
    {capi::kReq, "REQ"},
    {capi::kConf, "CONF"},
    {capi::kInd, "IND"},
    {capi::kResp, "RESP"},
};

}  // namespace

// Independent of the codec's parameter lists, so a message that decoding rejects as unknown can
// still have its subcommand named.
const char* GetCapiSubCommandName(BYTE subcommand) {
  return platform::ValueName(kCapiSubCommandNames, subcommand, "unknown");
}
