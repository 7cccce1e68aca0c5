/*
 * Keeps the telephone numbers of the device and which port slot uses which number, in two forms: a
 * number list with signed assignment bytes, and the numbers spelled out per port. The setters
 * change just one form; RebuildAssignments or RebuildPortNumbers then derives the other. An
 * assignment byte names a list position, not a number, so code that moves list entries must adjust
 * the bytes as well, as AddMsn does.
 */
#include "configdata/msn_table.h"

#include <cstring>

#include "configdata/fixed_text.h"
#include "configdata/number_filter.h"

// These arrays are copied byte for byte to and from the external layouts, so their sizes must
// match them exactly.
static_assert(sizeof(CMsnTable::m_szPortNumber) == CMsnTable::kPortNumbersSize);
static_assert(1 + sizeof(CMsnTable::m_szMsn) + sizeof(CMsnTable::m_nAssign) == CMsnTable::kBlockSize);

using configdata::FieldText;
using configdata::SetFieldText;

CMsnTable::CMsnTable() : m_nPorts(kPorts) {
  Clear();
}

void CMsnTable::Clear() {
  m_bBlockHeader = 0;
  std::memset(m_szMsn, 0, sizeof(m_szMsn));
  std::memset(m_nAssign, 0, sizeof(m_nAssign));
  std::memset(m_szPortNumber, 0, sizeof(m_szPortNumber));
}

// The MSN texts and the block header stay.
void CMsnTable::ClearAssignments() {
  std::memset(m_nAssign, 0, sizeof(m_nAssign));
  std::memset(m_szPortNumber, 0, sizeof(m_szPortNumber));
}

std::string CMsnTable::GetMsnName(int i) const {
  if (i < 0) return "";
  if (i < kMsns) return GetMsn(i);
  return "SIP " + std::to_string(i - kMsns);
}

std::string CMsnTable::GetMsn(int k) const {
  if (k < 0 || k >= kMsns) return "";
  return FieldText(m_szMsn[k], kMsnChars);
}

void CMsnTable::SetMsn(std::string_view text, int k) {
  if (k < 0 || k >= kMsns) return;
  SetFieldText(m_szMsn[k], kMsnField, text, kMsnChars);
}

int8_t CMsnTable::GetAssign(int p, int s) const {
  return ValidPort(p) && ValidSlot(s) ? m_nAssign[p][s] : int8_t{0};
}

void CMsnTable::SetAssign(int p, int s, int8_t value) {
  if (ValidPort(p) && ValidSlot(s)) m_nAssign[p][s] = value;
}

int CMsnTable::MsnOfAssign(int8_t value) {
  // ~value is -value - 1, so 3 and -3 both name MSN 2. The free value 0 and values above 10 or
  // below -10 give -1.
  const int k = value > 0 ? value - 1 : value < 0 ? ~value : -1;
  return k >= 0 && k < kMsns ? k : -1;
}

int CMsnTable::GetAssignedMsn(int p, int s) const {
  const int8_t v = GetAssign(p, s);
  // Only a ringing entry counts here; a negative, outgoing one gives -1.
  return v > 0 ? MsnOfAssign(v) : -1;
}

int CMsnTable::GetOutgoingMsn(int p) const {
  if (!ValidPort(p)) return -1;
  // The first negative slot wins. Without one, slot 0 stands in, and a free slot 0 gives -1.
  for (int s = 0; s < kSlots; ++s) {
    if (m_nAssign[p][s] < 0) return ~m_nAssign[p][s];
  }
  return m_nAssign[p][0] - 1;
}

int CMsnTable::GetOutgoingMsnText(int p, std::string& text, bool strip) const {
  text.clear();
  if (!ValidPort(p)) return -1;
  const int8_t v = m_nAssign[p][0];
  const int k = v < 0 ? ~v : v - 1;
  if (k < 0 || k >= kMsns) return -1;
  text = GetMsn(k);
  if (strip && !text.empty() && text.back() == '#') text.pop_back();
  return k;
}

void CMsnTable::SetPortNumber(int p, int n, std::string_view text) {
  if (!ValidPort(p)) return;
  // An invalid n writes to number 0 instead of being refused, while GetPortNumber returns "" for
  // it.
  if (n < 0 || n >= 3) n = 0;
  SetFieldText(m_szPortNumber[p][n], kMsnChars, text, kMsnChars);
}

void CMsnTable::SetPortNumberRaw(int p, std::string_view text) {
  SetPortNumber(p, 0, text);
}

std::string CMsnTable::GetPortNumber(int p, int n) const {
  if (!ValidPort(p) || n < 0 || n >= 3) return "";
  return FieldText(m_szPortNumber[p][n], kMsnChars);
}

void CMsnTable::CopyPortNumbers(uint8_t* destination) const {
  std::memcpy(destination, m_szPortNumber, sizeof(m_szPortNumber));
}

bool CMsnTable::LoadPortNumbers(const uint8_t* data, size_t size) {
  if (data == nullptr || size != kPortNumbersSize) return false;
  std::memcpy(m_szPortNumber, data, kPortNumbersSize);
  return true;
}

bool CMsnTable::IsAssigned(int p, int k) const {
  if (!ValidPort(p) || k < 0 || k >= kMsns) return false;
  for (int s = 0; s < kSlots; ++s) {
    if (MsnOfAssign(m_nAssign[p][s]) == k) return true;
  }
  return false;
}

bool CMsnTable::IsRinging(int p, int k) const {
  if (!ValidPort(p) || k < 0 || k >= kMsns) return false;
  for (int s = 0; s < kSlots; ++s) {
    // Outgoing entries do not count, unlike in IsAssigned.
    if (m_nAssign[p][s] == k + 1) return true;
  }
  return false;
}

int CMsnTable::FindMsn(std::string_view text) const {
  for (int k = 0; k < kMsns; ++k) {
    if (GetMsn(k) == text) return k;
  }
  return -1;
}

int CMsnTable::AddMsn(std::string_view number) {
  if (number.empty()) return -3;
  if (static_cast<uint8_t>(number[0]) == 0xFF) return -2;
  for (int k = 0; k < kMsns; ++k) {
    // Compares the ends only, so "069123" finds a stored "123". An empty entry compares as -1 and
    // does not match, because number is not empty here.
    if (CompareNumberTail(GetMsn(k), number) == 0) return k;
  }
  for (int k = 0; k < kMsns; ++k) {
    if (m_szMsn[k][0] == '\0') {
      SetMsn(number, k);
      return k;
    }
  }
  // Full: every MSN moves up one place and the number becomes MSN 0. The
  // assignments move with their numbers so that no port rings on another
  // number; slots that named the dropped MSN 9 become free.
  std::memmove(m_szMsn[1], m_szMsn[0], sizeof(m_szMsn[0]) * (kMsns - 1));
  SetMsn(number, 0);
  for (auto& port : m_nAssign) {
    for (int8_t& v : port) {
      const int k = MsnOfAssign(v);
      if (k < 0) continue;
      if (k + 1 >= kMsns) {
        v = 0;
      } else {
        // MSN 2 becomes MSN 3: a ringing 3 turns into 4, an outgoing -3 into -4.
        v = static_cast<int8_t>(v > 0 ? k + 2 : ~(k + 1));
      }
    }
  }
  return 0;
}

int CMsnTable::CountMsns() const {
  int n = 0;
  for (const auto& msn : m_szMsn) n += msn[0] != '\0' ? 1 : 0;
  return n;
}

bool CMsnTable::IsReferencedElsewhere(int k, int p, int s) const {
  for (int q = 0; q < kPorts; ++q) {
    for (int t = 0; t < kSlots; ++t) {
      // The slot about to be overwritten does not count as a user of its MSN. With (4, 10) no slot
      // is skipped.
      if (q == p && t == s) continue;
      if (MsnOfAssign(m_nAssign[q][t]) == k) return true;
    }
  }
  return false;
}

int CMsnTable::AssignNumber(int p, int s, std::string_view text) {
  if (p < 0 || p > kListOnlyPort) return -1;
  if (s < 0 || s > kListOnlySlot) return -2;
  const bool list_only = p == kListOnlyPort && s == kListOnlySlot;
  // Port 4 and slot 10 exist only as this pair; anything else there is no slot.
  if (!list_only && p == kListOnlyPort) return -1;
  if (!list_only && s == kListOnlySlot) return -2;

  auto clear_slot = [&]() {
    if (list_only) return 1;
    m_nAssign[p][s] = 0;
    return 0;
  };
  if (text.empty()) return clear_slot();

  // The text is cut to 20 characters before the test, so a '#' in 21st place does not mark an
  // outgoing number.
  size_t len = std::min(text.size(), kMsnChars);
  bool outgoing = false;
  if (text[len - 1] == '#') {
    outgoing = true;
    --len;
  }
  const std::string_view number = text.substr(0, len);

  int match = -1;
  int candidate = -1;
  for (int k = 0; k < kMsns && match < 0; ++k) {
    const std::string msn = GetMsn(k);
    bool matches;
    if (msn.empty()) {
      matches = len == 0;
    } else if (len == 0) {
      matches = false;
    } else {
      const size_t shorter = std::min(msn.size(), len);
      matches = std::string_view(msn).substr(msn.size() - shorter) == number.substr(len - shorter);
    }
    if (matches) {
      match = k;
    } else if ((candidate < 0 || m_szMsn[candidate][0] != '\0') && !IsReferencedElsewhere(k, p, s)) {
      // The candidate moves on while it holds a text and stops at the first empty unreferenced
      // entry. If none is empty, it ends at the last unreferenced one, whose number is then
      // replaced.
      candidate = k;
    }
  }

  int k = match;
  if (k < 0) {
    if (candidate >= 0) {
      k = candidate;
    } else if (len == 0) {
      return clear_slot();
    } else {
      // Every MSN is referenced by another slot at this point; an empty one can still take the
      // number.
      for (int i = 0; i < kMsns && k < 0; ++i) {
        if (m_szMsn[i][0] == '\0') k = i;
      }
      if (k < 0) return -1;
    }
  }
  // A match is rewritten too: "123" given for a stored "069123" leaves "123" in the list.
  SetMsn(number, k);
  if (list_only) return 1;
  // For MSN 2 this stores 3 when ringing and -3 when outgoing.
  m_nAssign[p][s] = static_cast<int8_t>(outgoing ? ~k : k + 1);
  return 0;
}

bool CMsnTable::LoadDeviceBlock(const uint8_t* block, size_t size) {
  if (block == nullptr || size < 1) return false;
  // One byte is enough in this case: the rest of the block is not read, and the old m_bBlockHeader
  // is kept.
  if (block[0] == kHeaderPortForm) {
    RebuildAssignments();
    return true;
  }
  if (size < kBlockSize) return false;
  m_bBlockHeader = block[0];
  std::memcpy(m_szMsn, block + 1, sizeof(m_szMsn));
  std::memcpy(m_nAssign, block + kAssignOffset, sizeof(m_nAssign));
  // An MSN text is at most 20 characters: the 21st byte is its terminator.
  for (auto& msn : m_szMsn) msn[kMsnChars] = '\0';
  return true;
}

std::array<uint8_t, CMsnTable::kBlockSize> CMsnTable::GetDeviceBlock() const {
  std::array<uint8_t, kBlockSize> block{};
  block[0] = m_bBlockHeader;
  std::memcpy(block.data() + 1, m_szMsn, sizeof(m_szMsn));
  std::memcpy(block.data() + kAssignOffset, m_nAssign, sizeof(m_nAssign));
  return block;
}

void CMsnTable::RebuildAssignments() {
  std::memset(m_nAssign, 0, sizeof(m_nAssign));
  for (int p = 0; p < kPorts; ++p) {
    for (int n = 0; n < 3; ++n) {
      const std::string number = GetPortNumber(p, n);
      // The three numbers go to slots 0 to 2; slots 3 to 9 stay free. The MSN list is not emptied
      // first, so its present entries take part in the matching.
      if (!number.empty()) AssignNumber(p, n, number);
    }
  }
}

// Slots 3 to 9 have no place in the per-port form and are left out.
void CMsnTable::RebuildPortNumbers() {
  std::memset(m_szPortNumber, 0, sizeof(m_szPortNumber));
  for (int p = 0; p < kPorts; ++p) {
    for (int n = 0; n < 3; ++n) {
      const int8_t v = m_nAssign[p][n];
      const int k = MsnOfAssign(v);
      if (k < 0) continue;
      std::string number = GetMsn(k);
      // AssignNumber reads this mark back as an outgoing entry.
      if (v < 0) number += '#';
      SetFieldText(m_szPortNumber[p][n], kMsnChars, number, kMsnChars);
    }
  }
}

void CMsnSettings::Reset() {
  m_Table.Clear();
  for (auto& pair : m_strNamePair) {
    pair[0].clear();
    pair[1].clear();
  }
}
