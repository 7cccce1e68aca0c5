// The call data: one row per charged call the device reports, kept in the
// charges table "Charges.dbf" (tag "T_DATE" on DATUM) with its production
// index, exported as text, and formatted for the call-data pages.
//
// One CChargeList lives for the whole run. The device link appends from its
// reader thread (through devicelink::IChargeSink) while the pages read, delete and export
// on the UI thread: one lock guards every member function, so each call is
// atomic. An append does not move the position of a reader that has the
// table open. Texts are Windows-1252; the table holds them as CP850.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

#include "devicelink/device_object_sinks.h"
#include "platform/dbase/d4.h"

// A table field: text fields read with trailing blanks removed and converted
// from CP850, written converted to CP850, left-aligned, blank-padded and cut
// at the width; numbers as decimal digits. An unbound field reads empty and
// ignores writes. Used by both tables; owned by its table's list.
class CDbField {
 public:
  // 0 when bound, -1 when the table lacks the field.
  int Bind(Data4* data, const char* name);
  void Unbind() { m_pField = nullptr; }
  bool IsBound() const { return m_pField != nullptr; }

  const std::string& GetText();
  void SetText(const std::string& text);
  long GetInt() const;
  void SetInt(long value);

 private:
  Field4* m_pField = nullptr;
  bool m_bAnsi = false;  // the table holds Windows-1252 text, not CP850
  std::string m_strCache;
  bool m_bScramble = false;  // off for every field of both tables
};

// The system environment's formats the charge list uses: those of the
// environment object (gpSystemInfo) once it exists, unless SetFormats gave
// others; without either, German defaults.
struct ChargeFormats {
  std::string durationFormat = "%01ld:%02ld:%02ld";  // string 10045
  std::string currencySymbol = "\x80";
  char moneyDecimalSep = ',';
  // Date and time with seconds, e.g. "05.06.2004 12:30:00".
  std::function<std::string(std::time_t)> formatTime;
  // An amount in the currency format, e.g. "1,20 \x80".
  std::function<std::string(double)> formatMoney;
};

// Hours, minutes, seconds through a printf-like format of which only the
// "%ld" conversions (flag 0, a width) are understood.
std::string FormatHms(const std::string& format, long hours, long minutes, long seconds);

// One row in memory.
class CChargeRecord {
 public:
  static constexpr size_t kNumberLen = 30;
  static constexpr size_t kMsnLen = 30;

  CChargeRecord() { Clear(); }
  CChargeRecord(uint32_t slot, uint32_t units, uint32_t duration);
  // From a charge indication; `ignored` is a value of the indication not kept.
  CChargeRecord(const std::string& msn, const std::string& number, uint32_t ignored, uint32_t slot,
                uint32_t units, uint32_t duration, std::time_t start);

  void Clear();
  // At most 30 characters, cut at the first '#' that follows another
  // character than '#' ("030#5" -> "030", "#31#030" -> "#31").
  void SetNumber(const std::string& number);
  const std::string& GetNumber() const { return m_szNumber; }
  void SetMsn(const std::string& msn) { m_szMsn = msn.substr(0, kMsnLen); }
  const std::string& GetMsn() const { return m_szMsn; }
  void SetDuration(uint32_t s) { m_nDuration = s; }
  uint32_t GetDuration() const { return m_nDuration; }
  void SetSlot(uint32_t s) { m_nSlot = s; }
  uint32_t GetSlot() const { return m_nSlot; }
  void SetUnits(uint32_t u) { m_nUnits = u; }
  uint32_t GetUnits() const { return m_nUnits; }
  void SetStartTime(std::time_t t) { m_StartTime = t; }
  std::time_t GetStartTime() const { return m_StartTime; }
  // The duration as hours, minutes, seconds through `format`, or the
  // duration format when null.
  std::string FormatDuration(const char* format = nullptr) const;
  // 0 when slot & 3 is 0, else 1.
  int MatchesPortFilter() const { return (m_nSlot & 3) == 0 ? 0 : 1; }

 private:
  uint32_t m_nDuration = 0;
  uint32_t m_nSlot = 0;
  uint32_t m_nUnits = 0;
  std::time_t m_StartTime = 0;
  std::string m_szNumber;
  std::string m_szMsn;
};

class CChargeList : public devicelink::IChargeSink {
 public:
  static constexpr size_t kScoreBlockSize = 611;
  static constexpr unsigned kProgressUpgrade = 60081;
  static constexpr const char* kExportHeader = "AS\tBeginn\tDauer\tRufnummer\tEntgelte\n";  // string 10047

  CChargeList();
  ~CChargeList() override;
  CChargeList(const CChargeList&) = delete;
  CChargeList& operator=(const CChargeList&) = delete;

  // Opens (creating it when missing) and upgrades a table without MSN.
  bool Open(const std::string& path);
  bool OpenTable();
  bool Close();
  bool IsOpen() const;
  bool HasMsn() const;
  const std::string& GetPath() const { return m_szPath; }

  long GetRecordCount();
  // -1 not open, 0 empty, else the record number of the first row in date order.
  long ReadFirst(CChargeRecord& rec);
  // 0 when not open or past the last row, else the next row's record number.
  long ReadNext(CChargeRecord& rec);
  // 1 when record n exists and was read, else 0.
  long ReadRecordNo(long n, CChargeRecord& rec);
  // 0 when written.
  int AppendRecord(const CChargeRecord& rec, bool keepOpen = false);
  int WriteRecord(const CChargeRecord& rec);
  bool DeleteAll();
  // 0 written, 1 the file or the table cannot be opened, 2 write error.
  int ExportText(const std::string& path, char separator);
  // Rows copied into the current layout (0 when nothing was done).
  long Upgrade();

  std::string GetChargeText(uint32_t units, bool withCurrency) const;
  std::string FormatDuration(uint32_t seconds) const;
  int GetScoreYear();
  void SetUnitPrice(float price);
  float GetUnitPrice() const;
  CDbField& GetField(int i);
  void ClearCurrent();
  CChargeRecord GetCurrent() const;

  // The charge-score block (byte 33 year mod 100, byte 34 month). Lock it
  // with ScoreLock while copying in or out.
  uint8_t* GetScoreBlock() { return m_ScoreBlock; }
  std::recursive_mutex& ScoreLock() { return m_Lock; }

  static void SetFormats(const ChargeFormats& formats);
  static void ResetFormats();
  static ChargeFormats GetFormats();

  // The device object's charge record (reader thread); appended as by
  // AppendRecord without keepOpen.
  void AppendRecord(const devicelink::ChargeEntry& entry) override;

 private:
  enum { kDatum, kSlot, kNummer, kDauer, kEinh, kMsn, kFieldCount };

  bool OpenTableLocked();
  bool CloseLocked();
  bool Reopen(char mode);
  bool RebuildIndex();
  int BindFields();
  void ReadCurrent(CChargeRecord& rec);
  std::time_t LocalTime(std::tm tm);
  int WriteRecordLocked(const CChargeRecord& rec);
  void ResetError();

  mutable std::recursive_mutex m_Lock;
  uint8_t m_ScoreBlock[kScoreBlockSize];
  std::string m_szPath;
  bool m_bOpen = false;
  bool m_bHasMsn = false;
  // The last hour that mktime turned into a time: rows come in date order, so
  // most rows share it (mktime itself looks up the time zone on every call).
  struct HourTime {
    int year = -1, mon = -1, mday = -1, hour = -1;
    std::time_t start = 0;
  } m_LastHour;
  CChargeRecord m_Current;
  bool m_bIndexOk = false;
  float m_fUnitPrice = 0.0f;
  Code4& m_Code;
  Data4* m_pData = nullptr;
  Index4* m_pIndex = nullptr;
  CDbField m_Fields[kFieldCount];
};

// Helpers both tables share.
namespace tablefiles {
// The path with `infix` inserted before its last 4 characters
// ("Charges.dbf" + "new" -> "Chargesnew.dbf").
std::string WithInfix(const std::string& path, const char* infix);
// The production index of a table path (".dbf" -> ".mdx").
std::string IndexPath(const std::string& path);
// Puts the complete new table `fresh` in place of `table`: the previous
// backup (infix "old") is removed, the table and its index are moved to the
// backup names, the new table is moved into place and its index removed (the
// next open builds the index). Every step is checked; on a failure the old
// table is put back and false returned.
bool ReplaceWithNew(const std::string& table, const std::string& fresh);
// Removes a table and its index (a leftover copy of an interrupted upgrade).
void RemoveTable(const std::string& table);
// Opens `path` with the access mode under the engine's open lock.
Data4* OpenWithMode(Code4& code, const std::string& path, char mode);

// A table held open with its production index and its bound fields.
struct TableHandle {
  Code4& code;
  Data4*& data;
  Index4*& index;
  CDbField* fields;
  size_t field_count;
  const std::string& path;
};
// Closes the table (its fields unbound) and opens it again in `mode`; the
// engine's error is cleared when that fails.
bool Reopen(const TableHandle& table, char mode);
// Builds the production index anew (exclusive open, create, shared open) and
// opens it.
bool RebuildIndex(const TableHandle& table, const Tag4Info* tags);
}  // namespace tablefiles
