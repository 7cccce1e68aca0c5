/*
 * The text is converted to Windows-1252 and parsed once into an ordered list of sections, each an
 * ordered list of key and value pairs. The typed getters go through ReadString, which finds the
 * section and key without regard to case and cuts the value, and then parse the resulting text.
 * They work on the section chosen by SetSection, while ReadString and HasKey take any section.
 * GetEmergencyCall alone carries state from one call to the next, so its entries have to be asked
 * for in ascending order.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <fstream>

#include "platform/codepage.h"

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Case folding of Windows-1252: ASCII, the Latin-1 letters (not the
// multiplication sign) and the four letters of 0x80-0x9F.
unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  // Lower-case letters lie 0x20 above their capitals here: 0xC4 becomes 0xE4.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Keeps room for the terminator of a C buffer of `size` bytes: 260 keeps 259 characters, while 1
// and 0 keep none.
std::string Cut(std::string_view s, size_t size) {
  if (size == 0) return "";
  return std::string(s.substr(0, size - 1));
}

// A leading decimal number as the profile-integer read takes it; 0 when none.
int32_t ParseDecimal(std::string_view s) {
  s = Trim(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Unsigned arithmetic makes an overlong number wrap instead of being undefined: "4294967297"
  // gives 1. Parsing stops at the first non-digit, so "-12abc" gives -12.
  uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  return static_cast<int32_t>(negative ? 0u - v : v);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// A file with a byte-order mark is Unicode text. Without one, text that is
// valid UTF-8 and has bytes above 0x7F is UTF-8 (what editors on Linux
// write); anything else is read as Windows-1252 bytes.
std::string ToCp1252(std::string text) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return platform::Utf8ToCp1252(text.substr(3));
  if (text.size() >= 2 && text.compare(0, 2, "\xFF\xFE") == 0)
    return platform::Utf16LeToCp1252(text.substr(2));
  if (text.size() >= 2 && text.compare(0, 2, "\xFE\xFF") == 0) {
    std::string le = text.substr(2);
    // Big-endian pairs are swapped so that the little-endian converter can serve both orders; an
    // odd last byte stays where it is.
    for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
    return platform::Utf16LeToCp1252(le);
  }
  // Pure ASCII reads the same in both encodings, so it is returned without a conversion.
  const bool high =
      std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
  if (high && platform::IsValidUtf8(text)) return platform::Utf8ToCp1252(text);
  return text;
}
}  // namespace

CIniFile::CIniFile(const std::string& path, const std::string& section, const std::string& country_abbrev)
    : m_szPath(path.substr(0, kMaxPath - 1)) {
  SetSection(section.empty() ? country_abbrev : section);
  Load();
}

void CIniFile::SetSection(const std::string& section) {
  m_szSection = section.substr(0, kMaxPath - 1);
}

void CIniFile::Load() {
  std::ifstream in(m_szPath, std::ios::binary);
  if (!in) return;
  std::string text;
  char chunk[4096];
  // The last read normally fills only part of the chunk and reports failure; gcount keeps those
  // bytes from being dropped.
  while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(in.gcount()));
    // Leaving before m_bOpened is set makes an oversized file look just like a missing one.
    if (text.size() > kMaxFileSize) return;
  }
  m_bOpened = true;
  LoadText(std::move(text));
}

void CIniFile::LoadText(std::string text) {
  // Clearing comes before the size check, so a text that is too large leaves no sections rather
  // than the previous ones.
  m_Sections.clear();
  if (text.size() > kMaxFileSize) return;
  text = ToCp1252(std::move(text));
  Entries* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      // Without a closing bracket the rest of the line is the name: "[DEU" opens section DEU.
      const std::string_view name =
          Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      // A repeated section is kept apart; lookups find the first one.
      m_Sections.emplace_back(std::string(name), Entries{});
      // Growing m_Sections may move its elements, so this pointer holds only until the next
      // section is added, when it is set again.
      current = &m_Sections.back().second;
      continue;
    }
    // Keys ahead of the first section header belong to no section and are dropped.
    if (current == nullptr) continue;
    // Only the first equals sign separates, so "a=b=c" gives key a with value b=c.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    // Blanks were trimmed before this step, so those inside the quotes survive. The size check
    // keeps a lone quote character from counting as a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    bool known = false;
    for (const auto& entry : *current) known = known || EqualNoCase(entry.first, key);
    if (!known) current->emplace_back(std::string(key), std::string(value));
  }
}

// The result points into m_Sections and is valid only until LoadText replaces the contents.
const CIniFile::Entries* CIniFile::FindSection(std::string_view section) const {
  const std::string_view name = Trim(section);
  for (const auto& [sec, entries] : m_Sections) {
    if (EqualNoCase(sec, name)) return &entries;
  }
  return nullptr;
}

bool CIniFile::HasKey(std::string_view section, std::string_view key) const {
  const Entries* entries = FindSection(section);
  if (entries == nullptr) return false;
  for (const auto& entry : *entries) {
    if (EqualNoCase(entry.first, Trim(key))) return true;
  }
  return false;
}

std::string CIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view default_value, size_t size) const {
  // A key that is present but empty returns an empty string; the default applies only when the
  // section or the key is missing.
  if (const Entries* entries = FindSection(section)) {
    for (const auto& entry : *entries) {
      if (EqualNoCase(entry.first, Trim(key))) return Cut(entry.second, size);
    }
  }
  while (!default_value.empty() && default_value.back() == ' ') default_value.remove_suffix(1);
  return Cut(default_value, size);
}

// The old `value` serves as the default, so a missing key still returns true when that text is not
// empty, and `value` then loses its trailing blanks.
bool CIniFile::GetString(const char* key, std::string& value) {
  const std::string result = ReadString(m_szSection, key, value, kValueBuffer);
  if (result.empty()) return false;
  value = result;
  return true;
}

bool CIniFile::GetStringBuf(const char* key, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return false;
  // The scan is bounded by `size` because the buffer may hold no terminator.
  size_t n = 0;
  while (n < size && buffer[n] != '\0') ++n;
  // A missing key leaves the buffer as it is: a field that fills the buffer
  // without a terminator (a "not set" marker) would otherwise lose a byte.
  if (!HasKey(m_szSection, key)) return n > 0;
  const std::string result = ReadString(m_szSection, key, std::string_view(buffer, n), size);
  result.copy(buffer, result.size());
  // ReadString cut the result to at most size - 1 characters, so the terminator fits.
  buffer[result.size()] = '\0';
  return !result.empty();
}

int32_t CIniFile::GetInt(const char* key, int32_t default_value) const {
  // An empty value counts as missing.
  const std::string text = ReadString(m_szSection, key, "");
  if (text.empty()) return default_value;
  return ParseDecimal(text);
}

int32_t CIniFile::GetHexBytes(const char* key, uint8_t* bytes, int n) const {
  if (n <= 0) return -1;
  const std::string text = ReadString(m_szSection, key, "", static_cast<size_t>(2 * n) + 1);
  if (text.empty()) return -1;
  const size_t count = std::min(text.size(), static_cast<size_t>(n));
  for (size_t i = 0; i < count; ++i) {
    int v = 0;
    for (size_t j = 2 * i; j < 2 * i + 2 && j < text.size(); ++j) {
      const int d = HexDigit(text[j]);
      // A character that is no hex digit ends only its own pair: "1G" gives 1 and "G1" gives 0.
      if (d < 0) break;
      v = v * 16 + d;
    }
    bytes[i] = static_cast<uint8_t>(v);
  }
  return 0;
}

int32_t CIniFile::GetIntList(const char* key, int32_t* values, int n) const {
  if (n <= 0) return -1;
  // Twelve characters per value are enough for "-2147483648" and a comma.
  const std::string text = ReadString(m_szSection, key, "", static_cast<size_t>(12 * n) + 1);
  if (text.empty()) return -1;
  int i = 0;
  size_t pos = 0;
  while (i < n && pos < text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    // An empty item takes no slot: "1,,3" puts 1 and 3 into the first two values.
    if (comma > pos) {
      // The mask keeps the low byte: 300 is stored as 44 and -1 as 255.
      values[i++] = ParseDecimal(std::string_view(text).substr(pos, comma - pos)) & 0xFF;
    }
    pos = comma + 1;
  }
  return 0;
}

int32_t CIniFile::GetIntList4(const char* key, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) const {
  // Starting from the caller's values lets the slots that the list does not fill come back
  // unchanged.
  int32_t v[4] = {static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c),
                  static_cast<int32_t>(d)};
  const int32_t result = GetIntList(key, v, 4);
  a = static_cast<uint32_t>(v[0]);
  b = static_cast<uint32_t>(v[1]);
  c = static_cast<uint32_t>(v[2]);
  d = static_cast<uint32_t>(v[3]);
  return result;
}

bool CIniFile::GetEmergencyCall(int i, std::string& label, std::string& number) {
  const std::string key = "Emergency Call " + std::to_string(i);
  label.clear();
  number.clear();
  std::string value = ReadString(m_szSection, key, "");
  bool found = false;
  if (!value.empty()) {
    // From here on, a missing entry of this round stays missing instead of being taken from
    // "Default", so the two sections do not mix after a hit.
    m_bFoundInSection = true;
    found = true;
  } else if (!m_bFoundInSection) {
    value = ReadString("Default", key, "");
    found = !value.empty();
  }
  if (found) {
    const size_t comma = value.find(',');
    if (comma != std::string::npos) {
      label = value.substr(0, comma);
      // Only the first comma separates; later ones stay in the number.
      number = value.substr(comma + 1);
    }
  }
  // Index 5 ends a round and allows the fallback again for the next one; a round stopped earlier
  // would carry the flag over.
  if (i >= 5) m_bFoundInSection = false;
  return found;
}
