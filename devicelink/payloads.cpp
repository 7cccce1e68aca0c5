/*
 * Turns device payload structs into byte vectors and back, field by field, with no shared state.
 * The Put helpers append to a growing vector, so the order of the calls in a Pack function is the
 * wire layout. The Get helpers read at fixed offsets and check nothing, which is why the Unpack
 * functions test the length before touching the output. A layout change therefore has to be made
 * in the Pack order, the Unpack offsets and the size constant together. Where a message has two
 * forms, the payload length alone selects one.
 */
#include "devicelink/payloads.h"

#include <algorithm>
#include <cstring>

namespace devicelink {
namespace {

// Appends all N characters, padding included, so the fields behind it keep their offsets.
template <size_t N>
void PutText(Bytes& out, const std::array<char, N>& f) {
  for (char c : f) out.push_back(static_cast<uint8_t>(c));
}
// Copies N bytes without a length check; the caller must have established that p covers them. A
// field filled to the last byte has no terminating zero.
template <size_t N>
void GetText(const uint8_t* p, std::array<char, N>& f) {
  std::memcpy(f.data(), p, N);
}
// Low byte first: 0x1234 goes out as 34 12.
void PutU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutPerPort(Bytes& out, const PerPort& v) {
  out.insert(out.end(), v.begin(), v.end());
}
void GetPerPort(const uint8_t* p, PerPort& v) {
  std::copy(p, p + kPorts, v.begin());
}
// Zero-padded text of `width` bytes, cut at the first zero.
std::string GetString(const uint8_t* p, size_t width) {
  // The bound is tested before the byte, so text that fills the whole width needs no terminator
  // and nothing past the field is read.
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}
// Longer text is cut at `width` without a terminator; shorter text is padded with zeros.
void PutString(Bytes& out, const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}
// Serves both directions, because the mapping is its own inverse for 0, 1 and 2. Any other value
// collapses: 3 becomes 0, which converts back to 1.
uint8_t ClipToDevice(uint8_t v) {
  return v == 2 ? 2 : InvertFlag(v);
}

}  // namespace

Bytes WithStatus(uint8_t status, const Bytes& body) {
  Bytes out;
  out.reserve(body.size() + 1);
  out.push_back(status);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// ---- MSN ----
Bytes PackMsnBlock(const MsnBlock& b) {
  Bytes out;
  out.reserve(MsnBlock::kSize);
  out.push_back(b.header);
  for (const auto& m : b.msn) PutText(out, m);
  for (const auto& port : b.assign) out.insert(out.end(), port.begin(), port.end());
  return out;
}

bool UnpackMsnBlock(const uint8_t* p, size_t n, MsnBlock& out) {
  if (n < MsnBlock::kSize) return false;
  out.header = p[0];
  for (int k = 0; k < 10; ++k) GetText(p + 1 + 21 * k, out.msn[k]);
  // The ten 21-byte numbers end at offset 210, so the assignments start at 211, ten bytes per
  // port; port 3 takes 241 to 250.
  for (int port = 0; port < kPorts; ++port)
    std::copy(p + 211 + 10 * port, p + 221 + 10 * port, out.assign[port].begin());
  return true;
}

Bytes PackSetMsn(const MsnBlock& b) {
  Bytes all = PackMsnBlock(b);
  // Only the header byte is dropped, leaving 250 bytes in the same order as the full block.
  return Bytes(all.begin() + 1, all.end());
}

Bytes PackPortNumbers(const PortNumbers& b) {
  Bytes out;
  out.reserve(PortNumbers::kSize);
  for (const auto& port : b.number)
    for (const auto& num : port) PutText(out, num);
  return out;
}

bool UnpackPortNumbers(const uint8_t* p, size_t n, PortNumbers& out) {
  if (n < PortNumbers::kSize) return false;
  // Three 20-byte numbers make a 60-byte stride per port; the last one, port 3 number 2, starts at
  // 220 and ends at 239.
  for (int port = 0; port < kPorts; ++port)
    for (int k = 0; k < 3; ++k) GetText(p + 60 * port + 20 * k, out.number[port][k]);
  return true;
}

bool UnpackGetMsnAnswer(const uint8_t* p, size_t n, GetMsnAnswer& out) {
  // This exact-length test has to come first, since 241 bytes would fail the 251-byte check of the
  // block form.
  if (n == 1 + PortNumbers::kSize) {
    PortNumbers nums;
    // The result can be ignored: n - 1 is exactly the size required here.
    UnpackPortNumbers(p + 1, n - 1, nums);
    out.status = p[0];
    // Only the header of the block is set; its numbers and assignments keep whatever the caller's
    // struct held before.
    out.block.header = 0xFF;
    out.per_port = nums;
    return true;
  }
  // Unpacking into a local keeps `out` unchanged on failure. The first byte ends up both as the
  // status and as the block's header.
  MsnBlock block;
  if (!UnpackMsnBlock(p, n, block)) return false;
  out.status = p[0];
  out.block = block;
  out.per_port.reset();
  return true;
}

// ---- Per-port bytes and ring circuit ----
Bytes PackPerPort(const PerPort& v) {
  return Bytes(v.begin(), v.end());
}

bool UnpackPerPort(const uint8_t* p, size_t n, PerPort& out) {
  if (n < kPorts) return false;
  GetPerPort(p, out);
  return true;
}

// Normalises rather than copies: a flag of 7 becomes 1, while a value of 254 becomes 0 because
// only 255 counts as set.
RingCircuit RingCircuitFromDocument(const std::array<uint32_t, kPorts>& flags,
                                    const std::array<uint32_t, kPorts>& values) {
  RingCircuit r;
  for (int i = 0; i < kPorts; ++i) {
    r.flags[i] = flags[i] != 0 ? 1 : 0;
    r.values[i] = values[i] == 255 ? 255 : 0;
  }
  return r;
}

Bytes PackRingCircuit(const RingCircuit& r) {
  Bytes out;
  PutPerPort(out, r.flags);
  PutPerPort(out, r.values);
  return out;
}

bool UnpackRingCircuit(const uint8_t* p, size_t n, RingCircuit& out) {
  if (n < 8) return false;
  GetPerPort(p, out.flags);
  GetPerPort(p + 4, out.values);
  return true;
}

// ---- CLIP / CLIR ----
uint8_t InvertFlag(uint8_t v) {
  return v == 0 ? 1 : 0;
}

Bytes PackClipClir(const ClipClir& doc) {
  Bytes out;
  out.reserve(16);
  for (uint8_t v : doc.clip) out.push_back(ClipToDevice(v));
  for (uint8_t v : doc.clir) out.push_back(InvertFlag(v));
  for (uint8_t v : doc.busy_on_busy) out.push_back(InvertFlag(v));
  PutPerPort(out, doc.colr);
  return out;
}

// Applies the same conversions as the packing side, so 0 and 1 survive a round trip in every
// group, and CLIP also keeps 2.
bool UnpackClipClir(const uint8_t* p, size_t n, ClipClir& doc) {
  if (n < 16) return false;
  for (int i = 0; i < kPorts; ++i) {
    doc.clip[i] = ClipToDevice(p[i]);
    doc.clir[i] = InvertFlag(p[4 + i]);
    doc.busy_on_busy[i] = InvertFlag(p[8 + i]);
    doc.colr[i] = p[12 + i];
  }
  return true;
}

// ---- Misc ----
MiscBlock InitialMiscBlock() {
  MiscBlock m;
  m.charge_pulse.fill(1);
  m.sms.fill(1);
  // With no zero byte in these fields, FieldText returns all 20 characters of 0xFF for them, not
  // an empty string.
  m.call_through_msn.fill(static_cast<char>(0xFF));
  m.call_through_caller.fill(static_cast<char>(0xFF));
  return m;
}

Bytes PackMisc(const MiscBlock& m) {
  Bytes out;
  out.reserve(MiscBlock::kSize);
  PutPerPort(out, m.tone_type);
  PutPerPort(out, m.ring_type);
  PutPerPort(out, m.flash_type);
  PutPerPort(out, m.charge_pulse);
  PutPerPort(out, m.sms);
  PutText(out, m.call_through_msn);
  PutText(out, m.call_through_caller);
  return out;
}

// Five groups of four bytes fill offsets 0 to 19, followed by the two 20-byte numbers at 20 and
// 40.
bool UnpackMisc(const uint8_t* p, size_t n, MiscBlock& out) {
  if (n < MiscBlock::kSize) return false;
  GetPerPort(p, out.tone_type);
  GetPerPort(p + 4, out.ring_type);
  GetPerPort(p + 8, out.flash_type);
  GetPerPort(p + 12, out.charge_pulse);
  GetPerPort(p + 16, out.sms);
  GetText(p + 20, out.call_through_msn);
  GetText(p + 40, out.call_through_caller);
  return true;
}

MiscGroups MiscToDocument(const MiscBlock& device) {
  MiscGroups g;
  g.tone_type = device.tone_type;
  g.ring_type = device.ring_type;
  g.flash_type = device.flash_type;
  // The one group whose sense differs between the two forms; the initial block's 1 reads as 0 in
  // the document.
  for (int i = 0; i < kPorts; ++i) g.charge_pulse[i] = InvertFlag(device.charge_pulse[i]);
  g.sms = device.sms;
  g.call_through_msn = FieldText(device.call_through_msn);
  g.call_through_caller = FieldText(device.call_through_caller);
  return g;
}

MiscBlock MiscFromDocument(const MiscGroups& document) {
  MiscBlock device;
  device.tone_type = document.tone_type;
  device.ring_type = document.ring_type;
  device.flash_type = document.flash_type;
  for (int i = 0; i < kPorts; ++i) device.charge_pulse[i] = InvertFlag(document.charge_pulse[i]);
  device.sms = document.sms;
  // Texts beyond 20 characters are cut, and shorter ones are zero-padded over the whole field.
  SetFieldText(device.call_through_msn, document.call_through_msn);
  SetFieldText(device.call_through_caller, document.call_through_caller);
  return device;
}

// ---- ISDN settings ----
Bytes PackIsdnMisc(const IsdnMisc& m) {
  Bytes out;
  out.reserve(IsdnMisc::kSize);
  for (uint32_t v : m.cip_value) PutU32(out, v);
  for (uint32_t v : m.cip_mask) PutU32(out, v);
  PutPerPort(out, m.lcr);
  return out;
}

bool UnpackIsdnMisc(const uint8_t* p, size_t n, IsdnMisc& out) {
  if (n < IsdnMisc::kSize) return false;
  // All four values precede all four masks, so port 2 has its value at offset 8 and its mask at
  // 24.
  for (int i = 0; i < kPorts; ++i) {
    out.cip_value[i] = GetU32(p + 4 * i);
    out.cip_mask[i] = GetU32(p + 16 + 4 * i);
  }
  GetPerPort(p + 32, out.lcr);
  return true;
}

// ---- Diversions ----
Bytes PackDivertData(const DivertData& d) {
  Bytes out;
  out.reserve(DivertData::kSize);
  for (int i = 0; i < kPorts; ++i) {
    out.push_back(d.type[i]);
    PutText(out, d.number[i]);
  }
  return out;
}

bool UnpackDivertData(const uint8_t* p, size_t n, DivertData& out) {
  if (n < DivertData::kSize) return false;
  // Type and number alternate per port with a stride of 21: port 3 has its type at 63 and its
  // number from 64 to 83.
  for (int i = 0; i < kPorts; ++i) {
    out.type[i] = p[21 * i];
    GetText(p + 21 * i + 1, out.number[i]);
  }
  return true;
}

// ---- Ring lock ----
Bytes PackRingLock(const RingLockBlock& b) {
  return Bytes(b.begin(), b.end());
}

bool UnpackRingLock(const uint8_t* p, size_t n, RingLockBlock& out) {
  if (n < out.size()) return false;
  std::copy(p, p + out.size(), out.begin());
  return true;
}

// ---- Speed dial ----
Bytes PackHotDialRecord(const HotDialRecord& r) {
  Bytes out;
  out.reserve(HotDialRecord::kSize);
  out.push_back(r.index);
  PutText(out, r.vanity);
  PutText(out, r.number);
  return out;
}

bool UnpackHotDialRecord(const uint8_t* p, size_t n, HotDialRecord& out) {
  if (n < HotDialRecord::kSize) return false;
  out.index = p[0];
  GetText(p + 1, out.vanity);
  GetText(p + 9, out.number);
  return true;
}

// ---- External forwarding ----
Bytes PackExternalForwarding(const ExternalForwarding& r) {
  Bytes out;
  out.reserve(ExternalForwarding::kSize);
  out.push_back(r.kind);
  // A filler byte that puts the first number at offset 2; unpacking skips it.
  out.push_back(0);
  PutText(out, r.msn);
  PutText(out, r.target);
  return out;
}

bool UnpackExternalForwarding(const uint8_t* p, size_t n, ExternalForwarding& out) {
  // A minimum, so a 48-byte indication is accepted too and its last four bytes are ignored.
  if (n < ExternalForwarding::kSize) return false;
  out.kind = p[0];
  GetText(p + 2, out.msn);
  GetText(p + 23, out.target);
  return true;
}

// ---- Settings ----
Bytes PackSettings(uint8_t mode, const std::array<char, 4>& pin) {
  Bytes out{mode};
  // The payload is five bytes long with the PIN and a single byte in the other modes.
  if (mode == kSettingsPin) PutText(out, pin);
  return out;
}

// ---- Update records ----
Bytes PackUpdateRecord(const UpdateRecord& r) {
  // The length must fit one byte, so data past 255 bytes is dropped; a caller with 300 bytes has
  // to split them over two records.
  const size_t ll = std::min<size_t>(r.data.size(), 255);
  Bytes out;
  out.reserve(ll + 4);
  out.push_back(static_cast<uint8_t>(ll));
  // High byte first, unlike the integers written by PutU16 and PutU32.
  out.push_back(static_cast<uint8_t>(r.address >> 8));
  out.push_back(static_cast<uint8_t>(r.address & 0xFF));
  out.push_back(r.type);
  out.insert(out.end(), r.data.begin(), r.data.begin() + static_cast<std::ptrdiff_t>(ll));
  return out;
}

bool UnpackUpdateRecord(const uint8_t* p, size_t n, UpdateRecord& out) {
  // The first test guards the read of p[0] in the second. A length byte of 10 needs at least 14
  // bytes; surplus bytes are ignored.
  if (n < 4 || n < 4u + p[0]) return false;
  out.address = static_cast<uint16_t>((p[1] << 8) | p[2]);
  out.type = p[3];
  out.data.assign(p + 4, p + 4 + p[0]);
  return true;
}

// ---- Ident ----
bool UnpackIdentAnswer(const uint8_t* p, size_t n, IdentAnswer& out) {
  if (n < 1) return false;
  out.status = p[0];
  // A payload of only the status byte gives a width of 0 and thus an empty text.
  out.text = GetString(p + 1, std::min<size_t>(n - 1, 256));
  return true;
}

Bytes PackIdentAnswer(const IdentAnswer& a) {
  const size_t len = std::min<size_t>(a.text.size(), 255);
  // The two extra bytes are the status and a closing zero; the text limit of 255 keeps text and
  // zero within the 256 bytes the unpacker reads.
  Bytes out(len + 2, 0);
  out[0] = a.status;
  std::memcpy(out.data() + 1, a.text.data(), len);
  return out;
}

// ---- Port status ----
bool UnpackPortStatus(const uint8_t* p, size_t n, PortStatus& out) {
  // The short form is 12 leading bytes plus four 20-byte numbers, 92 in all, or 97 with a
  // five-byte date. The wide form needs 12 + 4 * 32 = 140 bytes, so any other length below that is
  // refused.
  const bool short_form = n == 92 || n == 97;
  const size_t width = short_form ? 20 : 32;
  if (n < 12 + kPorts * width) return false;
  GetPerPort(p + 8, out.state);
  for (int i = 0; i < kPorts; ++i) out.number[i] = GetString(p + 12 + width * i, width);
  // Zero stands for "no date", which works because a date never starts at offset 0. A 150-byte
  // payload is read as wide, without a time.
  size_t at = 0;
  if (n == 97) at = 92;
  if (n == 145) at = 140;
  out.time.reset();
  if (at != 0) out.time = Timestamp{2000 + p[at], p[at + 1], p[at + 2], p[at + 3], p[at + 4]};
  return true;
}

Bytes PackPortStatus(const PortStatus& s, size_t length) {
  const size_t width = (length == 92 || length == 97) ? 20 : 32;
  Bytes out(8, 0);
  PutPerPort(out, s.state);
  for (const auto& num : s.number) PutString(out, num, width);
  // A missing time is sent as five zero bytes in the dated forms, and reads back as a timestamp in
  // year 2000 with month 0, not as an absent one.
  const Timestamp t = s.time.value_or(Timestamp{2000, 0, 0, 0, 0});
  if (length == 97 || length == 145) {
    out.push_back(static_cast<uint8_t>(t.year - 2000));
    out.push_back(static_cast<uint8_t>(t.month));
    out.push_back(static_cast<uint8_t>(t.day));
    out.push_back(static_cast<uint8_t>(t.hour));
    out.push_back(static_cast<uint8_t>(t.minute));
  }
  // Pads but never cuts: a requested length of 100 selects the wide form and still yields 140
  // bytes.
  out.resize(std::max(out.size(), length), 0);
  return out;
}

// ---- Call record ----
bool UnpackCallRecord(const uint8_t* p, size_t n, CallRecord& out) {
  // The old layout is recognised by its exact size; lengths from 33 to 43 fit neither layout and
  // are refused.
  const bool old = n == kCallRecordOldSize;
  if (!old && n < kCallRecordNewSize) return false;
  const size_t width = old ? 20 : 32;
  // Everything behind the number is addressed from here: offset 21 in the old layout, 33 in the
  // new. The remaining 11 bytes end at 32 and 44.
  const uint8_t* q = p + 1 + width;  // units
  out.port = p[0];
  out.number = GetString(p + 1, width);
  out.units = GetU16(q);
  out.duration = GetU16(q + 2);
  // The two layouts hold these bytes in opposite order; PackCallRecord makes the same swap.
  out.caller_list = old ? q[4] : q[5];
  out.msn_index_plus1 = old ? q[5] : q[4];
  const uint8_t* d = q + 6;
  out.time = Timestamp{2000 + d[0], d[1], d[2], d[3], d[4]};
  return true;
}

Bytes PackCallRecord(const CallRecord& r, bool old_layout) {
  Bytes out{r.port};
  PutString(out, r.number, old_layout ? 20 : 32);
  PutU16(out, r.units);
  PutU16(out, r.duration);
  out.push_back(old_layout ? r.caller_list : r.msn_index_plus1);
  out.push_back(old_layout ? r.msn_index_plus1 : r.caller_list);
  // Only the last two digits are sent, 2024 as 24, and the unpacker adds 2000, so only years 2000
  // to 2099 survive a round trip.
  out.push_back(static_cast<uint8_t>(r.time.year % 100));
  out.push_back(static_cast<uint8_t>(r.time.month));
  out.push_back(static_cast<uint8_t>(r.time.day));
  out.push_back(static_cast<uint8_t>(r.time.hour));
  out.push_back(static_cast<uint8_t>(r.time.minute));
  return out;
}

bool UnpackDisconnected(const uint8_t* p, size_t n, Disconnected& out) {
  if (n < 4) return false;
  out.a = GetU16(p);
  out.b = GetU16(p + 2);
  return true;
}

std::optional<uint8_t> AnswerStatus(uint8_t code, const uint8_t* p, size_t n) {
  // Answered before any length check, so even an empty payload yields 0 for this code.
  if (code == 0x4A) return 0;  // rspGetCheckCode: a value, no status
  if (code == 0xC0) {          // cnfDial: value first, then the status
    if (n < 2) return std::nullopt;
    return p[1];
  }
  if (n < 1) return std::nullopt;
  return p[0];
}

}  // namespace devicelink
