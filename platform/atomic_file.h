// Atomic replacement of a file: the bytes go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the target. A failed or
// interrupted write leaves the old file whole; every failure is reported.
//
// Use this for every file that holds user data (configuration, speed dials,
// LCR text, the profile store, packed tables and their indexes). Not
// thread-safe per object; two writers of the same path race only for who
// renames last, never tear the file.
//
// The temporary file is ".<name>.tmp-XXXXXX" beside the target, locked (flock)
// by its writer while it is open. One left by a writer that was killed holds
// no lock any more: the next write of the same file removes it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Mode for a new file; an existing target keeps its own permission bits.
constexpr mode_t kDefaultFileMode = 0644;

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();  // an uncommitted temporary file is removed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file beside `path`. `mode` applies when `path` does
  // not exist yet, or always when `force_mode` is set (secret files: 0600).
  bool Open(const std::string& path, mode_t mode = kDefaultFileMode, bool force_mode = false);
  bool Write(std::string_view bytes);
  bool Write(const void* data, size_t size) {
    return Write(std::string_view(static_cast<const char*>(data), size));
  }
  // Writes at `offset` of the temporary file without moving the position the
  // next Write appends at (a header patched after the rows).
  bool WriteAt(const void* data, size_t size, uint64_t offset);
  // Flushes, closes and renames; false when any step (or any Write) failed.
  bool Commit();
  // Discards the temporary file; the target is untouched.
  void Abort();

  // Description of the first failure ("" while none).
  const std::string& error() const { return error_; }

 private:
  bool Fail(const char* what);

  int fd_ = -1;
  bool failed_ = false;
  std::string path_;
  std::string temp_path_;
  std::string error_;
};

// Writes `bytes` as the whole content of `path` atomically. On failure the old
// file is unchanged and `error` (when given) says why.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                     mode_t mode = kDefaultFileMode, bool force_mode = false);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace platform
