// One CAPI 2.0 message as it travels on the remote transport: the 8-byte
// header (length, application id, command, subcommand, message number), the
// parameters behind it, and for DATA_B3 the data that follow the message in
// the same packet.
#pragma once

#include <cstdint>

#include "simulator/bytes.h"

namespace sim {

namespace capi {
constexpr uint8_t kAlert = 0x01, kConnect = 0x02, kConnectActive = 0x03, kDisconnect = 0x04, kListen = 0x05,
                  kInfo = 0x08, kFacility = 0x80, kConnectB3 = 0x82, kConnectB3Active = 0x83,
                  kDisconnectB3 = 0x84, kDataB3 = 0x86, kResetB3 = 0x87, kManufacturer = 0xFF;
constexpr uint8_t kReq = 0x80, kConf = 0x81, kInd = 0x82, kResp = 0x83;
// The manufacturer id of the telephone system's messages, in wire order.
constexpr uint8_t kMakerId[4] = {'B', 'R', 'N', '!'};
}  // namespace capi

struct CapiMessage {
  uint16_t appl = 0;
  uint8_t command = 0;
  uint8_t subcommand = 0;
  uint16_t number = 0;
  Bytes params;
  Bytes data;
};

// Takes a message apart; `size` is the whole packet content after the
// transport's own length. False when the header or its length is malformed.
bool ParseCapiMessage(const uint8_t* p, size_t size, CapiMessage& out);
// The message bytes: header with the length of header and parameters, then
// the parameters, then any data.
Bytes EncodeCapiMessage(const CapiMessage& m);

const char* CapiCommandName(uint8_t command);

}  // namespace sim
