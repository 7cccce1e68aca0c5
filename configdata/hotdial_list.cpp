/*
 * Keeps the speed-dial table in memory and moves it between the binary file, the profile, a text
 * file and the device's table. Text from the profile and the text import passes through SetEntry,
 * which filters, cuts and upper-cases it, while Load fills the packed records directly. Names live
 * beside the records in m_strName, so the binary file does not carry them and a fresh Load leaves
 * them empty. Each entry has two change marks, bMarker inside the record and m_bChanged outside
 * it. Edits do not set the list-wide m_bModified; SetModified(true) does, and Close saves by it.
 */
#include "configdata/hotdial_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "configdata/fixed_text.h"
#include "configdata/number_filter.h"
#include "platform/atomic_file.h"
#include "platform/profile_file.h"
#include "platform/profile_store.h"

namespace {
// ImportText compares the first line with this title, so changing it makes files exported earlier
// unreadable.
constexpr const char* kExportTitle = "Kurzwahlverzeichnis";
constexpr const char* kExportHeader = "Kzw\tVanity\tRufnummer\tName";
constexpr size_t kMaxImportSize = 1024 * 1024;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads exactly `size` bytes; false on a read error or an early end.
bool ReadAll(int fd, void* buffer, size_t size) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Yields at least one field, so fields[0] exists even for an empty line. Adjacent tabs give an
// empty field between them. The views point into `line` and live no longer than its text.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (true) {
    const size_t tab = line.find('\t', pos);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(pos));
      return fields;
    }
    fields.push_back(line.substr(pos, tab - pos));
    pos = tab + 1;
  }
}

// A leading decimal number as the text import reads it; 0 for other text.
long ParseIndex(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long v = 0;
  // Stopping once v reaches 100000 rules out overflow: "12345678" ends as 123456, still outside
  // the table, so ImportText skips it.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000; ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

// The profile value and the text export separate fields by TAB and entries
// by line ends: inside a name or vanity they become blanks.
std::string WithoutSeparators(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return out;
}
}  // namespace

CHotDialList* gpHotDialList = nullptr;

CHotDialList::CHotDialList() {
  Reset();
  // Reset marks the list modified, but a new list has neither a path nor anything to save.
  m_bModified = 0;
}

CHotDialList::~CHotDialList() {
  // The result is dropped here; a caller that must know whether the save worked calls Close itself
  // first.
  Close();
}

void CHotDialList::Reset() {
  m_pNumberBlock.fill(0);
  // Zeroing comes before the markers are set, because bMarker lies inside the record. Each emptied
  // entry then holds its own index and counts as changed.
  std::memset(m_Entries.data(), 0, kTableSize);
  for (int i = 0; i < kEntries; ++i) {
    m_strName[i].clear();
    m_bChanged[i] = 0;
    m_Entries[i].bMarker = static_cast<uint8_t>(i);
  }
  m_bModified = 1;
}

bool CHotDialList::Load(const std::string& path) {
  // Another path is ignored while a list is loaded; Close has to come first to switch files.
  if (m_bLoaded) return true;
  m_strPath = path;
  m_bLoaded = 0;
  m_bModified = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  // This also sets m_bModified, so an empty file or one in a known form is written back as 7400
  // bytes by Close even without an edit.
  Reset();
  bool ok = true;
  const auto size = static_cast<size_t>(st.st_size);
  if (size == kTableSize) {
    ok = ReadAll(fd, m_Entries.data(), kTableSize);
  } else if (size == kBlockSize) {
    ok = ReadAll(fd, m_pNumberBlock.data(), kBlockSize);
    if (ok) NumbersFromBlock();
  } else if (size != 0) {
    // Not a speed-dial file this program knows: keep it as it is.
    m_bModified = 0;
  }
  ::close(fd);
  if (!ok) {
    // A partial read may have filled some records. Emptying the table and clearing the mark keeps
    // Close from replacing the file with it.
    Reset();
    m_bModified = 0;
    return false;
  }
  // Numbers and vanity names from the file are outside input: bound them.
  for (auto& e : m_Entries) e.szNumber[kNumberChars] = '\0';
  m_bLoaded = 1;
  return true;
}

bool CHotDialList::Save() {
  if (m_strPath.empty()) return false;
  return platform::WriteFileAtomic(
      m_strPath, std::string_view(reinterpret_cast<const char*>(m_Entries.data()), kTableSize));
}

bool CHotDialList::Close() {
  // Without a path Save fails, so a modified list that was never loaded stays modified and Close
  // returns false.
  bool ok = true;
  if (m_bModified) ok = Save();
  m_bLoaded = 0;
  if (ok) m_bModified = 0;
  return ok;
}

void CHotDialList::SetModified(bool modified) {
  m_bModified = modified ? 1 : 0;
  // Setting the mark leaves the entries alone, since SetEntry marks those it touches; clearing it
  // resets every entry.
  if (modified) return;
  for (int i = 0; i < kEntries; ++i) {
    m_Entries[i].bMarker = kUnchanged;
    m_bChanged[i] = 0;
  }
}

void CHotDialList::SetEntry(int i, std::string_view number, std::string_view vanity) {
  if (i < 0 || i >= kEntries) return;
  // A number whose first byte is 0xFF is stored as an empty one.
  if (!number.empty() && static_cast<uint8_t>(number[0]) == 0xFF) number = {};
  std::string digits = FilterNumber(number, 0);
  // The limit applies to the filter's result, not to the raw text.
  if (digits.size() > kNumberChars) digits.resize(kNumberChars);
  if (vanity.size() > kVanityChars) vanity = vanity.substr(0, kVanityChars);
  const std::string vanity_text = WithoutSeparators(vanity);
  // From here the view refers to the local copy, which has to stay alive until the field is
  // written.
  vanity = vanity_text;
  HOTDIAL_ENTRY& e = m_Entries[i];
  // Storing the values already held keeps a marker of 255, so the entry is not sent again.
  // m_bChanged is set in either case.
  if (digits != GetNumber(i) || vanity != GetVanity(i)) {
    configdata::SetFieldText(e.szNumber, sizeof(e.szNumber), digits, kNumberChars);
    configdata::SetFieldText(e.szVanity, sizeof(e.szVanity), vanity, kVanityChars);
    e.bMarker = static_cast<uint8_t>(i);
  }
  for (char& c : e.szVanity) c = Upper(c);
  m_bChanged[i] = 1;
}

std::string CHotDialList::GetNumber(int i) const {
  if (i < 0 || i >= kEntries) return "";
  return configdata::FieldText(m_Entries[i].szNumber, kNumberChars);
}

std::string CHotDialList::GetVanity(int i) const {
  if (i < 0 || i >= kEntries) return "";
  return configdata::FieldText(m_Entries[i].szVanity, kVanityChars);
}

const std::string& CHotDialList::GetName(int i) const {
  // The result is a reference, so an index out of range needs a string that outlives the call.
  static const std::string empty;
  return i >= 0 && i < kEntries ? m_strName[i] : empty;
}

void CHotDialList::SetName(int i, const std::string& name) {
  if (i >= 0 && i < kEntries) m_strName[i] = WithoutSeparators(name);
}

int CHotDialList::GetCount() const {
  int n = 0;
  // Entries with only a vanity or a name do not count.
  for (const auto& e : m_Entries) n += e.szNumber[0] != '\0' ? 1 : 0;
  return n;
}

void CHotDialList::ExchangeTable(uint8_t* device_table) const {
  std::memcpy(device_table, m_Entries.data(), kTableSize);
}

void CHotDialList::NumbersToBlock() {
  for (int i = 0; i < kEntries; ++i) {
    const std::string digits = FilterNumber(GetNumber(i), 0);
    // Slot i starts at byte i * 20, entry 3 at byte 60. A full 20-digit number fills its slot up
    // to the next one.
    configdata::SetFieldText(reinterpret_cast<char*>(m_pNumberBlock.data() + i * kNumberChars), kNumberChars,
                             digits, kNumberChars);
  }
}

void CHotDialList::NumbersFromBlock() {
  for (int i = 0; i < kEntries; ++i) {
    const std::string number = configdata::FieldText(m_pNumberBlock.data() + i * kNumberChars, kNumberChars);
    HOTDIAL_ENTRY& e = m_Entries[i];
    configdata::SetFieldText(e.szNumber, sizeof(e.szNumber), number, kNumberChars);
    // Only entries already flagged get their index as marker; the others keep the one they had.
    // During Load no flag is set, so the markers from Reset remain.
    if (m_bChanged[i]) e.bMarker = static_cast<uint8_t>(i);
  }
}

bool CHotDialList::VanityToDigits(std::string_view text, std::string& digits) {
  static constexpr char kKeypad[] = "22233344455566677778889999";
  digits.clear();
  for (char c : text) {
    if (digits.size() >= kVanityChars) break;
    c = Upper(c);
    if (c >= 'A' && c <= 'Z') {
      // One keypad digit per letter from A to Z: "Taxi" becomes 8294.
      digits += kKeypad[c - 'A'];
    } else if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  // Skipped or surplus characters make the lengths differ: "AB-1" gives "221", three digits for
  // four characters, hence false.
  return digits.size() == text.size();
}

int CHotDialList::SaveToProfile(CProfileStore& profile) const {
  // The hundred entries go into the profile file in one write.
  platform::ProfileFileBatch batch;
  int sum = 0;
  for (int i = 0; i < kEntries; ++i) {
    char key[16];
    std::snprintf(key, sizeof(key), "Kurzwahl%02d", i);
    sum += profile.SetString(m_pszSection, key, GetNumber(i) + "\t" + m_strName[i] + "\t" + GetVanity(i));
  }
  // Commit stands first so that it runs whatever the sum is. The -1 reports a failed write that
  // the single results did not show.
  if (!batch.Commit() && sum == 0) sum = -1;
  return sum;
}

int CHotDialList::LoadFromProfile(CProfileStore& profile) {
  int sum = 0;
  for (int i = 0; i < kEntries; ++i) {
    char key[16];
    std::snprintf(key, sizeof(key), "Kurzwahl%02d", i);
    std::string value;
    sum += profile.GetString(m_pszSection, key, value);
    const size_t tab = value.find('\t');
    // A value without a tab or with an empty number leaves the entry as it was.
    if (tab == std::string::npos || tab == 0) continue;
    const std::string number = value.substr(0, tab);
    const size_t tab2 = value.find('\t', tab + 1);
    const std::string name =
        value.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1);
    const std::string vanity = tab2 == std::string::npos ? "" : value.substr(tab2 + 1);
    SetEntry(i, number, vanity);
    SetName(i, name);
    // SetEntry may just have set the marker to the index; values from the profile are not to be
    // sent, so this must follow it.
    m_Entries[i].bMarker = kUnchanged;
  }
  return sum;
}

bool CHotDialList::ExportText(const std::string& path) const {
  std::string text = std::string(kExportTitle) + "\r\n\r\n" + kExportHeader + "\r\n";
  for (int i = 0; i < kEntries; ++i) {
    text += std::to_string(i) + "\t" + GetVanity(i) + "\t" + GetNumber(i) + "\t" + m_strName[i] + "\r\n";
  }
  return platform::WriteFileAtomic(path, text);
}

int CHotDialList::ImportText(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return 0;
  if (bytes.size() > kMaxImportSize) bytes.resize(kMaxImportSize);
  size_t pos = 0;
  bool at_end = false;
  // The next line without its line end (CR LF or LF), as text mode reads it.
  auto next_line = [&]() {
    if (pos >= bytes.size()) {
      // Set only when a read starts past the last byte, so a final line without a line end is
      // still delivered.
      at_end = true;
      return std::string_view();
    }
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  if (next_line() != kExportTitle || at_end) return -1;
  std::string_view header = next_line();
  // The export puts one blank line between title and header; a file without it is accepted too.
  if (header.empty()) header = next_line();
  if (header.substr(0, 3) != "Kzw") return -2;
  // The limit counts lines, including blank and skipped ones, not stored entries.
  for (int n = 0; n < kEntries && !at_end; ++n) {
    const std::string_view line = next_line();
    const auto fields = SplitTabs(line);
    if (fields[0].empty()) continue;
    const long index = ParseIndex(fields[0]);
    if (index < 0 || index >= kEntries) continue;
    // Missing columns read as empty, so a line holding just "5" clears entry 5.
    auto field = [&](size_t k) { return k < fields.size() ? fields[k] : std::string_view(); };
    SetName(static_cast<int>(index), std::string(field(3)));
    SetEntry(static_cast<int>(index), field(2), field(1));
  }
  return 0;
}
