/*
 * Reads and rewrites barring lists inside the LCR model, where a list is nothing more than the
 * area records carrying its number. The readers filter those records through ListOf; StoreList
 * removes a list's records and adds the page's rows again, checking them against the rest of the
 * model. WriteBarringModel then carries the model into gpSettings, so an edit reaches the document
 * only after both steps.
 */
#include "pages/barring_lists.h"

#include <algorithm>
#include <cstdlib>

#include "configdata/config_settings.h"
#include "configdata/number_filter.h"
#include "configdata/zonen.h"

namespace pages {

int ListOf(const LCR_AREA& area) {
  char* end = nullptr;
  const long n = std::strtol(area.szArea, &end, 10);
  // Text without leading digits leaves end at the start and gives -1, as do "12" and "-1". "3x"
  // still counts as list 3, since trailing characters are not checked.
  if (end == area.szArea || n < 0 || n >= kBarringLists) return -1;
  return static_cast<int>(n);
}

namespace {
// An entry without a number (the device table's root decodes to one) bars
// or allows nothing; the pages neither show nor count it, and storing the
// list drops it.
bool IsEntryOf(const LCR_AREA& area, int list) {
  return ListOf(area) == list && area.szNumber[0] != '\0';
}
}  // namespace

std::vector<BarringRow> ListRows(const CLcrFile& model, int list, size_t max) {
  std::vector<BarringRow> rows;
  for (const LCR_AREA& area : model.GetAreaList()) {
    if (rows.size() >= max) break;
    if (IsEntryOf(area, list)) rows.push_back({GetField(area.szName), GetField(area.szNumber)});
  }
  return rows;
}

int CountEntries(const CLcrFile& model, bool emergency) {
  return static_cast<int>(
      std::count_if(model.GetAreaList().begin(), model.GetAreaList().end(), [emergency](const LCR_AREA& a) {
        // A record outside lists 0 to 9 has n = -1 and falls into neither count.
        const int n = ListOf(a);
        if (a.szNumber[0] == '\0') return false;
        return emergency ? n == 0 : n > 0;
      }));
}

std::string ShortNumbers(const CLcrFile& model, int list) {
  std::string numbers;
  for (const LCR_AREA& area : model.GetAreaList()) {
    if (IsEntryOf(area, list)) numbers += GetField(area.szNumber) + ",";
  }
  // The length still includes the trailing comma. "110,112,0190,0900," has 18 characters and just
  // loses that comma; with "0137," added it has 23, is cut to 18, and the last comma at index 17
  // gives "110,112,0190,0900,...".
  if (numbers.size() >= 19) {
    numbers.resize(18);
    const size_t comma = numbers.rfind(',');
    // Only whole numbers: cut after the last comma that follows the first character.
    if (comma != std::string::npos && comma >= 1) numbers = numbers.substr(0, comma + 1) + "...";
  } else if (!numbers.empty()) {
    numbers.pop_back();
  }
  return numbers;
}

std::string ListName(CLcrFile& model, int list) {
  return GetField(model.GetTimeRow(std::to_string(list)).szName);
}

void SetListName(CLcrFile& model, int list, const std::string& name) {
  SetField(model.GetTimeRow(std::to_string(list)).szName, name.substr(0, kListNameChars));
}

bool IsBuiltInEmergency(const std::string& number) {
  // Compared as whole digit strings, so a longer number that merely begins with an emergency
  // number does not match.
  const std::string digits = FilterNumber(number, 0);
  if (digits.empty()) return false;
  for (int i = 0; i < kEmergencyEntries; ++i) {
    std::string emergency, label;
    if (CZonen::GetEmergency(i, emergency, label) && emergency == digits) return true;
  }
  return false;
}

namespace {

// A negative only_list searches the whole model. The stored text must equal the digits exactly.
bool InModel(const CLcrFile& model, const std::string& digits, int only_list) {
  return std::any_of(model.GetAreaList().begin(), model.GetAreaList().end(), [&](const LCR_AREA& a) {
    return (only_list < 0 || ListOf(a) == only_list) && GetField(a.szNumber) == digits;
  });
}

// Replaces the first "%ld" by hand, so other percent signs stay plain text: "Liste %ld" with 3
// gives "Liste 3".
std::string FormatLabel(const std::string& format, int number) {
  std::string text = format;
  const size_t at = text.find("%ld");
  if (at != std::string::npos) text.replace(at, 3, std::to_string(number));
  return text;
}

}  // namespace

void StoreList(CLcrFile& model, int list, const std::vector<BarringRow>& rows,
               const std::string& default_label) {
  auto& areas = model.GetAreaList();
  // The old records must go first, or the duplicate check below would find the list's own numbers
  // and drop the rows that were kept.
  areas.erase(
      std::remove_if(areas.begin(), areas.end(), [list](const LCR_AREA& a) { return ListOf(a) == list; }),
      areas.end());
  for (size_t k = 0; k < rows.size() && k < static_cast<size_t>(kListRows); ++k) {
    // Only digits reach the lists: the device dials them as prefixes.
    const std::string number = FilterNumber(rows[k].number, 0);
    if (number.empty()) continue;
    const bool emergency = IsBuiltInEmergency(number);
    // Rows already added count as well, so a number entered twice is stored once. An emergency
    // number is looked up in this list alone and may therefore stand in several lists.
    if (InModel(model, number, emergency ? list : -1)) continue;
    std::string label = rows[k].label;
    // Numbered by screen row, not by stored entry: with row 0 blank, the next row gets 2.
    if (label.empty() && !default_label.empty()) label = FormatLabel(default_label, static_cast<int>(k) + 1);
    model.AddArea(label, number, list);
  }
  if (list != 0) return;
  for (int i = 0; i < kEmergencyEntries; ++i) {
    std::string number, label;
    if (CZonen::GetEmergency(i, number, label) && !InModel(model, number, 0)) model.AddArea(label, number, 0);
  }
}

void WriteBarringModel(CLcrModelSync& model) {
  // Set before saving, so that a model whose records were only removed is also written. Without
  // settings the flag is all that changes.
  model.SetModified(true);
  if (gpSettings == nullptr) return;
  gpSettings->m_bLcrChanged = 1;
  model.SaveToSettings(gpSettings->m_Zonen, gpSettings->m_Lcr, [] { gpSettings->SetModified(1); });
  gpSettings->SetModified(1);
}

}  // namespace pages
