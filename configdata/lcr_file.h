// The LCR model and its text file (".lcr"): call areas (the barring lists),
// providers in numbered slots, port restrictions, FlagsTimer values and 64
// time rows choosing a provider slot per hour. Not thread-safe; used by one
// thread at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "configdata/flags_timer_table.h"
#include "configdata/lcr_timerow.h"

struct LCR_AREA {
  char szArea[4];  // area number 0-63, "%ld"
  char szName[61];
  char szNumber[21];  // dial prefix, digits
};

struct LCR_PROVIDER {
  char szSlot[4];  // slot number, "%ld"
  char szPredial[23];
  char szName[31];
  uint8_t nIndex;  // running index: 0 for slot 0, else 1, 2, ... in reading order
};

struct LCR_ZONENAME {
  char szZone[4];
  char szName[61];
};

// Copies `text` into a fixed-width field, cut to its width and zero-terminated.
template <size_t N>
void SetField(char (&field)[N], const std::string& text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(field, n);
  field[n] = '\0';
  for (size_t i = n + 1; i < N; ++i) field[i] = '\0';
}
template <size_t N>
std::string GetField(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}

class CLcrFile {
 public:
  static constexpr int kAreas = 64;
  static constexpr int kSlots = 251;        // slots 0-250
  static constexpr int kMappedSlots = 250;  // old slot numbers 0-249
  static constexpr int kPlacedSlots = 250;  // slots a loaded provider may get: 0-249
  static constexpr int kMatrixRows = 9;     // row 0 unused, rows 1-8 = ports
  static constexpr size_t kSaveLimit = 64000;

  CLcrFile();
  virtual ~CLcrFile();
  CLcrFile(const CLcrFile&) = delete;
  CLcrFile& operator=(const CLcrFile&) = delete;

  virtual bool SetAreaName(const std::string& number, const std::string& name);
  virtual void AddEmergencyAreas();
  virtual void AddDefaultProvider();

  void Reset();
  // Deletes the file buffer and every area, provider and zone-name item;
  // returns how many items it deleted.
  int Clear();

  bool Load(const std::string& path);
  bool Save(const std::string& path);
  // The file's text as Save writes it.
  std::string ToText();

  void AddArea(const std::string& name, const std::string& prefix, long area);
  void AddProvider(const std::string& name, const std::string& predial, const std::string& slot);
  void AddExtraItem(const std::string& name, long zone);
  void AddAreasFromLists(const std::list<std::string>& labels, const std::list<std::string>& numbers,
                         long area);
  int AddProvidersFromLists(const std::list<std::string>& names, const std::list<std::string>& predials,
                            const std::list<std::string>& slots);

  std::vector<LCR_AREA>& GetAreaList() { return m_lstArea; }
  const std::vector<LCR_AREA>& GetAreaList() const { return m_lstArea; }
  std::vector<LCR_PROVIDER>& GetProviderList() { return m_lstProvider; }
  const std::vector<LCR_PROVIDER>& GetProviderList() const { return m_lstProvider; }
  std::vector<LCR_ZONENAME>& GetZoneNameList() { return m_lstZoneName; }
  LCR_TIMEROW& GetTimeRow(const std::string& id);
  LCR_TIMEROW& Row(int index) { return m_TimeRow[static_cast<size_t>(index)]; }
  const LCR_TIMEROW& Row(int index) const { return m_TimeRow[static_cast<size_t>(index)]; }
  void ClearTimeRow(LCR_TIMEROW& row);
  void ResetCells();

  std::string FindAreaText(std::string& number, bool display) const;
  bool FindAreaName(const std::string& number, std::string& name) const;

  template <typename T>
  static void SortList(std::vector<T>& list);

  bool IsModified() const { return m_bModified; }
  void SetModified(bool modified = true) { m_bModified = modified; }

  uint32_t GetFlagsTimer(int area) const { return m_FlagsTimer.Get(area); }
  void SetFlagsTimer(int area, uint32_t value) { m_FlagsTimer.Set(area, value); }
  CFlagsTimerTable& FlagsTimer() { return m_FlagsTimer; }
  bool GetRestriction(int row, int area) const;
  void SetRestriction(int row, int area, bool set);
  const std::string& GetName() const { return m_strName; }
  void SetName(const std::string& name) { m_strName = name; }
  // The new slot that an old slot number from the file was given (0 when none).
  uint32_t MappedSlot(uint32_t old_slot) const { return old_slot < kMappedSlots ? m_SlotMap[old_slot] : 0; }

 protected:
  std::vector<LCR_AREA> m_lstArea;
  std::vector<LCR_PROVIDER> m_lstProvider;
  std::array<LCR_TIMEROW, kAreas> m_TimeRow{};
  std::vector<LCR_ZONENAME> m_lstZoneName;
  CFlagsTimerTable m_FlagsTimer;
  std::array<std::array<uint8_t, kAreas>, kMatrixRows> m_Restriction{};
  std::string m_strName;
  int m_nLoading = 1;
  bool m_bModified = false;
  std::string m_strPath;
  std::unique_ptr<std::string> m_pFileBuffer;
  std::string m_strLineEnd = "\r\n";
  std::array<uint8_t, kSlots> m_SlotFree{};
  std::array<uint32_t, kMappedSlots> m_SlotMap{};

 private:
  class Reader;
  void AddLoadedProvider(const std::string& name, const std::string& predial, long old_slot);
  void ResetSlots();
  long m_nProviderCounter = 0;
};

inline long LcrSortKey(const LCR_AREA& a) {
  return std::strtol(a.szArea, nullptr, 10);
}
inline long LcrSortKey(const LCR_PROVIDER& p) {
  return std::strtol(p.szSlot, nullptr, 10);
}
inline long LcrSortKey(const LCR_ZONENAME& z) {
  return std::strtol(z.szZone, nullptr, 10);
}

// Ascending by the numeric value of the item's first text; equal values keep
// their order.
template <typename T>
void CLcrFile::SortList(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const T& a, const T& b) { return LcrSortKey(a) < LcrSortKey(b); });
}
