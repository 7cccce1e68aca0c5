// The barring lists and emergency numbers as the barring pages see them in
// the LCR model: list n (0 to 9) is every area record whose area number is n;
// list 0 holds the emergency numbers. Plain functions on the model, UI
// thread (the model belongs to the more-features page).
#pragma once

#include <string>
#include <vector>

#include "configdata/lcr_model_sync.h"

namespace pages {

inline constexpr int kBarringLists = 10;  // list 0 and barring lists 1 to 9
inline constexpr int kListRows = 10;      // rows a page shows of one list
inline constexpr size_t kListNameChars = 30;

struct BarringRow {
  std::string label;
  std::string number;
};

// The list number of a record; -1 outside 0 to 9.
int ListOf(const LCR_AREA& area);
// The records of list n in model order, at most `max` of them.
std::vector<BarringRow> ListRows(const CLcrFile& model, int list, size_t max = kListRows);
// Records of list 0 (emergency) or of lists 1 to 9 (barring).
int CountEntries(const CLcrFile& model, bool emergency);
// The overview's short form of list n: numbers joined by ",", shortened to
// whole numbers followed by "..." from 19 characters on.
std::string ShortNumbers(const CLcrFile& model, int list);
// The name of list n (its time row's name).
std::string ListName(CLcrFile& model, int list);
void SetListName(CLcrFile& model, int list, const std::string& name);
// The number's digits are one of the built-in emergency numbers. Quiet.
bool IsBuiltInEmergency(const std::string& number);

// Replaces list n by the non-empty rows, numbers reduced to their digits. A
// number that already stands in the model is dropped, except a built-in
// emergency number, which keeps its place in every list that holds it. A row
// without a label gets `default_label` formatted with its row number (from
// 1) when one is given. For list 0 every built-in emergency number missing
// afterwards is put back, so it can always be dialled.
void StoreList(CLcrFile& model, int list, const std::vector<BarringRow>& rows,
               const std::string& default_label = {});

// Writes the model into the document (gpSettings) and marks it modified;
// the next save to the device rebuilds the LCR table. A model in which only
// records were removed is written too.
void WriteBarringModel(CLcrModelSync& model);

}  // namespace pages
