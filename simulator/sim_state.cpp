/*
 * Keeps a map of named byte values and moves it to and from a text file of hex lines. Load parses
 * into a separate map and moves it in after the whole file was accepted, so a failure leaves the
 * state empty. Save builds the complete text in memory and hands it to WriteFileAtomically. With
 * an empty path both succeed without touching the disk.
 */
#include "simulator/sim_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

constexpr const char* kMagic = "quarn-sim-state 1";
constexpr size_t kMaxLine = 64u << 20;

}  // namespace

bool SimState::ValidKey(const std::string& key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

const Bytes& SimState::Get(const std::string& key) const {
  // Static, so that the reference returned for an absent key stays valid after the call.
  static const Bytes kEmpty;
  auto it = values_.find(key);
  return it == values_.end() ? kEmpty : it->second;
}

std::string SimState::GetText(const std::string& key) const {
  const Bytes& b = Get(key);
  return std::string(b.begin(), b.end());
}

bool SimState::Load(std::string* error) {
  values_.clear();
  if (file_.empty()) return true;
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    // Failing to open a file that exists is an error; a missing one is a fresh start.
    if (!std::filesystem::exists(file_)) return true;
    if (error) *error = "cannot read " + file_.string();
    return false;
  }
  std::map<std::string, Bytes> loaded;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (line.size() > kMaxLine) {
      if (error) *error = "line too long in " + file_.string();
      return false;
    }
    if (first) {
      first = false;
      if (line != kMagic) {
        if (error) *error = file_.string() + " is not a simulator state file";
        return false;
      }
      continue;
    }
    if (line.empty()) continue;
    size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    Bytes value;
    // A line without a blank is a key with an empty value: `blank` is npos, so substr takes the
    // whole line and FromHex is skipped.
    if (!ValidKey(key) || (blank != std::string::npos && !FromHex(line.substr(blank + 1), value))) {
      if (error) *error = "malformed line in " + file_.string();
      return false;
    }
    loaded[key] = std::move(value);
  }
  // `first` still set means that getline gave no line, which is accepted just for a file of zero
  // bytes.
  if (first && std::filesystem::file_size(file_) != 0) {
    if (error) *error = file_.string() + " is not a simulator state file";
    return false;
  }
  values_ = std::move(loaded);
  return true;
}

bool SimState::Save() const {
  if (file_.empty()) return true;
  std::string out = std::string(kMagic) + "\n";
  for (const auto& [key, value] : values_) out += key + " " + ToHex(value) + "\n";
  return WriteFileAtomically(file_, out);
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& content) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::string tmp = path.string() + ".tmp-XXXXXX";
  // Replaces the X's in `tmp` itself, so the later rename and unlink use the real name.
  int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  const char* p = content.data();
  size_t left = content.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Flushed before the rename, so that a crash cannot leave the final name on data that was not
  // yet written.
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

}  // namespace sim
