// The MSN table: the device's 251-byte MSN block (header, ten MSN texts, the
// assignment of MSNs to the ports' slots) and the older per-port form of 240
// bytes, with the conversions between them.
//
// Block layout (as the device sends and stores it): offset 0 header; offset
// 1 + 21k MSN k (k = 0..9, 20 characters and a NUL); offset 211 + 10p + s the
// assignment byte of port p, slot s: 0 free, k+1 MSN k rings the port, ~k MSN
// k is the port's outgoing MSN. Per-port form: offset 60p + 20n number n of
// port p (20 characters, not necessarily NUL-terminated; a final '#' marks the
// outgoing MSN).
//
// Owned by the MSN part of the document. Not internally locked: the device
// object's reader thread and the UI take turns as the document describes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CCfgArchive;
class CIniFile;
class CProfileStore;

class CMsnTable {
 public:
  static constexpr int kPorts = 4;
  static constexpr int kSlots = 10;
  static constexpr int kMsns = 10;
  static constexpr size_t kMsnChars = 20;
  static constexpr size_t kMsnField = 21;
  static constexpr size_t kBlockSize = 251;
  static constexpr size_t kPortNumbersSize = 240;
  static constexpr size_t kAssignOffset = 211;
  static constexpr uint8_t kHeaderPortForm = 255;
  // The pair that adds a number to the list without assigning it.
  static constexpr int kListOnlyPort = 4;
  static constexpr int kListOnlySlot = 10;

  CMsnTable();
  virtual ~CMsnTable() = default;
  CMsnTable(const CMsnTable&) = default;
  CMsnTable& operator=(const CMsnTable&) = default;

  void Clear();
  void ClearAssignments();

  // "" for i < 0, MSN i for i < 10, "SIP <i-10>" above.
  std::string GetMsnName(int i) const;
  // MSN k as text (at most 20 characters); "" for k out of range.
  std::string GetMsn(int k) const;
  void SetMsn(std::string_view text, int k);
  int8_t GetAssign(int p, int s) const;
  void SetAssign(int p, int s, int8_t value);
  int GetAssignedMsn(int p, int s) const;
  int GetOutgoingMsn(int p) const;
  // Looks at slot 0 only; -1 and "" when it names no MSN.
  int GetOutgoingMsnText(int p, std::string& text, bool strip) const;

  void SetPortNumber(int p, int n, std::string_view text);
  void SetPortNumberRaw(int p, std::string_view text);
  std::string GetPortNumber(int p, int n) const;
  void CopyPortNumbers(uint8_t* destination) const;  // 240 bytes
  // Replaces the per-port numbers by `size` bytes (FALSE, nothing changed,
  // unless exactly 240).
  bool LoadPortNumbers(const uint8_t* data, size_t size);

  bool IsAssigned(int p, int k) const;
  bool IsRinging(int p, int k) const;
  int FindMsn(std::string_view text) const;
  // Index of the number in the list, adding it when new; -3 empty, -2 a
  // number starting with 0xFF. With all ten in use the list moves up by one
  // (MSN 9 is dropped) and the assignments follow their numbers.
  int AddMsn(std::string_view number);
  int CountMsns() const;
  // Finds or adds `text` and assigns it to slot (p, s); (4, 10) only adds.
  // 0 assigned, 1 added for (4, 10), -1 bad port or list full, -2 bad slot.
  int AssignNumber(int p, int s, std::string_view text);

  // A header below 255 replaces the block by these bytes; otherwise the
  // assignments are rebuilt from the per-port numbers. FALSE (nothing
  // changed) for a block shorter than 251 bytes.
  bool LoadDeviceBlock(const uint8_t* block, size_t size);
  std::array<uint8_t, kBlockSize> GetDeviceBlock() const;
  void RebuildAssignments();
  void RebuildPortNumbers();

  char m_szPortNumber[kPorts][3][kMsnChars];
  uint32_t m_nPorts;
  uint8_t m_bBlockHeader;
  char m_szMsn[kMsns][kMsnField];
  int8_t m_nAssign[kPorts][kSlots];

 private:
  static bool ValidPort(int p) { return p >= 0 && p < kPorts; }
  static bool ValidSlot(int s) { return s >= 0 && s < kSlots; }
  // The MSN index a raw assignment byte names, or -1.
  static int MsnOfAssign(int8_t value);
  bool IsReferencedElsewhere(int k, int p, int s) const;
};

// The MSN part of the configuration document (section " MSN").
class CMsnSettings {
 public:
  CMsnSettings() = default;
  virtual ~CMsnSettings() = default;
  CMsnSettings(const CMsnSettings&) = default;
  CMsnSettings& operator=(const CMsnSettings&) = default;

  void Reset();

  // Its piece of the configuration file (cfg_archive.h); reading throws
  // CCfgArchiveException on a short file.
  void Serialize(CCfgArchive& ar);
  // Section " MSN": the assignment characters and the ten MSN texts.
  bool LoadProfile(CProfileStore* profile);
  bool SaveProfile(CProfileStore* profile) const;
  // Its INI section (ini_file.h).
  int ImportIni(CIniFile* ini);

  CMsnTable m_Table;
  std::string m_strNamePair[10][2];
  const char* m_pszSection = " MSN";
};
