/*
 * Reads and writes one dBASE table through a descriptor that stays open, and locked, from Open or
 * Create to Close. Both go through ReadHeader, which checks the header and derives the row layout
 * that later file positions are computed from. Appended rows gather in pending_, and calls that
 * depend on the file's contents write them out first. record_count_ includes those rows, while the
 * header count in the file lags until WritePending. Pack replaces the file itself and so ends by
 * opening it again.
 */
#include "platform/dbase/dbf_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/dbase/dbf_format.h"
#include "platform/dbase/file_io.h"

namespace platform::dbase {
namespace {

constexpr int kAppendLockAttempts = 20;
constexpr int kAppendLockPauseMs = 50;

// Local time as year since 1900, month from 1 and day: 5 March 2024 becomes 124, 3, 5.
void PutDate(uint8_t* p) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  p[0] = static_cast<uint8_t>(tm.tm_year % 256);
  p[1] = static_cast<uint8_t>(tm.tm_mon + 1);
  p[2] = static_cast<uint8_t>(tm.tm_mday);
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

// Fields of 10 and 5 characters give a header of 32 + 2 * 32 + 1 = 97 bytes and records of 1 + 10
// + 5 = 16. The casts to 16 bits rely on the caller to keep a record within 65535 bytes, as Create
// does.
std::vector<uint8_t> BuildDbfHeader(const std::vector<DbfField>& fields, uint32_t count) {
  size_t header_len = dbf::kHeaderSize + fields.size() * dbf::kFieldSize + 1;
  size_t record_len = 1;
  for (const auto& f : fields) record_len += static_cast<size_t>(f.len);
  std::vector<uint8_t> h(header_len, 0);
  h[dbf::kOffVersion] = dbf::kVersion;
  PutDate(&h[dbf::kOffDate]);
  PutU32(&h[dbf::kOffRecCount], count);
  PutU16(&h[dbf::kOffHeaderLen], static_cast<uint16_t>(header_len));
  PutU16(&h[dbf::kOffRecordLen], static_cast<uint16_t>(record_len));
  h[dbf::kOffLanguage] = dbf::kLanguageCp850;
  for (size_t i = 0; i < fields.size(); ++i) {
    uint8_t* d = &h[dbf::kHeaderSize + i * dbf::kFieldSize];
    // At most 10 of the 11 name bytes are filled, so the zeroed buffer supplies the terminator.
    std::string name = Upper(fields[i].name).substr(0, dbf::kFieldNameMax);
    std::memcpy(d, name.data(), name.size());
    d[dbf::kFieldOffType] = static_cast<uint8_t>(fields[i].type);
    d[dbf::kFieldOffLen] = static_cast<uint8_t>(fields[i].len);
    d[dbf::kFieldOffDec] = static_cast<uint8_t>(fields[i].decimals);
  }
  h[header_len - 1] = dbf::kHeaderEnd;
  return h;
}

DbfFile::~DbfFile() {
  Close();
}

// Pending rows go out while the append lock is still held. The result of that write is not
// returned: a caller that must know it calls Sync first.
void DbfFile::Close() {
  if (fd_ >= 0) WritePending();
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  fd_ = -1;
  fields_.clear();
  header_.clear();
  record_count_ = 0;
  DropCache();
}

int DbfFile::Open(const std::string& path, bool exclusive) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kNoFile : kErrOpen;
  // LOCK_NB makes a conflict fail at once instead of waiting for the other opener.
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(fd);
    return kErrLock;
  }
  fd_ = fd;
  path_ = path;
  exclusive_ = exclusive;
  int rc = ReadHeader();
  if (rc != kOk) Close();
  return rc;
}

int DbfFile::Create(const std::string& path, const std::vector<DbfField>& fields, bool exclusive) {
  Close();
  if (fields.empty() || fields.size() > dbf::kMaxFields) return kErrCreate;
  size_t record_len = 1;
  for (const auto& f : fields) {
    // The descriptor has one byte for a field length and the header two for a record length, hence
    // both limits.
    if (f.name.empty() || f.len < 1 || f.len > 254) return kErrCreate;
    record_len += static_cast<size_t>(f.len);
  }
  if (record_len > 0xFFFF) return kErrCreate;
  // O_EXCL leaves an existing table untouched, and it makes the unlink below correct: the file
  // removed is the one created here.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return kErrCreate;
  ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  std::vector<uint8_t> bytes = BuildDbfHeader(fields, 0);
  bytes.push_back(dbf::kFileEnd);
  if (!WriteAllAt(fd, bytes.data(), bytes.size(), 0) || ::fsync(fd) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return kErrCreate;
  }
  fd_ = fd;
  path_ = path;
  exclusive_ = exclusive;
  int rc = ReadHeader();
  if (rc != kOk) Close();
  return rc;
}

int DbfFile::ReadHeader() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return kErrRead;
  uint64_t file_size = static_cast<uint64_t>(st.st_size);
  uint8_t head[dbf::kHeaderSize];
  if (file_size < dbf::kHeaderSize || !ReadAllAt(fd_, head, sizeof head, 0)) return kErrData;
  uint8_t version = head[dbf::kOffVersion];
  if ((version & 0x07) != 3 && (version & 0x07) != 4) return kErrData;
  size_t header_len = GetU16(&head[dbf::kOffHeaderLen]);
  size_t record_len = GetU16(&head[dbf::kOffRecordLen]);
  // A record has the delete flag and at least one data byte. RowsInFile divides by this length, so
  // zero must not get through.
  if (header_len < dbf::kHeaderSize + 1 || header_len > file_size || record_len < 2) return kErrData;
  std::vector<uint8_t> header(header_len);
  if (!ReadAllAt(fd_, header.data(), header_len, 0)) return kErrRead;
  std::vector<DbfField> fields;
  size_t pos = dbf::kHeaderSize;
  size_t offset = 1;
  while (pos < header_len && header[pos] != dbf::kHeaderEnd) {
    if (pos + dbf::kFieldSize > header_len || fields.size() >= dbf::kMaxFields) return kErrData;
    const uint8_t* d = &header[pos];
    DbfField f;
    size_t n = 0;
    while (n < dbf::kFieldNameMax + 1 && d[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), std::min(n, dbf::kFieldNameMax));
    f.type = static_cast<char>(d[dbf::kFieldOffType]);
    f.len = d[dbf::kFieldOffLen];
    f.decimals = d[dbf::kFieldOffDec];
    f.offset = static_cast<int>(offset);
    if (f.len == 0) return kErrData;
    offset += static_cast<size_t>(f.len);
    fields.push_back(std::move(f));
    pos += dbf::kFieldSize;
  }
  // Fields of 10 and 5 lie at offsets 1 and 11 and end at 16, which must equal the record length
  // in the header. Otherwise fields would be read from the wrong place in the row.
  if (fields.empty() || offset != record_len) return kErrData;
  uint32_t count = GetU32(&head[dbf::kOffRecCount]);
  // A header that claims more rows than the file holds counts only the whole
  // rows present.
  uint64_t room = (file_size - header_len) / record_len;
  // With a 97-byte header and 16-byte rows, a file of 146 bytes has room for 49 / 16 = 3 rows, so
  // a header count of 5 becomes 3.
  if (count > room) count = static_cast<uint32_t>(room);
  fields_ = std::move(fields);
  header_ = std::move(header);
  header_len_ = header_len;
  record_len_ = record_len;
  record_count_ = count;
  mdx_flag_ = head[dbf::kOffMdxFlag] != 0;
  language_ = head[dbf::kOffLanguage];
  return kOk;
}

int DbfFile::FindField(std::string_view name) const {
  // Compared in place: callers look fields up by name per row.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& have = fields_[i].name;
    if (have.size() != name.size()) continue;
    size_t k = 0;
    while (k < name.size() && upper(have[k]) == upper(name[k])) ++k;
    if (k == name.size()) return static_cast<int>(i);
  }
  return -1;
}

// Unlike CatchUpCount this can also lower the count. Our pending rows are written first, or the
// header count read below would lack them.
int DbfFile::RefreshCount() {
  if (fd_ < 0) return kErrRead;
  DropCache();
  if (int rc = WritePending(); rc != kOk) return rc;
  uint8_t b[4];
  if (!ReadAllAt(fd_, b, 4, dbf::kOffRecCount)) return kErrRead;
  uint64_t room = 0;
  if (int rc = RowsInFile(room); rc != kOk) return rc;
  record_count_ = static_cast<uint32_t>(std::min<uint64_t>(GetU32(b), room));
  return kOk;
}

int DbfFile::RowsInFile(uint64_t& rows) const {
  // The size by a seek to the end (reads and writes are positioned): unlike a
  // stat, it does not mark the times as seen, which would make the next write
  // store fresh ones.
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) return kErrRead;
  const uint64_t size = static_cast<uint64_t>(end);
  // The min keeps the subtraction from wrapping when the file is shorter than its header. The
  // division drops a partial row and the end mark, since a row has at least 2 bytes.
  rows = (size - std::min<uint64_t>(size, header_len_)) / record_len_;
  return kOk;
}

int DbfFile::CatchUpCount() {
  DropCache();
  uint64_t room = 0;
  if (int rc = RowsInFile(room); rc != kOk) return rc;
  // The header count only counts as far as the file holds the rows: while it
  // holds none beyond ours, ours stands whatever the header says, and the
  // header is not read (a read per append would also rewrite the access time).
  if (room <= record_count_) return kOk;
  uint8_t b[4];
  if (!ReadAllAt(fd_, b, 4, dbf::kOffRecCount)) return kErrRead;
  // With 10 rows known and 12 in the file, a header count of 12 or 500 gives 12, and a count of 3
  // leaves 10.
  record_count_ = std::max(record_count_, static_cast<uint32_t>(std::min<uint64_t>(GetU32(b), room)));
  return kOk;
}

// Pending rows are copied from memory, as the file does not hold them yet. The windows are
// mutable, so this const method needs the single owner too.
int DbfFile::ReadRecord(uint32_t recno, std::vector<char>& out) const {
  if (fd_ < 0 || recno < 1 || recno > record_count_) return kEof;
  out.resize(record_len_);
  if (!pending_.empty() && recno >= pending_first_) {
    std::memcpy(out.data(), pending_.data() + static_cast<size_t>(recno - pending_first_) * record_len_,
                record_len_);
    return kOk;
  }
  const Window* hit = nullptr;
  for (const Window& w : cache_)
    if (recno >= w.first && recno < w.first + w.rows) hit = &w;
  if (hit == nullptr) {
    // The window starts at the row asked for: scans in either order of the
    // record numbers mostly run forward.
    Window& w = cache_[cache_next_];
    cache_next_ = 1 - cache_next_;
    const uint32_t rows = static_cast<uint32_t>(
        std::min<uint64_t>(std::max<size_t>(1, kCacheBytes / record_len_), record_count_ - recno + 1));
    w.bytes.resize(static_cast<size_t>(rows) * record_len_);
    // Stays 0 until the read succeeds, so a failed read leaves no window claiming rows it lacks.
    w.rows = 0;
    uint64_t at = header_len_ + static_cast<uint64_t>(recno - 1) * record_len_;
    if (!ReadAllAt(fd_, w.bytes.data(), w.bytes.size(), at)) return kErrRead;
    w.first = recno;
    w.rows = rows;
    hit = &w;
  } else {
    // The other window goes first.
    cache_next_ = hit == &cache_[0] ? 1 : 0;
  }
  std::memcpy(out.data(), hit->bytes.data() + static_cast<size_t>(recno - hit->first) * record_len_,
              record_len_);
  return kOk;
}

int DbfFile::LockAppend(bool lock) {
  if (exclusive_) return kOk;  // no other writer can hold the file
  // An F_OFD_ lock belongs to the open file description, so two table objects in one process
  // exclude each other too. It requires l_pid to be 0, which the empty initialiser provides.
  struct flock fl {};
  fl.l_type = lock ? F_WRLCK : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = static_cast<off_t>(dbf::kHeaderSize);
  for (int attempt = 0; attempt < kAppendLockAttempts; ++attempt) {
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return kOk;
    // EAGAIN or EACCES means another opener holds the lock, which is worth a retry. Other errors
    // are not.
    if (!lock || (errno != EAGAIN && errno != EACCES)) break;
    Clock::Default().Sleep(Clock::Duration(kAppendLockPauseMs));
  }
  return lock ? kErrLock : kOk;
}

int DbfFile::WriteHeaderCount() {
  uint8_t b[7];
  // Date and count are neighbours, header bytes 1-3 and 4-7, so one write covers both.
  PutDate(b);
  PutU32(b + 3, record_count_);
  return WriteAllAt(fd_, b, 7, dbf::kOffDate) ? kOk : kErrWrite;
}

// The number handed out is fixed here, so the lock taken for the first row of a batch stays until
// WritePending. kOk means accepted: a later failed write can still withdraw the row.
int DbfFile::Append(const std::vector<char>& record, uint32_t& recno) {
  if (fd_ < 0 || record.size() != record_len_) return kErrWrite;
  if (pending_.empty()) {
    int rc = LockAppend(true);
    if (rc != kOk) return rc;
    // Another process may have appended since.
    if (!exclusive_) {
      rc = CatchUpCount();
      if (rc != kOk) {
        LockAppend(false);
        return rc;
      }
    }
    pending_first_ = record_count_ + 1;
  }
  pending_.insert(pending_.end(), record.begin(), record.end());
  ++record_count_;
  recno = record_count_;
  return pending_.size() >= kCacheBytes ? WritePending() : kOk;
}

int DbfFile::WritePending() {
  if (pending_.empty()) return kOk;
  const uint32_t first = pending_first_;
  uint64_t at = header_len_ + static_cast<uint64_t>(first - 1) * record_len_;
  // The first row overwrites the old end mark and a new one follows the last row. The count is
  // written after the rows, so it does not name rows still to come.
  pending_.push_back(static_cast<char>(dbf::kFileEnd));
  int rc = WriteAllAt(fd_, pending_.data(), pending_.size(), at) ? WriteHeaderCount() : kErrWrite;
  // Rows that did not reach the file are not counted.
  if (rc != kOk) record_count_ = first - 1;
  pending_.clear();
  LockAppend(false);
  return rc;
}

// Rewrites one byte, the first of the record. Pending rows go out first because recno may be one
// of them, and the windows may hold the old flag.
int DbfFile::SetDeleted(uint32_t recno, bool deleted) {
  if (fd_ < 0 || recno < 1 || recno > record_count_) return kEof;
  char flag = deleted ? dbf::kRowDeleted : dbf::kRowValid;
  DropCache();
  if (int rc = WritePending(); rc != kOk) return rc;
  uint64_t at = header_len_ + static_cast<uint64_t>(recno - 1) * record_len_;
  return WriteAllAt(fd_, &flag, 1, at) ? kOk : kErrWrite;
}

int DbfFile::SetMdxFlags(bool on, const std::vector<int>& tagged_fields) {
  if (fd_ < 0) return kErrWrite;
  if (int rc = WritePending(); rc != kOk) return rc;
  uint8_t flag = on ? 1 : 0;
  if (!WriteAllAt(fd_, &flag, 1, dbf::kOffMdxFlag)) return kErrWrite;
  for (size_t i = 0; i < fields_.size(); ++i) {
    uint8_t f = (on && std::find(tagged_fields.begin(), tagged_fields.end(), static_cast<int>(i)) !=
                           tagged_fields.end())
                    ? 1
                    : 0;
    if (!WriteAllAt(fd_, &f, 1, dbf::kHeaderSize + i * dbf::kFieldSize + dbf::kFieldOffMdxFlag))
      return kErrWrite;
  }
  // Changed after the last write succeeds, so a failure keeps the old value.
  mdx_flag_ = on;
  return kOk;
}

int DbfFile::Sync() {
  if (fd_ < 0) return kErrWrite;
  const int rc = WritePending();
  // The sync runs even after a failed write, so earlier data still reaches the disk; the write
  // error is then returned.
  return ::fdatasync(fd_) == 0 ? rc : kErrWrite;
}

// Rows are renumbered: with row 2 of 5 deleted, row 3 becomes 2, so an index built before no
// longer fits. A failure before Commit leaves the old table open.
int DbfFile::Pack() {
  if (fd_ < 0) return kErrWrite;
  DropCache();
  if (int rc = WritePending(); rc != kOk) return rc;
  int rc = LockAppend(true);
  if (rc != kOk) return rc;
  rc = RefreshCount();
  std::vector<uint8_t> header;
  if (rc == kOk) {
    header.resize(header_len_);
    // Read from the file because SetMdxFlags changes the bytes there and not in header_.
    if (!ReadAllAt(fd_, header.data(), header_len_, 0)) rc = kErrRead;
  }
  AtomicFileWriter out;
  if (rc == kOk && !out.Open(path_)) rc = kErrWrite;
  uint32_t kept = 0;
  if (rc == kOk) {
    PutDate(&header[dbf::kOffDate]);
    if (!out.Write(header.data(), header.size())) rc = kErrWrite;
    std::vector<char> row;
    for (uint32_t r = 1; rc == kOk && r <= record_count_; ++r) {
      rc = ReadRecord(r, row);
      if (rc == kOk && row[0] != dbf::kRowDeleted) {
        if (!out.Write(row.data(), row.size())) rc = kErrWrite;
        ++kept;
      }
    }
    uint8_t end = dbf::kFileEnd;
    if (rc == kOk && !out.Write(&end, 1)) rc = kErrWrite;
    uint8_t count[4];
    PutU32(count, kept);
    // The number of rows kept is known after the copy, so it is patched into the header already
    // written.
    if (rc == kOk && !out.WriteAt(count, 4, dbf::kOffRecCount)) rc = kErrWrite;
    if (rc == kOk && !out.Commit()) rc = kErrWrite;
  }
  LockAppend(false);
  if (rc != kOk) return rc;
  std::string path = path_;
  bool exclusive = exclusive_;
  // The descriptor still refers to the replaced file, so later calls would miss the new one
  // without this.
  return Open(path, exclusive);
}

}  // namespace platform::dbase
