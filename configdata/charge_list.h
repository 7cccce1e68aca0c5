// The call data: one row per charged call the device reports, kept in the
// charges table "Charges.dbf" (tag "T_DATE" on DATUM) with its production
// index, exported as text, and formatted for the call-data pages.
//
// One CChargeList lives for the whole run. The device link appends from its
// reader thread (through devicelink::IChargeSink) while the pages read, delete and export
// on the UI thread: one lock (recursive: Open upgrades inside it) guards every
// member, and every member function takes it, so each call is atomic. An append does not move the position of
// a reader that has the table open. Texts are Windows-1252; the table holds them as CP850.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "devicelink/device_object_sinks.h"
#include "platform/dbase/d4.h"
#include "platform/dbase/table_files.h"
#include "platform/win_sync.h"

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
  std::string GetPath() const;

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
  // A copy of field i (its binding and last text).
  CDbField GetField(int i) const;
  void ClearCurrent();
  CChargeRecord GetCurrent() const;

  // The charge-score block (byte 33 year mod 100, byte 34 month), copied out
  // and in whole.
  std::array<uint8_t, kScoreBlockSize> GetScoreBlock() const;
  void SetScoreBlock(const std::array<uint8_t, kScoreBlockSize>& block);

  static void SetFormats(const ChargeFormats& formats);
  static void ResetFormats();
  static ChargeFormats GetFormats();

  // The device object's charge record (reader thread); appended as by
  // AppendRecord without keepOpen.
  void AppendRecord(const devicelink::ChargeEntry& entry) override;

 private:
  enum { kDatum, kSlot, kNummer, kDauer, kEinh, kMsn, kFieldCount };

  bool OpenTableLocked() REQUIRES(m_Lock);
  bool CloseLocked() REQUIRES(m_Lock);
  bool Reopen(char mode) REQUIRES(m_Lock);
  bool RebuildIndex() REQUIRES(m_Lock);
  int BindFields() REQUIRES(m_Lock);
  void ReadCurrent(CChargeRecord& rec) REQUIRES(m_Lock);
  std::time_t LocalTime(std::tm tm) REQUIRES(m_Lock);
  int WriteRecordLocked(const CChargeRecord& rec) REQUIRES(m_Lock);
  void ResetError();

  mutable CCritSec m_Lock;
  uint8_t m_ScoreBlock[kScoreBlockSize] GUARDED_BY(m_Lock);
  std::string m_szPath GUARDED_BY(m_Lock);
  bool m_bOpen GUARDED_BY(m_Lock) = false;
  bool m_bHasMsn GUARDED_BY(m_Lock) = false;
  // The last hour that mktime turned into a time: rows come in date order, so
  // most rows share it (mktime itself looks up the time zone on every call).
  struct HourTime {
    int year = -1, mon = -1, mday = -1, hour = -1;
    std::time_t start = 0;
  } m_LastHour GUARDED_BY(m_Lock);
  CChargeRecord m_Current GUARDED_BY(m_Lock);
  bool m_bIndexOk GUARDED_BY(m_Lock) = false;
  float m_fUnitPrice GUARDED_BY(m_Lock) = 0.0f;
  Code4& m_Code;  // the process's table engine, shared by both lists
  Data4* m_pData GUARDED_BY(m_Lock) = nullptr;
  Index4* m_pIndex GUARDED_BY(m_Lock) = nullptr;
  CDbField m_Fields[kFieldCount] GUARDED_BY(m_Lock);
};
