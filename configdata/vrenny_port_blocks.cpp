/*
 * Translates between the document's payload structs and the argument lists of the port's block
 * methods. A getter collects the answer in local variables, narrows or repacks it, and a setter
 * does the reverse; the port's result code 1 becomes true and anything else false. The settings
 * transfers call these methods through the device port interface. Apart from the reference to the
 * port the adapter holds no state, so modes and stored values live in the port.
 */
#include "configdata/vrenny_port_blocks.h"

#include <cstring>

namespace {
using U32x4 = CVrennYPort::U32x4;

U32x4 Widen(const devicelink::PerPort& v) {
  return {v[0], v[1], v[2], v[3]};
}

// Keeps the low byte of each value, so a port value above 255 does not survive: 0x0101 becomes 1.
devicelink::PerPort Low(const U32x4& v) {
  devicelink::PerPort out{};
  for (int p = 0; p < 4; ++p) out[p] = static_cast<uint8_t>(v[p]);
  return out;
}

}  // namespace

// The request has to come first: GetMsnBlock is read only after it has succeeded. An unsuccessful
// request leaves the caller's answer untouched.
bool CVrennYPortBlocks::GetMsnTable(devicelink::GetMsnAnswer& answer) {
  devicelink::PortNumbers per_port;
  if (m_Port.GetMsnAnswer(&per_port) != 1) return false;
  answer.block = m_Port.GetMsnBlock();
  answer.status = 0;
  // A header of 0xFF selects the per-port numbers. In every other case per_port is emptied, which
  // also removes numbers left from an earlier use of the struct, and CSettings::GetMsnTable then
  // loads the block.
  if (answer.block.header == 0xFF) {
    answer.per_port = per_port;
  } else {
    answer.per_port.reset();
  }
  return true;
}

bool CVrennYPortBlocks::SetMsn(const devicelink::MsnBlock& block) {
  return m_Port.SetMSN(block) == 1;
}

bool CVrennYPortBlocks::SetMsnTable240(const devicelink::PortNumbers& numbers) {
  return m_Port.SetMsn240(numbers) == 1;
}

// The caller's values are written only after success, so a failed request leaves them as they
// were. The other getters that go through local variables work the same way.
bool CVrennYPortBlocks::GetPreferedDialtone(devicelink::PerPort& values) {
  U32x4 v{};
  if (m_Port.GetPreferedDialtone(v) != 1) return false;
  values = Low(v);
  return true;
}

bool CVrennYPortBlocks::SetPreferedDialtone(const devicelink::PerPort& values) {
  return m_Port.SetPreferedDialtone(Widen(values)) == 1;
}

bool CVrennYPortBlocks::GetCallWaitingTone(devicelink::PerPort& values) {
  U32x4 v{};
  if (m_Port.GetCallWaitingTone(v) != 1) return false;
  values = Low(v);
  return true;
}

bool CVrennYPortBlocks::SetCallWaitingTone(const devicelink::PerPort& values) {
  return m_Port.SetCallWaitingTone(Widen(values)) == 1;
}

bool CVrennYPortBlocks::GetRingCircuit(devicelink::RingCircuit& ring) {
  U32x4 flags{}, values{};
  if (m_Port.GetRingCircuit(flags, values) != 1) return false;
  ring.flags = Low(flags);
  ring.values = Low(values);
  return true;
}

bool CVrennYPortBlocks::SetRingCircuit(const std::array<uint32_t, 4>& flags,
                                       const std::array<uint32_t, 4>& values) {
  return m_Port.SetRingCircuit(flags, values) == 1;
}

bool CVrennYPortBlocks::GetCLIPCLIR(devicelink::ClipClir& c) {
  U32x4 clip{}, clir{}, busy{}, colr{};
  if (m_Port.GetCLIPCLIR(clip, clir, busy, colr) != 1) return false;
  c.clip = Low(clip);
  c.clir = Low(clir);
  c.busy_on_busy = Low(busy);
  c.colr = Low(colr);
  return true;
}

bool CVrennYPortBlocks::SetCLIPCLIR(const devicelink::ClipClir& c) {
  return m_Port.SetCLIPCLIR(Widen(c.clip), Widen(c.clir), Widen(c.busy_on_busy), Widen(c.colr)) == 1;
}

// The CIP values and masks keep their full 32 bits; only the LCR values are narrowed to bytes.
bool CVrennYPortBlocks::GetISDNMisc(devicelink::IsdnMisc& isdn) {
  U32x4 value{}, mask{}, lcr{};
  if (m_Port.GetISDNMisc(value, mask, lcr) != 1) return false;
  isdn.cip_value = value;
  isdn.cip_mask = mask;
  isdn.lcr = Low(lcr);
  return true;
}

bool CVrennYPortBlocks::SetISDNMisc(const devicelink::IsdnMisc& isdn) {
  return m_Port.SetISDNMisc(isdn.cip_value, isdn.cip_mask, Widen(isdn.lcr)) == 1;
}

// The caller's buffer must hold 41 bytes. It is filled from a local copy, so a failed request does
// not touch it.
bool CVrennYPortBlocks::GetRingLock(uint8_t answer[41]) {
  std::array<uint8_t, 41> out{};
  if (m_Port.GetRingLock(out) != 1) return false;
  std::memcpy(answer, out.data(), out.size());
  return true;
}

bool CVrennYPortBlocks::SetRingLock(const devicelink::RingLockBlock& block) {
  return m_Port.SetRingLock(block) == 1;
}

// The port deals in strings and the payload in fixed fields, so the four numbers are converted one
// by one here and back again in SetDivertData.
bool CVrennYPortBlocks::GetDivertData(devicelink::DivertData& divert) {
  std::array<std::string, 4> numbers;
  U32x4 types{};
  if (m_Port.GetDivertData(numbers, types) != 1) return false;
  divert.type = Low(types);
  for (int p = 0; p < 4; ++p) devicelink::SetFieldText(divert.number[p], numbers[p]);
  return true;
}

bool CVrennYPortBlocks::SetDivertData(const devicelink::DivertData& divert) {
  std::array<std::string, 4> numbers;
  for (int p = 0; p < 4; ++p) numbers[p] = devicelink::FieldText(divert.number[p]);
  return m_Port.SetDivertData(numbers, Widen(divert.type)) == 1;
}

// The port writes straight into the caller's struct, without local copies. Its content should be
// used only when the result is true, as CSettings::ReadMisc does.
bool CVrennYPortBlocks::GetMisc(devicelink::MiscGroups& misc) {
  return m_Port.GetMisc(misc.tone_type, misc.ring_type, misc.flash_type, misc.charge_pulse, misc.sms,
                        &misc.call_through_msn, &misc.call_through_caller) == 1;
}

// Without call-through both pointers are null, so the request carries neither the number nor the
// caller setting.
bool CVrennYPortBlocks::SetMisc(const devicelink::MiscGroups& misc, bool with_call_through) {
  return m_Port.SetMisc(misc.tone_type, misc.ring_type, misc.flash_type, misc.charge_pulse, misc.sms,
                        with_call_through ? &misc.call_through_msn : nullptr,
                        with_call_through ? &misc.call_through_caller : nullptr) == 1;
}

bool CVrennYPortBlocks::SetExternalDiversion(const std::string& served, const std::string& target,
                                             uint32_t type, uint32_t first_wait_ms) {
  return m_Port.SetExternalDiversion(served, target, type, first_wait_ms) == 1;
}

// Outside block mode the entries are first unpacked and handed to the port one at a time, entry i
// starting at byte i * kSize. In block mode the entries are not read at all. The number block is
// passed on in both modes.
bool CVrennYPortBlocks::SetHotDialList(const uint8_t* entries, const uint8_t* number_block) {
  if (!m_Port.IsHotDialBlockMode()) {
    for (size_t i = 0; i < CVrennYPort::kHotDialEntries; ++i) {
      devicelink::HotDialRecord record;
      devicelink::UnpackHotDialRecord(entries + i * devicelink::HotDialRecord::kSize,
                                      devicelink::HotDialRecord::kSize, record);
      m_Port.SetHotDialEntry(i, record);
    }
  }
  return m_Port.SetHotDialList(number_block) == 1;
}

// The PIN is stored in the port first, because SendSettings is told only which setting to send,
// not its value.
bool CVrennYPortBlocks::SendPin(const std::string& pin) {
  m_Port.SetPin(pin.c_str());
  return m_Port.SendSettings(devicelink::kSettingsPin) == 1;
}
