// A temporary folder for fuzz targets that need their input as files: made
// once per process, removed by an exit handler.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fuzz {

// `name` becomes part of the folder's name under /tmp (at most 30 characters).
inline std::string TempFolder(const char* name) {
  // The name stays valid until the exit handler has removed the folder.
  static char folder[64];
  static const bool made = [name] {
    std::snprintf(folder, sizeof folder, "/tmp/fuzz-%.30s-XXXXXX", name);
    if (::mkdtemp(folder) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return true;
  }();
  (void)made;
  return folder;
}

inline void PutFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace fuzz
