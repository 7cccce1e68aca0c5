// The caller list ("Anruferliste"): one row per incoming call the device
// reports, kept in the caller table "Inccall.dbf" (tag "T_DATUM" on DATUM)
// with its production index.
//
// One CCallDatabase lives for the whole run. The device link appends from its
// reader thread (AddRecord, also through devicelink::ICallerSink) while the caller-list and
// more-features pages read, count and delete on the UI thread: one lock
// (recursive, as the charge list's) guards every member, and every member
// function takes it. An append does not move a reader's position
// and closes the table only when it opened it. Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "configdata/charge_list.h"
#include "devicelink/device_object_sinks.h"
#include "platform/dbase/d4.h"
#include "platform/win_sync.h"

class CCallRecord {
 public:
  static constexpr size_t kMsnLen = 30;

  CCallRecord() { Clear(); }
  // From a port status; the time is normalised, the MSN empty.
  CCallRecord(std::time_t time, uint32_t slot, const std::string& number, uint8_t flag);
  // From a charge indication; the time is normalised.
  CCallRecord(std::time_t time, uint32_t slot, const std::string& msn, const std::string& number,
              uint8_t flag);

  void Clear();
  // Stores 1 for any non-zero value, else 0.
  void SetSlot(uint32_t value) { m_nSlot = value != 0 ? 1 : 0; }
  uint32_t GetSlot() const { return m_nSlot; }
  uint32_t GetSlotMsn() const { return m_nSlot >> 4; }
  void SetMsn(const std::string& msn) { m_szMsn = msn.substr(0, kMsnLen); }
  const std::string& GetMsn() const { return m_szMsn; }
  void SetFlag(uint8_t flag) { m_nFlag = flag; }
  uint8_t GetFlag() const { return m_nFlag; }
  void SetNumber(const std::string& number) { m_strNumber = number; }
  const std::string& GetNumber() const { return m_strNumber; }
  void SetTime(std::time_t t) { m_Time = t; }
  std::time_t GetTime() const { return m_Time; }
  bool IsSameTime(std::time_t t) const { return m_Time == t; }

 private:
  uint8_t m_nFlag = 0;
  uint32_t m_nSlot = 0;
  std::time_t m_Time = 0;
  std::string m_strNumber;
  std::string m_szMsn;
};

class CCallDatabase : public devicelink::ICallerSink {
 public:
  static constexpr unsigned kProgressUpgrade = 60081;

  CCallDatabase();
  ~CCallDatabase() override;
  CCallDatabase(const CCallDatabase&) = delete;
  CCallDatabase& operator=(const CCallDatabase&) = delete;

  bool Open(const std::string& path);
  bool EnsureOpen();
  bool Close(bool pack);
  bool IsOpen() const;
  bool HasMsn() const;
  std::string GetPath() const;

  bool AddRecord(const CCallRecord& record);
  int WriteRecord(const CCallRecord& record);
  long GetRecordCount();
  // 0 when empty, else the first row in date order and its record number.
  long ReadFirst(CCallRecord& record);
  // 0 past the last row, else the next row and its record number.
  long ReadNext(CCallRecord& record);
  bool DeleteAll();
  bool IsCurrentFormat();
  // Rows copied into the current layout (0 when nothing was done).
  long Upgrade();

  // A copy of field i (its binding and last text).
  CDbField GetField(int i) const;
  static const char* GetFieldName(int i);
  bool BindField(int i);

  // The device object's caller record (reader thread); added as by AddRecord.
  void AddRecord(const devicelink::CallerEntry& entry) override;

 private:
  enum { kDatum, kSlot, kNummer, kEntg, kMsn, kFieldCount };

  bool OpenLocked(const std::string& path) REQUIRES(m_Lock);
  bool EnsureOpenLocked() REQUIRES(m_Lock);
  bool CloseLocked(bool pack) REQUIRES(m_Lock);
  bool Reopen(char mode) REQUIRES(m_Lock);
  bool RebuildIndex() REQUIRES(m_Lock);
  void ReadCurrent(CCallRecord& record) REQUIRES(m_Lock);
  int WriteRecordLocked(const CCallRecord& record) REQUIRES(m_Lock);
  void ResetError() { code4clearError(&m_Code); }

  mutable CCritSec m_Lock;
  std::string m_szPath GUARDED_BY(m_Lock);
  bool m_bOpen GUARDED_BY(m_Lock) = false;
  Code4& m_Code;  // the process's table engine, shared by both lists
  Data4* m_pData GUARDED_BY(m_Lock) = nullptr;
  Index4* m_pIndex GUARDED_BY(m_Lock) = nullptr;
  CDbField m_Fields[kFieldCount] GUARDED_BY(m_Lock);
  bool m_bHasMsn GUARDED_BY(m_Lock) = false;
};
