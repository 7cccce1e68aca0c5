/*
 * Keeps the per-port controller settings as plain fields and translates them to and from the byte
 * layouts exchanged with the device. Incoming ring-lock data takes two steps: SetRingLockAnswer
 * stores the raw answer, then ConvertRingLock(true) decodes it into the fields. In the other
 * direction ConvertRingLock(false) rebuilds the outgoing buffer from the fields, so it has to run
 * after the last change to them. The misc values bypass these buffers and travel as a MiscGroups
 * value.
 */
#include "configdata/controller_settings.h"

#include <algorithm>
#include <cstring>

#include "configdata/fixed_text.h"

// The constructor relies on this to give the arrays their first values, since they have no
// initialisers; a new array field must be set here too.
void CControllerSettings::Reset() {
  for (int p = 0; p < kPorts; ++p) {
    m_bCallWaitingToneType[p] = 0;
    m_bRingSignalType[p] = 1;
    m_bFlashType[p] = 0;
    m_nCipMask[p] = 0xFFFFFFFFu;
    m_nCipValue[p] = 16;
    m_bRingAllowed[p] = 1;
    m_nRingLockTime[p] = 0;
    m_bChargePulse16k[p] = 0;
    m_bSms[p] = 1;
  }
  m_strTimeSyncNumber.clear();
  // Twenty 0xFF bytes mean that no number is stored; the zero behind them keeps the buffer
  // terminated.
  std::memset(m_szCallThroughMsn, 0xFF, kCallThroughChars);
  m_szCallThroughMsn[kCallThroughChars] = '\0';
  std::memset(m_szCallThroughCaller, 0xFF, kCallThroughChars);
  m_szCallThroughCaller[kCallThroughChars] = '\0';
  std::memset(m_abRingLockIn, 0, sizeof(m_abRingLockIn));
  std::memset(m_abRingLockOut, 0, sizeof(m_abRingLockOut));
}

void CControllerSettings::ConvertRingLock(bool from_device) {
  if (from_device) {
    // Skips the status byte, so the offsets below count from the start of the block.
    const uint8_t* block = m_abRingLockIn + 1;
    for (int p = 0; p < kPorts; ++p) {
      m_bRingAllowed[p] = block[p];
      const uint8_t* w = block + 4 + 4 * p;
      // Each part is checked by itself: 24:30 becomes 00:30, and four bytes of 0xFF give 0, which
      // the printout treats as no window.
      const uint32_t bh = w[0] > 23 ? 0 : w[0];
      const uint32_t bm = w[1] > 59 ? 0 : w[1];
      const uint32_t eh = w[2] > 23 ? 0 : w[2];
      const uint32_t em = w[3] > 59 ? 0 : w[3];
      // One byte per part, begin hour highest: 22:30 to 06:15 is stored as 0x161E060F.
      m_nRingLockTime[p] = bh << 24 | bm << 16 | eh << 8 | em;
    }
    if (block[kTimeSyncOffset] < 255) {
      m_strTimeSyncNumber = configdata::FieldText(block + kTimeSyncOffset, kRingLockSize - kTimeSyncOffset);
    } else {
      m_strTimeSyncNumber.clear();
    }
    return;
  }
  // Unlike the incoming buffer, this one has no status byte: the block starts at index 0. Clearing
  // it first leaves zeros behind a short number.
  std::memset(m_abRingLockOut, 0, sizeof(m_abRingLockOut));
  for (int p = 0; p < kPorts; ++p) {
    m_abRingLockOut[p] = m_bRingAllowed[p];
    const uint32_t t = m_nRingLockTime[p];
    uint8_t* w = m_abRingLockOut + 4 + 4 * p;
    w[0] = static_cast<uint8_t>(t >> 24);
    w[1] = static_cast<uint8_t>(t >> 16);
    w[2] = static_cast<uint8_t>(t >> 8);
    w[3] = static_cast<uint8_t>(t);
  }
  // At most 20 bytes fit; a number of exactly that length fills the field with no terminator.
  const size_t n = std::min(m_strTimeSyncNumber.size(), kRingLockSize - kTimeSyncOffset);
  std::memcpy(m_abRingLockOut + kTimeSyncOffset, m_strTimeSyncNumber.data(), n);
}

bool CControllerSettings::SetRingLockAnswer(const uint8_t* answer, size_t size) {
  // A longer answer is accepted and its surplus ignored.
  if (answer == nullptr || size < kRingLockAnswerSize) return false;
  std::memcpy(m_abRingLockIn, answer, kRingLockAnswerSize);
  return true;
}

devicelink::MiscGroups CControllerSettings::GetMiscGroups() const {
  devicelink::MiscGroups g;
  for (int p = 0; p < kPorts; ++p) {
    g.tone_type[p] = m_bCallWaitingToneType[p];
    g.ring_type[p] = m_bRingSignalType[p];
    g.flash_type[p] = m_bFlashType[p];
    g.charge_pulse[p] = m_bChargePulse16k[p];
    g.sms[p] = m_bSms[p];
  }
  g.call_through_msn = GetCallThroughMsn();
  g.call_through_caller = GetCallThroughCaller();
  return g;
}

void CControllerSettings::SetMiscGroups(const devicelink::MiscGroups& misc) {
  for (int p = 0; p < kPorts; ++p) {
    m_bCallWaitingToneType[p] = misc.tone_type[p];
    m_bRingSignalType[p] = misc.ring_type[p];
    m_bFlashType[p] = misc.flash_type[p];
    m_bChargePulse16k[p] = misc.charge_pulse[p];
    m_bSms[p] = misc.sms[p];
  }
  SetCallThrough(misc.call_through_msn, misc.call_through_caller);
}

void CControllerSettings::SetCallThrough(const std::string& msn, const std::string& caller) {
  configdata::SetFieldText(m_szCallThroughMsn, kCallThroughChars + 1, msn, kCallThroughChars);
  configdata::SetFieldText(m_szCallThroughCaller, kCallThroughChars + 1, caller, kCallThroughChars);
}

void CControllerSettings::ClearCallThroughCaller() {
  std::memset(m_szCallThroughCaller, 0xFF, kCallThroughChars);
  m_szCallThroughCaller[kCallThroughChars] = '\0';
}

// One byte other than 0xFF makes the caller count as present, whereas the MSN check looks at its
// first byte alone.
bool CControllerSettings::IsCallThroughCallerEmpty() const {
  for (size_t i = 0; i < kCallThroughChars; ++i) {
    if (static_cast<uint8_t>(m_szCallThroughCaller[i]) != 0xFF) return false;
  }
  return true;
}

bool CControllerSettings::IsCallThroughMsnSet() const {
  return static_cast<uint8_t>(m_szCallThroughMsn[0]) != 0xFF;
}

std::string CControllerSettings::GetCallThroughMsn() const {
  return configdata::FieldText(m_szCallThroughMsn, kCallThroughChars);
}

std::string CControllerSettings::GetCallThroughCaller() const {
  return configdata::FieldText(m_szCallThroughCaller, kCallThroughChars);
}

void CControllerSettings::GetRingLockTime(int p, int& begin_hour, int& begin_minute, int& end_hour,
                                          int& end_minute) const {
  // An invalid port reads as 00:00 to 00:00.
  const uint32_t t = ValidPort(p) ? m_nRingLockTime[p] : 0;
  begin_hour = static_cast<int>(t >> 24 & 0xFF);
  begin_minute = static_cast<int>(t >> 16 & 0xFF);
  end_hour = static_cast<int>(t >> 8 & 0xFF);
  end_minute = static_cast<int>(t & 0xFF);
}

void CControllerSettings::SetRingLockTime(int p, int end_hour, int end_minute, int begin_hour,
                                          int begin_minute) {
  if (!ValidPort(p)) return;
  // The mask stops a negative or large value from spilling into the neighbouring parts.
  auto b = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
  m_nRingLockTime[p] = b(begin_hour) << 24 | b(begin_minute) << 16 | b(end_hour) << 8 | b(end_minute);
}
