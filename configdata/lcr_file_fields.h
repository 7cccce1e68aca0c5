// The fields of the LCR part that the configuration file holds: the per-port
// switches, time rows 0 to 9, the provider lists and the FlagsTimer table.
// A copyable stand-in for the (non-copyable) LCR part, so that a file is read
// into a copy and the part changes only when the whole read succeeded.
// Plain value type; the owner serialises access.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "configdata/flags_timer_table.h"
#include "configdata/lcr_timerow.h"

class CCfgArchive;
class CLcrSettings;

struct CLcrFileFields {
  static constexpr int kFileRows = 10;

  uint32_t m_nLcrActive[4] = {};
  LCR_TIMEROW m_TimeTable[kFileRows] = {};
  std::list<std::string> m_lstProviderName;
  std::list<std::string> m_lstProviderPrefix;
  std::list<std::string> m_lstProviderNumber;
  std::list<std::string> m_lstExtra[2];
  CFlagsTimerTable m_FlagsTimer;

  void CopyFrom(const CLcrSettings& lcr);
  void CopyTo(CLcrSettings& lcr) const;
  // Version rules as the file layout says (rows 1-9 from version 4, the extra
  // lists from 5, the FlagsTimer table from 7).
  void Serialize(CCfgArchive& ar);
};
