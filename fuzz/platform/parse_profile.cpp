// Profile store files as a user might have edited them: parsing never fails or
// reads outside the text, and what is written back reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::ProfileData first = platform::ParseProfile(text);
  std::string written;
  if (!platform::FormatProfile(first, written)) abort();  // parsed key paths are always writable
  const platform::ProfileData second = platform::ParseProfile(written);
  if (first.size() != second.size()) abort();
  for (const auto& [path, section] : first) {
    const auto s = second.find(path);
    if (s == second.end() || s->second.size() != section.size()) abort();
    for (const auto& [name, value] : section) {
      const auto v = s->second.find(name);
      if (v == s->second.end() || v->second.type != value.type || v->second.bytes != value.bytes) abort();
    }
  }
  return 0;
}
