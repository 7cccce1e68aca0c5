// Positioned whole reads and writes, and a file written beside its target and
// renamed over it when complete (a failed write leaves the old file whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::dbase {

bool ReadAllAt(int fd, void* buf, size_t len, uint64_t offset);
bool WriteAllAt(int fd, const void* buf, size_t len, uint64_t offset);

// One owner; not thread-safe. The temporary file is removed unless committed.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Begin(const std::string& target);
  bool Write(const void* buf, size_t len);  // appends
  bool WriteAt(const void* buf, size_t len, uint64_t offset);
  int fd() const { return fd_; }
  // Flushes to the disk and renames over the target.
  bool Commit();

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string target_;
  std::string temp_;
};

}  // namespace platform::dbase
