/*
 * Converts between the neutral Message and CAPI wire bytes by filling or reading libcapi20's own
 * _cmsg record and letting that library do the coding. Two macro lists name the fields, and both
 * directions expand the same lists, so they cover the same parameters. The library's header is
 * included inside namespace lib to keep its record type apart; the system headers come first so
 * that their include guards keep those declarations out of lib.
 */
#include "libcapi_reference.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <sys/types.h>
#include <time.h>

#include <list>

namespace lib {
#include <capiutils.h>
}

namespace ref {
namespace {

// Each name serves both as a _cmsg member and, as a string, as the key in Message::structs. The
// facility parameters are handled apart, since four members share one key.
#define STRUCT_FIELDS(X)                                                                             \
  X(B1configuration)                                                                                 \
  X(B2configuration) X(B3configuration) X(BC) X(BChannelinformation) X(CalledPartyNumber)            \
      X(CalledPartySubaddress) X(CallingPartyNumber) X(CallingPartySubaddress) X(ConnectedNumber)    \
          X(ConnectedSubaddress) X(Facilitydataarray) X(HLC) X(InfoElement) X(Keypadfacility) X(LLC) \
              X(ManuData) X(NCPI) X(Useruserdata) X(SendingComplete)

// Every name here must exist in both Message and _cmsg. The three B protocol numbers are copied by
// hand in each direction.
#define VALUE_FIELDS(X)                                                                                  \
  X(Info)                                                                                                \
  X(Reason) X(CIPValue) X(FacilitySelector) X(InfoNumber) X(Reject) X(DataLength) X(DataHandle) X(Flags) \
      X(CIPmask) X(CIPmask2) X(InfoMask) X(ManuID) X(Class) X(Function) X(Data64)

}  // namespace

// Sets up the header first, because that call also clears the record and would wipe fields set
// earlier. Returns an empty vector if the library reports an error.
std::vector<uint8_t> Encode(const Message& m) {
  lib::_cmsg c;
  lib::capi_cmsg_header(&c, m.appId, static_cast<uint8_t>(m.command), static_cast<uint8_t>(m.subcommand),
                        static_cast<uint16_t>(m.number), m.adr);
  // Owns the encoded structs while the record holds bare pointers to them; it must live until
  // capi_cmsg2message has run.
  std::list<std::vector<uint8_t>> pool;
  auto encoded = [&](const char* name) -> unsigned char* {
    auto it = m.structs.find(name);
    if (it == m.structs.end()) return nullptr;
    std::vector<uint8_t> s;
    size_t n = it->second.size();
    // Lengths below 255 take one byte. Since 0xFF announces the long form, 255 itself needs it
    // too: 300 becomes 0xFF, 0x2C, 0x01.
    if (n < 255) {
      s.push_back(static_cast<uint8_t>(n));
    } else {
      s = {0xFF, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    }
    s.insert(s.end(), it->second.begin(), it->second.end());
    pool.push_back(s);
    return pool.back().data();
  };
#define SET_STRUCT(f) c.f = encoded(#f);
  STRUCT_FIELDS(SET_STRUCT)
#undef SET_STRUCT
  unsigned char* facility = encoded("FacilityParameter");
  // All four members get the same pointer, so the caller need not know which one the given command
  // and subcommand use.
  c.FacilityConfirmationParameter = facility;
  c.FacilityIndicationParameter = facility;
  c.FacilityRequestParameter = facility;
  c.FacilityResponseParameters = facility;
#define SET_VALUE(f) c.f = static_cast<decltype(c.f)>(m.f);
  VALUE_FIELDS(SET_VALUE)
#undef SET_VALUE
  c.B1protocol = static_cast<uint16_t>(m.B1protocol);
  c.B2protocol = static_cast<uint16_t>(m.B2protocol);
  c.B3protocol = static_cast<uint16_t>(m.B3protocol);
  c.Data = reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(m.Data64));
  c.BProtocol = m.bprotocolDefault ? lib::CAPI_DEFAULT : lib::CAPI_COMPOSE;
  c.AdditionalInfo = m.additionalInfoDefault ? lib::CAPI_DEFAULT : lib::CAPI_COMPOSE;
  std::vector<uint8_t> out(2048);
  if (lib::capi_cmsg2message(&c, out.data()) != 0) return {};
  // The first two bytes hold the total length, low byte first; the rest of the 2048-byte buffer is
  // cut off.
  out.resize(out[0] | (out[1] << 8));
  return out;
}

Message Decode(const std::vector<uint8_t>& bytes) {
  lib::_cmsg c;
  // Parameters the message lacks stay null or zero, which `take` relies on to skip them.
  memset(&c, 0, sizeof(c));
  std::vector<uint8_t> copy(bytes);
  // The library wants a writable buffer, and the record's struct pointers lead into this copy, so
  // their contents are copied out before it goes.
  copy.resize(2048);
  lib::capi_message2cmsg(&c, copy.data());
  Message m;
  m.appId = c.ApplId;
  m.command = c.Command;
  m.subcommand = c.Subcommand;
  m.number = c.Messagenumber;
  m.adr = c.adr.adrController;
  auto take = [&](const char* name, const unsigned char* s) {
    if (s == nullptr) return;
    size_t header = s[0] == 0xFF ? 3 : 1;
    size_t n = s[0] == 0xFF ? static_cast<size_t>(s[1] | (s[2] << 8)) : s[0];
    // Empty structs are dropped like absent ones, so a message compares equal whichever way it was
    // written.
    if (n == 0) return;
    m.structs[name] = std::vector<uint8_t>(s + header, s + header + n);
  };
#define TAKE_STRUCT(f) take(#f, c.f);
  STRUCT_FIELDS(TAKE_STRUCT)
#undef TAKE_STRUCT
  for (const unsigned char* f : {c.FacilityConfirmationParameter, c.FacilityIndicationParameter,
                                 c.FacilityRequestParameter, c.FacilityResponseParameters}) {
    take("FacilityParameter", f);
  }
#define GET_VALUE(f) m.f = c.f;
  VALUE_FIELDS(GET_VALUE)
#undef GET_VALUE
  m.B1protocol = c.B1protocol;
  m.B2protocol = c.B2protocol;
  m.B3protocol = c.B3protocol;
  m.bprotocolDefault = c.BProtocol == lib::CAPI_DEFAULT;
  m.additionalInfoDefault = c.AdditionalInfo == lib::CAPI_DEFAULT;
  return m;
}

}  // namespace ref
