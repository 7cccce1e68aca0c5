/*
 * Builds the paths of the store files from the XDG variables and HOME, with fixed fallbacks when
 * these are unset; it neither opens nor creates anything.
 */
#include "platform/profile_paths.h"

#include <stdlib.h>

namespace platform {
namespace {

constexpr char kFolder[] = "/Brint/";

// An unset variable reads as an empty one, so callers test only for empty.
std::string Env(const char* name) {
  const char* v = getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::string ConfigHome() {
  std::string dir = Env("XDG_CONFIG_HOME");
  if (!dir.empty() && dir.front() == '/') return dir;
  const std::string home = Env("HOME");
  return (home.empty() ? std::string("/tmp") : home) + "/.config";
}

std::string UserProfilePath() {
  return ConfigHome() + kFolder + "user.profile";
}
std::string MachineOverlayPath() {
  return ConfigHome() + kFolder + "machine.profile";
}
std::string SecretFilePath() {
  return ConfigHome() + kFolder + "secrets.profile";
}

std::vector<std::string> MachineProfilePaths() {
  std::vector<std::string> out;
  std::string dirs = Env("XDG_CONFIG_DIRS");
  if (dirs.empty()) dirs = "/etc/xdg";
  size_t start = 0;
  // Also handles the part after the last colon. "/a::b:/c" gives the files below /a and /c: the
  // empty and the relative entry are skipped.
  while (start <= dirs.size()) {
    const size_t colon = dirs.find(':', start);
    const std::string dir =
        dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Relative entries are ignored, as the base-directory rules say.
    if (!dir.empty() && dir.front() == '/') out.push_back(dir + kFolder + "machine.profile");
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

}  // namespace platform
