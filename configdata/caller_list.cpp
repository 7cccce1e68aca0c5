/*
 * Stores incoming calls in a dBASE table and reads them back in the order of its T_DATUM tag. The
 * methods ending in Locked do the work under a lock the caller already holds, and EnsureOpenLocked
 * opens the table on demand from the stored path. Opening also creates a missing table and
 * rebuilds an unusable index. ReadFirst and ReadNext share the table's current position, so a walk
 * starts with ReadFirst. The engine object is shared with another list, which is why its error
 * state is cleared after table operations.
 */
#include "configdata/caller_list.h"

#include <cstdio>
#include <cstring>

#include "platform/output.h"
#include "platform/safe_time.h"

namespace {

using platform::dbase::kErrIndex;
using platform::dbase::kNoFile;
using platform::dbase::kOk;

// Indexed by the enum kDatum to kMsn, so both must keep the same order.
const char* const kFieldNames[] = {"DATUM", "SLOT", "NUMMER", "ENTG", "MSN"};
// DATUM is 19 wide, exactly the length of "01/02/2004 12/30/15" as WriteRecordLocked formats it.
// MSN matches kMsnLen, and the null entry ends the list.
const Field4Info kCallFields[] = {{"DATUM", 'C', 19, 0}, {"SLOT", 'N', 1, 0}, {"NUMMER", 'C', 30, 0},
                                  {"ENTG", 'N', 1, 0},   {"MSN", 'C', 30, 0}, {nullptr, 0, 0, 0}};
const Tag4Info kCallTags[] = {{"T_DATUM", "DATUM", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// Reads the digits from pos up to the first other character. Nine digits at most keep the int from
// overflowing, and a pos past the end gives 0. In "01/02/2004", pos 3 gives 2.
int PartAt(const std::string& s, size_t pos) {
  int v = 0;
  for (size_t i = pos; i < s.size() && i < pos + 9 && s[i] >= '0' && s[i] <= '9'; ++i)
    v = v * 10 + (s[i] - '0');
  return v;
}

std::time_t SafeTime(std::time_t t) {
  return CSafeTime(t).GetTime();
}

std::time_t SafeTimeFromParts(int year, int month, int day, int hour, int minute, int second) {
  return CSafeTime(year, month, day, hour, minute, second, -1).GetTime();
}

}  // namespace

// ---- CCallRecord ----

CCallRecord::CCallRecord(std::time_t time, uint32_t slot, const std::string& number, uint8_t flag) {
  Clear();
  m_Time = SafeTime(time);
  // Assigned directly, not through SetSlot, which would reduce it to 0 or 1. The upper bits thus
  // survive for GetSlotMsn: 0x21 gives 2.
  m_nSlot = slot;
  m_strNumber = number;
  m_nFlag = flag;
}

CCallRecord::CCallRecord(std::time_t time, uint32_t slot, const std::string& msn, const std::string& number,
                         uint8_t flag) {
  Clear();
  m_Time = SafeTime(time);
  m_nSlot = slot;
  SetMsn(msn);
  m_strNumber = number;
  m_nFlag = flag;
}

void CCallRecord::Clear() {
  // A cleared record carries the current time, not 0.
  m_Time = std::time(nullptr);
  m_nSlot = 0;
  m_nFlag = 0;
  m_strNumber.clear();
  m_szMsn.clear();
}

// ---- CCallDatabase ----

CCallDatabase::CCallDatabase() : m_Code(TableEngine()) {}

CCallDatabase::~CCallDatabase() {
  CCritSecLock hold(m_Lock);
  CloseLocked(false);
}

bool CCallDatabase::IsOpen() const {
  CCritSecLock hold(m_Lock);
  return m_bOpen;
}

bool CCallDatabase::HasMsn() const {
  CCritSecLock hold(m_Lock);
  return m_bHasMsn;
}

const char* CCallDatabase::GetFieldName(int i) {
  // An index out of range falls back to DATUM instead of failing.
  return kFieldNames[(i >= 0 && i < kFieldCount) ? i : kDatum];
}

CDbField CCallDatabase::GetField(int i) const {
  CCritSecLock hold(m_Lock);
  return m_Fields[(i >= 0 && i < kFieldCount) ? i : kDatum];
}

std::string CCallDatabase::GetPath() const {
  CCritSecLock hold(m_Lock);
  return m_szPath;
}

bool CCallDatabase::BindField(int i) {
  CCritSecLock hold(m_Lock);
  if (i < 0 || i >= kFieldCount) return false;
  return m_Fields[i].Bind(m_pData, kFieldNames[i]) == 0;
}

bool CCallDatabase::Reopen(char mode) {
  return tablefiles::Reopen({m_Code, m_pData, m_pIndex, m_Fields, kFieldCount, m_szPath}, mode);
}

bool CCallDatabase::RebuildIndex() {
  return tablefiles::RebuildIndex({m_Code, m_pData, m_pIndex, m_Fields, kFieldCount, m_szPath}, kCallTags);
}

bool CCallDatabase::Open(const std::string& path) {
  CCritSecLock hold(m_Lock);
  return OpenLocked(path);
}

bool CCallDatabase::OpenLocked(const std::string& path) {
  // Before a path has been set, EnsureOpenLocked ends here with false.
  if (path.empty()) return false;
  CloseLocked(false);
  // Kept before the open is tried, so that a later EnsureOpenLocked can try the same path again.
  // That method passes m_szPath itself, for which the assignment changes nothing.
  m_szPath = path;
  m_pData = tablefiles::OpenWithMode(m_Code, m_szPath, Code4::kAccessShared);
  if (m_pData == nullptr) {
    // The code must be fetched before ResetError clears it.
    int rc = code4lastError(&m_Code);
    ResetError();
    // Only a missing file leads to a new table; after other errors an existing one is left alone.
    if (rc != kNoFile) return false;
    m_pData = tablefiles::CreateExclusive(m_Code, m_szPath, kCallFields, kCallTags);
    if (m_pData == nullptr) {
      ResetError();
      return false;
    }
    m_bHasMsn = true;
    // The table was created for exclusive use and is reopened shared for normal work.
    if (!Reopen(Code4::kAccessShared)) return false;
  }
  auto fail = [this] {
    // Clang's thread-safety analysis looks at a lambda on its own, so the lock held by the
    // enclosing method is asserted again.
    m_Lock.AssertHeld();
    CloseLocked(false);
    ResetError();
    return false;
  };
  // The fields DATUM to ENTG are required. A table without MSN still opens, with m_bHasMsn false.
  for (int i = kDatum; i <= kEntg; ++i)
    if (m_Fields[i].Bind(m_pData, kFieldNames[i]) != 0) return fail();
  m_bHasMsn = m_Fields[kMsn].Bind(m_pData, kFieldNames[kMsn]) == 0;
  m_pIndex = i4open(m_pData, nullptr);
  if (m_pIndex == nullptr) {
    int rc = code4lastError(&m_Code);
    ResetError();
    // Only an index error leads to a rebuild at this point; after other errors the tag lookup
    // below decides.
    if (rc == kErrIndex && !RebuildIndex()) return fail();
  }
  Tag4* tag = i4tag(m_pIndex, "T_DATUM");
  // A filter on the tag would hide rows from d4top and d4skip, so a filtered tag is treated like a
  // missing one and rebuilt from kCallTags, which has no filter.
  if (tag == nullptr || t4filter(tag)[0] != '\0') {
    if (!RebuildIndex()) return fail();
    tag = i4tag(m_pIndex, "T_DATUM");
    if (tag == nullptr) return fail();
  }
  // From here on d4top and d4skip follow T_DATUM instead of the physical row order.
  d4tagSelect(m_pData, tag);
  bool main_fields = true;
  for (int i = kDatum; i <= kEntg; ++i)
    main_fields = m_Fields[i].Bind(m_pData, kFieldNames[i]) == 0 && main_fields;
  m_bHasMsn = m_Fields[kMsn].Bind(m_pData, kFieldNames[kMsn]) == 0;
  d4top(m_pData);
  d4unlock(m_pData);
  ResetError();
  m_bOpen = main_fields;
  return m_bOpen;
}

bool CCallDatabase::EnsureOpen() {
  CCritSecLock hold(m_Lock);
  return EnsureOpenLocked();
}

bool CCallDatabase::EnsureOpenLocked() {
  return m_bOpen || OpenLocked(m_szPath);
}

bool CCallDatabase::Close(bool pack) {
  CCritSecLock hold(m_Lock);
  return CloseLocked(pack);
}

// Succeeds at once when no table is held. If d4close fails, the pointers and m_bOpen stay as they
// were, so the close can be tried again.
bool CCallDatabase::CloseLocked(bool pack) {
  if (m_pData == nullptr) {
    m_bOpen = false;
    return true;
  }
  if (pack) {
    // Removes the rows marked as deleted. A failed pack does not stop the close or change its
    // result.
    d4pack(m_pData);
    ResetError();
  }
  if (d4close(m_pData) != kOk) {
    ResetError();
    return false;
  }
  m_pData = nullptr;
  m_pIndex = nullptr;
  // The bindings refer to the table just closed and must not outlive it.
  for (auto& f : m_Fields) f.Unbind();
  m_bOpen = false;
  return true;
}

void CCallDatabase::ReadCurrent(CCallRecord& record) {
  std::string datum = m_Fields[kDatum].GetText();
  // Stands in when DATUM is too short to hold a time.
  std::time_t t = SafeTimeFromParts(2002, 1, 1, 12, 0, 0);
  // More than 14 characters means that the minutes at index 14 are present.
  if (datum.size() > 14) {
    // A '/' at index 2 means day first: "01/02/2004 12/30/15" is 1 February 2004, 12:30:15.
    // Otherwise the year leads: "2004/02/01 12/30" is the same day at 12:30, with the seconds set
    // to 0.
    if (datum[2] != '/') {
      t = SafeTimeFromParts(PartAt(datum, 0), PartAt(datum, 5), PartAt(datum, 8), PartAt(datum, 11),
                            PartAt(datum, 14), 0);
    } else {
      t = SafeTimeFromParts(PartAt(datum, 6), PartAt(datum, 3), PartAt(datum, 0), PartAt(datum, 11),
                            PartAt(datum, 14), PartAt(datum, 17));
    }
  }
  record.SetTime(t);
  record.SetSlot(static_cast<uint32_t>(m_Fields[kSlot].GetInt()));
  record.SetNumber(m_Fields[kNummer].GetText());
  // Set to empty without an MSN column, because callers reuse the record and would otherwise see
  // the previous row's MSN.
  record.SetMsn(m_bHasMsn ? m_Fields[kMsn].GetText() : std::string());
  record.SetFlag(m_Fields[kEntg].GetInt() != 0 ? 1 : 0);
  ResetError();
}

int CCallDatabase::WriteRecord(const CCallRecord& record) {
  CCritSecLock hold(m_Lock);
  return WriteRecordLocked(record);
}

int CCallDatabase::WriteRecordLocked(const CCallRecord& record) {
  // Unlike AddRecord, this does not open the table; a closed one gives -1.
  if (m_pData == nullptr || !m_bOpen) return -1;
  d4appendStart(m_pData, 0);
  std::time_t t = record.GetTime();
  std::tm tm{};
  char datum[40] = "";
  // If the time cannot be converted, datum stays empty and the row is still written.
  if (localtime_r(&t, &tm) != nullptr) std::strftime(datum, sizeof datum, "%d/%m/%Y %H/%M/%S", &tm);
  m_Fields[kDatum].SetText(datum);
  m_Fields[kSlot].SetInt(static_cast<long>(record.GetSlot()));
  m_Fields[kNummer].SetText(record.GetNumber());
  m_Fields[kEntg].SetInt(record.GetFlag() != 0 ? 1 : 0);
  if (m_bHasMsn) m_Fields[kMsn].SetText(record.GetMsn());
  int rc = d4append(m_pData);
  // Flushed at once so that the row does not wait in the engine's buffers. After a good append,
  // the flush decides the result.
  if (rc == kOk) rc = d4flush(m_pData);
  ResetError();
  return rc;
}

bool CCallDatabase::AddRecord(const CCallRecord& record) {
  CCritSecLock hold(m_Lock);
  bool was_open = m_bOpen;
  if (!EnsureOpenLocked()) return false;
  // A table opened just for this row is closed again, and no reader's position needs to be
  // preserved.
  if (!was_open) {
    const bool ok = WriteRecordLocked(record) == kOk;
    CloseLocked(false);
    return ok;
  }
  // A reader that has the table open keeps its place.
  const bool ok = tablefiles::AppendKeepingPlace(m_pData, [&] {
                    m_Lock.AssertHeld();
                    return WriteRecordLocked(record);
                  }) == kOk;
  ResetError();
  return ok;
}

void CCallDatabase::AddRecord(const devicelink::CallerEntry& e) {
  // The interface returns nothing, so a failed append goes unreported here.
  AddRecord(CCallRecord(static_cast<std::time_t>(e.time), e.port, e.msnText, e.number, e.flag));
}

long CCallDatabase::GetRecordCount() {
  CCritSecLock hold(m_Lock);
  bool was_open = m_bOpen;
  if (!EnsureOpenLocked()) return 0;
  long n = d4recCountDo(m_pData);
  ResetError();
  if (!was_open) CloseLocked(false);
  // The result 0 can mean an empty table, one that could not be opened or a failed count.
  return n < 0 ? 0 : n;
}

long CCallDatabase::ReadFirst(CCallRecord& record) {
  CCritSecLock hold(m_Lock);
  if (!EnsureOpenLocked()) return 0;
  int rc = d4top(m_pData);
  d4unlock(m_pData);
  ResetError();
  if (rc != kOk) return 0;
  ReadCurrent(record);
  // Record numbers start at 1, which leaves 0 free for "no row". The table stays open so that
  // ReadNext can go on from here.
  return d4recNoLow(m_pData);
}

long CCallDatabase::ReadNext(CCallRecord& record) {
  CCritSecLock hold(m_Lock);
  if (!EnsureOpenLocked()) return 0;
  // Moves on from the current position. If the table had to be opened first, that position is the
  // first row, so this call returns the second.
  int rc = d4skip(m_pData, 1);
  d4unlock(m_pData);
  ResetError();
  if (rc != kOk) return 0;
  ReadCurrent(record);
  return d4recNoLow(m_pData);
}

bool CCallDatabase::DeleteAll() {
  CCritSecLock hold(m_Lock);
  if (!EnsureOpenLocked()) return false;
  for (int rc = d4top(m_pData); rc == kOk; rc = d4skip(m_pData, 1)) {
    d4delete(m_pData);
    // Released row by row, so that locks do not pile up over a long table.
    d4unlock(m_pData);
  }
  ResetError();
  // A pack that fails leaves every row in the table (marked, but still read
  // back): that is no success.
  const bool packed = d4pack(m_pData) == kOk;
  ResetError();
  // CloseLocked stands first so that the table is closed even when the pack failed.
  return CloseLocked(false) && packed;
}

bool CCallDatabase::IsCurrentFormat() {
  CCritSecLock hold(m_Lock);
  // A table that cannot be opened, or is empty, counts as current, as there is nothing to convert.
  if (!EnsureOpenLocked()) return true;
  if (!m_bHasMsn) return false;
  if (d4top(m_pData) != kOk) {
    ResetError();
    CloseLocked(false);
    return true;
  }
  d4unlock(m_pData);
  ResetError();
  // The first row alone is judged and stands for the whole table.
  std::string datum = m_Fields[kDatum].GetText();
  // The current form is day first ("01/02/2004 ..."); the old year-first form
  // has its first '/' at index 4, an unpadded day one at index 3.
  return !((datum.size() > 3 && datum[3] == '/') || (datum.size() > 4 && datum[4] == '/'));
}

long CCallDatabase::Upgrade() {
  CCritSecLock hold(m_Lock);
  if (!EnsureOpenLocked()) return 0;
  CCallDatabase fresh;
  // The Locked methods of fresh require its own lock, although no other thread can reach this
  // local object.
  CCritSecLock fresh_hold(fresh.m_Lock);
  const long copied = tablefiles::UpgradeTable(m_Code, m_pData, m_szPath, kProgressUpgrade,
                                               {[&](const std::string& path) {
                                                  fresh.m_Lock.AssertHeld();
                                                  // A target without an MSN column is refused, since
                                                  // the copy would lose that field.
                                                  return fresh.OpenLocked(path) && fresh.m_bHasMsn;
                                                },
                                                [&] {
                                                  m_Lock.AssertHeld();
                                                  fresh.m_Lock.AssertHeld();
                                                  CCallRecord record;
                                                  ReadCurrent(record);
                                                  // Reading accepts both date forms and writing
                                                  // produces one, so the copy itself converts:
                                                  // "2004/02/01 12/30" becomes "01/02/2004 12/30/00".
                                                  return fresh.WriteRecordLocked(record) == kOk;
                                                },
                                                [&] {
                                                  fresh.m_Lock.AssertHeld();
                                                  return fresh.CloseLocked(false);
                                                },
                                                [&] {
                                                  m_Lock.AssertHeld();
                                                  return CloseLocked(false);
                                                }});
  if (copied < 0) return 0;
  // The callbacks may have closed this object's table, so it is opened again under its own path.
  OpenLocked(m_szPath);
  return copied;
}
