// One open dBASE table file: its header, field list and fixed-width records.
//
// Shared opens hold a shared file lock, exclusive opens an exclusive one, for
// as long as the file is open; appends from several processes are serialised
// by a byte-range lock around the header update. Appended rows are collected
// and written together (rows and header count) when 64 KB are pending or at
// the next other call (Sync, a read past the pending rows' start excepted,
// RefreshCount, a delete, Close): the append lock is held from the first
// pending row to that write, so the row numbers handed out stay right. Not
// thread-safe: one owner (the engine's table object) uses it at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dbase {

struct DbfField {
  std::string name;  // upper case as stored, at most 10 characters
  char type = 'C';
  int len = 0;
  int decimals = 0;
  int offset = 0;  // in the record, after the delete flag
};

class DbfFile {
 public:
  DbfFile() = default;
  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  // kOk, kNoFile, kErrOpen, kErrLock or kErrData.
  int Open(const std::string& path, bool exclusive);
  // Creates a new empty table (fails when the file exists) and keeps it open.
  int Create(const std::string& path, const std::vector<DbfField>& fields, bool exclusive);
  void Close();
  bool is_open() const { return fd_ >= 0; }

  const std::string& path() const { return path_; }
  const std::vector<DbfField>& fields() const { return fields_; }
  int FindField(std::string_view name) const;  // index or -1, case-insensitive
  size_t record_len() const { return record_len_; }
  uint32_t record_count() const { return record_count_; }
  bool has_mdx_flag() const { return mdx_flag_; }
  // The language byte of the header (the code page of its text).
  uint8_t language() const { return language_; }

  // Re-reads the row count from the header (other processes may append).
  int RefreshCount();
  // Reads record `recno` (1-based) into `out` (record_len bytes). Rows are
  // read from the file a window at a time and served from the last two
  // windows read until DropCache, RefreshCount or a write of this object.
  int ReadRecord(uint32_t recno, std::vector<char>& out) const;
  void DropCache() const {
    for (Window& w : cache_) w.rows = 0;
  }
  // Appends `record` (record_len bytes); its number is returned in `recno`.
  int Append(const std::vector<char>& record, uint32_t& recno);
  // Writes the pending appended rows and the header count; kOk when none.
  int WritePending();
  int SetDeleted(uint32_t recno, bool deleted);
  // Flags the production index in the header and the tagged fields.
  int SetMdxFlags(bool on, const std::vector<int>& tagged_fields);
  // Writes the pending rows and the file's data to the disk.
  int Sync();
  // Rewrites the table without its deleted rows: a complete copy is written
  // beside it and renamed over it, then reopened.
  int Pack();

 private:
  int ReadHeader();
  // The whole rows the file holds behind the header, by its size.
  int RowsInFile(uint64_t& rows) const;
  // Under the append lock: raises the count to another opener's header count,
  // as far as the file holds those rows; never lowers it (a damaged header
  // must not place the new row far behind the end of the file).
  int CatchUpCount();
  int WriteHeaderCount();
  int LockAppend(bool lock);

  int fd_ = -1;
  bool exclusive_ = false;
  std::string path_;
  std::vector<DbfField> fields_;
  size_t header_len_ = 0;
  size_t record_len_ = 0;
  uint32_t record_count_ = 0;
  bool mdx_flag_ = false;
  uint8_t language_ = 0;
  std::vector<uint8_t> header_;  // header and field descriptors as read
  static constexpr size_t kCacheBytes = 1 << 16;
  // Two windows: a scan in key order that alternates between two runs of
  // equal keys far apart in the file reads each window once.
  struct Window {
    std::vector<char> bytes;  // rows first .. first + rows - 1
    uint32_t first = 0;
    uint32_t rows = 0;
  };
  mutable Window cache_[2];
  mutable size_t cache_next_ = 0;  // the window the next miss replaces
  std::vector<char> pending_;      // appended rows pending_first_ .. record_count_
  uint32_t pending_first_ = 0;
};

// Builds the header bytes (with terminator) of a table with these fields.
std::vector<uint8_t> BuildDbfHeader(const std::vector<DbfField>& fields, uint32_t count);

}  // namespace platform::dbase
