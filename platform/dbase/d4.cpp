/*
 * Offers a C-style table interface (open, move, read fields, append, pack) over DbfFile for the
 * rows and MdxFile for the index. A Data4 handle holds one current row: each move loads it into
 * the record buffer, and the field functions look into that buffer. With a tag selected, d4top and
 * d4skip follow the tag's order, otherwise the record numbers. An append runs from d4appendStart
 * through writes to the field pointers to d4append. Failures from the file layer are recorded by
 * Fail, whereas reaching the end is a plain return code. The handle owns its fields, index and
 * tags, so d4close invalidates pointers to them.
 */
#include "platform/dbase/d4.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbase/dbf_file.h"
#include "platform/dbase/mdx_file.h"

using platform::dbase::DbfField;
using platform::dbase::DbfFile;
using platform::dbase::MdxFile;
using platform::dbase::MdxTag;
using platform::dbase::MdxTagDef;
namespace dbf = platform::dbase::dbf;
namespace db = platform::dbase;

// Describes a column by its place in the row buffer; offset counts from the start of the row,
// where byte 0 is the deletion flag.
struct Field4 {
  Data4* data = nullptr;
  int len = 0;
  int offset = 0;
  char type = 'C';
};

// A handle for callers; the MdxTag it points to belongs to the MdxFile of the same index.
struct Tag4 {
  Index4* index = nullptr;
  MdxTag* tag = nullptr;
};

struct Index4 {
  Data4* data = nullptr;
  MdxFile mdx;
  std::vector<std::unique_ptr<Tag4>> tags;
};

struct Data4 {
  Code4* code = nullptr;
  DbfFile dbf;
  std::string mdx_path;
  // Declared after dbf and so destroyed before it, as the index was opened against that table.
  std::unique_ptr<Index4> index;
  // Points into index->tags, so it must be cleared whenever the index is replaced or dropped.
  Tag4* selected = nullptr;
  std::vector<std::unique_ptr<Field4>> fields;
  std::vector<char> record;
  uint32_t recno = 0;   // 0 = not positioned; count + 1 = past the end
  // Taken when the row is loaded, so a later skip can still find the row if the caller has since
  // changed the buffer through f4ptr.
  std::string cur_key;  // key of the current row in the selected tag
  // Where the current row is in the selected tag, while the tree has not
  // changed since: a skip then steps on without searching for the row.
  MdxTag::Cursor cursor;
  bool cursor_ok = false;
  bool appending = false;
};

namespace {

// The engine object is shared by the whole process, so each thread keeps its own last error.
// Success does not reset it; only code4clearError does.
thread_local int tls_last_error = 0;

int Fail(Code4* code, int rc) {
  if (code != nullptr) code->errorCode = rc;
  tls_last_error = rc;
  return rc;
}

// Replaces the extension of the file name only. "/a/cust.dbf" gives "/a/cust.mdx", but in
// "/a.b/cust" the dot belongs to the directory, so the suffix is added: "/a.b/cust.mdx".
std::string MdxPathOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".mdx";
  return path.substr(0, dot) + ".mdx";
}

// Adds ".dbf" only when the file name has no extension: "cust" becomes "cust.dbf", while
// "cust.old" stays as it is.
std::string TablePathOf(const char* path) {
  std::string p = path != nullptr ? path : "";
  size_t slash = p.find_last_of('/');
  size_t dot = p.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) p += ".dbf";
  return p;
}

// Completes a freshly opened or created table and hands ownership to the caller, who ends it with
// d4close. The row buffer starts blank and recno stays 0, so a move must come before a skip.
Data4* Wrap(Code4* code, std::unique_ptr<Data4> d) {
  d->code = code;
  d->mdx_path = MdxPathOf(d->dbf.path());
  for (const DbfField& f : d->dbf.fields()) {
    auto field = std::make_unique<Field4>();
    field->data = d.get();
    field->len = f.len;
    field->offset = f.offset;
    field->type = f.type;
    // Kept in the order of dbf.fields(), because d4field uses the position from FindField as an
    // index here.
    d->fields.push_back(std::move(field));
  }
  d->record.assign(d->dbf.record_len(), ' ');
  return d.release();
}

// Places the handle one past the last row with a blank buffer, so field reads there see spaces and
// not the previous row.
void SetEof(Data4* d) {
  d->cursor_ok = false;
  d->recno = d->dbf.record_count() + 1;
  d->record.assign(d->dbf.record_len(), ' ');
  d->cur_key.clear();
}

// Loads a row and its key in the selected tag. A failed read leaves the handle at the end, never
// on a half-loaded row. The tag cursor is dropped first, since the row may have been reached by
// number; ReadAt sets it again.
int ReadRow(Data4* d, uint32_t recno) {
  d->cursor_ok = false;
  int rc = d->dbf.ReadRecord(recno, d->record);
  if (rc != db::kOk) {
    SetEof(d);
    return rc == db::kEof ? db::kEof : Fail(d->code, rc);
  }
  d->recno = recno;
  if (d->selected != nullptr) {
    d->selected->tag->KeyInto(d->record, d->cur_key);
  } else {
    d->cur_key.clear();
  }
  return db::kOk;
}

// ReadRow for the entry at `c` of the selected tag, keeping `c` as the place.
int ReadAt(Data4* d, const MdxTag::Cursor& c) {
  const int rc = ReadRow(d, d->selected->tag->RecnoAt(c));
  if (rc == db::kOk) {
    d->cursor = c;
    d->cursor_ok = true;
  }
  return rc;
}

// The array ends at the first entry with a null name; a null array gives an empty list, and null
// expressions or filters become empty strings.
std::vector<MdxTagDef> DefsOf(const Tag4Info* tags) {
  std::vector<MdxTagDef> defs;
  for (const Tag4Info* t = tags; t != nullptr && t->name != nullptr; ++t) {
    MdxTagDef s;
    s.name = t->name;
    s.expression = t->expression != nullptr ? t->expression : "";
    s.filter = t->filter != nullptr ? t->filter : "";
    s.unique = t->unique != 0;
    s.descending = t->descending != 0;
    defs.push_back(std::move(s));
  }
  return defs;
}

// Builds the index aside and installs it only after it has opened, so a failure leaves the
// handle's index as it was, with the reason in rc.
Index4* OpenIndex(Data4* d, int& rc) {
  auto index = std::make_unique<Index4>();
  index->data = d;
  rc = index->mdx.Open(d->mdx_path, d->dbf);
  if (rc != db::kOk) return nullptr;
  for (size_t i = 0; i < index->mdx.tag_count(); ++i) {
    auto tag = std::make_unique<Tag4>();
    tag->index = index.get();
    tag->tag = index->mdx.tag(i);
    index->tags.push_back(std::move(tag));
  }
  // Cleared before the assignment below, which frees any previous index together with the tags
  // these could refer to.
  d->selected = nullptr;
  d->cursor_ok = false;
  d->index = std::move(index);
  return d->index.get();
}

}  // namespace

// Created on first use, which the language makes thread-safe for a static local, and kept until
// the process ends.
Code4& TableEngine() {
  static Code4* engine = [] {
    auto* code = new Code4;
    code4initLow(code, nullptr, Code4::kVersion, static_cast<long>(sizeof(Code4)), 0);
    return code;
  }();
  return *engine;
}

// Refuses a caller whose version or structure size differs from this build's, since the two would
// disagree on the layout of Code4.
int code4initLow(Code4* code, const char*, long version, long struct_size, int) {
  if (code == nullptr || version != Code4::kVersion || struct_size != static_cast<long>(sizeof(Code4)))
    return -1;
  code->errorCode = 0;
  code->accessMode = Code4::kAccessShared;
  code->initialised = true;
  return 0;
}

// Ignores the engine passed in and answers for the calling thread.
int code4lastError(Code4*) {
  return tls_last_error;
}

void code4clearError(Code4* code) {
  if (code != nullptr) code->errorCode = 0;
  tls_last_error = 0;
}

// Clears only the flag; tables still open stay open and need their own d4close.
int code4initUndo(Code4* code) {
  if (code == nullptr) return -1;
  code->initialised = false;
  return 0;
}

// Opens the table alone, so an index needs i4open. The access mode is read at this moment, and
// null arguments return nullptr without recording an error.
Data4* d4open(Code4* code, const char* path) {
  if (code == nullptr || path == nullptr) return nullptr;
  auto d = std::make_unique<Data4>();
  int rc = d->dbf.Open(TablePathOf(path), code->accessMode.load() == Code4::kAccessExclusive);
  if (rc != db::kOk) {
    Fail(code, rc);
    return nullptr;
  }
  return Wrap(code, std::move(d));
}

Data4* d4create(Code4* code, const char* path, const Field4Info* fields, const Tag4Info* tags) {
  if (code == nullptr || path == nullptr || fields == nullptr) return nullptr;
  std::vector<DbfField> list;
  for (const Field4Info* f = fields; f->name != nullptr; ++f) {
    DbfField field;
    field.name = f->name;
    field.type = f->type;
    field.len = f->len;
    field.decimals = f->dec;
    list.push_back(std::move(field));
  }
  auto d = std::make_unique<Data4>();
  int rc = d->dbf.Create(TablePathOf(path), list, code->accessMode.load() == Code4::kAccessExclusive);
  if (rc != db::kOk) {
    Fail(code, rc);
    return nullptr;
  }
  Data4* data = Wrap(code, std::move(d));
  // Without its index the new table is not handed out: the handle is closed, and the error from
  // i4create stays recorded.
  if (tags != nullptr && tags->name != nullptr && i4create(data, nullptr, tags) == nullptr) {
    d4close(data);
    return nullptr;
  }
  return data;
}

// Builds the index file from the table's rows and opens it. Tag4 pointers obtained earlier become
// invalid, even when this fails.
Index4* i4create(Data4* d, const char*, const Tag4Info* tags) {
  if (d == nullptr) return nullptr;
  std::vector<MdxTagDef> defs = DefsOf(tags);
  d->selected = nullptr;
  d->cursor_ok = false;
  d->index.reset();
  int rc = MdxFile::Create(d->mdx_path, d->dbf, defs);
  std::vector<int> tagged;
  // Holds a field position for a tag whose expression is a bare field name; other expressions are
  // not found and give a negative number.
  for (const auto& s : defs) tagged.push_back(d->dbf.FindField(s.expression));
  if (rc == db::kOk) rc = d->dbf.SetMdxFlags(true, tagged);
  Index4* index = rc == db::kOk ? OpenIndex(d, rc) : nullptr;
  if (index == nullptr) Fail(d->code, rc == db::kOk ? db::kErrCreate : rc);
  return index;
}

Index4* i4open(Data4* d, const char*) {
  if (d == nullptr) return nullptr;
  if (d->index != nullptr) return d->index.get();
  int rc = db::kOk;
  Index4* index = OpenIndex(d, rc);
  if (index == nullptr) Fail(d->code, rc);
  return index;
}

// Finds the wrapper by the identity of the MdxTag, so the same name yields the same pointer while
// the index stays open.
Tag4* i4tag(Index4* index, const char* name) {
  if (index == nullptr || name == nullptr) return nullptr;
  MdxTag* t = index->mdx.FindTag(name);
  for (auto& tag : index->tags)
    if (tag->tag == t) return tag.get();
  return nullptr;
}

const char* t4filter(Tag4* tag) {
  return tag != nullptr ? tag->tag->filter().c_str() : "";
}

void d4tagSelect(Data4* d, Tag4* tag) {
  if (d == nullptr) return;
  // Only a tag of the open index counts; one of an index since replaced is
  // never dereferenced.
  d->selected = nullptr;
  d->cursor_ok = false;
  if (tag != nullptr && d->index != nullptr)
    for (const auto& t : d->index->tags)
      if (t.get() == tag) d->selected = tag;
  // Changing the order does not move the handle. Computing the row's key in the new tag lets the
  // next d4skip continue from that row.
  if (d->selected != nullptr && d->recno >= 1 && d->recno <= d->dbf.record_count())
    d->cur_key = d->selected->tag->KeyOf(d->record);
}

Field4* d4field(Data4* d, const char* name) {
  if (d == nullptr || name == nullptr) return nullptr;
  int i = d->dbf.FindField(name);
  return i < 0 ? nullptr : d->fields[static_cast<size_t>(i)].get();
}

int d4top(Data4* d) {
  if (d == nullptr) return -1;
  d->appending = false;
  d->dbf.DropCache();  // a scan starts from what the file holds now
  if (d->selected != nullptr) {
    const MdxTag* t = d->selected->tag;
    MdxTag::Cursor c;
    if (!t->First(c)) {
      SetEof(d);
      return db::kEof;
    }
    return ReadAt(d, c);
  }
  if (d->dbf.record_count() == 0) {
    SetEof(d);
    return db::kEof;
  }
  return ReadRow(d, 1);
}

// Moves n rows, backwards when n is negative, and reads the row again when n is 0. Leaving the
// table on either side ends past the last row; from there, or before a first move, a skip in
// either direction reports the end again.
int d4skip(Data4* d, long n) {
  if (d == nullptr) return -1;
  d->appending = false;
  uint32_t count = d->dbf.record_count();
  if (d->recno < 1 || d->recno > count) {
    SetEof(d);
    return db::kEof;
  }
  if (d->selected != nullptr) {
    const MdxTag* t = d->selected->tag;
    MdxTag::Cursor c = d->cursor;
    // Uses the remembered place only if it still names the current row; otherwise, as after
    // d4goLow or d4append, the row is searched by key and record number.
    const bool placed = d->cursor_ok && t->RecnoAt(c) == d->recno;
    if (!(placed || t->Seek(d->cur_key, d->recno, c)) || !t->Step(c, n)) {
      SetEof(d);
      return db::kEof;
    }
    return ReadAt(d, c);
  }
  long next = static_cast<long>(d->recno) + n;
  if (next < 1 || next > static_cast<long>(count)) {
    SetEof(d);
    return db::kEof;
  }
  return ReadRow(d, static_cast<uint32_t>(next));
}

// Goes by record number even when a tag is selected; the key that ReadRow stores lets a following
// d4skip carry on in tag order.
int d4goLow(Data4* d, long recno, short) {
  if (d == nullptr) return -1;
  d->appending = false;
  if (recno < 1 || recno > static_cast<long>(d->dbf.record_count())) {
    SetEof(d);
    return db::kEof;
  }
  return ReadRow(d, static_cast<uint32_t>(recno));
}

// Any language byte other than the two Windows ones, and a null handle, counts as 850.
int d4codePage(Data4* d) {
  if (d == nullptr) return 850;
  const uint8_t language = d->dbf.language();
  return language == dbf::kLanguageCp1252 || language == dbf::kLanguageAnsi ? 1252 : 850;
}

// Refreshes the count before returning it, whereas the moves compare with record_count() directly.
long d4recCountDo(Data4* d) {
  if (d == nullptr) return -1;
  int rc = d->dbf.RefreshCount();
  if (rc != db::kOk) return Fail(d->code, rc);
  return static_cast<long>(d->dbf.record_count());
}

long d4recNoLow(Data4* d) {
  return d == nullptr ? -1 : static_cast<long>(d->recno);
}

// The moves do not pass over rows marked as deleted, so a scan has to ask here for each row.
int d4deleted(Data4* d) {
  return d != nullptr && !d->record.empty() && d->record[0] == dbf::kRowDeleted ? 1 : 0;
}

// Blanks the buffer for a new row but leaves recno alone. d4top, d4skip and d4goLow cancel the
// append.
int d4appendStart(Data4* d, int) {
  if (d == nullptr) return -1;
  d->record.assign(d->dbf.record_len(), ' ');
  d->record[0] = dbf::kRowValid;
  d->appending = true;
  return db::kOk;
}

int d4append(Data4* d) {
  if (d == nullptr) return -1;
  // Refuses a second append without a new d4appendStart, which would write the same buffer twice.
  if (!d->appending) return Fail(d->code, db::kErrWrite);
  d->appending = false;
  d->cursor_ok = false;  // the tree changes
  uint32_t recno = 0;
  int rc = d->dbf.Append(d->record, recno);
  if (rc != db::kOk) return Fail(d->code, rc);
  // The index takes the row in memory; its blocks are written at the flush.
  // A failed index write leaves the row in the table; the index no longer
  // matches and is rebuilt on the next open.
  if (d->index != nullptr) rc = d->index->mdx.Insert(d->record, recno);
  d->recno = recno;
  if (d->selected != nullptr) {
    d->selected->tag->KeyInto(d->record, d->cur_key);
  } else {
    d->cur_key.clear();
  }
  return rc == db::kOk ? db::kOk : Fail(d->code, rc);
}

int d4flush(Data4* d) {
  if (d == nullptr) return -1;
  // The index blocks are written but not synced: an index that a crash left
  // behind the table fails the check on open and is rebuilt from the rows.
  int rc = d->index != nullptr ? d->index->mdx.WriteDirty() : db::kOk;
  // Runs even if the index write failed, so the rows still reach the disk; the first error is the
  // one returned.
  const int sync = d->dbf.Sync();
  if (rc == db::kOk) rc = sync;
  return rc == db::kOk ? db::kOk : Fail(d->code, rc);
}

// Gives direct access to the row buffer. The text is not zero-terminated, so use f4len, and the
// next move overwrites it.
char* f4ptr(Field4* f) {
  return f == nullptr ? nullptr : f->data->record.data() + f->offset;
}

unsigned long f4len(Field4* f) {
  return f == nullptr ? 0 : static_cast<unsigned long>(f->len);
}

// Skips leading spaces, takes one sign and stops at the first non-digit: "  -12.5" gives -12, and
// a blank field gives 0.
long f4int(Field4* f) {
  if (f == nullptr) return 0;
  const char* p = f4ptr(f);
  int i = 0;
  while (i < f->len && p[i] == ' ') ++i;
  bool negative = false;
  if (i < f->len && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  long value = 0;
  while (i < f->len && p[i] >= '0' && p[i] <= '9') {
    // Further digits are passed over once the value is this large, so a 64-bit long cannot
    // overflow.
    if (value < 100000000000000000L) value = value * 10 + (p[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}

// Writes exactly |len| characters and no terminating zero; a negative len asks for leading zeros.
// 42 gives "   42" for 5 and "00042" for -5. A number too wide, such as 12345 in 4, fills the
// field with asterisks.
void c4ltoa45(long value, char* out, int len) {
  if (out == nullptr || len == 0) return;
  bool zero_pad = len < 0;
  size_t width = static_cast<size_t>(zero_pad ? -len : len);
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%ld", value);
  if (n < 0 || static_cast<size_t>(n) > width) {
    std::memset(out, '*', width);
    return;
  }
  size_t pad = width - static_cast<size_t>(n);
  // The sign must come before the zeros: -42 with len -5 has pad 2 and gives "-0042".
  if (zero_pad && value < 0) {
    out[0] = '-';
    std::memset(out + 1, '0', pad);
    std::memcpy(out + 1 + pad, digits + 1, static_cast<size_t>(n - 1));
    return;
  }
  std::memset(out, zero_pad ? '0' : ' ', pad);
  std::memcpy(out + pad, digits, static_cast<size_t>(n));
}

// Marks the current row only and leaves the index untouched, so the row can still be reached
// through a tag.
int d4delete(Data4* d) {
  if (d == nullptr) return -1;
  if (d->recno < 1 || d->recno > d->dbf.record_count()) return db::kEof;
  int rc = d->dbf.SetDeleted(d->recno, true);
  if (rc != db::kOk) return Fail(d->code, rc);
  // Keeps the buffer in step with the file, so d4deleted answers correctly without another read.
  d->record[0] = dbf::kRowDeleted;
  return db::kOk;
}

int d4unlock(Data4* d) {
  return d == nullptr ? -1 : db::kOk;
}

int d4pack(Data4* d) {
  if (d == nullptr) return -1;
  std::vector<MdxTagDef> defs;
  if (d->index != nullptr) {
    for (size_t i = 0; i < d->index->mdx.tag_count(); ++i) {
      const MdxTag* t = d->index->mdx.tag(i);
      MdxTagDef s;
      s.name = t->name();
      s.expression = t->expression();
      s.filter = t->filter();
      defs.push_back(std::move(s));
    }
  }
  d->selected = nullptr;
  d->cursor_ok = false;
  // Dropped before the rows move, because its entries refer to the old record numbers. If a later
  // step fails, the handle has no open index.
  d->index.reset();
  int rc = d->dbf.Pack();
  if (rc != db::kOk) return Fail(d->code, rc);
  // The old position means nothing after packing, so the caller must use d4top or d4goLow before
  // skipping.
  d->recno = 0;
  d->record.assign(d->dbf.record_len(), ' ');
  if (!defs.empty()) {
    rc = MdxFile::Create(d->mdx_path, d->dbf, defs);
    if (rc == db::kOk) OpenIndex(d, rc);
    if (rc != db::kOk) return Fail(d->code, rc);
  }
  return db::kOk;
}

int d4close(Data4* d) {
  if (d == nullptr) return -1;
  // Rows and index blocks still pending are written now; a failure there is
  // the close's result.
  int rc = d->dbf.WritePending();
  if (d->index != nullptr) {
    const int index_rc = d->index->mdx.WriteDirty();
    if (rc == db::kOk) rc = index_rc;
  }
  // Saved first, because Fail still needs it after the handle is gone. The handle is freed even
  // when a write failed, so it must not be closed again.
  Code4* code = d->code;
  delete d;
  return rc == db::kOk ? db::kOk : Fail(code, rc);
}
