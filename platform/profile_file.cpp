/*
 * Loads a profile store file and changes it under an flock on a companion file. Update takes the
 * lock, parses the current content, lets the caller change it and passes the formatted text to the
 * atomic writer. While the thread has a batch open, t_batch leads Update to the batch's copies,
 * and Load too for files the batch already holds. Those files stay locked, and their new content
 * is written when Commit walks the map.
 */
#include "platform/profile_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/path_util.h"

namespace platform {
namespace {

class FileLock {
 public:
  // Waits for the lock and retries when a signal interrupts the wait; another failure leaves fd_
  // at -1. An flock belongs to the opened descriptor, so a second FileLock on the same path would
  // block even within one thread.
  FileLock(const std::string& path, int op) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (flock(fd_, op) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool ReadProfile(const std::string& path, ProfileData& data) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    data.clear();
    return errno == ENOENT || errno == ENOTDIR;
  }
  data = ParseProfile(text);
  return true;
}

// One file of a batch: its lock, held until the commit, and its new content.
struct BatchFile {
  explicit BatchFile(const std::string& path) : lock(path + ".lock", LOCK_EX) {}
  FileLock lock;
  ProfileData data;
  mode_t mode = 0644;
  bool force_mode = false;
  bool changed = false;
};

}  // namespace

struct ProfileFileBatch::State {
  std::map<std::string, std::unique_ptr<BatchFile>> files;
};

namespace {

thread_local ProfileFileBatch::State* t_batch = nullptr;

}  // namespace

ProfileFileBatch::ProfileFileBatch() {
  // A nested batch keeps state_ null, so its Commit does nothing and the outer batch does the
  // writing.
  if (t_batch != nullptr) return;
  state_ = new State;
  t_batch = state_;
}

ProfileFileBatch::~ProfileFileBatch() {
  Commit();
}

bool ProfileFileBatch::Commit() {
  if (state_ == nullptr) return true;
  bool ok = true;
  for (auto& [path, file] : state_->files) {
    if (!file->changed) continue;
    std::string text;
    // The earlier result stands last in the chain, so one failed file does not keep the others
    // from being written.
    ok = FormatProfile(file->data, text) &&
         WriteFileAtomic(path, text, nullptr, file->mode, file->force_mode) && ok;
  }
  t_batch = nullptr;
  // Closes the lock files, so it has to come after the writes.
  delete state_;
  state_ = nullptr;
  return ok;
}

bool ProfileFile::Load(ProfileData& data) const {
  if (t_batch != nullptr) {
    const auto it = t_batch->files.find(path_);
    if (it != t_batch->files.end()) {
      data = it->second->data;
      return true;
    }
  }
  return ReadProfile(path_, data);
}

bool ProfileFile::Update(const std::function<bool(ProfileData&)>& change) const {
  if (!CreatePath(path_)) return false;
  if (t_batch != nullptr) {
    auto it = t_batch->files.find(path_);
    if (it == t_batch->files.end()) {
      auto file = std::make_unique<BatchFile>(path_);
      if (!file->lock.held() || !ReadProfile(path_, file->data)) return false;
      file->mode = mode_;
      file->force_mode = force_mode_;
      it = t_batch->files.emplace(path_, std::move(file)).first;
    }
    BatchFile& file = *it->second;
    // A change that refuses leaves the copy as it was, as it leaves the file.
    ProfileData data = file.data;
    if (!change(data)) return false;
    std::string text;
    // Formatted only as a check: a key path that cannot be written fails this update instead of
    // the later commit.
    if (!FormatProfile(data, text)) return false;
    file.data = std::move(data);
    file.changed = true;
    return true;
  }
  FileLock lock(path_ + ".lock", LOCK_EX);
  if (!lock.held()) return false;
  ProfileData data;
  if (!ReadProfile(path_, data)) return false;  // never overwrite a file we could not read
  if (!change(data)) return false;
  std::string text;
  if (!FormatProfile(data, text)) return false;
  return WriteFileAtomic(path_, text, nullptr, mode_, force_mode_);
}

}  // namespace platform
