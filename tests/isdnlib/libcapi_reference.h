// libcapi20's own message codec, wrapped in neutral types so that the tests can
// compare our codec with it (its record type would clash with ours).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ref {

struct Message {
  unsigned appId = 0, command = 0, subcommand = 0, number = 0;
  uint32_t adr = 0;
  unsigned Info = 0, Reason = 0, CIPValue = 0, FacilitySelector = 0, InfoNumber = 0, Reject = 0;
  unsigned B1protocol = 0, B2protocol = 0, B3protocol = 0;
  unsigned DataLength = 0, DataHandle = 0, Flags = 0;
  uint32_t CIPmask = 0, CIPmask2 = 0, InfoMask = 0, ManuID = 0, Class = 0, Function = 0;
  uint64_t Data64 = 0;
  bool bprotocolDefault = true;
  bool additionalInfoDefault = true;
  // Contents of the non-empty struct parameters, by libcapi20's field names
  // ("FacilityParameter" stands for the four facility parameter fields).
  std::map<std::string, std::vector<uint8_t>> structs;

  bool operator==(const Message&) const = default;
};

std::vector<uint8_t> Encode(const Message& m);
Message Decode(const std::vector<uint8_t>& bytes);

}  // namespace ref
