// The simulated device's persistent state: named byte values (configuration
// blocks, speed dials, received updates, access-point settings) kept in one
// file that survives restarts of the simulator.
//
// File format, one value a line: the first line is "quarn-sim-state 1", then
// "<key> <hex bytes>" lines; keys are [A-Za-z0-9._-]. The file is written to a
// temporary file in the same folder, flushed and renamed over the old one.
// Single-threaded: owned and used by the simulator's event loop.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "simulator/bytes.h"

namespace sim {

class SimState {
 public:
  // An empty path keeps the state in memory only.
  explicit SimState(std::filesystem::path file = {}) : file_(std::move(file)) {}

  // Reads the file; a missing file leaves the state empty and succeeds. A
  // malformed file fails (and the state stays empty) so that it is never
  // overwritten with defaults by mistake.
  bool Load(std::string* error);
  // Writes the whole state atomically; false when that failed.
  bool Save() const;

  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  const Bytes& Get(const std::string& key) const;
  void Set(const std::string& key, Bytes value) { values_[key] = std::move(value); }
  void Erase(const std::string& key) { values_.erase(key); }
  std::string GetText(const std::string& key) const;
  void SetText(const std::string& key, const std::string& text) { Set(key, Bytes(text.begin(), text.end())); }
  const std::map<std::string, Bytes>& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }

  static bool ValidKey(const std::string& key);

 private:
  std::filesystem::path file_;
  std::map<std::string, Bytes> values_;
};

// Writes `content` to `path` through a temporary file in the same folder,
// flushed and renamed over the old file.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& content);

}  // namespace sim
