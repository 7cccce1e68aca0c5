/*
 * Turns the LCR text into the model and back. Load puts the whole file in m_pFileBuffer and moves
 * one Reader cursor over it, section by section. Providers must be read before the time rows,
 * because AddLoadedProvider may give a provider another slot and records this in m_SlotMap, which
 * then translates the hour cells. m_nLoading is 0 while Load fills the lists and 1 otherwise, so
 * AddArea and AddProvider mark the model modified only outside a load. ToText writes the sections
 * in the order Load looks for them, and Save clears the modified mark once the write succeeded.
 */
#include "configdata/lcr_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"

namespace {

// As many as the compiler takes for a device name, so a loaded and saved
// model still names its device.
constexpr int kNameChars = 39;
constexpr int kRowNameChars = 30;
// ToText writes rows 1 to 8, one line each, so eight lines hold the full table.
constexpr int kMaxRestrictionLines = 8;
constexpr int kMaxFlagsTimerLines = 65;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Text made up of blanks gives an empty string, since b then meets e.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

// A cursor over the file's text with the reader's token rules.
class CLcrFile::Reader {
 public:
  // Keeps a reference, so the text must outlive the Reader; Load passes the string that
  // m_pFileBuffer owns.
  explicit Reader(const std::string& text) : t_(text) {}

  bool AtEnd() const { return p_ >= t_.size(); }
  size_t Pos() const { return p_; }
  void SetPos(size_t p) { p_ = p; }
  char Peek() const { return AtEnd() ? '\0' : t_[p_]; }

  void SkipToNextLine() {
    while (!AtEnd() && t_[p_] != '\n') ++p_;
    if (!AtEnd()) ++p_;
  }

  // Skips comment lines at a line start.
  void SkipComments() {
    while (!AtEnd() && t_[p_] == '#') SkipToNextLine();
  }

  // Skips blank lines and comment lines; true when a line starting with '['
  // (or the end) is next.
  bool AtSectionEnd() {
    for (;;) {
      while (!AtEnd() && (IsBlank(t_[p_]) || t_[p_] == '\r' || t_[p_] == '\n')) ++p_;
      if (AtEnd()) return true;
      if (t_[p_] == '#') {
        SkipToNextLine();
        continue;
      }
      return t_[p_] == '[';
    }
  }

  // Finds the header "[word]" (case-insensitive) from the current position; a
  // '#' skips the rest of its line. When `stop_at_end` is set, a header
  // beginning with "End" found first ends the search. On success the cursor
  // is at the line after the header.
  bool FindSection(const char* word, bool stop_at_end) {
    const size_t len = std::strlen(word);
    // The search moves its own p, so a missing section leaves the cursor where it was and the next
    // search starts from the same place.
    size_t p = p_;
    while (p < t_.size()) {
      const char c = t_[p];
      if (c == '#') {
        while (p < t_.size() && t_[p] != '\n') ++p;
        continue;
      }
      if (c == '[') {
        // The character after the word must be ']' or the end of the text, so "[Names]" is no
        // match for "Name".
        if (t_.size() - p - 1 >= len && strncasecmp(t_.data() + p + 1, word, len) == 0 &&
            (p + 1 + len >= t_.size() || t_[p + 1 + len] == ']')) {
          p_ = p;
          SkipToNextLine();
          return true;
        }
        if (stop_at_end && t_.size() - p - 1 >= 3 && strncasecmp(t_.data() + p + 1, "End", 3) == 0)
          return false;
      }
      ++p;
    }
    return false;
  }

  // Reads up to one of `terminators` (consumed), dropping CR and LF, cut to
  // `width` characters.
  std::string Token(const char* terminators, size_t width) {
    // Characters beyond `width` are consumed but not kept. A line end that is not among the
    // terminators is passed over, so the token goes on in the next line.
    std::string token;
    term_ = '\0';
    while (!AtEnd()) {
      const char c = t_[p_++];
      // strchr also finds the zero that ends its list, so a zero byte in the text ends the token
      // too and leaves Terminator() at '\0'.
      if (std::strchr(terminators, c)) {
        term_ = c;
        break;
      }
      if (c == '\n' || c == '\r') continue;
      if (token.size() < width) token.push_back(c);
    }
    return token;
  }
  // The terminator that ended the last Token ('\0' at the end of the text).
  char Terminator() const { return term_; }
  // Skips to the next line unless the last token already ended its line.
  void FinishLine() {
    if (term_ != '\n') SkipToNextLine();
  }

  // Reads up to a line end without crossing it.
  std::string LineToken(const char* terminators, size_t width) {
    // With an empty terminator list the token runs to the line end, which is how Load reads names
    // that may contain blanks.
    std::string token;
    while (!AtEnd() && t_[p_] != '\n' && t_[p_] != '\r') {
      const char c = t_[p_++];
      if (std::strchr(terminators, c)) break;
      if (token.size() < width) token.push_back(c);
    }
    return token;
  }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(t_[p_])) ++p_;
  }
  void SkipBlanksAndLineEnds() {
    while (!AtEnd() && (IsBlank(t_[p_]) || t_[p_] == '\r' || t_[p_] == '\n')) ++p_;
  }

  // Consumes the whole run of digits but keeps the first `width`: "1234" with width 3 gives "123"
  // and leaves the cursor after the 4, so no leftover digit is taken for the next field.
  std::string Digits(size_t width) {
    std::string digits;
    while (!AtEnd() && IsDigit(t_[p_])) {
      if (digits.size() < width) digits.push_back(t_[p_]);
      ++p_;
    }
    return digits;
  }

  // A number on the current line; false when none.
  bool Number(long& value) {
    if (AtEnd() || !IsDigit(t_[p_])) return false;
    long v = 0;
    while (!AtEnd() && IsDigit(t_[p_])) {
      // Once v has reached 100000000 further digits are consumed but not counted. The value
      // therefore stays at or below 999999999 and fits a 32-bit long and the int casts in Load.
      if (v < 100000000) v = v * 10 + (t_[p_] - '0');
      ++p_;
    }
    value = v;
    return true;
  }

 private:
  const std::string& t_;
  size_t p_ = 0;
  char term_ = '\0';
};

CLcrFile::CLcrFile() {
  Reset();
}

CLcrFile::~CLcrFile() {
  Clear();
}

bool CLcrFile::SetAreaName(const std::string&, const std::string&) {
  return false;
}
// Hooks for derived models. Load calls AddEmergencyAreas after the last section, and
// AddProvidersFromLists calls AddDefaultProvider when slot 0 is free; a plain CLcrFile adds
// nothing of its own.
void CLcrFile::AddEmergencyAreas() {}
void CLcrFile::AddDefaultProvider() {}

// Gives each time row its index as id, which GetTimeRow searches by. The area, provider and
// zone-name lists are left to Clear.
void CLcrFile::Reset() {
  m_strLineEnd = "\r\n";
  for (int i = 0; i < kAreas; ++i) {
    ClearTimeRow(m_TimeRow[i]);
    SetField(m_TimeRow[i].szId, std::to_string(i));
  }
  ResetSlots();
  for (auto& row : m_Restriction) row.fill(0);
}

// In m_SlotFree a 1 means free. The zeros in m_SlotMap send the hour cells of an old slot that got
// no provider to slot 0.
void CLcrFile::ResetSlots() {
  m_SlotFree.fill(1);
  m_SlotMap.fill(0);
  m_nProviderCounter = 0;
}

int CLcrFile::Clear() {
  const int count = static_cast<int>(m_lstArea.size() + m_lstProvider.size() + m_lstZoneName.size());
  m_pFileBuffer.reset();
  m_lstArea.clear();
  m_lstProvider.clear();
  m_lstZoneName.clear();
  return count;
}

// Leaves szId alone; Reset and Load set it themselves.
void CLcrFile::ClearTimeRow(LCR_TIMEROW& row) {
  std::memset(row.szName, 0, sizeof row.szName);
  for (int h = 0; h < 24; ++h) {
    SetField(row.szWeekday[h], "0");
    SetField(row.szWeekend[h], "0");
  }
}

void CLcrFile::ResetCells() {
  for (auto& row : m_TimeRow) {
    for (int h = 0; h < 24; ++h) {
      SetField(row.szWeekday[h], "0");
      SetField(row.szWeekend[h], "0");
    }
  }
}

// Ids are compared as numbers, so "05" finds row 5, and text that is no number counts as 0. An id
// that no row has gives row 1. The result refers to the model's own row, and a change made through
// it does not set the modified mark.
LCR_TIMEROW& CLcrFile::GetTimeRow(const std::string& id) {
  const long want = std::strtol(id.c_str(), nullptr, 10);
  for (auto& row : m_TimeRow) {
    if (std::strtol(row.szId, nullptr, 10) == want) return row;
  }
  return m_TimeRow[1];
}

void CLcrFile::AddArea(const std::string& name, const std::string& prefix, long area) {
  LCR_AREA a{};
  SetField(a.szArea, std::to_string(area));
  SetField(a.szName, name);
  SetField(a.szNumber, prefix);
  m_lstArea.push_back(a);
  m_bModified = m_nLoading != 0;
}

// Takes the slot text as given, without the pairing and moving that AddLoadedProvider does, and
// marks just that one slot as used. nIndex is the position in the list.
void CLcrFile::AddProvider(const std::string& name, const std::string& predial, const std::string& slot) {
  LCR_PROVIDER p{};
  SetField(p.szSlot, slot);
  SetField(p.szPredial, predial);
  SetField(p.szName, name);
  p.nIndex = static_cast<uint8_t>(m_lstProvider.size());
  m_lstProvider.push_back(p);
  const long n = std::strtol(slot.c_str(), nullptr, 10);
  if (n >= 0 && n < kSlots) m_SlotFree[static_cast<size_t>(n)] = 0;
  m_bModified = m_nLoading != 0;
}

// Places a provider from the file, searching upwards from its old slot. Old slot 5 is rounded up
// to 6 and takes 6 and 7; another provider with old slot 5 then takes 8 and 9 if they are free,
// and m_SlotMap[5] points to 8, the later one.
void CLcrFile::AddLoadedProvider(const std::string& name, const std::string& predial, long old_slot) {
  // Slots below 240 are used in pairs (n, n+1), 240-249 singly; the compiler
  // refuses slot 250, so it is never given.
  long n = old_slot;
  if (n < 0 || n >= kSlots) return;
  if (n < 240 && (n & 1)) ++n;
  while (n < kPlacedSlots && !m_SlotFree[static_cast<size_t>(n)]) n += n < 238 ? 2 : 1;
  if (n >= kPlacedSlots) return;  // no free slot: the provider is dropped
  m_SlotFree[static_cast<size_t>(n)] = 0;
  // Below 240 n is even here, so this marks the upper half of its pair; from 240 on the slot
  // stands alone.
  if (n < 239) m_SlotFree[static_cast<size_t>(n + 1)] = 0;
  if (old_slot < kMappedSlots) m_SlotMap[static_cast<size_t>(old_slot)] = static_cast<uint32_t>(n);
  LCR_PROVIDER p{};
  SetField(p.szSlot, std::to_string(n));
  SetField(p.szPredial, predial);
  SetField(p.szName, name);
  p.nIndex = n == 0 ? 0 : static_cast<uint8_t>(++m_nProviderCounter);
  m_lstProvider.push_back(p);
  m_bModified = false;
}

void CLcrFile::AddExtraItem(const std::string& name, long zone) {
  LCR_ZONENAME z{};
  SetField(z.szZone, std::to_string(zone));
  SetField(z.szName, name);
  m_lstZoneName.push_back(z);
}

// Labels and numbers belong together by position; entries beyond the shorter list are ignored.
void CLcrFile::AddAreasFromLists(const std::list<std::string>& labels, const std::list<std::string>& numbers,
                                 long area) {
  for (auto l = labels.begin(), n = numbers.begin(); l != labels.end() && n != numbers.end(); ++l, ++n) {
    AddArea(*l, *n, area);
  }
}

// Stops at the shortest of the three lists, while the returned count is the length of `names`.
int CLcrFile::AddProvidersFromLists(const std::list<std::string>& names,
                                    const std::list<std::string>& predials,
                                    const std::list<std::string>& slots) {
  auto n = names.begin();
  auto p = predials.begin();
  auto s = slots.begin();
  for (; n != names.end() && p != predials.end() && s != slots.end(); ++n, ++p, ++s) AddProvider(*n, *p, *s);
  // Cleared hour cells hold "0", so slot 0 needs a provider even when the lists name none.
  if (m_SlotFree[0]) AddDefaultProvider();
  return static_cast<int>(names.size());
}

// The first provider in list order whose predial begins the number wins, even if a later predial
// is longer. With `display` set, predial "01013" and number "0101389" turn `number` into the
// provider's name in brackets followed by "89". Without a match `number` is unchanged and the
// result is empty.
std::string CLcrFile::FindAreaText(std::string& number, bool display) const {
  for (const auto& p : m_lstProvider) {
    const std::string predial = GetField(p.szPredial);
    if (!predial.empty() && number.compare(0, predial.size(), predial) == 0) {
      const std::string name = GetField(p.szName);
      if (display) {
        char text[128];
        std::snprintf(text, sizeof text, "(%s) %s", name.c_str(), number.substr(predial.size()).c_str());
        number = text;
      }
      return name;
    }
  }
  return std::string();
}

// The whole number must be equal, not just its beginning; `name` is unchanged when the result is
// false.
bool CLcrFile::FindAreaName(const std::string& number, std::string& name) const {
  for (const auto& a : m_lstArea) {
    if (GetField(a.szNumber) == number) {
      name = GetField(a.szName);
      return true;
    }
  }
  return false;
}

bool CLcrFile::GetRestriction(int row, int area) const {
  return row >= 0 && row < kMatrixRows && area >= 0 && area < kAreas && m_Restriction[row][area] != 0;
}

// Numbers out of range are ignored, so Load can pass on what it read without checking it first.
void CLcrFile::SetRestriction(int row, int area, bool set) {
  if (row >= 0 && row < kMatrixRows && area >= 0 && area < kAreas) m_Restriction[row][area] = set ? 1 : 0;
}

// The lists are emptied before the file is opened, so a failed load leaves no areas or providers
// behind. After leading comments the text must start with "[Version]", spelled exactly so. Name,
// Area, Provider and Restriction are searched onwards from the cursor and must come in that order;
// a missing one is passed over.
bool CLcrFile::Load(const std::string& path) {
  Clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  m_pFileBuffer =
      std::make_unique<std::string>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  m_strPath = path;
  const std::string& text = *m_pFileBuffer;
  Reader r(text);
  r.SkipComments();
  if (text.compare(r.Pos(), 9, "[Version]") != 0) return false;

  // Set only after the last early return, so a refused file cannot leave it at 0.
  m_nLoading = 0;
  // Slots are given anew on every load, so loading the same file twice gives
  // the same slots.
  ResetSlots();

  if (r.FindSection("Name", false)) {
    std::string line = r.LineToken("", kNameChars);
    line = line.substr(0, line.find(';'));
    m_strName = Trim(line);
  }

  if (r.FindSection("Area", false)) {
    while (!r.AtSectionEnd()) {
      // The fields are prefix, area number and name: "089", "5", "Munich" adds prefix 089 to area
      // 5. When no number follows the first field, that field is itself the area number, so a line
      // "5;" gives area 5 with an empty prefix.
      std::string prefix = r.Token("\t ;\n", 20);
      const bool ended = r.Terminator() == ';' || r.Terminator() == '\n';
      if (!ended) r.SkipBlanks();
      std::string number = ended ? std::string() : r.Digits(3);
      if (number.empty()) {
        number = prefix.substr(0, 3);
        prefix.clear();
      }
      long area = std::strtol(number.c_str(), nullptr, 10);
      // Area numbers index tables of 64 entries, so 64 and above are put into area 1.
      if (area >= kAreas) area = 1;
      std::string name;
      if (!ended) {
        r.SkipBlanks();
        name = r.Token("\t;\n", 60);
      }
      AddArea(name, prefix, area);
      r.FinishLine();
    }
  }

  if (r.FindSection("Provider", false)) {
    while (!r.AtSectionEnd()) {
      const std::string slot = r.Token("\t ;\n", 3);
      std::string predial, name;
      if (r.Terminator() != ';' && r.Terminator() != '\n') {
        r.SkipBlanks();
        predial = r.Digits(22);
        r.SkipBlanks();
        name = r.Token("\t;\n", 30);
      }
      // A line whose first field does not begin with a digit names no slot and adds no provider.
      if (!slot.empty() && IsDigit(slot[0]))
        AddLoadedProvider(name, predial, std::strtol(slot.c_str(), nullptr, 10));
      r.FinishLine();
    }
  }

  if (r.FindSection("Restriction", true)) {
    for (int line = 0; line < kMaxRestrictionLines && !r.AtSectionEnd(); ++line) {
      long row = 0;
      // The line "3 0 5 12;" sets areas 0, 5 and 12 in row 3; the ';' is no number and ends the
      // inner loop.
      if (r.Number(row)) {
        for (;;) {
          r.SkipBlanks();
          long area = 0;
          if (!r.Number(area)) break;
          SetRestriction(static_cast<int>(row), static_cast<int>(area), true);
        }
      }
      r.SkipToNextLine();
    }
  }

  // FlagsTimer and Time are searched from the start of the text, so they may also stand before the
  // sections read above.
  r.SetPos(0);
  if (r.FindSection("FlagsTimer", true)) {
    for (int line = 0; line < kMaxFlagsTimerLines && !r.AtSectionEnd(); ++line) {
      // An area and its value may have other characters between them, but the search for the value
      // stops at ';' or the line end, so an area without a value changes nothing.
      long area = 0, value = 0;
      if (r.Number(area)) {
        while (!r.AtEnd() && !IsDigit(r.Peek()) && r.Peek() != '\n' && r.Peek() != ';') r.SetPos(r.Pos() + 1);
        if (r.Number(value)) SetFlagsTimer(static_cast<int>(area), static_cast<uint32_t>(value));
      }
      r.SkipToNextLine();
    }
  }

  r.SetPos(0);
  if (r.FindSection("Time", false)) {
    bool remap = false;
    for (uint32_t i = 0; i < static_cast<uint32_t>(kMappedSlots); ++i) remap |= m_SlotMap[i] != i;
    // Translates an old slot number to the new one: when the provider of slot 5 was placed in 6, a
    // cell "5" becomes "6". 255 is treated as old slot 0, and other numbers outside 0-249 become
    // 0.
    auto cell = [&](std::string value) {
      if (!remap) return value;
      long v = std::strtol(value.c_str(), nullptr, 10);
      if (v == 255) v = 0;
      return std::to_string(v >= 0 && v < kMappedSlots ? m_SlotMap[static_cast<size_t>(v)] : 0);
    };
    for (;;) {
      // AtSectionEnd would skip "###" lines as comments, but here they carry the row names.
      r.SkipBlanksAndLineEnds();
      if (r.AtEnd() || r.Peek() == '[') break;
      std::string name;
      if (text.compare(r.Pos(), 3, "###") == 0) {
        r.SetPos(r.Pos() + 3);
        r.SkipBlanks();
        name = r.LineToken("", kRowNameChars);
        r.SkipBlanksAndLineEnds();
      }
      const std::string id = r.Token("\t ", 2);
      LCR_TIMEROW row{};
      // Cells that the file does not give keep this "0", so a row cut short by ';' is still
      // complete.
      ClearTimeRow(row);
      SetField(row.szName, name);
      SetField(row.szId, id);
      // When ';' is met before a cell it is not consumed, and the Reader still holds the
      // terminator of the previous cell. If that was a line end, FinishLine would stay on this
      // line, so the case is remembered here.
      bool at_semicolon = false;
      for (int c = 0; c < 48; ++c) {
        r.SkipBlanksAndLineEnds();
        if (r.AtEnd()) break;
        if (r.Peek() == ';') {
          at_semicolon = true;
          break;
        }
        std::string value = r.Token("\t \r\n;", 3);
        SetField(c < 24 ? row.szWeekday[c] : row.szWeekend[c - 24], cell(value));
        if (r.Terminator() == ';') break;
      }
      // The rest of the row's last line.
      if (at_semicolon)
        r.SkipToNextLine();
      else
        r.FinishLine();
      const long n = id.empty() || !IsDigit(id[0]) ? -1 : std::strtol(id.c_str(), nullptr, 10);
      if (n >= 0 && n < kAreas) m_TimeRow[static_cast<size_t>(n)] = row;
      // Row 63 is the last one; text after it is not read.
      if (n >= kAreas - 1) break;
    }
  }

  // Runs while m_nLoading is still 0 and before the mark is cleared, so areas added by a derived
  // model do not make a freshly loaded one modified.
  AddEmergencyAreas();
  m_nLoading = 1;
  m_bModified = false;
  return true;
}

// Sorts the area and provider lists of the model itself, not copies. In ascending order, distinct
// even slots below 240 and slots 240-249 are each free when Load reaches them, so they keep their
// numbers on reload.
std::string CLcrFile::ToText() {
  const std::string& e = m_strLineEnd;
  std::string t;
  t += "[Version]" + e + "999999;" + e;
  t += "[Name]" + e + m_strName + ";" + e;
  t += "[Area]" + e;
  SortList(m_lstArea);
  for (const auto& a : m_lstArea) {
    // An area without a number routes nothing, and the compiler, whose first
    // field is the prefix, would take its area number as one.
    if (GetField(a.szNumber).empty()) continue;
    t += GetField(a.szNumber) + "\t" + GetField(a.szArea) + "\t" + GetField(a.szName) + ";" + e;
  }
  t += "[Provider]" + e;
  SortList(m_lstProvider);
  for (const auto& p : m_lstProvider) {
    t += GetField(p.szSlot) + "\t" + GetField(p.szPredial) + "\t" + GetField(p.szName) + ";" + e;
  }
  t += "[Restriction]" + e;
  for (int row = 1; row <= 8; ++row) {
    t += std::to_string(row);
    for (int a = 0; a < kAreas; ++a) {
      if (m_Restriction[row][a]) t += " " + std::to_string(a);
    }
    t += ";" + e;
  }
  t += "[FlagsTimer]" + e;
  for (int a = 0; a < kAreas; ++a) {
    // Areas with value 0 get no line.
    if (m_FlagsTimer.Get(a)) t += std::to_string(a) + "\t" + std::to_string(m_FlagsTimer.Get(a)) + ";" + e;
  }
  t += "[Time]" + e;
  for (const auto& row : m_TimeRow) {
    t += "### " + GetField(row.szName) + e;
    // The 24 weekday cells end their line and the 24 weekend cells follow on the next, after a
    // tab. Load counts 48 cells across line ends, so the break does not end the row.
    t += GetField(row.szId) + "\t";
    for (const auto& c : row.szWeekday) t += GetField(c) + "\t";
    t += e + "\t";
    for (const auto& c : row.szWeekend) t += GetField(c) + "\t";
    t += ";" + e;
  }
  t += "[End]" + e;
  return t;
}

// A text above kSaveLimit or a failed write returns false and keeps the modified mark, so the
// changes still count as unsaved.
bool CLcrFile::Save(const std::string& path) {
  const std::string text = ToText();
  // The new text replaces the old file in one step, so a failed or
  // interrupted save leaves the old file whole.
  if (text.size() > kSaveLimit || !platform::WriteFileAtomic(path, text)) return false;
  m_bModified = false;
  return true;
}
