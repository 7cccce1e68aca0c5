/*
 * Moves a file into the trash folder together with a record of where it came from and when it was
 * deleted. The path is made absolute, the trash folder is found from the environment, and both
 * must lie on the same device. The record is created before the file moves, because its exclusive
 * creation is what reserves the name. If writing, closing or the rename then fails, the record is
 * removed again.
 */
#include "platform/trash.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/path_util.h"

namespace {

std::string PercentEncode(const std::string& path) {
  std::string out;
  // Unsigned, so that a byte such as 0xC3 prints as %C3 and not as a sign-extended number cut off
  // by the small buffer.
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string TrashFolder() {
  const char* data = getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored and HOME decides; with neither, the empty result makes
  // DeleteToRecycleBin return false.
  if (data && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = getenv("HOME");
  return home ? std::string(home) + "/.local/share/Trash" : std::string();
}

// The absolute form of `path` with its folder resolved (the file itself may be
// a link, which is trashed as a link).
std::string AbsolutePath(const std::string& path) {
  const std::string dir = GetDirectory(path);
  char* real = realpath(dir.c_str(), nullptr);
  if (!real) return std::string();
  std::string out = JoinPath(real, CFilePath(path).GetFileName());
  free(real);
  return out;
}

}  // namespace

bool DeleteToRecycleBin(const std::string& path) {
  if (path.empty() || path.back() == '/') return false;
  struct stat st;
  // lstat looks at a link itself, so a link whose target is gone can still be trashed.
  if (lstat(path.c_str(), &st) != 0) return false;
  const std::string absolute = AbsolutePath(path);
  const std::string trash = TrashFolder();
  if (absolute.empty() || trash.empty()) return false;
  const std::string files = trash + "/files";
  const std::string info = trash + "/info";
  // mkdir fails when the folder already exists, which is fine; the stat below and the opening of
  // the record catch real trouble.
  mkdir(trash.c_str(), 0700);
  mkdir(files.c_str(), 0700);
  mkdir(info.c_str(), 0700);
  struct stat trash_st;
  if (stat(files.c_str(), &trash_st) != 0 || !S_ISDIR(trash_st.st_mode)) return false;
  if (trash_st.st_dev != st.st_dev) return false;  // a rename cannot cross file systems

  // Reserve a free name by creating its info record exclusively.
  const std::string base = CFilePath(absolute).GetFileName();
  std::string name;
  std::string info_path;
  int fd = -1;
  for (int n = 1; n < 10000 && fd < 0; ++n) {
    name = n == 1 ? base : base + "." + std::to_string(n);
    info_path = info + "/" + name + ".trashinfo";
    // O_EXCL makes test and creation one step, so two processes cannot reserve the same name. For
    // a.txt the tries are a.txt, a.txt.2, a.txt.3 and so on up to a.txt.9999.
    fd = open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const std::time_t now = std::time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  char date[32];
  strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
  const std::string record =
      "[Trash Info]\nPath=" + PercentEncode(absolute) + "\nDeletionDate=" + date + "\n";
  const bool written = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(path.c_str(), (files + "/" + name).c_str()) != 0) {
    unlink(info_path.c_str());
    return false;
  }
  return true;
}
