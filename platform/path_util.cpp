/*
 * Paths are split and joined purely as text with '/' as separator, while the special folders are
 * looked up in the XDG variables, the user-dirs.dirs file and HOME. GetSpecialFolder maps an id to
 * such a folder, tries to create it and returns it with a trailing slash; GetSpecialFolderFile
 * adds a file name to that. An empty string means that no folder is known, and callers have to
 * test for it.
 */
#include "platform/path_util.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

// The directory keeps its slash and the extension its dot, so the three parts joined give the path
// again: "/a/b.tar.gz" splits into "/a/", "b.tar" and ".gz". Cutting at the slash first keeps a
// dot in a folder name from starting the extension.
CFilePath::CFilePath(std::string_view path) : m_strFullPath(path) {
  const auto slash = path.find_last_of('/');
  std::string_view name = path;
  if (slash != std::string_view::npos) {
    m_strDirectory.assign(path.substr(0, slash + 1));
    name = path.substr(slash + 1);
  }
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) {
    m_strFileName.assign(name);
  } else {
    m_strFileName.assign(name.substr(0, dot));
    m_strExtension.assign(name.substr(dot));
  }
}

// A folder counts as existing too, since only the success of stat matters.
bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st;
  return stat(std::string(path).c_str(), &st) == 0;
}

bool CreatePath(std::string_view path) {
  std::string clean;
  clean.reserve(path.size());
  for (char c : path) {
    if (c == '/' && !clean.empty() && clean.back() == '/') continue;
    clean.push_back(c);
  }
  // Text after the last slash is taken as a file name and not created: "/a/b/c.txt" makes "/a" and
  // "/a/b", and so does "/a/b/".
  const auto last = clean.find_last_of('/');
  if (last == std::string::npos) return true;  // a bare name lives in the current folder
  // Each prefix ending before a separator is one folder; errors show at the end.
  for (size_t i = 1; i <= last; ++i) {
    if (clean[i] == '/') mkdir(clean.substr(0, i).c_str(), 0777);
  }
  struct stat st;
  const std::string folder = last == 0 ? "/" : clean.substr(0, last);
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (name.empty()) return std::string(folder);
  // An empty folder stands for the root, so "" and "x" give "/x".
  std::string out = folder.empty() ? std::string("/") : std::string(folder);
  if (out.back() != '/' && name.front() != '/') out.push_back('/');
  if (out.back() == '/' && name.front() == '/') name.remove_prefix(1);
  out.append(name);
  return out;
}

std::string GetDirectory(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

namespace {

std::string Env(const char* name) {
  const char* v = getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  return Env("HOME");
}

std::string DataHome() {
  std::string d = Env("XDG_DATA_HOME");
  // A relative value is ignored, as the XDG rules demand.
  if (!d.empty() && d.front() == '/') return d;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.local/share";
}

// XDG_DOCUMENTS_DIR from the environment, then from user-dirs.dirs; the home
// folder when neither names one.
std::string DocumentsFolder() {
  std::string d = Env("XDG_DOCUMENTS_DIR");
  if (!d.empty() && d.front() == '/') return d;
  const std::string home = HomeFolder();
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') config = home.empty() ? std::string() : home + "/.config";
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
      constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
      if (line.compare(0, kKey.size(), kKey) != 0) continue;
      const auto end = line.find('"', kKey.size());
      if (end == std::string::npos) break;
      std::string value = line.substr(kKey.size(), end - kKey.size());
      // Entries are usually written as "$HOME/Documents", and no shell expands them here.
      if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
      if (!value.empty() && value.front() == '/') return value;
      break;
    }
  }
  return home;
}

}  // namespace

std::string GetSpecialFolder(int folder_id, std::string_view appended) {
  std::string folder;
  switch (folder_id) {
    case kFolderDocuments:
      folder = DocumentsFolder();
      break;
    case kFolderAppData:
    case kFolderLocalAppData:
    case kFolderCommonAppData:
      folder = DataHome();
      break;
    default:
      return std::string();
  }
  if (folder.empty()) return std::string();
  // CreatePath makes only what lies before the last slash, so without this one the folder itself
  // would be left out.
  if (folder.back() != '/') folder.push_back('/');
  CreatePath(folder);
  folder.append(appended);
  return folder;
}

std::string GetSpecialFolderFile(int folder_id, std::string_view name) {
  const std::string folder = GetSpecialFolder(folder_id);
  // JoinPath would turn an empty folder into the root, so the unknown case has to end here.
  if (folder.empty()) return std::string();
  return JoinPath(folder, name);
}
