// A private scratch folder for fuzz targets that must go through files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline const std::string& FuzzScratchDir() {
  // The initializer runs once per process, so all calls share one folder; mkdtemp overwrites the
  // X's in place, hence the mutable string.
  static const std::string dir = [] {
    std::string templ = "/tmp/praxel-fuzz-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    return templ;
  }();
  return dir;
}

inline std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = FuzzScratchDir() + "/" + name;
  // Mode wb truncates, so reusing a name replaces the previous input.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}
