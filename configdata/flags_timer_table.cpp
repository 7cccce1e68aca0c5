/*
 * Holds one value per area and converts the table to and from bytes by shifting, so the archived
 * form does not depend on the host's byte order.
 */
#include "configdata/flags_timer_table.h"

void CFlagsTimerTable::Set(int i, uint32_t value) {
  if (i < 0 || i >= kAreas) return;
  m_nValue[i] = value == 255 ? 0 : value;
}

std::array<uint8_t, CFlagsTimerTable::kBytes> CFlagsTimerTable::ToBytes() const {
  std::array<uint8_t, kBytes> out{};
  for (int i = 0; i < kAreas; ++i) {
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(m_nValue[i] >> (8 * b));
  }
  return out;
}

void CFlagsTimerTable::FromBytes(const uint8_t bytes[kBytes]) {
  for (int i = 0; i < kAreas; ++i) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
    // Stored directly and not through Set, so an archived 255 stays 255.
    m_nValue[i] = v;
  }
}
