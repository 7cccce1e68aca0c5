// The parameter lists of the 72 CAPI 2.0 messages (18 command slots times the
// four subcommands), in the order the standard gives them. Used only by the
// codec in capi_message.cpp.
#pragma once

#include <cstdint>
#include <span>

namespace capi_lists {

enum class Param : uint8_t {
  kAddress,
  kAdditionalInfo,  // composite: BChannelInformation, KeypadFacility, UserUserData, FacilityDataArray
  kB1Configuration,
  kB1Protocol,
  kB2Configuration,
  kB2Protocol,
  kB3Configuration,
  kB3Protocol,
  kBc,
  kBChannelInformation,
  kBProtocol,  // composite: B1/B2/B3 protocol, B1/B2/B3 configuration
  kCalledPartyNumber,
  kCalledPartySubaddress,
  kCallingPartyNumber,
  kCallingPartySubaddress,
  kCipMask,
  kCipMask2,
  kCipValue,
  kClass,
  kConnectedNumber,
  kConnectedSubaddress,
  kData,  // the 32-bit data pointer field
  kData64,
  kDataHandle,
  kDataLength,
  kFacilityConfirmationParameter,
  kFacilityDataArray,
  kFacilityIndicationParameter,
  kFacilityRequestParameter,
  kFacilityResponseParameter,
  kFacilitySelector,
  kFlags,
  kFunction,
  kHlc,
  kInfo,
  kInfoElement,
  kInfoMask,
  kInfoNumber,
  kKeypadFacility,
  kLlc,
  kManufacturerData,
  kManufacturerId,
  kNcpi,
  kReason,
  kReasonB3,
  kReject,
  kUserUserData,
};

enum class Kind : uint8_t { kWord, kDword, kQword, kStruct, kComposite };

Kind KindOf(Param p);
// The members of a composite parameter, in their order on the wire.
std::span<const Param> CompositeMembers(Param p);
// The list of message `index` (0-71); an empty list for -1.
std::span<const Param> List(int index);

}  // namespace capi_lists
