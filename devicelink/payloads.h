// Payload layouts of the device messages: plain structs and plain functions
// between bytes and structs, usable by both sides of the link (the PC's
// request engine and the simulated device).
//
// Pack functions return the payload bytes (without address and code). Unpack
// functions read only what the given length covers and return false when the
// payload is too short for the layout; the struct is then left untouched.
// Structs hold the device form unless their comment says otherwise. Text
// fields are fixed-width Windows-1252 bytes, zero-padded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devicelink {

using Bytes = std::vector<uint8_t>;
constexpr int kPorts = 4;

// Text of a fixed-width field up to its first zero byte.
template <size_t N>
std::string FieldText(const std::array<char, N>& f) {
  size_t n = 0;
  while (n < N && f[n] != 0) ++n;
  return std::string(f.data(), n);
}
// Copies at most N bytes of `text` into the field and zero-pads the rest.
template <size_t N>
void SetFieldText(std::array<char, N>& f, const std::string& text) {
  f.fill(0);
  for (size_t i = 0; i < N && i < text.size(); ++i) f[i] = text[i];
}

// Status byte in front of an answer's payload.
Bytes WithStatus(uint8_t status, const Bytes& body);

// ---- MSN block (251 bytes) and per-port numbers (240 bytes) ----
struct MsnBlock {
  static constexpr size_t kSize = 251;
  uint8_t header = 0xFF;  // below 255: valid; 255: the device answered with per-port numbers
  std::array<std::array<char, 21>, 10> msn{};
  std::array<std::array<uint8_t, 10>, kPorts> assign{};  // [port][slot]
};
Bytes PackMsnBlock(const MsnBlock& b);  // 251 bytes, header first
bool UnpackMsnBlock(const uint8_t* p, size_t n, MsnBlock& out);
Bytes PackSetMsn(const MsnBlock& b);  // indSetMSN: offsets 1-250 of the block

struct PortNumbers {
  static constexpr size_t kSize = 240;
  std::array<std::array<std::array<char, 20>, 3>, kPorts> number{};  // [port][n]
};
Bytes PackPortNumbers(const PortNumbers& b);
bool UnpackPortNumbers(const uint8_t* p, size_t n, PortNumbers& out);

// rspGetMSN: exactly 241 bytes = status + per-port numbers (the block's header
// becomes 255); any other length = the 251-byte MSN block with the status in
// place of its header.
struct GetMsnAnswer {
  uint8_t status = 0;
  MsnBlock block;
  std::optional<PortNumbers> per_port;
};
bool UnpackGetMsnAnswer(const uint8_t* p, size_t n, GetMsnAnswer& out);

// ---- Four per-port bytes (dial tone, call-waiting tone) ----
using PerPort = std::array<uint8_t, kPorts>;
Bytes PackPerPort(const PerPort& v);
bool UnpackPerPort(const uint8_t* p, size_t n, PerPort& out);

// ---- Ring circuit: 4 flags, 4 values ----
struct RingCircuit {
  PerPort flags{};
  PerPort values{};
};
// From document values: flag 1 when non-zero, value 255 only when exactly 255.
RingCircuit RingCircuitFromDocument(const std::array<uint32_t, kPorts>& flags,
                                    const std::array<uint32_t, kPorts>& values);
Bytes PackRingCircuit(const RingCircuit& r);  // 8 bytes
bool UnpackRingCircuit(const uint8_t* p, size_t n, RingCircuit& out);

// ---- CLIP / CLIR / busy-on-busy / COLR (16 bytes) ----
// Document form. CLIP 2 passes unchanged; other CLIP bytes and every CLIR and
// busy-on-busy byte are inverted (0 <-> 1, non-zero -> 0); COLR passes.
struct ClipClir {
  PerPort clip{}, clir{}, busy_on_busy{}, colr{};
};
uint8_t InvertFlag(uint8_t v);
Bytes PackClipClir(const ClipClir& doc);
bool UnpackClipClir(const uint8_t* p, size_t n, ClipClir& doc);

// ---- Misc block (60 bytes, device form) ----
struct MiscBlock {
  static constexpr size_t kSize = 60;
  PerPort tone_type{}, ring_type{}, flash_type{}, charge_pulse{}, sms{};  // charge_pulse: device form
  std::array<char, 20> call_through_msn{};
  std::array<char, 20> call_through_caller{};
};
MiscBlock InitialMiscBlock();  // zero, numbers 0xFF, charge pulse and SMS 1
Bytes PackMisc(const MiscBlock& m);
bool UnpackMisc(const uint8_t* p, size_t n, MiscBlock& out);

// The misc block as the port's misc calls give and take it: the charge pulse
// in the document's sense (1: the 16 kHz pulse is used), which the device's
// byte holds negated; the numbers as texts of at most 20 characters. The one
// conversion between the two forms.
struct MiscGroups {
  PerPort tone_type{}, ring_type{}, flash_type{}, charge_pulse{}, sms{};
  std::string call_through_msn, call_through_caller;
};
MiscGroups MiscToDocument(const MiscBlock& device);
MiscBlock MiscFromDocument(const MiscGroups& document);

// ---- ISDN settings (36 bytes, little-endian) ----
struct IsdnMisc {
  static constexpr size_t kSize = 36;
  std::array<uint32_t, kPorts> cip_value{}, cip_mask{};
  PerPort lcr{};
};
Bytes PackIsdnMisc(const IsdnMisc& m);
bool UnpackIsdnMisc(const uint8_t* p, size_t n, IsdnMisc& out);

// ---- Diversions (84 bytes) ----
struct DivertData {
  static constexpr size_t kSize = 84;
  PerPort type{};
  std::array<std::array<char, 20>, kPorts> number{};
};
Bytes PackDivertData(const DivertData& d);
bool UnpackDivertData(const uint8_t* p, size_t n, DivertData& out);

// ---- Ring lock (40-byte block, opaque here) ----
using RingLockBlock = std::array<uint8_t, 40>;
Bytes PackRingLock(const RingLockBlock& b);
bool UnpackRingLock(const uint8_t* p, size_t n, RingLockBlock& out);

// ---- Speed-dial record (74 bytes) and block (800 bytes) ----
struct HotDialRecord {
  static constexpr size_t kSize = 74;
  static constexpr uint8_t kEndOfList = 255;
  uint8_t index = 0xFF;  // marker / index 0-99; 255 ends the device's list
  std::array<char, 8> vanity{};
  std::array<char, 65> number{};
};
constexpr size_t kHotDialBlockSize = 800;
Bytes PackHotDialRecord(const HotDialRecord& r);
bool UnpackHotDialRecord(const uint8_t* p, size_t n, HotDialRecord& out);

// ---- External-forwarding record (44 bytes written, 48 in the indication) ----
struct ExternalForwarding {
  static constexpr size_t kSize = 44;
  static constexpr size_t kIndicationSize = 48;
  uint8_t kind = 0;  // 0 immediately, 1 when busy, 2 on no reply
  std::array<char, 21> msn{};
  std::array<char, 21> target{};
};
Bytes PackExternalForwarding(const ExternalForwarding& r);
bool UnpackExternalForwarding(const uint8_t* p, size_t n, ExternalForwarding& out);

// ---- indSettings ----
enum SettingsMode : uint8_t { kSettingsCommit = 1, kSettingsFactory = 2, kSettingsPin = 3 };
Bytes PackSettings(uint8_t mode, const std::array<char, 4>& pin);  // the PIN only with mode 3

// ---- Update records ----
// One record: LL, address high, address low, record type, LL data bytes.
struct UpdateRecord {
  uint16_t address = 0;
  uint8_t type = 0;
  Bytes data;                                        // LL bytes, at most 255
  bool IsLast() const { return data.size() < 255; }  // device-sent flash data
};
Bytes PackUpdateRecord(const UpdateRecord& r);
bool UnpackUpdateRecord(const uint8_t* p, size_t n, UpdateRecord& out);

// ---- rspIdent: status, ident text (up to 256, NUL-terminated or to the end) ----
struct IdentAnswer {
  uint8_t status = 0;
  std::string text;
};
bool UnpackIdentAnswer(const uint8_t* p, size_t n, IdentAnswer& out);
Bytes PackIdentAnswer(const IdentAnswer& a);

// ---- indStatus (92, 97 or 145 bytes; other lengths read like 145 without a date) ----
struct Timestamp {
  int year = 0;  // full year
  int month = 0, day = 0, hour = 0, minute = 0;
  bool operator==(const Timestamp&) const = default;
};
struct PortStatus {
  PerPort state{};                         // 0 = idle
  std::array<std::string, kPorts> number;  // 20 or 32 characters each
  std::optional<Timestamp> time;           // none for the 92-byte form and odd lengths
};
bool UnpackPortStatus(const uint8_t* p, size_t n, PortStatus& out);
// Device side: `length` is 92, 97 or 145.
Bytes PackPortStatus(const PortStatus& s, size_t length);

// ---- indNewChargeInformation: 32 bytes = old layout, other lengths = new ----
struct CallRecord {
  uint8_t port = 0;
  std::string number;
  uint16_t units = 0;
  uint16_t duration = 0;
  uint8_t caller_list = 0;
  uint8_t msn_index_plus1 = 0;  // 0 = none
  Timestamp time;               // year as 2000 + the two digits
};
constexpr size_t kCallRecordOldSize = 32;
constexpr size_t kCallRecordNewSize = 44;
bool UnpackCallRecord(const uint8_t* p, size_t n, CallRecord& out);
Bytes PackCallRecord(const CallRecord& r, bool old_layout);

// ---- indDisconnected: two u16 ----
struct Disconnected {
  uint16_t a = 0, b = 0;
};
bool UnpackDisconnected(const uint8_t* p, size_t n, Disconnected& out);

// ---- Answer status ----
// The status of a response or confirmation payload: cnfDial carries it second,
// rspGetCheckCode carries none (always 0). nullopt when the payload is too short.
std::optional<uint8_t> AnswerStatus(uint8_t code, const uint8_t* p, size_t n);

}  // namespace devicelink
