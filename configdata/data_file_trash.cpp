#include "configdata/data_file_trash.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/output.h"

namespace fs = std::filesystem;

namespace configdata {
namespace {

bool IsInside(const fs::path& file, const fs::path& folder) {
  const auto rel = file.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

// Percent-encodes a path for the "Path=" line of a trash info file.
std::string EncodePath(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::string TrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && *data == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/share/Trash";
}

bool MoveDataFileToTrash(const std::string& path, const std::vector<std::string>& data_folders) {
  std::error_code ec;
  if (path.empty()) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const fs::path file = fs::canonical(path, ec);
  if (ec) return false;
  bool allowed = false;
  for (const auto& folder : data_folders) {
    if (folder.empty()) continue;
    const fs::path f = fs::weakly_canonical(folder, ec);
    if (!ec && IsInside(file, f)) allowed = true;
  }
  if (!allowed) {
    platform::TraceLog("MoveDataFileToTrash: %s is outside the data folders", file.c_str());
    return false;
  }

  const fs::path trash = TrashFolder();
  fs::create_directories(trash / "files", ec);
  fs::create_directories(trash / "info", ec);
  const std::string base = file.filename().string();
  std::string name = base;
  for (int n = 2;
       fs::exists(trash / "files" / name, ec) || fs::exists(trash / "info" / (name + ".trashinfo"), ec);
       ++n) {
    name = base + "." + std::to_string(n);
    if (n > 1000) return false;
  }
  char when[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof(when), "%Y-%m-%dT%H:%M:%S", &local);
  const std::string info =
      "[Trash Info]\nPath=" + EncodePath(file.string()) + "\nDeletionDate=" + when + "\n";
  const fs::path info_path = trash / "info" / (name + ".trashinfo");
  if (!platform::WriteFileAtomic(info_path.string(), info)) return false;
  fs::rename(file, trash / "files" / name, ec);
  if (ec) {
    // Another file system: the file stays where it is.
    fs::remove(info_path, ec);
    return false;
  }
  return true;
}

}  // namespace configdata
