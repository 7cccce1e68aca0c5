/*
 * Fills the emergency numbers of a configuration document and answers questions about them. Reset
 * empties the first ten lists, then merges the numbers of an INI file with a built-in set, writing
 * them to the document's list 0 and to a process-wide table. GetEmergency and IsEmergencyNumber
 * read that table without needing a document, so a Reset must have run before they find anything.
 * EnsureEmergency goes the other way and copies from the table into list 0.
 */
#include "configdata/zonen.h"

#include <algorithm>

#include "configdata/number_filter.h"
#include "platform/ini_file.h"
#include "platform/output.h"

std::string gEmergencyNumber[kEmergencyEntries];
std::string gEmergencyName[kEmergencyEntries];

namespace {
constexpr const char* kListNames[CZonen::kResetLists] = {"Notrufe", "frei 1", "frei 2", "frei 3", "frei 4",
                                                         "frei 5",  "frei 6", "frei 7", "frei 8", "frei9"};
// Built-in emergency numbers: label, number.
constexpr const char* kBuiltIn[3][2] = {
    {"Polizei", "110"}, {"Feuerwehr", "112"}, {"Rettungsdienst", "19222"}};
constexpr const char* kEmergencyFile = "Emergency.ini";
constexpr unsigned kIconExclamation = 0x30;
}  // namespace

void CZonen::Reset(const SystemEnvironment& env) {
  for (int i = 0; i < kResetLists; ++i) {
    m_lstNumbers[i].clear();
    m_lstLabels[i].clear();
    m_strName[i] = kListNames[i];
  }
  FillEmergencyTable(env);
  for (uint32_t& mask : m_nPortMask) mask = 0;
}

bool CZonen::ListContains(int list, const std::string& number) const {
  if (list < 0 || list >= kLists) return false;
  const auto& numbers = m_lstNumbers[list];
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

void CZonen::FillEmergencyTable(const SystemEnvironment& env) {
  int count = 0;
  // A sixth number found still goes into list 0, but the table holds five.
  auto store = [&](const std::string& number, const std::string& label) {
    if (count >= kEmergencyEntries) return;
    gEmergencyNumber[count] = number;
    gEmergencyName[count] = label;
    ++count;
  };

  std::string section = env.strEmergencySection;
  if (section.empty()) section = env.strCountryAbbrev;
  // Without a known program folder there is no file to read (never one
  // relative to the working folder).
  std::string path = env.strProgramFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  CIniFile ini(path.empty() ? std::string() : path + kEmergencyFile, section, env.strCountryAbbrev);
  for (int i = 1; i <= 3; ++i) {
    std::string label;
    std::string number;
    if (!ini.GetEmergencyCall(i, label, number) || ListContains(0, number)) continue;
    const std::string digits = FilterNumber(number, 0);
    if (digits.empty()) continue;
    store(digits, label);
    // Numbers and labels are parallel lists: the two pushes stay together so that the same
    // position in both belongs to one entry.
    m_lstNumbers[0].push_back(digits);
    m_lstLabels[0].push_back(label);
  }
  // The built-in numbers come second, so a number the file already supplied keeps the file's
  // label. If the file gives just 110, then 112 and 19222 are added here.
  for (const auto& [label, number] : kBuiltIn) {
    if (ListContains(0, number)) continue;
    store(number, label);
    m_lstNumbers[0].push_back(number);
    m_lstLabels[0].push_back(label);
  }
}

bool CZonen::GetEmergency(int i, std::string& number, std::string& label) {
  if (i < 0 || i >= kEmergencyEntries) return false;
  number = gEmergencyNumber[i];
  label = gEmergencyName[i];
  return !number.empty();
}

bool CZonen::IsEmergencyNumber(const std::string& number) {
  const std::string digits = FilterNumber(number, 0);
  // Unused table slots are empty strings, so text without digits would otherwise match one of
  // them.
  if (digits.empty()) return false;
  for (const auto& emergency : gEmergencyNumber) {
    if (digits == emergency) {
      platform::ShowMessageId(kMsgEmergencyNumber, kIconExclamation);
      return true;
    }
  }
  return false;
}

// Missing numbers go to the end of list 0 and the table stays unchanged; a second call straight
// after therefore returns true.
bool CZonen::EnsureEmergency() {
  bool complete = true;
  for (int i = 0; i < kEmergencyEntries; ++i) {
    if (gEmergencyNumber[i].empty() || ListContains(0, gEmergencyNumber[i])) continue;
    m_lstNumbers[0].push_back(gEmergencyNumber[i]);
    m_lstLabels[0].push_back(gEmergencyName[i]);
    complete = false;
  }
  return complete;
}
