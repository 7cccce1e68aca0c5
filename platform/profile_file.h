// One profile store file on disk, shared safely between threads and processes.
//
// Readers load the whole file; writers take an exclusive lock on "<file>.lock",
// re-read the file, change it and replace it atomically (atomic_file.h), so a
// reader sees either the old or the new file, never a torn one, and no update
// is lost between two writers. Stateless: any thread may call.
//
// A ProfileFileBatch turns the updates of its thread into one write per file:
// a part saving a hundred values then replaces the file once instead of a
// hundred times.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/profile_format.h"

namespace platform {

class ProfileFile {
 public:
  explicit ProfileFile(std::string path, mode_t mode = 0644, bool force_mode = false)
      : path_(std::move(path)), mode_(mode), force_mode_(force_mode) {}

  // The file's content; a missing file is an empty store. False only when the
  // file exists but cannot be read.
  bool Load(ProfileData& data) const;

  // Runs `change` on the current content under the lock and writes the result
  // when `change` returns true. False when the lock, the read or the write
  // failed, or `change` returned false.
  bool Update(const std::function<bool(ProfileData&)>& change) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  mode_t mode_;
  bool force_mode_;
};

// While an object lives, the updates its thread makes change a copy of each
// file, which that thread also reads back; the first update of a file takes
// the file's lock and holds it until Commit, so other writers wait and readers
// see the old file until then. Commit (or the destructor) writes each changed
// file once. A batch inside another on the same thread joins the outer one.
class ProfileFileBatch {
 public:
  ProfileFileBatch();
  ~ProfileFileBatch();
  ProfileFileBatch(const ProfileFileBatch&) = delete;
  ProfileFileBatch& operator=(const ProfileFileBatch&) = delete;

  // Writes the changed files and releases their locks; false when a write
  // failed (those files keep their old content). True for a joined batch.
  bool Commit();

  struct State;  // the thread's open batch (profile_file.cpp)

 private:
  State* state_ = nullptr;  // owned by the outermost batch
};

}  // namespace platform
