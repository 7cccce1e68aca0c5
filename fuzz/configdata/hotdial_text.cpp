// The speed-dial text import and the binary speed-dial file: both files are
// outside input. The first byte picks which one the rest is.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "configdata/hotdial_list.h"

namespace {
std::string TempPath() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_hotdial_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool binary = data[0] & 1;
  const std::string path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  CHotDialList list;
  if (binary) {
    list.Load(path);
    list.SetModified(false);  // never write back to the input
  } else {
    list.ImportText(path);
  }
  for (int i = 0; i < CHotDialList::kEntries; ++i) {
    if (list.GetNumber(i).size() > 20 || list.GetVanity(i).size() > 8) std::abort();
  }
  list.NumbersToBlock();
  std::string digits;
  CHotDialList::VanityToDigits(list.GetVanity(0), digits);
  return 0;
}
