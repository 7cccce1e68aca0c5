#include "platform/trusted_path.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool SafeEntry(const struct stat& st) {
  if (st.st_uid != 0 && st.st_uid != geteuid()) return false;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    // A shared folder such as /tmp is safe only when the superuser owns it and
    // its sticky bit keeps others from renaming what lies in it.
    return S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && st.st_uid == 0;
  }
  return true;
}

}  // namespace

bool IsTrustedLibraryPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return false;
  std::string resolved(real);
  free(real);
  struct stat st;
  if (stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_uid != 0 && st.st_uid != geteuid()) return false;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return false;
  // Every folder above it.
  while (resolved.size() > 1) {
    const auto slash = resolved.find_last_of('/');
    resolved = slash == 0 ? "/" : resolved.substr(0, slash);
    if (stat(resolved.c_str(), &st) != 0 || !SafeEntry(st)) return false;
  }
  return true;
}

}  // namespace platform
