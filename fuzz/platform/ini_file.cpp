// INI reading as "Emergency.ini" and the INI import use it: the input is the
// file, read through the profile-string rules, then every kind of key read.
#include "platform/ini_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string TempPath() {
  // The static initializer runs once per process, so every input reuses one file name.
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_ini_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = TempPath();
  // "wb" truncates the file, so nothing of a longer previous input is left behind.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CIniFile ini(path, "DEU");
  for (const char* section : {"DEU", "Controller", "Default"}) {
    ini.SetSection(section);
    std::string value;
    ini.GetString("Anklopfton", value);
    if (value.size() > 259) std::abort();
    char buf[20] = "x";
    ini.GetStringBuf("RemoteMSN", buf, sizeof(buf));
    // Passes when a NUL stands anywhere in the 20 bytes, so at most 19 characters of text; aborts
    // only when all 20 are non-NUL.
    if (buf[sizeof(buf) - 1] != '\0' && std::string(buf, sizeof(buf)).find('\0') == std::string::npos)
      std::abort();
    ini.GetInt("Flags", 7);
    uint8_t bytes[4] = {};
    ini.GetHexBytes("Anklopfton", bytes, 4);
    uint32_t a = 0, b = 0, c = 0, d = 0;
    ini.GetIntList4("Dienstmerkmal", a, b, c, d);
    // All four start at 0, so a list that leaves some of them unset passes too.
    if (a > 255 || b > 255 || c > 255 || d > 255) std::abort();
    std::string label, number;
    for (int i = 1; i <= 5; ++i) ini.GetEmergencyCall(i, label, number);
  }
  return 0;
}
