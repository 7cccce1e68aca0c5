// The call forwarding pages' view of the document: which exchange slot each
// MSN row stands for, the type names of the rows, and the swap of the PBX's
// stored types. The exchange keeps one forwarding per MSN slot: slot k serves
// MSN k, so a row is labelled, stored and sent by the same slot.
// UI thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace pages {

inline constexpr int kAllMsnsRow = 10;  // the row index of "Alle MSN"
inline constexpr uint32_t kPbxTypeUnset = 255;

// The slots of the non-empty MSNs, in MSN order: row i stands for slot [i].
std::vector<int> ExchangeRowSlots();
// The row (index into `row_slots`) whose MSN is exactly `served`; -1
// for an empty served number or none.
int RowOfServedNumber(const std::vector<int>& row_slots, const std::string& served);

// Radio index of a stored PBX type (255 is off; busy 3 and delayed 2 swap;
// a type above 6 has no radio and shows as 3), and back.
uint32_t PbxTypeToRadio(uint32_t stored);
uint32_t RadioToPbxType(uint32_t radio);
// The radio order of a stored PBX type for the row texts (2 and 3 swapped).
uint32_t PbxTypeForText(uint32_t stored);

// "<type name> zu <target>", or "" when the target is empty or the type off.
QString ForwardingText(uint32_t type, const std::string& target);

// An exchange forwarding as the detail stores it into slot `slot`.
void StoreExternalForwarding(int slot, uint32_t type, const std::string& target, const std::string& served);

}  // namespace pages
