// Helpers for the fixed-width character fields of device blocks and records:
// texts that are not necessarily NUL-terminated and are never read past their
// field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace configdata {

// The text of a field of `size` bytes: up to the first NUL, at most `size`.
inline std::string FieldText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}
inline std::string FieldText(const unsigned char* field, size_t size) {
  return FieldText(reinterpret_cast<const char*>(field), size);
}

// Writes at most `max_chars` characters of `text` into a field of `size`
// bytes and zero-fills the rest (so a text shorter than the field ends with a
// NUL; one of exactly `size` characters has none).
inline void SetFieldText(char* field, size_t size, std::string_view text, size_t max_chars) {
  const size_t n = std::min({text.size(), max_chars, size});
  std::memset(field, 0, size);
  if (n > 0) std::memcpy(field, text.data(), n);
}

}  // namespace configdata
