/*
 * Describes each CAPI message as data: which parameters it carries and in what order, so that a
 * codec can walk a list instead of having code per message. A caller fetches a list with List,
 * asks KindOf how each entry is laid out and, for a composite, walks CompositeMembers too.
 * Messages with the same layout share one array, and combinations without a message have an empty
 * list. The returned spans point into static arrays that are not changed after start-up, so they
 * stay valid and can be read from several threads.
 */
#include "devicelink/capi_message_lists.h"

#include <array>

namespace capi_lists {
namespace {

using P = Param;

// Three words come first, then three structs, although the enum and the record sort them
// alphabetically. With no configurations the content is 6 bytes of protocols plus three zero
// length bytes, 9 in all.
constexpr P kBProtocolMembers[] = {P::kB1Protocol,      P::kB2Protocol,      P::kB3Protocol,
                                   P::kB1Configuration, P::kB2Configuration, P::kB3Configuration};
constexpr P kAdditionalInfoMembers[] = {P::kBChannelInformation, P::kKeypadFacility, P::kUserUserData,
                                        P::kFacilityDataArray};

// Requests.
constexpr P kManufacturer[] = {P::kAddress, P::kManufacturerId, P::kClass, P::kFunction,
                               P::kManufacturerData};
constexpr P kAlertReq[] = {P::kAddress, P::kAdditionalInfo};
// CONNECT_IND has the same order without kBProtocol: there the B protocol is chosen in the answer,
// so it stands in kConnectResp instead.
constexpr P kConnectReq[] = {P::kAddress,
                             P::kCipValue,
                             P::kCalledPartyNumber,
                             P::kCallingPartyNumber,
                             P::kCalledPartySubaddress,
                             P::kCallingPartySubaddress,
                             P::kBProtocol,
                             P::kBc,
                             P::kLlc,
                             P::kHlc,
                             P::kAdditionalInfo};
constexpr P kDisconnectReq[] = {P::kAddress, P::kAdditionalInfo};
// The info mask precedes the CIP mask here, while SetListenReq takes them the other way round;
// this list decides the order in the message.
constexpr P kListenReq[] = {P::kAddress,  P::kInfoMask,           P::kCipMask,
                            P::kCipMask2, P::kCallingPartyNumber, P::kCallingPartySubaddress};
constexpr P kInfoReq[] = {P::kAddress, P::kCalledPartyNumber, P::kAdditionalInfo};
constexpr P kFacilityReq[] = {P::kAddress, P::kFacilitySelector, P::kFacilityRequestParameter};
constexpr P kSelectBProtocolReq[] = {P::kAddress, P::kBProtocol};
// Shared by three B3 requests and four B3 indications. DISCONNECT_B3_IND is not among them because
// its reason comes before the NCPI.
constexpr P kAddressNcpi[] = {P::kAddress, P::kNcpi};
// Serves both REQ and IND. kData64 must stay last, behind the fields of the 32-bit form: 4+4+2+2+2
// bytes, then 8, gives 22 bytes of parameters.
constexpr P kDataB3[] = {P::kAddress, P::kData, P::kDataLength, P::kDataHandle, P::kFlags, P::kData64};

// Confirmations.
constexpr P kAddressInfo[] = {P::kAddress, P::kInfo};
constexpr P kFacilityConf[] = {P::kAddress, P::kInfo, P::kFacilitySelector,
                               P::kFacilityConfirmationParameter};
// The handle comes before the info here, whereas in FACILITY_CONF the info comes directly after
// the address.
constexpr P kDataB3Conf[] = {P::kAddress, P::kDataHandle, P::kInfo};

// Indications.
constexpr P kConnectInd[] = {P::kAddress,
                             P::kCipValue,
                             P::kCalledPartyNumber,
                             P::kCallingPartyNumber,
                             P::kCalledPartySubaddress,
                             P::kCallingPartySubaddress,
                             P::kBc,
                             P::kLlc,
                             P::kHlc,
                             P::kAdditionalInfo};
constexpr P kConnectActiveInd[] = {P::kAddress, P::kConnectedNumber, P::kConnectedSubaddress, P::kLlc};
constexpr P kDisconnectInd[] = {P::kAddress, P::kReason};
constexpr P kInfoInd[] = {P::kAddress, P::kInfoNumber, P::kInfoElement};
constexpr P kFacilityInd[] = {P::kAddress, P::kFacilitySelector, P::kFacilityIndicationParameter};
constexpr P kDisconnectB3Ind[] = {P::kAddress, P::kReasonB3, P::kNcpi};

// Responses.
constexpr P kConnectResp[] = {
    P::kAddress, P::kReject,        P::kBProtocol, P::kConnectedNumber, P::kConnectedSubaddress,
    P::kLlc,     P::kAdditionalInfo};
constexpr P kAddressOnly[] = {P::kAddress};
constexpr P kFacilityResp[] = {P::kAddress, P::kFacilitySelector, P::kFacilityResponseParameter};
constexpr P kConnectB3Resp[] = {P::kAddress, P::kReject, P::kNcpi};
constexpr P kDataB3Resp[] = {P::kAddress, P::kDataHandle};

using L = std::span<const P>;
// Fills the slots without a message. They can't be dropped from kLists, because position alone
// identifies a message: each subcommand block has 18 slots, so CONNECT_IND is 2 * 18 + 2 = 38.
const L kNone{};

// Slots: 0 MANUFACTURER, 1-8 the commands 0x01-0x08, 9 FACILITY, 10
// SELECT_B_PROTOCOL, 11-17 the commands 0x82-0x88.
const std::array<L, 72> kLists = {
    // REQ
    L(kManufacturer),
    L(kAlertReq),
    L(kConnectReq),
    kNone,
    L(kDisconnectReq),
    L(kListenReq),
    kNone,
    kNone,
    L(kInfoReq),
    L(kFacilityReq),
    L(kSelectBProtocolReq),
    L(kAddressNcpi),
    kNone,
    L(kAddressNcpi),
    kNone,
    L(kDataB3),
    L(kAddressNcpi),
    kNone,
    // CONF
    L(kManufacturer),
    L(kAddressInfo),
    L(kAddressInfo),
    kNone,
    L(kAddressInfo),
    L(kAddressInfo),
    kNone,
    kNone,
    L(kAddressInfo),
    L(kFacilityConf),
    L(kAddressInfo),
    L(kAddressInfo),
    kNone,
    L(kAddressInfo),
    kNone,
    L(kDataB3Conf),
    L(kAddressInfo),
    kNone,
    // IND
    L(kManufacturer),
    kNone,
    L(kConnectInd),
    L(kConnectActiveInd),
    L(kDisconnectInd),
    kNone,
    kNone,
    kNone,
    L(kInfoInd),
    L(kFacilityInd),
    kNone,
    L(kAddressNcpi),
    L(kAddressNcpi),
    L(kDisconnectB3Ind),
    kNone,
    L(kDataB3),
    L(kAddressNcpi),
    L(kAddressNcpi),
    // RESP
    L(kManufacturer),
    kNone,
    L(kConnectResp),
    L(kAddressOnly),
    L(kAddressOnly),
    kNone,
    kNone,
    kNone,
    L(kAddressOnly),
    L(kFacilityResp),
    kNone,
    L(kConnectB3Resp),
    L(kAddressOnly),
    L(kAddressOnly),
    kNone,
    L(kDataB3Resp),
    L(kAddressOnly),
    L(kAddressOnly),
};

}  // namespace

// Gives the field's layout in the message, which can differ from the type of the record's member.
Kind KindOf(Param p) {
  switch (p) {
    case P::kAddress:
    case P::kCipMask:
    case P::kCipMask2:
    case P::kClass:
    // A pointer in the record, but a 32-bit field here; the full pointer needs kData64.
    case P::kData:
    case P::kFunction:
    case P::kInfoMask:
    case P::kManufacturerId:
      return Kind::kDword;
    case P::kData64:
      return Kind::kQword;
    case P::kB1Protocol:
    case P::kB2Protocol:
    case P::kB3Protocol:
    case P::kCipValue:
    case P::kDataHandle:
    case P::kDataLength:
    case P::kFacilitySelector:
    case P::kFlags:
    case P::kInfo:
    case P::kInfoNumber:
    case P::kReason:
    case P::kReasonB3:
    case P::kReject:
      return Kind::kWord;
    case P::kAdditionalInfo:
    case P::kBProtocol:
      return Kind::kComposite;
    // A new Param that isn't a struct needs its own case above. Left to this default, a number
    // would be taken for a length-prefixed struct and the fields behind it would shift.
    default:
      return Kind::kStruct;
  }
}

// Composites don't nest: the members are words and structs, so one level of descent is enough. A
// parameter that isn't composite gives an empty span.
std::span<const Param> CompositeMembers(Param p) {
  if (p == P::kBProtocol) return kBProtocolMembers;
  if (p == P::kAdditionalInfo) return kAdditionalInfoMembers;
  return {};
}

std::span<const Param> List(int index) {
  // The sign is tested before the cast, since -1 as size_t would be a huge index.
  if (index < 0 || index >= static_cast<int>(kLists.size())) return {};
  return kLists[static_cast<size_t>(index)];
}

}  // namespace capi_lists
