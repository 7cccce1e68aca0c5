/*
 * Converts between the text of a store file and nested maps of sections and values. ParseProfile
 * cuts the text into lines, remembers the section of the last good header and passes each value
 * line through ReadQuoted and ParseValue. FormatProfile walks the maps in their sorted order and
 * writes lines that the parser reads back. Both sides share the same escape and key path rules, so
 * a change to one needs the matching change in the other.
 */
#include "platform/profile_format.h"

#include <charconv>
#include <cstdio>

#include "platform/codepage.h"

namespace platform {
namespace {

// Folds ASCII letters only and ignores the locale, so the map order is the same in every process;
// bytes from 0x80 up stay as they are.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes of Windows-1252 that have no character of their own.
bool IsUndefinedCp1252(unsigned char b) {
  return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Control bytes must be escaped because ParseProfile splits at '\n' before it looks at quotes: a
// raw line feed in a value would cut its line in two.
bool NeedsEscape(unsigned char b) {
  return b < 0x20 || b == 0x7F || IsUndefinedCp1252(b) || b == '"' || b == '\\';
}

void AppendQuoted(std::string& out, std::string_view cp1252) {
  out += '"';
  size_t start = 0;
  // Runs one step past the end so that the last plain run is written too. For a"b the passes write
  // a, then \", then b.
  for (size_t i = 0; i <= cp1252.size(); ++i) {
    if (i < cp1252.size() && !NeedsEscape(static_cast<unsigned char>(cp1252[i]))) continue;
    out += Cp1252ToUtf8(cp1252.substr(start, i - start));
    if (i < cp1252.size()) {
      const unsigned char b = static_cast<unsigned char>(cp1252[i]);
      if (b == '"' || b == '\\') {
        out += '\\';
        out += static_cast<char>(b);
      } else {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", b);
        out += hex;
      }
    }
    start = i + 1;
  }
  out += '"';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void SkipBlanks(std::string_view line, size_t& i) {
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
}

// Reads a quoted text at `i` into Windows-1252 bytes.
bool ReadQuoted(std::string_view line, size_t& i, std::string& out) {
  out.clear();
  if (i >= line.size() || line[i] != '"') return false;
  ++i;
  // Plain characters are gathered and converted as a run, since a UTF-8 character may span several
  // bytes. A \xHH escape is already a Windows-1252 byte and skips the conversion, so the run
  // before it is flushed first to keep the order.
  std::string utf8_run;
  auto flush = [&] {
    out += Utf8ToCp1252(utf8_run);
    utf8_run.clear();
  };
  while (i < line.size()) {
    const char c = line[i];
    if (c == '"') {
      flush();
      ++i;
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= line.size()) return false;
      const char e = line[i + 1];
      if (e == '"' || e == '\\') {
        utf8_run += e;
        i += 2;
      } else if (e == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 &&
                 HexDigit(line[i + 3]) >= 0) {
        flush();
        out += static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
        i += 4;
      } else {
        return false;
      }
      continue;
    }
    utf8_run += c;
    ++i;
  }
  return false;  // no closing quote
}

// Yields a view into `line`, not a copy. False at the end of the line, which is what ends the loop
// over binary bytes.
bool ReadWord(std::string_view line, size_t& i, std::string_view& word) {
  SkipBlanks(line, i);
  const size_t start = i;
  while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  word = line.substr(start, i - start);
  return !word.empty();
}

// Accepts a value only when nothing but blanks follows it. On false `value` may be partly filled,
// so the caller drops it.
bool ParseValue(std::string_view line, size_t i, ProfileValue& value) {
  std::string_view type;
  if (!ReadWord(line, i, type)) return false;
  SkipBlanks(line, i);
  if (type == "string") {
    value.type = ProfileType::kString;
    if (!ReadQuoted(line, i, value.bytes)) return false;
  } else if (type == "dword") {
    value.type = ProfileType::kDword;
    std::string_view word;
    if (!ReadWord(line, i, word)) return false;
    uint32_t n = 0;
    // A lone "0x" is too short to count as hex and fails as a decimal, because from_chars stops at
    // the 'x'. Numbers above 4294967295 are refused as out of range.
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* first = word.data() + (hex ? 2 : 0);
    const auto res = std::from_chars(first, word.data() + word.size(), n, hex ? 16 : 10);
    if (res.ec != std::errc() || res.ptr != word.data() + word.size()) return false;
    // Low byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
    value.bytes.assign({static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                        static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)});
  } else if (type == "binary") {
    value.type = ProfileType::kBinary;
    value.bytes.clear();
    std::string_view word;
    while (ReadWord(line, i, word)) {
      if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0) return false;
      value.bytes += static_cast<char>(HexDigit(word[0]) * 16 + HexDigit(word[1]));
    }
  } else {
    return false;
  }
  SkipBlanks(line, i);
  return i == line.size();
}

}  // namespace

// Orders by folded bytes, taken as unsigned, then the shorter text first. The maps treat two names
// as one key when neither sorts before the other, so "Flags" and "FLAGS" share an entry, which
// keeps the spelling it was first inserted with.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsKeyAtOrBelow(std::string_view path, std::string_view prefix) {
  while (!prefix.empty() && prefix.back() == '\\') prefix.remove_suffix(1);
  if (path.size() < prefix.size() || !EqualsNoCase(path.substr(0, prefix.size()), prefix)) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '\\';
}

// Section headers have no escapes, so bytes that would need \xHH cannot be stored in a key path
// and are refused.
bool IsValidKeyPath(std::string_view path) {
  if (path.empty()) return false;
  for (char c : path) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || IsUndefinedCp1252(b)) return false;
  }
  return true;
}

ProfileData ParseProfile(std::string_view text) {
  ProfileData data;
  ProfileSection* section = nullptr;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t i = 0;
    SkipBlanks(line, i);
    if (i >= line.size() || line[i] == '#' || line[i] == ';') continue;
    if (line[i] == '[') {
      // Taking the last ']' lets a key path contain one itself: [A]B] gives A]B.
      const size_t close = line.find_last_of(']');
      // Cleared before the checks, so values below an unreadable header are dropped instead of
      // landing in the section above it.
      section = nullptr;
      if (close == std::string_view::npos || close <= i + 1) continue;
      const std::string path = Utf8ToCp1252(line.substr(i + 1, close - i - 1));
      if (!IsValidKeyPath(path)) continue;
      // The pointer stays valid while other sections are added, as std::map does not move its
      // elements. A repeated header continues the section it named before, and a repeated value
      // name there takes the later value.
      section = &data[path];
      continue;
    }
    if (!section) continue;
    std::string name;
    if (!ReadQuoted(line, i, name)) continue;
    SkipBlanks(line, i);
    if (i >= line.size() || line[i] != '=') continue;
    ProfileValue value;
    if (!ParseValue(line, i + 1, value)) continue;
    (*section)[name] = std::move(value);
  }
  return data;
}

// On false `out` holds only part of the text and must not be written.
bool FormatProfile(const ProfileData& data, std::string& out) {
  out = "# Profile store: [key path], then \"name\" = string \"text\" | dword number | binary hex bytes\n";
  for (const auto& [path, section] : data) {
    if (!IsValidKeyPath(path)) return false;
    // A section without values still gets its header, so an empty key survives a rewrite.
    out += "\n[" + Cp1252ToUtf8(path) + "]\n";
    for (const auto& [name, value] : section) {
      AppendQuoted(out, name);
      switch (value.type) {
        case ProfileType::kString:
          out += " = string ";
          AppendQuoted(out, value.bytes);
          break;
        case ProfileType::kDword: {
          uint32_t n = 0;
          // Missing high bytes count as zero and bytes after the fourth are ignored, so 02 01
          // gives 258.
          for (size_t k = 0; k < 4 && k < value.bytes.size(); ++k) {
            n |= static_cast<uint32_t>(static_cast<unsigned char>(value.bytes[k])) << (8 * k);
          }
          out += " = dword " + std::to_string(n);
          break;
        }
        case ProfileType::kBinary:
          out += " = binary";
          for (char c : value.bytes) {
            char hex[4];
            snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
            out += hex;
          }
          break;
      }
      out += '\n';
    }
  }
  return true;
}

}  // namespace platform
