/*
 * Loops over pread and pwrite until the whole range is done, since one call may move fewer bytes
 * or be interrupted by a signal. The descriptor's own file position is neither used nor moved.
 */
#include "platform/dbase/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace platform::dbase {

bool ReadAllAt(int fd, void* buf, size_t len, uint64_t offset) {
  auto* p = static_cast<char*>(buf);
  while (len > 0) {
    ssize_t n = ::pread(fd, p, len, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the end of the file: a range reaching past it fails, though buf may be partly
    // filled.
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool WriteAllAt(int fd, const void* buf, size_t len, uint64_t offset) {
  const auto* p = static_cast<const char*>(buf);
  while (len > 0) {
    ssize_t n = ::pwrite(fd, p, len, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace platform::dbase
