// The table layer's helpers for tables kept open by a list object: a field
// bound by name with the text conversion, and the file steps both the charge
// and the caller table take (names, upgrade, index rebuild).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/dbase/d4.h"

// A table field: text fields read with trailing blanks removed and converted
// from CP850 (kept as they are in a table marked Windows-1252), written
// converted the same way, left-aligned, blank-padded and cut
// at the width; numbers as decimal digits. An unbound field reads empty and
// ignores writes. Owned by its table's user.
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

// What the charge and caller tables share: their file names, the replacement
// of a table by an upgraded copy, opening under the engine's open lock, and
// the rebuild of the production index.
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
// Creates `path` (exclusive) with `fields` and `tags` under the open lock.
Data4* CreateExclusive(Code4& code, const std::string& path, const Field4Info* fields, const Tag4Info* tags);

// Runs `append` (one row appended to the open table `data` and flushed) and
// puts a reader's place back: the row it was on, or past the end when it had
// passed the last row (rows another opener appended meanwhile count as rows it
// had not passed). The result of `append`.
int AppendKeepingPlace(Data4* data, const std::function<int()>& append);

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

// The steps of an upgrade that differ from table to table.
struct UpgradeSteps {
  // Opens the fresh table at `path`, created in the current layout.
  std::function<bool(const std::string& path)> open_fresh;
  // Reads the source's current row and appends it to the fresh table.
  std::function<bool()> copy_current;
  std::function<bool()> close_fresh;
  std::function<bool()> close_source;
};
// Copies every row of the open table `source` (at `path`) into a fresh table
// beside it (infix "new"), showing progress text `progress_id`, and puts that
// in the table's place. The rows copied; 0 when a step failed (the old table
// stays, the copy is removed); -1 when the table is empty or cannot be read
// (nothing was done, the source stays open).
long UpgradeTable(Code4& code, Data4* source, const std::string& path, unsigned progress_id,
                  const UpgradeSteps& steps);
}  // namespace tablefiles
