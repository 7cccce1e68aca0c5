/*
 * Maps between the rows the pages show and the document's exchange slots, and between stored PBX
 * types and radio positions.
 */
#include "pages/forwarding_rows.h"

#include "configdata/config_settings.h"
#include "pages/document_access.h"
#include "resources/resources.h"

namespace pages {

// With MSNs only in slots 0 and 3 the result is {0, 3}, so row 1 stands for slot 3.
std::vector<int> ExchangeRowSlots() {
  std::vector<int> row_slots;
  for (int k = 0; k < CMsnTable::kMsns; ++k) {
    if (!MsnText(k).empty()) row_slots.push_back(k);
  }
  return row_slots;
}

int RowOfServedNumber(const std::vector<int>& row_slots, const std::string& served) {
  if (served.empty()) return -1;
  for (size_t i = 0; i < row_slots.size(); ++i) {
    if (MsnText(row_slots[i]) == served) return static_cast<int>(i);
  }
  return -1;
}

// The swap undoes itself, which lets RadioToPbxType use it for the way back.
uint32_t PbxTypeForText(uint32_t stored) {
  if (stored == 2) return 3;
  if (stored == 3) return 2;
  return stored;
}

uint32_t PbxTypeToRadio(uint32_t stored) {
  if (stored == kPbxTypeUnset) return 0;
  const uint32_t radio = PbxTypeForText(stored);
  // Type 2 gives radio 3 by the swap and type 7 by the limit; RadioToPbxType turns both into 2.
  return radio > 6 ? 3 : radio;
}

uint32_t RadioToPbxType(uint32_t radio) {
  return PbxTypeForText(radio);
}

QString ForwardingText(uint32_t type, const std::string& target) {
  if (target.empty() || type == 0 || type == kPbxTypeUnset) return {};
  return QStringLiteral("%1 zu %2").arg(res::StringLine(20220 + type, 0), DocText(target));
}

void StoreExternalForwarding(int slot, uint32_t type, const std::string& target, const std::string& served) {
  if (gpSettings == nullptr || slot < 0 || slot >= CRufUmleitung::kExtSlots) return;
  CRufUmleitung& r = gpSettings->m_RufUmleitung;
  r.m_nExtDivertType[slot] = type;
  r.m_strExtDivertNumber[slot] = target;
  r.m_strExtServedNumber[slot] = served;
}

}  // namespace pages
