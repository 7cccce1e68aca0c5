#include "configdata/ini_list_reader.h"

#include <algorithm>

#include "platform/ini_file.h"

namespace configdata {
namespace {
// Reads the entries; `cut` splits one entry into the lists and returns what
// remains of it.
template <typename Cut>
int ReadList(CIniFile* ini, const std::string& section, Cut&& cut) {
  if (ini == nullptr) return -1;
  ini->SetSection(section);
  const int count = std::clamp<int32_t>(ini->GetInt("Anzahl", 0), 0, kMaxIniListEntries);
  std::string remainder;
  for (int n = 0; n < count; ++n) {
    std::string text = remainder;
    const std::string key = "Eintrag " + std::to_string(n);
    // A missing entry ends the reading too: read with the remainder as its
    // default, it would repeat the previous entry's tail or add empty rows.
    if (!ini->HasKey(ini->GetSection(), key) || !ini->GetString(key.c_str(), text)) return -n;
    remainder = cut(text);
  }
  return count;
}
}  // namespace

int ReadIniList2(CIniFile* ini, const std::string& section, std::list<std::string>& first,
                 std::list<std::string>& second) {
  if (ini == nullptr) return -1;
  first.clear();
  second.clear();
  return ReadList(ini, section, [&](const std::string& text) {
    const size_t comma = text.find(',', 1);
    if (comma == std::string::npos) return text;
    first.push_back(text.substr(0, comma));
    second.push_back(text.substr(comma + 1));
    return second.back();
  });
}

int ReadIniList3(CIniFile* ini, const std::string& section, std::list<std::string>& first,
                 std::list<std::string>& second, std::list<std::string>& third) {
  if (ini == nullptr) return -1;
  first.clear();
  second.clear();
  third.clear();
  return ReadList(ini, section, [&](const std::string& text) {
    std::string parts[3];
    std::string remainder = text;
    const size_t c1 = text.find(',');
    if (c1 != std::string::npos && c1 != 0) {
      parts[0] = text.substr(0, c1);
      remainder = text.substr(c1 + 1);
      const size_t c2 = remainder.find(',');
      if (c2 != std::string::npos && c2 != 0) {
        parts[1] = remainder.substr(0, c2);
        parts[2] = remainder.substr(c2 + 1);
        remainder = parts[2];
      }
    }
    first.push_back(parts[0]);
    second.push_back(parts[1]);
    third.push_back(parts[2]);
    return remainder;
  });
}

}  // namespace configdata
