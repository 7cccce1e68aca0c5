/*
 * Stores charged calls in a dBASE table, reads them back in date order and turns them into text
 * for display and export. Table work runs under m_Lock, in private helpers that expect it held.
 * OpenTableLocked creates, repairs and binds the table; ReadCurrent and WriteRecordLocked rely on
 * those bindings to convert between a row and a CChargeRecord. Texts take their formats from
 * GetFormats, which has a lock of its own. Upgrade copies a table of the old layout row by row
 * through a second CChargeList.
 */
#include "configdata/charge_list.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/system_info.h"

namespace {

using platform::dbase::kErrIndex;
using platform::dbase::kNoFile;
using platform::dbase::kOk;

// The order must match the enum kDatum to kMsn, because BindFields uses the enum value as the
// index here.
const char* const kFieldNames[] = {"DATUM", "SLOT", "NUMMER", "DAUER", "EINH", "MSN"};
// Layout of a newly created table; the entry with a null name ends it. DATUM's 16 characters are
// just enough for a date such as "2004/06/05 12/30", and NUMMER is as wide as kNumberLen.
const Field4Info kChargeFields[] = {{"DATUM", 'C', 16, 0}, {"SLOT", 'N', 1, 0}, {"NUMMER", 'C', 30, 0},
                                    {"DAUER", 'N', 6, 0},  {"EINH", 'N', 6, 0}, {"MSN", 'C', 32, 0},
                                    {nullptr, 0, 0, 0}};
// The tag sorts DATUM as text, which is date order only because WriteRecordLocked puts the year
// first, then month, day, hour and minute.
const Tag4Info kChargeTags[] = {{"T_DATE", "DATUM", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// The formats SetFormats gave; any thread may set or read them.
struct FormatsOverride {
  platform::Mutex lock;
  ChargeFormats formats GUARDED_BY(lock);
  bool set GUARDED_BY(lock) = false;  // SetFormats overrides the environment object
};

// A function-local static is built on first use, and C++ makes that construction thread-safe, so
// SetFormats may run before any list exists.
FormatsOverride& Override() {
  static FormatsOverride o;
  return o;
}

std::string DefaultTime(std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return "";
  char buf[64];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

// Used when no formatMoney is given. The separator is swapped before the symbol is appended, so a
// '.' inside the symbol stays as it is: 1.2 becomes "1,20" and then gets the symbol.
std::string DefaultMoney(double value, const ChargeFormats& f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", value);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = f.moneyDecimalSep;
  return s + " " + f.currencySymbol;
}

// Reads the decimal number at `pos` (digits only; nothing there gives 0).
int PartAt(const std::string& s, size_t pos) {
  int v = 0;
  // At most nine digits are taken, so v never passes 999999999 and fits an int. A position past
  // the end of the text skips the loop and gives 0.
  for (size_t i = pos; i < s.size() && i < pos + 9 && s[i] >= '0' && s[i] <= '9'; ++i)
    v = v * 10 + (s[i] - '0');
  return v;
}

}  // namespace

// ---- shared helpers ----

std::string FormatHms(const std::string& format, long hours, long minutes, long seconds) {
  // Each "%ld" uses up the next of these values: "%01ld:%02ld:%02ld" with 1, 2 and 5 gives
  // "1:02:05".
  const long values[3] = {hours, minutes, seconds};
  int next = 0;
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    bool zero = false;
    if (j < format.size() && format[j] == '0') {
      zero = true;
      ++j;
    }
    int width = 0;
    // Reading stops once the width reaches 20, so it is at most 199 (19, then a 9); snprintf cuts
    // a longer result to what buf holds.
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 20)
      width = width * 10 + (format[j++] - '0');
    if (j + 1 < format.size() && format[j] == 'l' && format[j + 1] == 'd' && next < 3) {
      char buf[48];
      long v = values[next++];
      std::snprintf(buf, sizeof buf, zero ? "%0*ld" : "%*ld", width, v);
      out += buf;
      i = j + 1;
    } else {
      // An unknown conversion, or a fourth "%ld", is not an error: only the '%' is copied here and
      // the loop goes on with the next character, so "%d" comes out as "%d".
      out += format[i];
    }
  }
  return out;
}

// ---- CChargeRecord ----

CChargeRecord::CChargeRecord(uint32_t slot, uint32_t units, uint32_t duration) {
  // Clear sets the start time to now, and this constructor leaves it so; the other one replaces it
  // with the given start.
  Clear();
  m_nSlot = slot;
  m_nUnits = units;
  m_nDuration = duration;
}

CChargeRecord::CChargeRecord(const std::string& msn, const std::string& number, uint32_t, uint32_t slot,
                             uint32_t units, uint32_t duration, std::time_t start) {
  Clear();
  SetMsn(msn);
  SetNumber(number);
  m_nSlot = slot;
  m_nUnits = units;
  m_nDuration = duration;
  m_StartTime = start;
}

void CChargeRecord::Clear() {
  m_nDuration = m_nSlot = m_nUnits = 0;
  m_StartTime = std::time(nullptr);
  m_szNumber.clear();
  m_szMsn.clear();
}

void CChargeRecord::SetNumber(const std::string& number) {
  std::string s = number.substr(0, kNumberLen);
  // Starting at 1 keeps a leading '#', and the test on the previous character keeps a run such as
  // "##" at the start together.
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '#' && s[i - 1] != '#') {
      s.resize(i);
      break;
    }
  }
  m_szNumber = s;
}

std::string CChargeRecord::FormatDuration(const char* format) const {
  std::string f = format != nullptr ? std::string(format) : CChargeList::GetFormats().durationFormat;
  long s = static_cast<long>(m_nDuration);
  // 3725 seconds split into 3725 / 3600 = 1 hour, 125 / 60 = 2 minutes and 5 seconds.
  return FormatHms(f, s / 3600, s % 3600 / 60, s % 60);
}

// ---- CChargeList ----

void CChargeList::SetFormats(const ChargeFormats& formats) {
  FormatsOverride& o = Override();
  platform::MutexLock hold(o.lock);
  o.formats = formats;
  o.set = true;
}

void CChargeList::ResetFormats() {
  FormatsOverride& o = Override();
  platform::MutexLock hold(o.lock);
  // The stored formats go back to the defaults as well, because GetFormats starts from them even
  // when set is false.
  o.formats = ChargeFormats();
  o.set = false;
}

ChargeFormats CChargeList::GetFormats() {
  FormatsOverride& o = Override();
  platform::MutexLock hold(o.lock);
  ChargeFormats f = o.formats;
  const CSystemInfo* env = gpSystemInfo;
  // Formats given by SetFormats win as a whole: nothing from the environment is mixed in.
  // Otherwise each empty or zero environment value leaves the default in place.
  if (!o.set && env != nullptr) {
    if (!env->GetDurationFormat().empty()) f.durationFormat = env->GetDurationFormat();
    if (!env->GetCurrencySymbol().empty()) f.currencySymbol = env->GetCurrencySymbol();
    if (env->GetMoneyDecimalSep() != 0) f.moneyDecimalSep = env->GetMoneyDecimalSep();
    // Both functions keep the bare pointer, so the environment object must outlive every copy of
    // the returned formats.
    f.formatTime = [env](std::time_t t) { return env->FormatTime(t, true); };
    f.formatMoney = [env](double v) { return env->FormatMoney(v); };
  }
  return f;
}

CChargeList::CChargeList() : m_Code(TableEngine()) {
  CCritSecLock hold(m_Lock);
  std::memset(m_ScoreBlock, 0, sizeof m_ScoreBlock);
  // 'F' in the year byte means that no year is stored yet; GetScoreYear replaces it with the
  // current one.
  m_ScoreBlock[33] = 'F';
  m_ScoreBlock[34] = 1;
}

CChargeList::~CChargeList() {
  CCritSecLock hold(m_Lock);
  CloseLocked();
  // CloseLocked keeps m_pData when d4close fails, so the handle gets a second try here.
  if (m_pData != nullptr) {
    d4close(m_pData);
    m_pData = nullptr;
  }
}

void CChargeList::ResetError() {
  // The engine is shared with another list, so an error left in it would outlast the call that
  // caused it. Callers that need the code read it with code4lastError before this.
  code4clearError(&m_Code);
}

bool CChargeList::IsOpen() const {
  CCritSecLock hold(m_Lock);
  return m_bOpen;
}

bool CChargeList::HasMsn() const {
  CCritSecLock hold(m_Lock);
  return m_bHasMsn;
}

bool CChargeList::Open(const std::string& path) {
  CCritSecLock hold(m_Lock);
  // An open list keeps its table and ignores the new path; Close must come first to switch.
  if (m_bOpen) return true;
  m_szPath = path;
  bool ok = OpenTableLocked();
  if (ok && !m_bHasMsn) {
    // Upgrade takes m_Lock again, which the recursive lock allows. The table is opened afresh
    // afterwards, since Upgrade may have closed it.
    Upgrade();
    ok = OpenTableLocked();
  }
  return ok;
}

bool CChargeList::OpenTable() {
  CCritSecLock hold(m_Lock);
  return OpenTableLocked();
}

int CChargeList::BindFields() {
  int sum = 0;
  // Bind gives 0 on success, so the sum counts the required fields that are missing. MSN is bound
  // apart and only sets m_bHasMsn, so a table without that column still opens.
  for (int i = kDatum; i <= kEinh; ++i) sum += m_Fields[i].Bind(m_pData, kFieldNames[i]) != 0 ? 1 : 0;
  m_bHasMsn = m_Fields[kMsn].Bind(m_pData, kFieldNames[kMsn]) == 0;
  return sum;
}

bool CChargeList::Reopen(char mode) {
  return tablefiles::Reopen({m_Code, m_pData, m_pIndex, m_Fields, kFieldCount, m_szPath}, mode);
}

bool CChargeList::RebuildIndex() {
  return tablefiles::RebuildIndex({m_Code, m_pData, m_pIndex, m_Fields, kFieldCount, m_szPath}, kChargeTags);
}

bool CChargeList::OpenTableLocked() {
  if (m_bOpen) return true;
  m_bIndexOk = false;
  // A handle can be left over while m_bOpen is false, for example when the last bind below failed;
  // it is closed before a new one is opened.
  if (m_pData != nullptr) {
    d4close(m_pData);
    m_pData = nullptr;
  }
  m_pIndex = nullptr;
  m_pData = tablefiles::OpenWithMode(m_Code, m_szPath, Code4::kAccessShared);
  if (m_pData == nullptr) {
    int rc = code4lastError(&m_Code);
    ResetError();
    // Only a missing file leads to a new table. Any other error, such as a file that cannot be
    // shared, must not end in creating one over existing data.
    if (rc != kNoFile) return false;
    m_pData = tablefiles::CreateExclusive(m_Code, m_szPath, kChargeFields, nullptr);
    if (m_pData == nullptr || i4create(m_pData, nullptr, kChargeTags) == nullptr) {
      ResetError();
      if (m_pData != nullptr) d4close(m_pData);
      m_pData = nullptr;
      return false;
    }
    m_bHasMsn = true;
    // Creation needed exclusive access; from here on the new table is used in shared mode like an
    // existing one.
    if (!Reopen(Code4::kAccessShared)) return false;
  }
  // Undoes a half-finished open, so that no field stays bound to a closed table. m_bOpen is still
  // false at this point. AssertHeld tells the thread-safety analysis about the lock, which it does
  // not carry into a lambda.
  auto fail = [this] {
    m_Lock.AssertHeld();
    d4close(m_pData);
    m_pData = nullptr;
    m_pIndex = nullptr;
    for (auto& f : m_Fields) f.Unbind();
    m_Current.Clear();
    ResetError();
    return false;
  };
  if (BindFields() != 0) return fail();
  m_pIndex = i4open(m_pData, nullptr);
  if (m_pIndex == nullptr) {
    int rc = code4lastError(&m_Code);
    ResetError();
    if (rc == kErrIndex) {
      std::string index = tablefiles::IndexPath(m_szPath);
      // A damaged index holds nothing that the table lacks, so it is deleted and then handled like
      // a missing one: the kNoFile below leads to RebuildIndex.
      std::remove(index.c_str());
      platform::TraceLog("L\xf6sche fehlerhafte Indexdatei %s\n", index.c_str());
      rc = kNoFile;
    }
    if (rc != kNoFile || !RebuildIndex()) return fail();
  }
  m_bIndexOk = true;
  Tag4* tag = i4tag(m_pIndex, "T_DATE");
  // A tag with a filter expression would leave rows out of every read, so it is rebuilt just like
  // a missing tag.
  if (tag == nullptr || t4filter(tag)[0] != '\0') {
    if (!RebuildIndex()) return fail();
    tag = i4tag(m_pIndex, "T_DATE");
    if (tag == nullptr) return fail();
  }
  d4tagSelect(m_pData, tag);
  // This bind decides m_bOpen, yet the function returns true either way; callers that go on to
  // read check m_bOpen too.
  m_bOpen = BindFields() == 0;
  if (d4top(m_pData) != kOk) {
    m_Current.Clear();
  } else {
    ReadCurrent(m_Current);
  }
  ResetError();
  return true;
}

bool CChargeList::Close() {
  CCritSecLock hold(m_Lock);
  return CloseLocked();
}

bool CChargeList::CloseLocked() {
  // Closing a closed list succeeds, so callers need not test first.
  if (m_pData == nullptr) {
    m_bOpen = false;
    return true;
  }
  // On failure the handle, the bindings and m_bOpen all stay as they were, and Close can be called
  // again.
  if (d4close(m_pData) != kOk) {
    ResetError();
    return false;
  }
  m_pData = nullptr;
  m_pIndex = nullptr;
  for (auto& f : m_Fields) f.Unbind();
  m_bOpen = false;
  return true;
}

// mktime of `tm`, from the cached start of its hour when the minutes added
// to it read back as the same local time (always but around a clock change).
std::time_t CChargeList::LocalTime(std::tm tm) {
  HourTime& h = m_LastHour;
  if (tm.tm_min >= 0 && tm.tm_min < 60) {
    if (h.year != tm.tm_year || h.mon != tm.tm_mon || h.mday != tm.tm_mday || h.hour != tm.tm_hour) {
      // The cached start takes its seconds from tm, so callers must pass tm_sec as 0, as
      // ReadCurrent does. mktime changes only this copy; the key keeps the values asked for.
      std::tm start = tm;
      start.tm_min = 0;
      h = {tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, std::mktime(&start)};
    }
    // With 12:00 cached, 12:30 is start + 60 * 30 = start + 1800. If that does not read back as
    // 12:30 on the same day, or the cached mktime gave -1, the full mktime below decides.
    const std::time_t t = h.start + 60 * static_cast<std::time_t>(tm.tm_min);
    std::tm back{};
    if (h.start != -1 && localtime_r(&t, &back) != nullptr && back.tm_year == tm.tm_year &&
        back.tm_mon == tm.tm_mon && back.tm_mday == tm.tm_mday && back.tm_hour == tm.tm_hour &&
        back.tm_min == tm.tm_min)
      return t;
  }
  return std::mktime(&tm);
}

void CChargeList::ReadCurrent(CChargeRecord& rec) {
  std::string datum = m_Fields[kDatum].GetText();
  // With a shorter text the record keeps the start time it came with.
  if (datum.size() > 2) {
    std::tm tm{};
    // Two layouts occur: "2004/06/05 12/30" with the year first, as WriteRecordLocked writes it,
    // and "05/06/2004 12:30" with the day first, known by the '/' at index 2. Hour and minute
    // stand at 11 and 14 in both.
    if (datum[2] != '/') {
      tm.tm_year = PartAt(datum, 0) - 1900;
      tm.tm_mon = PartAt(datum, 5) - 1;
      tm.tm_mday = PartAt(datum, 8);
    } else {
      tm.tm_mday = PartAt(datum, 0);
      tm.tm_mon = PartAt(datum, 3) - 1;
      tm.tm_year = PartAt(datum, 6) - 1900;
    }
    tm.tm_hour = PartAt(datum, 11);
    tm.tm_min = PartAt(datum, 14);
    tm.tm_sec = 0;
    // -1 lets mktime work out whether summer time applies, since the table stores only local time.
    tm.tm_isdst = -1;
    rec.SetStartTime(LocalTime(tm));
  }
  rec.SetSlot(static_cast<uint32_t>(m_Fields[kSlot].GetInt()));
  rec.SetNumber(m_Fields[kNummer].GetText());
  rec.SetDuration(static_cast<uint32_t>(m_Fields[kDauer].GetInt()));
  rec.SetUnits(static_cast<uint32_t>(m_Fields[kEinh].GetInt()));
  if (m_bHasMsn) rec.SetMsn(m_Fields[kMsn].GetText());
  ResetError();
}

long CChargeList::GetRecordCount() {
  CCritSecLock hold(m_Lock);
  bool was_open = m_bOpen;
  if (!OpenTableLocked()) return 0;
  long n = d4recCountDo(m_pData);
  ResetError();
  // A table opened just for counting is closed again; one that was open stays open.
  if (!was_open) CloseLocked();
  return n < 0 ? 0 : n;
}

long CChargeList::ReadFirst(CChargeRecord& rec) {
  CCritSecLock hold(m_Lock);
  // Opens the table if need be and leaves it open, so that ReadNext can go on from this row.
  if (!OpenTableLocked() || !m_bOpen) return -1;
  int rc = d4top(m_pData);
  // Releases the locks of the move, so that other users of the shared table are not held up while
  // the caller works on the row.
  d4unlock(m_pData);
  ResetError();
  if (rc != kOk) return 0;
  ReadCurrent(rec);
  return d4recNoLow(m_pData);
}

long CChargeList::ReadNext(CChargeRecord& rec) {
  CCritSecLock hold(m_Lock);
  // Does not open the table: without a preceding ReadFirst there is no row to go on from.
  if (!m_bOpen) return 0;
  int rc = d4skip(m_pData, 1);
  d4unlock(m_pData);
  ResetError();
  if (rc != kOk) return 0;
  ReadCurrent(rec);
  return d4recNoLow(m_pData);
}

long CChargeList::ReadRecordNo(long n, CChargeRecord& rec) {
  CCritSecLock hold(m_Lock);
  if (!m_bOpen) return 0;
  // n is a record number as ReadFirst and ReadNext return it, not a position in date order.
  int rc = d4goLow(m_pData, n, 1);
  d4unlock(m_pData);
  ResetError();
  if (rc != kOk) return 0;
  ReadCurrent(rec);
  return 1;
}

int CChargeList::WriteRecord(const CChargeRecord& rec) {
  CCritSecLock hold(m_Lock);
  return WriteRecordLocked(rec);
}

int CChargeList::WriteRecordLocked(const CChargeRecord& rec) {
  if (m_pData == nullptr || !m_bOpen) return -1;
  d4appendStart(m_pData, 0);
  std::time_t start = rec.GetStartTime();
  std::tm tm{};
  char datum[32] = "";
  // Seconds are dropped: a call at 12:30:45 is stored as "12/30" and reads back as 12:30:00. If
  // the time cannot be converted, DATUM is stored empty.
  if (localtime_r(&start, &tm) != nullptr) std::strftime(datum, sizeof datum, "%Y/%m/%d %H/%M", &tm);
  m_Fields[kDatum].SetText(datum);
  m_Fields[kSlot].SetInt(static_cast<long>(rec.GetSlot()));
  m_Fields[kNummer].SetText(rec.GetNumber());
  m_Fields[kDauer].SetInt(static_cast<long>(rec.GetDuration()));
  m_Fields[kEinh].SetInt(static_cast<long>(rec.GetUnits()));
  if (m_bHasMsn) m_Fields[kMsn].SetText(rec.GetMsn());
  int rc = d4append(m_pData);
  // Flushing each row brings it to the file at once, even when the table stays open; a failed
  // flush is reported like a failed append.
  if (rc == kOk) rc = d4flush(m_pData);
  ResetError();
  return rc;
}

int CChargeList::AppendRecord(const CChargeRecord& rec, bool keepOpen) {
  CCritSecLock hold(m_Lock);
  // A closed table is opened for this one row and closed again, so appends from the device link do
  // not leave it open.
  if (!keepOpen && !m_bOpen) {
    if (!OpenTableLocked()) return -1;
    const int rc = WriteRecordLocked(rec);
    CloseLocked();
    return rc;
  }
  // With keepOpen the table is not opened here, so a closed one gives -1 from WriteRecordLocked.
  if (m_pData == nullptr) return WriteRecordLocked(rec);
  // A reader that has the table open keeps its place.
  const int rc = tablefiles::AppendKeepingPlace(m_pData, [&] {
    m_Lock.AssertHeld();
    return WriteRecordLocked(rec);
  });
  ResetError();
  return rc;
}

void CChargeList::AppendRecord(const devicelink::ChargeEntry& e) {
  CChargeRecord rec(e.msnText, e.number, 0, e.port, e.units, e.duration, static_cast<std::time_t>(e.time));
  AppendRecord(rec, false);
}

bool CChargeList::DeleteAll() {
  CCritSecLock hold(m_Lock);
  if (!OpenTableLocked()) return false;
  long n = d4recCountDo(m_pData);
  platform::TraceLog("CChargeList::DeleteAll() Anzahl = %ld", n);
  ResetError();
  if (n <= 0) return true;
  // d4delete only marks the rows; d4pack below removes them from the file.
  for (int rc = d4top(m_pData); rc == kOk; rc = d4skip(m_pData, 1)) {
    d4delete(m_pData);
    d4unlock(m_pData);
  }
  ResetError();
  bool ok = d4pack(m_pData) == kOk;
  ResetError();
  CloseLocked();
  return ok;
}

int CChargeList::ExportText(const std::string& path, char separator) {
  CCritSecLock hold(m_Lock);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 1;
  bool was_open = m_bOpen;
  if (!OpenTableLocked() || !m_bOpen) {
    std::fclose(f);
    return 1;
  }
  // Text mode on the original platform: every "\n" is written as CR LF.
  auto put = [f](const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return std::fwrite(out.data(), 1, out.size(), f) == out.size();
  };
  bool ok = put(kExportHeader) && put("\r\n");
  ChargeFormats formats = GetFormats();
  long count = d4recCountDo(m_pData);
  long recno = d4recNoLow(m_pData);
  // A table opened here stands on its first row, while one that was already open is exported from
  // its current row on. With no valid row only the header is written, and that counts as success.
  bool positioned = recno >= 1 && recno <= count;
  if (positioned && was_open) ReadCurrent(m_Current);
  for (int rc = positioned ? kOk : -1; ok && rc == kOk; rc = d4skip(m_pData, 1)) {
    d4unlock(m_pData);
    ReadCurrent(m_Current);
    char head[16];
    // The first column is 1 for slots divisible by 4 and 2 for the others: slot 4 gives 1, slot 5
    // gives 2.
    std::snprintf(head, sizeof head, "%d%c", m_Current.MatchesPortFilter() + 1, separator);
    std::string time = formats.formatTime ? formats.formatTime(m_Current.GetStartTime())
                                          : DefaultTime(m_Current.GetStartTime());
    std::string line = std::string(head) + time + separator + m_Current.FormatDuration() + separator +
                       m_Current.GetNumber() + separator + GetChargeText(m_Current.GetUnits(), false) + "\n";
    ok = put(line);
  }
  ResetError();
  // Buffered data may fail to reach the disk only at fclose, so its result counts. It stands first
  // so that the file is closed even after a failed write.
  ok = std::fclose(f) == 0 && ok;
  CloseLocked();
  return ok ? 0 : 2;
}

long CChargeList::Upgrade() {
  CCritSecLock hold(m_Lock);
  if (!OpenTableLocked()) return 0;
  CChargeList fresh;
  // Declared after fresh, so this lock is released before fresh is destroyed.
  CCritSecLock fresh_hold(fresh.m_Lock);
  const long copied = tablefiles::UpgradeTable(m_Code, m_pData, m_szPath, kProgressUpgrade,
                                               {[&](const std::string& path) {
                                                  fresh.m_Lock.AssertHeld();
                                                  fresh.m_szPath = path;
                                                  return fresh.OpenTableLocked() && fresh.m_bOpen;
                                                },
                                                [&] {
                                                  m_Lock.AssertHeld();
                                                  fresh.m_Lock.AssertHeld();
                                                  // A new record for each row: a source without MSN
                                                  // leaves it empty instead of carrying over an
                                                  // earlier value.
                                                  CChargeRecord rec;
                                                  ReadCurrent(rec);
                                                  return fresh.WriteRecordLocked(rec) == kOk;
                                                },
                                                [&] {
                                                  fresh.m_Lock.AssertHeld();
                                                  return fresh.CloseLocked();
                                                },
                                                [&] {
                                                  m_Lock.AssertHeld();
                                                  return CloseLocked();
                                                }});
  return copied < 0 ? 0 : copied;
}

std::string CChargeList::GetChargeText(uint32_t units, bool withCurrency) const {
  float price;
  {
    // The lock covers only the read of the price, so it is not taken here for the format
    // functions, which may call into the environment object.
    CCritSecLock hold(m_Lock);
    price = m_fUnitPrice;
  }
  double amount = static_cast<double>(units) * static_cast<double>(price);
  ChargeFormats f = GetFormats();
  if (withCurrency) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f %s", amount, f.currencySymbol.c_str());
    std::string s = buf;
    for (char& c : s)
      if (c == '.') c = f.moneyDecimalSep;
    return s;
  }
  return f.formatMoney ? f.formatMoney(amount) : DefaultMoney(amount, f);
}

std::string CChargeList::FormatDuration(uint32_t seconds) const {
  long s = static_cast<long>(seconds);
  return FormatHms(GetFormats().durationFormat, s / 3600, s % 3600 / 60, s % 60);
}

int CChargeList::GetScoreYear() {
  CCritSecLock hold(m_Lock);
  uint8_t y = m_ScoreBlock[33];
  // Neither 'F' nor 255 is a stored year. Otherwise 4 gives 2004, 99 gives 1999, and 38 to 69 give
  // 1970.
  if (y != 'F' && y != 255) {
    if (y < 38) return 2000 + y;
    if (y < 70) return 1970;
    return 1900 + y;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Keeps year and month for later calls: in 2024 the byte becomes 24, which the branch above
  // turns back into 2024.
  m_ScoreBlock[33] = static_cast<uint8_t>((tm.tm_year + 1900) % 100);
  m_ScoreBlock[34] = static_cast<uint8_t>(tm.tm_mon + 1);
  return tm.tm_year + 1900;
}

void CChargeList::SetUnitPrice(float price) {
  CCritSecLock hold(m_Lock);
  m_fUnitPrice = price;
}

float CChargeList::GetUnitPrice() const {
  CCritSecLock hold(m_Lock);
  return m_fUnitPrice;
}

CDbField CChargeList::GetField(int i) const {
  CCritSecLock hold(m_Lock);
  // An index out of range gives the DATUM field instead of reading past the array.
  return m_Fields[(i >= 0 && i < kFieldCount) ? i : kDatum];
}

std::string CChargeList::GetPath() const {
  CCritSecLock hold(m_Lock);
  return m_szPath;
}

std::array<uint8_t, CChargeList::kScoreBlockSize> CChargeList::GetScoreBlock() const {
  CCritSecLock hold(m_Lock);
  std::array<uint8_t, kScoreBlockSize> block;
  std::memcpy(block.data(), m_ScoreBlock, kScoreBlockSize);
  return block;
}

void CChargeList::SetScoreBlock(const std::array<uint8_t, kScoreBlockSize>& block) {
  CCritSecLock hold(m_Lock);
  std::memcpy(m_ScoreBlock, block.data(), kScoreBlockSize);
}

void CChargeList::ClearCurrent() {
  CCritSecLock hold(m_Lock);
  m_Current.Clear();
}

CChargeRecord CChargeList::GetCurrent() const {
  CCritSecLock hold(m_Lock);
  return m_Current;
}
