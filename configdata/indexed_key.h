// Key names with an index ("IntGvName2", "MSN Status03", "Eintrag 7").
#pragma once

#include <string>
#include <string_view>

namespace configdata {

// `prefix` followed by `index` in decimal, zero-padded to `width` digits.
inline std::string IndexedKey(std::string_view prefix, int index, size_t width = 0) {
  std::string digits = std::to_string(index);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return std::string(prefix) + digits;
}

}  // namespace configdata
