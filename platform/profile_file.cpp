#include "platform/profile_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/path_util.h"

namespace platform {
namespace {

class FileLock {
 public:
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

}  // namespace

bool ProfileFile::Load(ProfileData& data) const {
  return ReadProfile(path_, data);
}

bool ProfileFile::Update(const std::function<bool(ProfileData&)>& change) const {
  if (!CreatePath(path_)) return false;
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
