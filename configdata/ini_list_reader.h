// The list readers of the INI import: a section with "Anzahl" entries
// "Eintrag <n>", each cut at commas into two or three lists. A missing entry
// takes what remained of the previous one as its default. Free functions; the
// caller's thread.
#pragma once

#include <list>
#include <string>

class CIniFile;

namespace configdata {

// Entries beyond this are not read (a list of the device holds far fewer).
constexpr int kMaxIniListEntries = 1000;

// "first,second": entries with a comma after their first character go to
// both lists. Returns the count, -n when entry n was empty, -1 without a
// reader.
int ReadIniList2(CIniFile* ini, const std::string& section, std::list<std::string>& first,
                 std::list<std::string>& second);
// "first,second,third": every entry adds to all three lists.
int ReadIniList3(CIniFile* ini, const std::string& section, std::list<std::string>& first,
                 std::list<std::string>& second, std::list<std::string>& third);

}  // namespace configdata
