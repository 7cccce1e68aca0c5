/*
 * Hands a data file to the trash once its resolved path proves to lie inside one of the data
 * folders.
 */
#include "configdata/data_file_trash.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/output.h"
#include "platform/trash.h"

namespace fs = std::filesystem;

namespace configdata {
namespace {

bool IsInside(const fs::path& file, const fs::path& folder) {
  // The comparison goes by path components: /data2/x relative to /data is ../data2/x and is
  // refused, where a plain prefix test would accept it.
  const auto rel = file.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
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
  // lstat looks at the link itself. It has to come before canonical, which follows links and would
  // hide that the path was one.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const fs::path file = fs::canonical(path, ec);
  if (ec) return false;
  bool allowed = false;
  for (const auto& folder : data_folders) {
    if (folder.empty()) continue;
    const fs::path f = fs::weakly_canonical(folder, ec);
    // A folder that cannot be resolved is skipped; the next call sets ec anew.
    if (!ec && IsInside(file, f)) allowed = true;
  }
  if (!allowed) {
    platform::TraceLog("MoveDataFileToTrash: %s is outside the data folders", file.c_str());
    return false;
  }

  return DeleteToRecycleBin(file.string());
}

}  // namespace configdata
