#include "configdata/controller_settings.h"

#include <algorithm>
#include <cstring>

#include "configdata/fixed_text.h"

namespace {
// Charge pulse travels inverted: field 0 <-> device 1, anything else <-> 0.
uint8_t InvertFlag(uint8_t v) {
  return v == 0 ? 1 : 0;
}
}  // namespace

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
  std::memset(m_szCallThroughMsn, 0xFF, kCallThroughChars);
  m_szCallThroughMsn[kCallThroughChars] = '\0';
  std::memset(m_szCallThroughCaller, 0xFF, kCallThroughChars);
  m_szCallThroughCaller[kCallThroughChars] = '\0';
  std::memset(m_abRingLockIn, 0, sizeof(m_abRingLockIn));
  std::memset(m_abRingLockOut, 0, sizeof(m_abRingLockOut));
}

void CControllerSettings::ConvertRingLock(bool from_device) {
  if (from_device) {
    const uint8_t* block = m_abRingLockIn + 1;
    for (int p = 0; p < kPorts; ++p) {
      m_bRingAllowed[p] = block[p];
      const uint8_t* w = block + 4 + 4 * p;
      const uint32_t bh = w[0] > 23 ? 0 : w[0];
      const uint32_t bm = w[1] > 59 ? 0 : w[1];
      const uint32_t eh = w[2] > 23 ? 0 : w[2];
      const uint32_t em = w[3] > 59 ? 0 : w[3];
      m_nRingLockTime[p] = bh << 24 | bm << 16 | eh << 8 | em;
    }
    if (block[kTimeSyncOffset] < 255) {
      m_strTimeSyncNumber = configdata::FieldText(block + kTimeSyncOffset, kRingLockSize - kTimeSyncOffset);
    } else {
      m_strTimeSyncNumber.clear();
    }
    return;
  }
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
  const size_t n = std::min(m_strTimeSyncNumber.size(), kRingLockSize - kTimeSyncOffset);
  std::memcpy(m_abRingLockOut + kTimeSyncOffset, m_strTimeSyncNumber.data(), n);
}

bool CControllerSettings::SetRingLockAnswer(const uint8_t* answer, size_t size) {
  if (answer == nullptr || size < kRingLockAnswerSize) return false;
  std::memcpy(m_abRingLockIn, answer, kRingLockAnswerSize);
  return true;
}

void CControllerSettings::BuildMiscBlock(uint8_t out[kMiscSize], const uint8_t* held_call_through) const {
  for (int p = 0; p < kPorts; ++p) {
    out[p] = m_bCallWaitingToneType[p];
    out[4 + p] = m_bRingSignalType[p];
    out[8 + p] = m_bFlashType[p];
    out[12 + p] = InvertFlag(m_bChargePulse16k[p]);
    out[16 + p] = m_bSms[p];
  }
  if (held_call_through != nullptr) {
    std::memcpy(out + 20, held_call_through, 2 * kCallThroughChars);
  } else {
    std::memcpy(out + 20, m_szCallThroughMsn, kCallThroughChars);
    std::memcpy(out + 40, m_szCallThroughCaller, kCallThroughChars);
  }
}

bool CControllerSettings::LoadMiscBlock(const uint8_t* block, size_t size) {
  if (block == nullptr || size < kMiscSize) return false;
  for (int p = 0; p < kPorts; ++p) {
    m_bCallWaitingToneType[p] = block[p];
    m_bRingSignalType[p] = block[4 + p];
    m_bFlashType[p] = block[8 + p];
    m_bChargePulse16k[p] = InvertFlag(block[12 + p]);
    m_bSms[p] = block[16 + p];
  }
  std::memcpy(m_szCallThroughMsn, block + 20, kCallThroughChars);
  m_szCallThroughMsn[kCallThroughChars] = '\0';
  std::memcpy(m_szCallThroughCaller, block + 40, kCallThroughChars);
  m_szCallThroughCaller[kCallThroughChars] = '\0';
  return true;
}

void CControllerSettings::SetCallThrough(const std::string& msn, const std::string& caller) {
  configdata::SetFieldText(m_szCallThroughMsn, kCallThroughChars + 1, msn, kCallThroughChars);
  configdata::SetFieldText(m_szCallThroughCaller, kCallThroughChars + 1, caller, kCallThroughChars);
}

void CControllerSettings::ClearCallThroughCaller() {
  std::memset(m_szCallThroughCaller, 0xFF, kCallThroughChars);
  m_szCallThroughCaller[kCallThroughChars] = '\0';
}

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
  const uint32_t t = ValidPort(p) ? m_nRingLockTime[p] : 0;
  begin_hour = static_cast<int>(t >> 24 & 0xFF);
  begin_minute = static_cast<int>(t >> 16 & 0xFF);
  end_hour = static_cast<int>(t >> 8 & 0xFF);
  end_minute = static_cast<int>(t & 0xFF);
}

void CControllerSettings::SetRingLockTime(int p, int end_hour, int end_minute, int begin_hour,
                                          int begin_minute) {
  if (!ValidPort(p)) return;
  auto b = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
  m_nRingLockTime[p] = b(begin_hour) << 24 | b(begin_minute) << 16 | b(end_hour) << 8 | b(end_minute);
}
