// The 100 speed dials of the telephone system: number, vanity name (keypad
// letters) and a free name each. Records are kept in the 74-byte form the
// device exchanges (HOTDIAL_ENTRY), so the device link copies them unchanged.
//
// Stored four ways: the binary speed-dial file (7400 bytes: the 100 records;
// the older form: 2000 bytes, 100 numbers of 20 characters), the profile
// section "Kurzwahlen", and a tab-separated text export and import.
//
// One instance lives for the whole run (gpHotDialList). Not locked: the
// device reader fills the device object's own table, never this list; the UI
// and the command workers take turns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CProfileStore;
class IPrintDc;
class IPrintTarget;

#pragma pack(push, 1)
struct HOTDIAL_ENTRY {
  uint8_t bMarker;    // own index: changed, to be sent; 255: unchanged
  char szVanity[8];   // upper case, zero-padded, no terminator when full
  char szNumber[65];  // zero-terminated; the list keeps at most 20 characters
};
#pragma pack(pop)
static_assert(sizeof(HOTDIAL_ENTRY) == 74, "record layout");

class CHotDialList {
 public:
  static constexpr int kEntries = 100;
  static constexpr size_t kNumberChars = 20;
  static constexpr size_t kVanityChars = 8;
  static constexpr size_t kTableSize = kEntries * sizeof(HOTDIAL_ENTRY);  // 7400
  static constexpr size_t kBlockSize = kEntries * kNumberChars;           // 2000
  static constexpr uint8_t kUnchanged = 255;

  CHotDialList();
  virtual ~CHotDialList();
  CHotDialList(const CHotDialList&) = delete;
  CHotDialList& operator=(const CHotDialList&) = delete;

  void Reset();
  // Reads the speed-dial file (created empty when missing, never truncated).
  // TRUE at once when already loaded. A file of another length than 7400 or
  // 2000 bytes leaves the list empty and is not rewritten unless the list is
  // edited and marked modified.
  bool Load(const std::string& path);
  // Replaces the file atomically with the 7400-byte form.
  bool Save();
  // Saves when modified; the list counts as unloaded afterwards. FALSE when
  // the save failed (the list then stays modified).
  bool Close();
  void SetModified(bool modified);
  bool IsModified() const { return m_bModified != 0; }
  bool IsLoaded() const { return m_bLoaded != 0; }
  const std::string& GetPath() const { return m_strPath; }

  void SetEntry(int i, std::string_view number, std::string_view vanity);
  std::string GetNumber(int i) const;
  std::string GetVanity(int i) const;
  const std::string& GetName(int i) const;
  void SetName(int i, const std::string& name);
  bool IsChanged(int i) const { return i >= 0 && i < kEntries && m_bChanged[i] != 0; }
  int GetCount() const;
  HOTDIAL_ENTRY* GetEntries() { return m_Entries.data(); }
  const HOTDIAL_ENTRY* GetEntries() const { return m_Entries.data(); }
  uint8_t* GetDeviceTable() { return m_pNumberBlock.data(); }
  // Copies the 7400-byte table into the device's table.
  void ExchangeTable(uint8_t* device_table) const;
  void NumbersToBlock();
  void NumbersFromBlock();

  // Keypad digits of a vanity text (at most 8); TRUE when every character
  // became a digit and none was left over.
  static bool VanityToDigits(std::string_view text, std::string& digits);

  // "Kurzwahl00".."Kurzwahl99" = "number\tname\tvanity". Sum of the store's
  // result codes (0: all went well).
  int SaveToProfile(CProfileStore& profile) const;
  int LoadFromProfile(CProfileStore& profile);

  // The text export, CR LF line ends and TABs. FALSE when it cannot be written.
  bool ExportText(const std::string& path) const;
  // 0 read (or the file could not be opened), -1 wrong first line, -2 no
  // column header.
  int ImportText(const std::string& path);

  // The printout "Ausdruck Kurzwahlliste": TRUE when every page printed and
  // the document ended without error.
  bool Print(IPrintDc& dc);
  // The print dialog of `target`, then Print on the printer it chose:
  // kPrinted, kPrintCancelled, kPrintNoDevice, kPrintAttachFailed, or
  // kPrintStartFailed when the printout failed (print_dc.h).
  int Print(IPrintTarget& target);
  // One page (from 1): 0 more pages follow, 1 the last row is printed, 2 error.
  int PrintPage(IPrintDc& dc, int page);

  std::string m_strName[kEntries];
  uint8_t m_bChanged[kEntries] = {};
  const char* m_pszSection = "Kurzwahlen";
  uint8_t m_bShortNumbers = 1;

 private:
  std::array<uint8_t, kBlockSize> m_pNumberBlock{};
  std::array<HOTDIAL_ENTRY, kEntries> m_Entries{};
  uint8_t m_bLoaded = 0;
  uint8_t m_bModified = 0;
  std::string m_strPath;
  int m_nPrintRow = 0;  // first row of the next page
  int m_nPageWidth = 0;
  int m_nPageHeight = 0;
};

// The speed-dial list of the running program (created and deleted by the
// application; null before and after).
extern CHotDialList* gpHotDialList;
