/*
 * Copies a dBASE table row by row into a fresh file and swaps it into place, reopens tables and
 * rebuilds their indexes, and converts field text between the table's code page and Windows-1252.
 * An upgrade fills a copy named after the table, closes both through the caller's steps, then
 * renames the copy over the original and keeps the old table as a backup. The access mode lives on
 * the shared Code4, so it changes only under openLock and returns to shared afterwards. Reopening
 * a table unbinds its fields, which need Bind again before use.
 */
#include "platform/dbase/table_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/codepage.h"
#include "platform/output.h"

namespace tablefiles {

// Takes the last four characters as the extension: cust.dbf with "old" gives custold.dbf. A
// shorter path gets the infix at its end.
std::string WithInfix(const std::string& path, const char* infix) {
  if (path.size() < 4) return path + infix;
  return path.substr(0, path.size() - 4) + infix + path.substr(path.size() - 4);
}

// A dot before the last slash belongs to a directory, so a.b/cust gives a.b/cust.mdx, not a.mdx.
std::string IndexPath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".mdx";
  return path.substr(0, dot) + ".mdx";
}

namespace {
// An absent file counts as success.
bool RemoveIfThere(const std::string& p) {
  return std::remove(p.c_str()) == 0 || errno == ENOENT;
}
bool Exists(const std::string& p) {
  return ::access(p.c_str(), F_OK) == 0;
}
}  // namespace

bool ReplaceWithNew(const std::string& table, const std::string& fresh) {
  const std::string backup = WithInfix(table, "old");
  const std::string table_mdx = IndexPath(table), backup_mdx = IndexPath(backup),
                    fresh_mdx = IndexPath(fresh);
  // The previous backup goes first, so a backup index found further down can only be the one moved
  // there by this call.
  if (!RemoveIfThere(backup) || !RemoveIfThere(backup_mdx)) return false;
  if (std::rename(table.c_str(), backup.c_str()) != 0) return false;
  if (Exists(table_mdx) && std::rename(table_mdx.c_str(), backup_mdx.c_str()) != 0) {
    std::rename(backup.c_str(), table.c_str());
    return false;
  }
  if (std::rename(fresh.c_str(), table.c_str()) != 0) {
    std::rename(backup.c_str(), table.c_str());
    // Finds nothing to move when the table had no index.
    std::rename(backup_mdx.c_str(), table_mdx.c_str());
    return false;
  }
  // The copy's index is dropped, not renamed, so the table has no index under its own name until
  // one is built.
  RemoveIfThere(fresh_mdx);
  return true;
}

void RemoveTable(const std::string& table) {
  RemoveIfThere(table);
  RemoveIfThere(IndexPath(table));
}

Data4* OpenWithMode(Code4& code, const std::string& path, char mode) {
  // Held across set, open and reset, so another thread using these helpers can't open with this
  // call's mode.
  platform::MutexLock hold(code.openLock);
  code.accessMode = mode;
  Data4* d = d4open(&code, path.c_str());
  code.accessMode = Code4::kAccessShared;
  return d;
}

Data4* CreateExclusive(Code4& code, const std::string& path, const Field4Info* fields, const Tag4Info* tags) {
  platform::MutexLock hold(code.openLock);
  code.accessMode = Code4::kAccessExclusive;
  Data4* d = d4create(&code, path.c_str(), fields, tags);
  code.accessMode = Code4::kAccessShared;
  return d;
}

int AppendKeepingPlace(Data4* data, const std::function<int()>& append) {
  const long position = d4recNoLow(data);
  const int rc = append();
  // The appended row is the current one and the rows before it are those the
  // append counted under its lock, so the count need not be read again (a
  // header read per row); a failed append leaves the count the table has.
  const long count = rc == 0 ? d4recNoLow(data) - 1 : d4recCountDo(data);
  // With 10 rows the append lands on row 11 and count is 10. A position of 11, past the end
  // before, would now name the new row, so 0 is passed instead.
  d4goLow(data, position >= 1 && position <= count ? position : 0, 1);
  return rc;
}

bool Reopen(const TableHandle& t, char mode) {
  if (t.data != nullptr) d4close(t.data);
  t.index = nullptr;
  for (size_t i = 0; i < t.field_count; ++i) t.fields[i].Unbind();
  t.data = OpenWithMode(t.code, t.path, mode);
  if (t.data == nullptr) code4clearError(&t.code);
  return t.data != nullptr;
}

// Close, reopen exclusive, create the index, close, reopen shared, open it.
bool RebuildIndex(const TableHandle& t, const Tag4Info* tags) {
  if (!Reopen(t, Code4::kAccessExclusive)) return false;
  if (i4create(t.data, nullptr, tags) == nullptr) {
    code4clearError(&t.code);
    return false;
  }
  if (!Reopen(t, Code4::kAccessShared)) return false;
  // The index was created under exclusive access; the handle kept is the one opened on the shared
  // table.
  t.index = i4open(t.data, nullptr);
  if (t.index == nullptr) code4clearError(&t.code);
  return t.index != nullptr;
}

// Returns the number of rows copied, 0 on failure, or -1 when there is no row to copy, in which
// case none of the steps has run.
long UpgradeTable(Code4& code, Data4* source, const std::string& path, unsigned progress_id,
                  const UpgradeSteps& steps) {
  const long count = d4recCountDo(source);
  code4clearError(&code);
  if (count <= 0 || d4top(source) != platform::dbase::kOk) {
    code4clearError(&code);
    return -1;
  }
  const std::string fresh_path = WithInfix(path, "new");
  // A copy left by an interrupted upgrade would receive every row again.
  RemoveTable(fresh_path);
  long copied = 0;
  bool ok = steps.open_fresh(fresh_path);
  int last_percent = -1;
  for (int rc = platform::dbase::kOk; ok && rc == platform::dbase::kOk; rc = d4skip(source, 1)) {
    d4unlock(source);
    const int percent = static_cast<int>(copied * 100 / count);
    // Reports only when the whole percentage changes: with 1000 rows, once every ten.
    if (percent != last_percent) {
      platform::ShowProgressId(progress_id, percent);
      last_percent = percent;
    }
    ok = steps.copy_current();
    if (ok) ++copied;
  }
  code4clearError(&code);
  // The close steps stand left of && so they run even after a failed copy or open. They must
  // therefore cope with a fresh table that never opened.
  ok = steps.close_fresh() && ok;
  ok = steps.close_source() && ok;
  if (!ok || !ReplaceWithNew(path, fresh_path)) {
    RemoveTable(fresh_path);
    return 0;
  }
  return copied;
}

}  // namespace tablefiles

// ---- CDbField ----

int CDbField::Bind(Data4* data, const char* name) {
  m_pField = data != nullptr ? d4field(data, name) : nullptr;
  m_bAnsi = data != nullptr && d4codePage(data) == 1252;
  return m_pField != nullptr ? 0 : -1;
}

// Undoes SetText in reverse order: shift back, reverse, then convert the code page. The reference
// points at the cache, which the next call overwrites.
const std::string& CDbField::GetText() {
  m_strCache.clear();
  if (m_pField == nullptr) return m_strCache;
  std::string raw(f4ptr(m_pField), f4len(m_pField));
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.pop_back();
  if (m_bScramble) {
    for (size_t i = 0; i < raw.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(raw[i]);
      if (c >= 32 && c < 127)
        raw[i] = static_cast<char>(32 + (c - 32 + 95 - static_cast<int>(i % 7 + 1)) % 95);
    }
    raw.assign(raw.rbegin(), raw.rend());
  }
  m_strCache = m_bAnsi ? raw : platform::Cp850ToCp1252(raw);
  return m_strCache;
}

void CDbField::SetText(const std::string& text) {
  if (m_pField == nullptr) return;
  std::string oem = m_bAnsi ? text : platform::Cp1252ToCp850(text);
  if (m_bScramble) {
    // Reversed first, then each printable ASCII byte moves up by 1 to 7 according to its place,
    // wrapping within 32 to 126. "AB" becomes "BA", then "CC"; GetText takes off 1 and 2 to get
    // "BA" and turns it round.
    oem.assign(oem.rbegin(), oem.rend());
    for (size_t i = 0; i < oem.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(oem[i]);
      if (c >= 32 && c < 127) oem[i] = static_cast<char>(32 + (c - 32 + static_cast<int>(i % 7 + 1)) % 95);
    }
  }
  size_t len = f4len(m_pField);
  char* p = f4ptr(m_pField);
  std::memset(p, ' ', len);
  // Text longer than the field is cut; shorter text keeps the space padding that GetText trims.
  std::memcpy(p, oem.data(), std::min(len, oem.size()));
}

long CDbField::GetInt() const {
  return m_pField != nullptr ? f4int(m_pField) : 0;
}

void CDbField::SetInt(long value) {
  if (m_pField != nullptr) c4ltoa45(value, f4ptr(m_pField), static_cast<int>(f4len(m_pField)));
}
