/*
 * Keeps the forwardings of the ports, those of the exchange slots and the recent targets in fixed
 * arrays. A record from the device is split into a kind, a served number and a target; the kind
 * becomes the type of a fresh slot or is merged into the type of a matching one. Exchange slots
 * fill from the front, and the search stops at the first empty served number.
 */
#include "configdata/ruf_umleitung.h"

#include <cstring>

#include "configdata/fixed_text.h"
#include "configdata/number_filter.h"

namespace {
constexpr size_t kMaxNumberChars = 20;

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Type of a fresh slot for the record's kind; `current` for an unknown kind.
uint32_t TypeForKind(uint8_t kind, uint32_t current) {
  switch (kind) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return current;
  }
}

// A second kind reported for a slot that already forwards.
uint32_t CombineType(uint32_t old_type, uint8_t kind) {
  // Type 2 followed by kind 2, or type 3 followed by kind 1, gives 4: busy and no reply together.
  // Kind 0 replaces either with 1. Types 1 and 4 stay, whatever kind follows.
  if (old_type == 0) return TypeForKind(kind, old_type);
  if (old_type == 2) {
    if (kind == 0) return 1;
    if (kind == 2) return 4;
  }
  if (old_type == 3) {
    if (kind == 0) return 1;
    if (kind == 1) return 4;
  }
  return old_type;
}
}  // namespace

void CRufUmleitung::Reset() {
  for (int p = 0; p < kPorts; ++p) {
    m_nDivertType[p] = kNotSet;
    m_strDivertNumber[p].clear();
  }
  ClearExternal();
  for (auto& s : m_strRecentNumber) s.clear();
}

void CRufUmleitung::ClearExternal() {
  for (int i = 0; i < kExtSlots; ++i) {
    m_nExtDivertType[i] = 0;
    m_strExtDivertNumber[i].clear();
    m_strExtServedNumber[i].clear();
  }
}

int CRufUmleitung::AddRecentNumber(const std::string& number) {
  for (int i = 0; i < kRecent; ++i) {
    if (m_strRecentNumber[i].empty()) break;
    if (m_strRecentNumber[i] == number) return i;
  }
  // Runs from the end so that an entry is copied before it is overwritten; the one at index 7
  // drops out.
  for (int i = kRecent - 1; i > 0; --i) m_strRecentNumber[i] = m_strRecentNumber[i - 1];
  m_strRecentNumber[0] = Trim(number);
  return 0;
}

bool CRufUmleitung::OnDiversionIndication(const uint8_t* record, size_t size) {
  if (record == nullptr || size < kExtRecordSize) return false;
  const uint8_t kind = record[0];
  const std::string served = configdata::FieldText(record + kServedOffset, kMaxNumberChars);
  const std::string target = configdata::FieldText(record + kTargetOffset, kMaxNumberChars);

  int i = 0;
  for (; i < kExtSlots && !m_strExtServedNumber[i].empty(); ++i) {
    if (CompareNumberTail(m_strExtServedNumber[i], served) == 0) {
      m_strExtDivertNumber[i] = target;
      m_nExtDivertType[i] = CombineType(m_nExtDivertType[i], kind);
      return true;
    }
  }
  if (i == kExtSlots) return false;
  m_strExtServedNumber[i] = served;
  m_strExtDivertNumber[i] = target;
  m_nExtDivertType[i] = TypeForKind(kind, m_nExtDivertType[i]);
  // The search ended at the first empty slot, so a slot behind that gap may still hold the same
  // served number; it is emptied to leave one entry.
  for (int j = i + 1; j < kExtSlots; ++j) {
    if (m_strExtServedNumber[j] == served) {
      m_nExtDivertType[j] = 0;
      m_strExtDivertNumber[j].clear();
      m_strExtServedNumber[j].clear();
    }
  }
  return true;
}

void CRufUmleitung::BuildExternalRecord(uint8_t kind, const std::string& served, const std::string& target,
                                        uint8_t out[kExtRecordSize]) {
  // Byte 1 is not set below and stays 0. The fields fill bytes 2 to 22 and 23 to 43, 20 characters
  // and a zero each.
  std::memset(out, 0, kExtRecordSize);
  out[0] = kind;
  configdata::SetFieldText(reinterpret_cast<char*>(out + kServedOffset), kNumberField, served,
                           kMaxNumberChars);
  configdata::SetFieldText(reinterpret_cast<char*>(out + kTargetOffset), kNumberField, target,
                           kMaxNumberChars);
}

bool CRufUmleitung::IsPortDiverting(int p) const {
  return p >= 0 && p < kPorts && m_nDivertType[p] != 0 && m_nDivertType[p] != kNotSet;
}
