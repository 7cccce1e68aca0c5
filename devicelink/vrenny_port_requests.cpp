// One method per configuration block of the device, over the request engine.
#include <algorithm>
#include <cstring>

#include "devicelink/vrenny_port.h"
#include "platform/clock.h"

using devicelink::Bytes;
using devicelink::PerPort;

namespace {

// Answer time-out passed to InitUpdate's requests, of which it makes up to three.
constexpr uint32_t kUpdateInitTimeout = 6000;
// This and the next two are pauses after an accepted diversion record, not answer time-outs. With
// an MSN, the first record's pause comes from the caller instead.
constexpr uint32_t kExternalWaitNoMsn = 6000;
constexpr uint32_t kExternalWaitOtherMsn = 500;
constexpr uint32_t kExternalWaitOtherNoMsn = 4000;

// Wraps instead of limiting: 256 becomes 0 here, while Saturate makes it 255. Use it where a large
// value need not stay non-zero.
uint8_t LowByte(uint32_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}
// Document values are bytes; larger ones keep their "non-zero".
uint8_t Saturate(uint32_t v) {
  return static_cast<uint8_t>(std::min<uint32_t>(v, 255));
}

// Copies four bytes starting at `from`. Nothing checks the range, so `from + 4` must not exceed N:
// the 9-byte ring circuit answer allows 5 at most (bytes 5 to 8).
template <size_t N>
void WidenInto(std::array<uint32_t, 4>& out, const std::array<uint8_t, N>& in, size_t from) {
  for (size_t i = 0; i < 4; ++i) out[i] = in[from + i];
}

}  // namespace

// ---- Getters ----

int CVrennYPort::GetPreferedDialtone(U32x4& out) {
  // Cleared first, so a failed request leaves zeros and not the caller's old values.
  out.fill(0);
  if (!Request(reqGetPreferedDialtone, nullptr, 0, kDefaultTimeout)) return 0;
  if (m_LastAnswerData.size() < 4) return 0;
  // ParseResponse has already cut the status byte off this answer, so the values start at index 0.
  // The call waiting answer keeps its status, and its values start at index 1.
  for (size_t i = 0; i < 4; ++i) out[i] = m_LastAnswerData[i];
  return 1;
}

// On failure `out` keeps what the caller had in it, unlike GetPreferedDialtone.
int CVrennYPort::GetCallWaitingTone(U32x4& out) {
  if (!Request(reqGetCallWaitingTone, nullptr, 0, kDefaultTimeout)) return 0;
  if (m_LastAnswerData.size() < 5) return 0;
  for (size_t i = 0; i < 4; ++i) out[i] = m_LastAnswerData[1 + i];
  return 1;
}

int CVrennYPort::GetRingCircuit(U32x4& flags, U32x4& values) {
  flags.fill(0);
  // Marks the values as not read when the request fails. After a short success answer the missing
  // bytes read as 0 instead, because ParseResponse fills the stored block with zeros.
  values.fill(0xFFFFFFFF);
  if (!Request(reqGetRingCircuit, nullptr, 0, kDefaultTimeout)) return 0;
  platform::MutexLock lock(m_DataLock);
  // In the stored answer byte 0 is the status, bytes 1 to 4 are the flags and bytes 5 to 8 the
  // values.
  WidenInto(flags, m_RingCircuitAnswer, 1);
  WidenInto(values, m_RingCircuitAnswer, 5);
  return 1;
}

namespace {
// An entry counts as used when its vanity or number text has a non-zero character. The index is
// ignored, since it tells changed from unchanged and not used from empty.
bool HotDialUsed(const devicelink::HotDialRecord& r) {
  const auto set = [](char c) { return c != 0; };
  return std::any_of(r.vanity.begin(), r.vanity.end(), set) ||
         std::any_of(r.number.begin(), r.number.end(), set);
}
}  // namespace

// Returns 1 when the list came whole. In block mode the numbers go to the block area and not to
// the table, so `out` holds empty records and the caller reads GetHotDialBlock.
int CVrennYPort::GetHotDialList(std::array<devicelink::HotDialRecord, kHotDialEntries>& out) {
  out.fill(devicelink::HotDialRecord{});
  // The streamed list carries no count: the entries this port knew before
  // are the ones whose absence may be a record lost on the line.
  std::array<bool, kHotDialEntries> known{};
  {
    platform::MutexLock lock(m_DataLock);
    for (size_t i = 0; i < kHotDialEntries; ++i) known[i] = HotDialUsed(m_HotDialTable[i]);
    // Emptied so that an entry which does not come back this time is seen as missing and does not
    // survive from an earlier read.
    m_HotDialTable.fill(devicelink::HotDialRecord{});
  }
  const uint8_t scratch = 1;
  // Both counters are read before the request goes out: the reader thread may count a bad frame or
  // the list's end before Request returns.
  const uint32_t bad_frames = m_BadFrames.load();
  const uint32_t ends = m_HotDialEnds.load();
  // Must come before the request. A reset after it could wipe out an end of list that has already
  // arrived, and the wait below would then run its full 15 s.
  m_PortEvent.Reset();
  if (!Request(reqGetHotDialList, &scratch, 1, kDefaultTimeout)) return 0;
  const bool came = m_PortEvent.Wait(kStreamTimeout);
  // A block arrives in one answer, so only a streamed list needs the check for a repeated end,
  // which may take another 3.5 s.
  const bool whole = came && (IsHotDialBlockMode() || !HotDialEndRepeated(known, bad_frames, ends));
  // Filled even when 0 is returned, so the caller gets the records that did arrive.
  out = GetHotDialTable();
  return whole ? 1 : 0;
}

// Compares the table with the snapshot taken before the request. An entry that came back empty
// counts as missing too. Takes the data lock itself.
bool CVrennYPort::MissesKnownHotDial(const std::array<bool, kHotDialEntries>& known) const {
  platform::MutexLock lock(m_DataLock);
  for (size_t i = 0; i < kHotDialEntries; ++i)
    if (known[i] && !HotDialUsed(m_HotDialTable[i])) return true;
  return false;
}

bool CVrennYPort::HotDialEndRepeated(const std::array<bool, kHotDialEntries>& known, uint32_t bad_frames,
                                     uint32_t ends) {
  // The device counts the confirmations, not which record they confirm: a
  // record lost on the line leaves the end of the list unconfirmed in its
  // eyes, and it sends the end again. When a frame was thrown away since
  // the request, or a known entry did not come, the read waits for that;
  // a quiet window means the list is whole (a known entry still absent was
  // deleted on the device). `ends` were counted before the request.
  if (m_BadFrames.load() == bad_frames && !MissesKnownHotDial(known)) return false;
  // The first end makes the difference 1, a repeated one makes it 2: with 7 ends before the
  // request, 8 is normal and 9 is a repeat. The unsigned subtraction stays right when the counter
  // wraps.
  const auto repeated = [&] { return m_HotDialEnds.load() - ends > 1; };
  platform::Clock& clock = platform::Clock::Default();
  const auto deadline = clock.Now() + platform::Clock::Duration(kRepeatWindow);
  while (clock.Now() < deadline) {
    // The list's first end may have left this event set, so the wait can return at once. That is
    // why the count decides and the loop goes on until the deadline.
    m_HotDialEndEvent.Wait(static_cast<uint32_t>((deadline - clock.Now()).count()));
    if (repeated()) return true;
  }
  return false;
}

// Only the first `count` entries are written, with `count` limited to 0..4. After a failure they
// are empty with type 0; entries beyond stay as the caller had them.
int CVrennYPort::GetDivertData(std::array<std::string, 4>& numbers, U32x4& types, int count) {
  count = std::clamp(count, 0, 4);
  for (int i = 0; i < count; ++i) {
    numbers[i].clear();
    types[i] = 0;
  }
  if (!Request(reqGetDivertData, nullptr, 0, kDefaultTimeout)) return 0;
  devicelink::DivertData d;
  if (!devicelink::UnpackDivertData(m_LastAnswerData.data(), m_LastAnswerData.size(), d)) return 0;
  for (int i = 0; i < count; ++i) {
    types[i] = d.type[i];
    numbers[i] = devicelink::FieldText(d.number[i]);
  }
  return 1;
}

// The answer is parsed into m_ClipClir, not into the answer data. All four groups are read under
// one lock, so they belong to the same block. A failure leaves the outputs alone.
int CVrennYPort::GetCLIPCLIR(U32x4& clip, U32x4& clir, U32x4& busy_on_busy, U32x4& colr) {
  if (!Request(reqGetCLIPCLIR, nullptr, 0, kDefaultTimeout)) return 0;
  platform::MutexLock lock(m_DataLock);
  WidenInto(clip, m_ClipClir.clip, 0);
  WidenInto(clir, m_ClipClir.clir, 0);
  WidenInto(busy_on_busy, m_ClipClir.busy_on_busy, 0);
  WidenInto(colr, m_ClipClir.colr, 0);
  return 1;
}

int CVrennYPort::GetChargeScore(std::array<uint8_t, kChargeScoreSize>& out) {
  if (!Request(reqGetChargeScore, nullptr, 0, kDefaultTimeout)) return 0;
  if (m_LastAnswerData.size() < kChargeScoreAnswer) return 0;
  out.fill(0);
  // The first 227 bytes come from the answer, its status byte included as out[0]; the other 384 of
  // the 611 stay zero.
  std::copy(m_LastAnswerData.begin(), m_LastAnswerData.begin() + kChargeScoreAnswer, out.begin());
  return 1;
}

int CVrennYPort::GetMisc(PerPort& tone_type, PerPort& ring_type, PerPort& flash_type, PerPort& charge_pulse,
                         PerPort& sms, std::string* call_through_msn, std::string* call_through_caller) {
  if (!Request(reqGetMisc, nullptr, 0, kDefaultTimeout)) return 0;
  devicelink::MiscGroups g;
  {
    platform::MutexLock lock(m_DataLock);
    // Converted from device to document form under the lock, because the reader thread may replace
    // the stored block. The caller's outputs are then filled from the local copy.
    g = devicelink::MiscToDocument(m_Misc);
  }
  tone_type = g.tone_type;
  ring_type = g.ring_type;
  flash_type = g.flash_type;
  charge_pulse = g.charge_pulse;
  sms = g.sms;
  if (call_through_msn) *call_through_msn = g.call_through_msn;
  if (call_through_caller) *call_through_caller = g.call_through_caller;
  return 1;
}

int CVrennYPort::GetISDNMisc(U32x4& cip_value, U32x4& cip_mask, U32x4& lcr) {
  if (!Request(reqGetISDNMisc, nullptr, 0, kDefaultTimeout)) return 0;
  devicelink::IsdnMisc m;
  // The status byte is still in front of this block and is skipped. The size test comes first
  // because `size() - 1` would wrap on an empty answer.
  if (m_LastAnswerData.size() < 1 ||
      !devicelink::UnpackIsdnMisc(m_LastAnswerData.data() + 1, m_LastAnswerData.size() - 1, m))
    return 0;
  cip_value = m.cip_value;
  cip_mask = m.cip_mask;
  for (size_t i = 0; i < 4; ++i) lcr[i] = m.lcr[i];
  return 1;
}

int CVrennYPort::GetRingLock(std::array<uint8_t, 41>& out) {
  if (!Request(reqGetRingLock, nullptr, 0, kDefaultTimeout)) return 0;
  platform::MutexLock lock(m_DataLock);
  // The copy includes byte 0, which ParseResponse took as the status.
  out = m_RingLockAnswer;
  return 1;
}

int CVrennYPort::GetFlashData(uint8_t selector, uint8_t* destination, uint32_t size) {
  {
    platform::MutexLock lock(m_DataLock);
    // Registered before the request is sent, since the reader thread may deliver data into the
    // buffer before Request returns.
    m_FlashDest = destination;
    m_FlashSize = destination ? size : 0;
    m_FlashDone = 0;
  }
  SetQuietOnce();
  const int ok = Request(reqGetFlashData, &selector, 1, kDefaultTimeout);
  // A late record must not reach a buffer the caller may release after a failure. After success
  // the destination stays registered, and further records may still arrive.
  if (!ok) EndFlashDataRead();
  return ok;
}

// The reader thread copies under the same lock, so once this returns no copy is running and later
// records are refused. The done flag is not touched: an abandoned read does not look finished.
void CVrennYPort::EndFlashDataRead() {
  platform::MutexLock lock(m_DataLock);
  m_FlashDest = nullptr;
  m_FlashSize = 0;
}

int CVrennYPort::GetMsnAnswer(devicelink::PortNumbers* per_port) {
  const uint8_t one = 1;
  if (!Request(reqGetMSN, &one, 1, kDefaultTimeout)) return 0;
  // ParseResponse sets header 0xFF when the answer had the per-port form and leaves the rest of
  // the stored block as it was. The numbers themselves are then in the answer data.
  const bool is_per_port = GetMsnBlock().header == 0xFF;
  if (is_per_port && per_port &&
      !devicelink::UnpackPortNumbers(m_LastAnswerData.data(), m_LastAnswerData.size(), *per_port))
    return 0;
  return 1;
}

// ---- Setters ----

int CVrennYPort::SetWrite(uint8_t code, const Bytes& payload) {
  const int r = RequestBytes(code, payload);
  // Set even when the request failed: a missing answer does not prove that the device ignored the
  // write.
  m_SettingsChanged.store(1);
  return r;
}

int CVrennYPort::SetMSN(const devicelink::MsnBlock& block) {
  // The quiet flag is put back afterwards, so silencing this write does not change what the caller
  // had set.
  const uint32_t saved = m_QuietOnce.load();
  SetQuietOnce();
  const int r = SetWrite(indSetMSN, devicelink::PackSetMsn(block));
  m_QuietOnce.store(saved);
  return r;
}

// Goes out under the same code as SetMSN, with the per-port form as payload. The quiet flag is
// left alone, so a failure is reported unless the caller silenced it.
int CVrennYPort::SetMsn240(const devicelink::PortNumbers& numbers) {
  return SetWrite(indSetMSN, devicelink::PackPortNumbers(numbers));
}

int CVrennYPort::SetPreferedDialtone(const U32x4& values) {
  Bytes scratch(4);
  for (size_t i = 0; i < 4; ++i) scratch[i] = LowByte(values[i]);
  return SetWrite(indSetPreferedDialtone, scratch);
}

int CVrennYPort::SetCallWaitingTone(const U32x4& values) {
  Bytes payload(4);
  for (size_t i = 0; i < 4; ++i) payload[i] = LowByte(values[i]);
  return SetWrite(indSetCallWaitingTone, payload);
}

int CVrennYPort::SetRingCircuit(const U32x4& flags, const U32x4& values) {
  // Drops a pending quiet request, so that a failure here is reported.
  m_QuietOnce.store(0);
  const Bytes payload = devicelink::PackRingCircuit(devicelink::RingCircuitFromDocument(flags, values));
  int r = RequestBytes(indSetRingCircuit, payload);
  // When the full block fails for whatever reason, its first four bytes are sent alone. The result
  // is 1 if either form was accepted.
  if (!r) r = RequestBytes(indSetRingCircuit, Bytes(payload.begin(), payload.begin() + 4));
  m_SettingsChanged.store(1);
  return r;
}

int CVrennYPort::LearnHotDialMode() {
  if (IsHotDialModeKnown()) return 1;
  std::array<devicelink::HotDialRecord, kHotDialEntries> scratch;
  // The result is ignored because even an incomplete list shows the mode. The read replaces the
  // table, so call this before SetHotDialEntry or those edits are lost.
  GetHotDialList(scratch);
  return IsHotDialModeKnown() ? 1 : 0;
}

int CVrennYPort::SetHotDialList(const uint8_t* number_block) {
  m_SettingsChanged.store(1);
  if (!IsHotDialModeKnown()) return 0;  // a form the device may not store
  if (IsHotDialBlockMode()) {
    if (!number_block) return 0;
    // The buffer must reach at least kHotDialBlockSize bytes past offset 1000; its length cannot
    // be checked here.
    const Bytes block(number_block + kHotDialBlockOffset,
                      number_block + kHotDialBlockOffset + devicelink::kHotDialBlockSize);
    return SetWrite(indSetHotDialList, block);
  }
  // Works on a copy: the reader thread needs the data lock to parse answers, so holding it across
  // these blocking requests would stall them.
  const auto table = GetHotDialTable();
  int all = 1;
  for (const auto& entry : table) {
    // Index 0xFF marks an entry read from the device and unchanged. If all are unchanged, nothing
    // is sent and the result is 1. One failed record does not stop the others.
    if (entry.index >= 0xFF) continue;
    if (!RequestBytes(indSetHotDialList, devicelink::PackHotDialRecord(entry))) all = 0;
  }
  m_SettingsChanged.store(1);
  return all;
}

// The device gets the whole block, so entries from `count` on go out with the defaults of
// DivertData and do not keep the device's values.
int CVrennYPort::SetDivertData(const std::array<std::string, 4>& numbers, const U32x4& types, int count) {
  count = std::clamp(count, 0, 4);
  devicelink::DivertData d;
  for (int i = 0; i < count; ++i) {
    d.type[i] = LowByte(types[i]);
    devicelink::SetFieldText(d.number[i], numbers[i]);
  }
  return SetWrite(indSetDivertData, devicelink::PackDivertData(d));
}

int CVrennYPort::SetCLIPCLIR(const U32x4& clip, const U32x4& clir, const U32x4& busy_on_busy,
                             const U32x4& colr) {
  devicelink::ClipClir doc;
  for (size_t i = 0; i < 4; ++i) {
    doc.clip[i] = Saturate(clip[i]);
    doc.clir[i] = Saturate(clir[i]);
    doc.busy_on_busy[i] = Saturate(busy_on_busy[i]);
    // Unlike the three groups above, this one wraps: 256 is sent as 0 and not as 255.
    doc.colr[i] = LowByte(colr[i]);
  }
  {
    platform::MutexLock lock(m_DataLock);
    // Stored before the device has accepted it. If the write fails, the copy stays until the next
    // successful GetCLIPCLIR replaces it.
    m_ClipClir = doc;
  }
  return SetWrite(indSetCLIPCLIR, devicelink::PackClipClir(doc));
}

int CVrennYPort::SetExternalDiversion(const std::string& msn, const std::string& target, uint32_t pattern,
                                      uint32_t first_wait_ms) {
  if (pattern > 6) return 0;
  // Patterns 5 and 6 are accepted without sending anything; above 6 the call fails. This also
  // keeps the index into kTarget within its five rows.
  if (pattern >= 5) return 1;
  static constexpr bool kTarget[5][3] = {{false, false, false},
                                         {true, false, false},
                                         {false, true, false},
                                         {false, false, true},
                                         {false, true, true}};
  int all = 1;
  for (uint8_t kind = 0; kind < 3; ++kind) {
    // Three records go out for each of patterns 0 to 4, with an empty text for kinds the row does
    // not select. Pattern 4 sends kind 0 empty and kinds 1 and 2 with the target. The conditional
    // yields a temporary string, which the const reference keeps alive for this pass.
    const std::string& text = kTarget[pattern][kind] ? target : std::string();
    const uint32_t with_msn = kind == 0 ? first_wait_ms : kExternalWaitOtherMsn;
    // If all three records are accepted without an MSN, the pauses add up to 6000 + 4000 + 4000
    // ms, so the caller is blocked for at least 14 s.
    const uint32_t without_msn = kind == 0 ? kExternalWaitNoMsn : kExternalWaitOtherNoMsn;
    if (!SendExternalDiversionRecord(msn, text, kind, with_msn, without_msn)) all = 0;
  }
  m_SettingsChanged.store(1);
  return all;
}

int CVrennYPort::SendExternalDiversionRecord(const std::string& msn, const std::string& text, uint8_t kind,
                                             uint32_t wait_with_msn_ms, uint32_t wait_without_msn_ms) {
  devicelink::ExternalForwarding record;
  record.kind = kind;
  devicelink::SetFieldText(record.msn, msn);
  devicelink::SetFieldText(record.target, text);
  const Bytes payload = devicelink::PackExternalForwarding(record);
  int status;
  try {
    status = Transact(indSetExternalDiversion, payload.data(), static_cast<uint32_t>(payload.size()),
                      kDefaultTimeout);
  } catch (const CPortException& e) {
    ReportPortException(e);
    return 0;
  }
  if (status != 0) {
    ShowDeviceStatus(status);
    return 0;
  }
  // Looks at the packed field and not at the argument, so the pause matches what was really sent.
  // A rejected record returns earlier, without a pause.
  const uint32_t wait = devicelink::FieldText(record.msn).empty() ? wait_without_msn_ms : wait_with_msn_ms;
  platform::Clock::Default().Sleep(std::chrono::milliseconds(wait));
  return 1;
}

int CVrennYPort::SendSettings(uint8_t mode, uint32_t /*value*/) {
  std::array<char, 4> pin{};
  {
    platform::MutexLock lock(m_DataLock);
    // Four characters without a terminator; a shorter PIN is padded with zeros.
    std::copy(m_Pin.begin(), m_Pin.begin() + 4, pin.begin());
  }
  if (mode == devicelink::kSettingsPin) m_SettingsChanged.store(1);
  const int r = RequestBytes(indSettings, devicelink::PackSettings(mode, pin), kSettingsTimeout);
  // Only an accepted commit clears the mark; after a failed one the settings still count as
  // changed.
  if (r && mode == devicelink::kSettingsCommit) m_SettingsChanged.store(0);
  return r;
}

// With nothing changed, this returns 1 without contacting the device. Otherwise the commit is sent
// twice, and the second result is the one returned.
int CVrennYPort::CommitSettings() {
  if (!m_SettingsChanged.load()) return 1;
  SendSettings(devicelink::kSettingsCommit);
  m_SettingsChanged.store(0);
  return SendSettings(devicelink::kSettingsCommit);
}

int CVrennYPort::SetMisc(const PerPort& tone_type, const PerPort& ring_type, const PerPort& flash_type,
                         const PerPort& charge_pulse, const PerPort& sms, const std::string* call_through_msn,
                         const std::string* call_through_caller) {
  Bytes payload;
  {
    devicelink::MiscGroups g;
    g.tone_type = tone_type;
    g.ring_type = ring_type;
    g.flash_type = flash_type;
    g.charge_pulse = charge_pulse;
    g.sms = sms;
    if (call_through_msn) g.call_through_msn = *call_through_msn;
    if (call_through_caller) g.call_through_caller = *call_through_caller;
    devicelink::MiscBlock block = devicelink::MiscFromDocument(g);
    platform::MutexLock lock(m_DataLock);
    // A number not given keeps what the stored block holds.
    if (!call_through_msn) block.call_through_msn = m_Misc.call_through_msn;
    if (!call_through_caller) block.call_through_caller = m_Misc.call_through_caller;
    m_Misc = block;
    // Packed under the lock, but sent after the lock is released, because the reader thread needs
    // it to deliver the answer.
    payload = devicelink::PackMisc(m_Misc);
  }
  return SetWrite(indSetMisc, payload);
}

int CVrennYPort::SetISDNMisc(const U32x4& cip_value, const U32x4& cip_mask, const U32x4& lcr) {
  devicelink::IsdnMisc m;
  m.cip_value = cip_value;
  m.cip_mask = cip_mask;
  // The CIP words go out in full, while each lcr value is cut to its low byte.
  for (size_t i = 0; i < 4; ++i) m.lcr[i] = LowByte(lcr[i]);
  return SetWrite(indSetISDNMisc, devicelink::PackIsdnMisc(m));
}

int CVrennYPort::SetRingLock(const devicelink::RingLockBlock& block) {
  return SetWrite(indSetRingLock, devicelink::PackRingLock(block));
}

// ---- Update requests ----

int CVrennYPort::InitUpdate(uint8_t type) {
  m_PortEvent.Reset();
  int r = 0;
  // Stops at the first success. The outcome, 1 or 0, is also kept for GetBlockInitResult.
  for (int i = 0; i < 3 && !r; ++i) r = Request(indUpdateBlockInit, &type, 1, kUpdateInitTimeout);
  m_BlockInitResult.store(static_cast<uint32_t>(r));
  return r;
}

// Uses Transact directly, so neither a bad status nor a port exception is reported; both end as 0.
int CVrennYPort::InitUpdateQuiet(uint8_t type) {
  m_PortEvent.Reset();
  int last = -1;
  try {
    for (uint32_t timeout : {3000u, 6000u, 9000u}) last = Transact(indUpdateBlockInit, &type, 1, timeout);
  } catch (const CPortException&) {
    last = -1;
  }
  const int r = last == 0 ? 1 : 0;
  m_BlockInitResult.store(static_cast<uint32_t>(r));
  return r;
}

int CVrennYPort::UpdateLine(const uint8_t* record, uint32_t length) {
  return Request(indUpdateLine, record, length, kDefaultTimeout);
}

int CVrennYPort::ResetController(uint32_t reconnect) {
  const uint8_t restart = 3;
  if (!Request(indUpdateBlockInit, &restart, 1, kDefaultTimeout)) return 0;
  // The link is brought back only after the device accepted the restart, and the call succeeds
  // only when both steps did.
  return ReconnectIfCapi(reconnect) > 0 ? 1 : 0;
}

int CVrennYPort::WaitNextUpdBlockReady() {
  m_PortEvent.Reset();
  const bool came = m_PortEvent.Wait(kStreamTimeout);
  m_PortEvent.Reset();
  // The event alone is not enough: the indication must carry 0 in its first byte. An empty
  // indication stores 0xFF and gives 0, as does a time-out.
  return came && m_NextBlock.load() == 0 ? 1 : 0;
}

// ---- Accessors ----

void CVrennYPort::SetPin(const char* pin) {
  platform::MutexLock lock(m_DataLock);
  m_Pin.fill(0);
  // A null pointer leaves the PIN empty, and a longer text is cut: "12345" is stored as "1234".
  // The fifth character stays zero, which GetStoredPin relies on to find the end.
  for (size_t i = 0; pin && i < 4 && pin[i]; ++i) m_Pin[i] = pin[i];
}

// A streamed read is done when a record shorter than 255 bytes arrives: 600 bytes come as 255 +
// 255 + 90, and the third sets the flag. A whole answer sets it at once.
bool CVrennYPort::IsFlashDataDone() const {
  platform::MutexLock lock(m_DataLock);
  return m_FlashDone != 0;
}

std::array<devicelink::HotDialRecord, CVrennYPort::kHotDialEntries> CVrennYPort::GetHotDialTable() const {
  platform::MutexLock lock(m_DataLock);
  return m_HotDialTable;
}

// An index outside the table is ignored. Whether SetHotDialList sends the entry depends on
// `entry.index`: below 0xFF it is sent, 0xFF means unchanged.
void CVrennYPort::SetHotDialEntry(size_t index, const devicelink::HotDialRecord& entry) {
  if (index >= kHotDialEntries) return;
  platform::MutexLock lock(m_DataLock);
  m_HotDialTable[index] = entry;
}

devicelink::MsnBlock CVrennYPort::GetMsnBlock() const {
  platform::MutexLock lock(m_DataLock);
  return m_MsnBlock;
}

std::string CVrennYPort::GetIdentText() const {
  platform::MutexLock lock(m_DataLock);
  // Byte 0 is the status, so the text starts at 1 and ends at the first zero or the end of the
  // array, 256 characters at most.
  size_t n = 1;
  while (n < kIdentSize && m_IdentAnswer[n] != 0) ++n;
  return std::string(m_IdentAnswer.begin() + 1, m_IdentAnswer.begin() + static_cast<std::ptrdiff_t>(n));
}

std::array<uint8_t, 1000> CVrennYPort::GetHotDialBlock() const {
  platform::MutexLock lock(m_DataLock);
  std::array<uint8_t, 1000> out{};
  // Copies to the end of the area, 2000 - 1000 bytes, which exactly fills `out`. Change the area
  // size or the offset only together with the array.
  std::copy(m_HotDialArea.begin() + kHotDialBlockOffset, m_HotDialArea.end(), out.begin());
  return out;
}

devicelink::Disconnected CVrennYPort::GetDisconnectValues() const {
  platform::MutexLock lock(m_DataLock);
  // Values of the last disconnect indication that could be unpacked; a malformed one leaves the
  // earlier values in place.
  return m_Disconnect;
}
