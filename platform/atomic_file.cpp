/*
 * Writes go to a locked temporary file beside the target and reach the target's name only through
 * the rename in Commit. Open clears leftovers, creates and locks the file and sets its mode; Write
 * and WriteAt fill it; Commit flushes, closes and renames. The first failure sets failed_, after
 * which writes are refused and Commit only discards. Abort is the common clean-up, run by Open, by
 * a failing Commit and by the destructor.
 */
#include "platform/atomic_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace platform {
namespace {

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".", so the result can always
// be opened as a folder.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

constexpr const char kTempInfix[] = ".tmp-";
constexpr size_t kTempRandomChars = 6;  // what mkostemp puts for "XXXXXX"

// Whether `entry` is ".<base>.tmp-" and six letters or digits: a temporary
// file of this writer for the target named `base`.
bool IsTempNameOf(const std::string& entry, const std::string& base) {
  const std::string prefix = "." + base + kTempInfix;
  // For base "a.cfg" the prefix ".a.cfg.tmp-" has 11 characters, so only entries of exactly 17 go
  // on to the character check.
  if (entry.size() != prefix.size() + kTempRandomChars || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// Removes the temporary files of `base` in `dir` that a killed writer left:
// regular files of ours that no live writer holds locked.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  const std::string folder = dir == "/" ? dir : dir + "/";
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (!IsTempNameOf(name, base)) continue;
    const std::string path = folder + name;
    // O_NOFOLLOW refuses a symbolic link and O_NONBLOCK keeps a FIFO of that name from blocking
    // the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    // A live writer's lock makes flock fail at once instead of waiting, and its file stays.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(path.c_str());
    close(fd);
  }
  closedir(d);
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
  Abort();
}

// Reads errno, so it must directly follow the failing call or an explicit assignment. Only the
// first failure's text is kept; later ones are mostly consequences.
bool AtomicFileWriter::Fail(const char* what) {
  if (!failed_)
    error_ = std::string(what) + " " + (temp_path_.empty() ? path_ : temp_path_) + ": " + strerror(errno);
  failed_ = true;
  return false;
}

bool AtomicFileWriter::Open(const std::string& path, mode_t mode, bool force_mode) {
  // Must come before the paths are overwritten, since temp_path_ still names the unfinished file
  // of an earlier Open.
  Abort();
  failed_ = false;
  error_.clear();
  path_ = path;
  if (path.empty() || path.back() == '/') {
    errno = EINVAL;
    return Fail("bad file name");
  }
  // A file the user made read-only is not replaced behind their back.
  if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) return Fail("cannot write");
  const auto slash = path.find_last_of('/');
  const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  RemoveStaleTemporaries(DirectoryOf(path), base);
  std::string templ = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + base +
                      kTempInfix + std::string(kTempRandomChars, 'X');
  fd_ = mkostemp(templ.data(), O_CLOEXEC);
  if (fd_ < 0) return Fail("cannot create temporary file for");
  // Set only once mkostemp has filled in the name, so Abort never unlinks a file that was not
  // created.
  temp_path_ = templ;
  // Marks the file as in use for as long as this writer has it open.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return Fail("cannot lock");
  struct stat st;
  if (!force_mode && stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else if (!force_mode) {
    // umask can only be read by setting it, hence the second call to restore it. With mask 027,
    // mode 0644 becomes 0640.
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  // mkostemp creates the file as 0600 and fchmod ignores the umask, so the mode is exactly what
  // was worked out above.
  if (fchmod(fd_, mode) != 0) return Fail("cannot set mode of");
  return true;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("cannot write");
    }
    // A short write is continued: if 10 of 25 bytes were taken, the next pass offers the remaining
    // 15.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool AtomicFileWriter::WriteAt(const void* data, size_t size, uint64_t offset) {
  if (fd_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      // A zero return does not set errno, so a value is supplied for the message.
      if (n == 0) errno = EIO;
      return Fail("cannot write");
    }
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool AtomicFileWriter::Commit() {
  if (fd_ < 0 || failed_) {
    Abort();
    return false;
  }
  // The data must be on disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (fsync(fd_) != 0) {
    Fail("cannot flush");
    Abort();
    return false;
  }
  const int fd = fd_;
  // Cleared before close, so that Abort after a failed close does not close the same number again.
  fd_ = -1;
  if (close(fd) != 0) {
    Fail("cannot close");
    Abort();
    return false;
  }
  if (rename(temp_path_.c_str(), path_.c_str()) != 0) {
    Fail("cannot rename");
    Abort();
    return false;
  }
  // The temporary name no longer exists; clearing it leaves the destructor nothing to unlink.
  temp_path_.clear();
  // The rename is durable only once the folder itself is on disk.
  const int dir = open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

void AtomicFileWriter::Abort() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error, mode_t mode,
                     bool force_mode) {
  AtomicFileWriter writer;
  // Stops at the first failing step; the writer's destructor then removes the temporary file.
  const bool ok = writer.Open(path, mode, force_mode) && writer.Write(bytes) && writer.Commit();
  if (!ok && error) *error = writer.error();
  return ok;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  // Old content is dropped even when the open fails, and a read error leaves the part read so far
  // in `out`.
  out.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

}  // namespace platform
