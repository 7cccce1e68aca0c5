// The text form of a profile store file, shared by reader and writer.
//
//   # comment
//   [Software\Brint\Quarn R 7\General]
//   "StdDialling" = string "0049"
//   "Flags" = dword 5
//   "CLIP" = binary 01 00 01 00
//
// A section header holds a key path between '[' and the last ']'. Names and
// string values are quoted; inside quotes '\\', '\"' and '\xHH' (one byte)
// are escapes. The file is UTF-8; the texts it holds are Windows-1252 bytes,
// converted on the way in and out, and bytes without a character are written
// as '\xHH'. Key paths and names compare without regard to ASCII letter case.
// Lines that cannot be read are skipped (and dropped at the next write).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

enum class ProfileType : uint32_t {
  kString = 1,  // the registry's type numbers, which callers may keep
  kBinary = 3,
  kDword = 4,
};

struct ProfileValue {
  ProfileType type = ProfileType::kString;
  std::string bytes;  // text, 4 little-endian bytes, or the binary bytes
};

struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

using ProfileSection = std::map<std::string, ProfileValue, NoCaseLess>;
using ProfileData = std::map<std::string, ProfileSection, NoCaseLess>;

// Parses a store file; never fails (unreadable lines are skipped).
ProfileData ParseProfile(std::string_view text);
// The file text of `data`; false when a key path cannot be written (control
// characters or ']' followed by text are not allowed in key paths).
bool FormatProfile(const ProfileData& data, std::string& out);
// True when `path` can stand in a section header.
bool IsValidKeyPath(std::string_view path);

bool EqualsNoCase(std::string_view a, std::string_view b);
// True when `path` is `prefix` or lies below it (prefix + '\' + ...).
bool IsKeyAtOrBelow(std::string_view path, std::string_view prefix);

}  // namespace platform
