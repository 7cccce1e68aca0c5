/*
 * Fills the LCR part of the configuration document with defaults, parses time rows from text and
 * starts the conversion of the device image. The image's content is written into the part by a
 * registered callback, which has to be set before LoadFromImage can succeed. m_nState records how
 * the last conversion ended until Reset or SetState changes it.
 */
#include "configdata/lcr_settings.h"

#include <algorithm>
#include <cstring>

namespace {
// Constructed on the first call, so it is ready even for a registration made during static
// initialisation.
LcrImageApplier& ApplierSlot() {
  static LcrImageApplier applier;
  return applier;
}

// dst needs max_chars + 1 bytes, the last for the terminator. Longer text is cut: "1234" into a
// 4-byte cell gives "123".
void CopyField(char* dst, size_t max_chars, std::string_view src) {
  const size_t n = std::min(src.size(), max_chars);
  if (n > 0) std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}
}  // namespace

void SetLcrImageApplier(LcrImageApplier applier) {
  ApplierSlot() = std::move(applier);
}

void ParseZeitEntry(LCR_TIMEROW& row, std::string_view text) {
  std::memset(&row, 0, sizeof(row));
  size_t pos = 0;
  bool at_end = false;
  // The next comma-separated field; false once the text is used up.
  auto next = [&](std::string_view& field) {
    if (at_end) return false;
    const size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) {
      field = text.substr(pos);
      // The rest of the text is one last field, so "a," gives "a" and then an empty field.
      at_end = true;
    } else {
      field = text.substr(pos, comma - pos);
      pos = comma + 1;
    }
    return true;
  };
  std::string_view field;
  if (!next(field)) return;
  CopyField(row.szName, sizeof(row.szName) - 1, field);
  if (!next(field)) return;
  CopyField(row.szId, sizeof(row.szId) - 1, field);
  for (auto& cell : row.szWeekday) {
    if (!next(field)) return;
    CopyField(cell, sizeof(cell) - 1, field);
  }
  for (auto& cell : row.szWeekend) {
    if (!next(field)) return;
    CopyField(cell, sizeof(cell) - 1, field);
  }
}

void CLcrSettings::Reset(const CDeviceVersion* version) {
  m_nState = kStateNone;
  m_Image.Reset(version);
  m_lstProviderNumber.clear();
  m_lstProviderName.clear();
  m_lstProviderPrefix.clear();
  m_lstExtra[0].clear();
  m_lstExtra[1].clear();
  for (int r = 0; r < kRows; ++r) {
    LCR_TIMEROW& row = m_TimeTable[r];
    std::memset(&row, 0, sizeof(row));
    CopyField(row.szId, sizeof(row.szId) - 1, std::to_string(r));
    for (auto& cell : row.szWeekday) std::strcpy(cell, "0");
    for (auto& cell : row.szWeekend) std::strcpy(cell, "0");
  }
  for (uint32_t& active : m_nLcrActive) active = 1;
  m_FlagsTimer.Clear();
}

bool CLcrSettings::LoadFromImage(bool add_special) {
  const auto& apply = ApplierSlot();
  // Once decoded, the document holds the image: a table without a provider
  // (which the conversion reports as false) is converted all the same.
  const bool ok = m_Image.IsRead() && apply;
  if (ok) apply(m_Image, *this);
  m_nState = ok ? kStateConverted : kStateFailed;
  // Runs after a failed conversion too. It comes last so that a provider number the applier has
  // already written is not added twice.
  if (add_special) AddSpecialProviders();
  return ok;
}

// Each new provider adds one entry to all three lists, so that their positions stay aligned. 240
// becomes "Sonderprovider 1", 249 "Sonderprovider 10".
void CLcrSettings::AddSpecialProviders() {
  for (long n = 240; n <= 249; ++n) {
    const std::string number = std::to_string(n);
    if (std::find(m_lstProviderNumber.begin(), m_lstProviderNumber.end(), number) !=
        m_lstProviderNumber.end()) {
      continue;
    }
    // Name pattern of the special providers, numbered from 1.
    m_lstProviderNumber.push_back(number);
    m_lstProviderName.push_back("Sonderprovider " + std::to_string(n - 239));
    m_lstProviderPrefix.push_back("");
  }
}

uint32_t CLcrSettings::SetState(uint32_t state) {
  const uint32_t previous = m_nState;
  m_nState = state;
  return previous;
}
