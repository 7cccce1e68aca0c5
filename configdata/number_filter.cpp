/*
 * Compares and cleans telephone numbers and supplies the text that stands for a plus sign.
 * FilterNumber asks GetPlusMapper for that text, which reads a general part registered through one
 * atomic pointer. The part is not owned, so it has to be unregistered before it is destroyed.
 */
#include "configdata/number_filter.h"

#include <algorithm>
#include <atomic>

#include "configdata/general_section.h"

namespace {
std::atomic<const CGeneralSection*> gPlusMapperSource{nullptr};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

int CompareNumberTail(std::string_view a, std::string_view b) {
  if (a.empty()) return b.empty() ? 0 : -1;
  if (b.empty()) return 1;
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 1; i <= n; ++i) {
    const auto ca = static_cast<signed char>(a[a.size() - i]);
    const auto cb = static_cast<signed char>(b[b.size() - i]);
    if (ca < cb) return -1;
    if (ca > cb) return 1;
  }
  return 0;
}

std::string FilterNumber(std::string_view text, int mode) {
  std::string out;
  out.reserve(text.size());
  bool plus_seen = false;
  for (char c : text) {
    if (IsDigit(c)) {
      out += c;
      continue;
    }
    switch (mode) {
      case 1:
        if (c == '#') out += c;
        break;
      case 2:
        // One '+' can add several characters: with the prefix "00", "+49" becomes "0049".
        if (c == '+') out += GetPlusMapper();
        break;
      case 3:
        if (c == '#' || c == '*') {
          out += c;
        } else if (c == '+' && !plus_seen) {
          plus_seen = true;
          out += GetPlusMapper();
        }
        break;
      case 4:
        if (c == '+') out += c;
        break;
      default:
        break;
    }
  }
  return out;
}

std::string GetPlusMapper() {
  // Loaded once, so that the null test and the reads use the same pointer.
  const CGeneralSection* general = gPlusMapperSource.load();
  if (general == nullptr || general->m_strPlusMapper.empty()) return "00";
  return general->m_strPlusMapper;
}

void SetPlusMapperSource(const CGeneralSection* section) {
  gPlusMapperSource.store(section);
}

void ClearPlusMapperSource(const CGeneralSection* section) {
  // Test and clear are one atomic step, so a part registered in the meantime is not dropped.
  gPlusMapperSource.compare_exchange_strong(section, nullptr);
}
