/*
 * Converts between a packet and a CapiMessage. The length field covers the header and parameters
 * only, so it marks where parameters end and data begin, and a message encoded here parses back
 * into the same parts while that length fits 16 bits.
 */
#include "simulator/capi_message.h"

namespace sim {

bool ParseCapiMessage(const uint8_t* p, size_t size, CapiMessage& out) {
  if (size < 8) return false;
  size_t len = static_cast<size_t>(p[0] | p[1] << 8);
  // The transport's own commands carry 0 as the message length.
  if (len == 0 && p[5] == 0xFF) len = size;
  // Keeps both ranges below valid: at least the header, at most the packet. A 12-byte packet with
  // length 10 yields 2 parameter bytes and 2 data bytes.
  if (len < 8 || len > size) return false;
  out.appl = static_cast<uint16_t>(p[2] | p[3] << 8);
  out.command = p[4];
  out.subcommand = p[5];
  out.number = static_cast<uint16_t>(p[6] | p[7] << 8);
  out.params.assign(p + 8, p + len);
  out.data.assign(p + len, p + size);
  return true;
}

Bytes EncodeCapiMessage(const CapiMessage& m) {
  ByteWriter w;
  w.U16(static_cast<uint16_t>(8 + m.params.size())).U16(m.appl).U8(m.command).U8(m.subcommand).U16(m.number);
  w.Raw(m.params).Raw(m.data);
  return w.Take();
}

const char* CapiCommandName(uint8_t command) {
  switch (command) {
    case capi::kAlert: return "ALERT";
    case capi::kConnect: return "CONNECT";
    case capi::kConnectActive: return "CONNECT_ACTIVE";
    case capi::kDisconnect: return "DISCONNECT";
    case capi::kListen: return "LISTEN";
    case capi::kInfo: return "INFO";
    case capi::kFacility: return "FACILITY";
    case capi::kConnectB3: return "CONNECT_B3";
    case capi::kConnectB3Active: return "CONNECT_B3_ACTIVE";
    case capi::kDisconnectB3: return "DISCONNECT_B3";
    case capi::kDataB3: return "DATA_B3";
    case capi::kResetB3: return "RESET_B3";
    case capi::kManufacturer: return "MANUFACTURER";
    default: return "UNKNOWN";
  }
}

}  // namespace sim
