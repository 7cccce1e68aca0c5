// The LCR compiler as it was before its lines were scanned by word and its
// time rows by mask: kept unchanged so that tests and the fuzz target can
// compare every result, message and table of the compiler against it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "configdata/lcr_compiler.h"

namespace lcr_reference {

using namespace lcr_table;

constexpr size_t kMaxPathChars = 295;
constexpr size_t kMaxOutputPathChars = 300;
constexpr size_t kLineChunk = 511;
constexpr size_t kStatementLimit = 512;
constexpr size_t kMaxDeviceNames = 10;
constexpr size_t kMaxDeviceNameChars = 39;
constexpr size_t kMaxVersionChars = 10;
constexpr size_t kMaxAreaDigits = 20;
constexpr size_t kSlotDigits = 10;
constexpr size_t kMaxPredialDigits = 21;

const char* const kDefaultDeviceNames[] = {"Vrenn!Y-V", "V!Y-V2",       "V!Y-USB",   "ZEVRIN1", "ZEVRIN3",
                                           "V!Y-V3",    "ZEVRIN-BT_AP", "V!Y-BT_AP", "ZEVRIN4", "V!Y_LINUX"};

// Character classes for the scanners: a table lookup instead of a chain of
// compares per character.
constexpr uint8_t kBlank = 1;      // ' ' '\t'
constexpr uint8_t kLineSpace = 2;  // ' ' '\t' '\r' '\n', trimmed off a line's end
constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> c{};
  c[' '] = c['\t'] = kBlank | kLineSpace;
  c['\r'] = c['\n'] = kLineSpace;
  return c;
}
constexpr std::array<uint8_t, 256> kClass = MakeClasses();

// The decimal number at d[p..] (at least one digit there), saturated at
// 0xFFFFFFFF; p ends on the first non-digit. Nine digits cannot overflow, so
// only a longer run takes the saturating loop.
inline uint32_t ScanNumber(const unsigned char* d, size_t& p) {
  const size_t start = p;
  uint64_t v = 0;
  for (unsigned c; (c = d[p] - 0u - '0') <= 9; ++p) v = v * 10 + c;
  if (p - start <= 9) return static_cast<uint32_t>(v);
  v = 0;
  for (size_t q = start; q < p; ++q) v = std::min<uint64_t>(v * 10 + (d[q] - '0'), 0xFFFFFFFFull);
  return static_cast<uint32_t>(v);
}

enum class Section { kIgnore, kProvider, kArea, kTime, kVersion, kName, kRestriction, kFlagsTimer, kEnd };

struct Node {
  uint8_t area = kNoArea;
  std::array<uint16_t, 10> child{};
};

struct Provider {
  bool used = false;
  // For a predial of 11 or more digits the next slot is used too.
  uint8_t length = 0;
  std::array<char, kMaxPredialDigits> predial{};
};

struct TimeRow {
  bool used = false;
  std::array<uint8_t, kTimeValues> value{};  // provider slots, at most 249
};

// One compile's working state.
class Compiler {
 public:
  explicit Compiler(std::ostream& messages) : messages_(messages) {}

  // Reads, parses and builds the table; nothing is written.
  int Compile(const std::string& path);
  // Hands the result to `output` without writing.
  void Keep(LcrCompileOutput* output);

 private:
  void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int HandleLine(std::string_view line);
  int HandleStatement();
  int Area(size_t& pos);
  int ProviderStatement(size_t& pos);
  int Time(size_t& pos);
  int Restriction(size_t& pos);
  int FlagsTimer(size_t& pos);
  void Name(size_t& pos);
  void Version(size_t& pos);
  int CheckProviders();
  void Build();

  // Statement scanning helpers.
  void SkipBlanks(size_t& pos) const;
  bool AtDigit(size_t pos) const;
  // A run of decimal digits as a number (saturating); false when none.
  bool Number(size_t& pos, uint32_t& value);
  std::string Token(size_t& pos, size_t max_chars);

  std::ostream& messages_;
  std::string file_;
  int line_ = 0;
  Section section_ = Section::kIgnore;
  std::string statement_;  // a statement spread over several lines, so far
  std::string_view stmt_;  // the statement being handled

  std::array<Provider, kProviderSlots> providers_{};
  std::array<TimeRow, kAreas> time_{};
  std::array<uint32_t, kAreas> flags_timer_{};
  std::array<uint32_t, kAreas> restriction_{};
  std::vector<Node> tree_;
  std::vector<std::string> device_names_;
  std::string version_ = "999999";
  std::vector<uint8_t> table_;
};

inline void Compiler::Message(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  messages_ << text;
}

// Every statement handled ends with its ';', which is neither a blank nor a
// digit: a scan that starts inside the statement stops there at the latest,
// so only its start is checked against the end.
inline void Compiler::SkipBlanks(size_t& pos) const {
  const char* d = stmt_.data();
  size_t p = pos;
  if (p >= stmt_.size()) return;
  while (kClass[static_cast<unsigned char>(d[p])] & kBlank) ++p;
  pos = p;
}

inline bool Compiler::AtDigit(size_t pos) const {
  return pos < stmt_.size() && static_cast<unsigned char>(stmt_[pos] - '0') <= 9;
}

inline bool Compiler::Number(size_t& pos, uint32_t& value) {
  const auto* d = reinterpret_cast<const unsigned char*>(stmt_.data());
  size_t p = pos;
  if (p >= stmt_.size()) return false;
  if (d[p] - 0u - '0' > 9) return false;
  value = ScanNumber(d, p);
  pos = p;
  return true;
}

inline std::string Compiler::Token(size_t& pos, size_t max_chars) {
  std::string token;
  while (pos < stmt_.size()) {
    const char c = stmt_[pos];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') break;
    if (token.size() < max_chars) token.push_back(c);
    ++pos;
  }
  return token;
}

// The whole file in one piece; false when it cannot be opened. A read error
// keeps what was read before it, as a stream would.
struct Text {
  std::unique_ptr<char[]> bytes;  // not cleared before the read fills it
  size_t size = 0;
};

inline bool ReadWhole(const std::string& path, Text& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  size_t room = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096;
  text.bytes.reset(new char[room]);
  text.size = 0;
  for (;;) {
    if (text.size == room) {
      std::unique_ptr<char[]> bigger(new char[room * 2]);
      std::memcpy(bigger.get(), text.bytes.get(), text.size);
      text.bytes = std::move(bigger);
      room *= 2;
    }
    const ssize_t n = ::read(fd, text.bytes.get() + text.size, room - text.size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.size += static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

inline int Compiler::Compile(const std::string& path) {
  file_ = path.substr(0, kMaxPathChars);
  Text text;
  if (!ReadWhole(file_, text)) {
    if (!ReadWhole(file_ + ".lcr", text)) {
      Message("ERROR %s: does not exist!\n", file_.c_str());
      return kLcrNoInput;
    }
    file_ += ".lcr";
  }
  for (const char* name : kDefaultDeviceNames) device_names_.emplace_back(name);

  // Lines are taken in pieces of at most 511 characters, each counted as a
  // line; a last piece without a line end is not used.
  const std::string_view all(text.bytes.get(), text.size);
  size_t pos = 0;
  while (pos < all.size()) {
    const size_t span = std::min(all.size() - pos, kLineChunk);
    const void* lf = std::memchr(all.data() + pos, '\n', span);
    // A full piece ends before a line end that follows it; that line end is
    // the next piece.
    const bool has_newline = lf != nullptr;
    const size_t end =
        has_newline ? static_cast<size_t>(static_cast<const char*>(lf) - all.data()) + 1 : pos + span;
    if (!has_newline && end == all.size()) break;
    ++line_;
    if (int rc = HandleLine(all.substr(pos, end - pos)); rc != kLcrOk) return rc;
    pos = end;
  }

  if (int rc = CheckProviders(); rc != kLcrOk) return rc;
  Build();
  return kLcrOk;
}

inline int Compiler::HandleLine(std::string_view line) {
  if (section_ == Section::kEnd) return kLcrOk;
  if (line.empty() || line[0] == '#') return kLcrOk;
  if (line[0] == '[') {
    statement_.clear();
    struct Header {
      const char* text;
      Section section;
    };
    static const Header kHeaders[] = {
        {"[Provider]", Section::kProvider},
        {"[Area]", Section::kArea},
        {"[Time]", Section::kTime},
        {"[Version]", Section::kVersion},
        {"[Name]", Section::kName},
        {"[Restriction]", Section::kRestriction},
        {"[FlagsTimer]", Section::kFlagsTimer},
        {"[End]", Section::kEnd},
    };
    section_ = Section::kIgnore;
    for (const auto& h : kHeaders) {
      if (line.compare(0, std::char_traits<char>::length(h.text), h.text) == 0) {
        section_ = h.section;
        break;
      }
    }
    if (section_ == Section::kName) device_names_.clear();
    return kLcrOk;
  }
  while (!line.empty() && (kClass[static_cast<unsigned char>(line.back())] & kLineSpace))
    line.remove_suffix(1);
  // A statement on one line is handled where it lies; the blank that joins
  // lines changes nothing, as every statement starts by skipping blanks.
  if (statement_.empty() && !line.empty() && line.back() == ';') {
    stmt_ = line;
    return HandleStatement();
  }
  statement_ += ' ';
  statement_ += line;
  if (!statement_.empty() && statement_.back() == ';') {
    stmt_ = statement_;
    const int rc = HandleStatement();
    statement_.clear();
    return rc;
  }
  if (statement_.size() >= kStatementLimit) {
    Message("ERROR %s,%d: line illegal (to long or no ';')\n", file_.c_str(), line_);
    return kLcrSyntax;
  }
  return kLcrOk;
}

inline int Compiler::HandleStatement() {
  if (section_ == Section::kIgnore) return kLcrOk;
  if (std::memchr(stmt_.data(), ';', stmt_.size()) != stmt_.data() + stmt_.size() - 1) {
    Message("ERROR %s,%d: line illegal (more then one ';' or char's after ';' on previous line)\n",
            file_.c_str(), line_);
    return kLcrSyntax;
  }
  size_t pos = 0;
  SkipBlanks(pos);
  if (section_ != Section::kName && section_ != Section::kVersion && !AtDigit(pos)) {
    Message("ERROR %s,%d: line illegal (chars at begin)\n", file_.c_str(), line_);
    return kLcrSyntax;
  }
  switch (section_) {
    case Section::kArea:
      return Area(pos);
    case Section::kProvider:
      return ProviderStatement(pos);
    case Section::kTime:
      return Time(pos);
    case Section::kRestriction:
      return Restriction(pos);
    case Section::kFlagsTimer:
      return FlagsTimer(pos);
    case Section::kName:
      Name(pos);
      return kLcrOk;
    case Section::kVersion:
      Version(pos);
      return kLcrOk;
    case Section::kIgnore:
    case Section::kEnd:
      break;
  }
  return kLcrOk;
}

inline int Compiler::Area(size_t& pos) {
  const size_t start = pos;
  while (AtDigit(pos)) ++pos;
  const std::string_view number = stmt_.substr(start, pos - start);
  if (pos < stmt_.size()) ++pos;  // the character after the number
  if (number.size() > kMaxAreaDigits) {
    Message("ERROR %s,%d: [Area] number(%s) len(%i) > 20\n", file_.c_str(), line_,
            std::string(number).c_str(), static_cast<int>(number.size()));
    return kLcrSyntax;
  }
  SkipBlanks(pos);
  uint32_t area = 0;
  Number(pos, area);
  if (area > kAreas) {
    Message("ERROR %s,%d: [Area] Area value=%d illegal\n", file_.c_str(), line_, static_cast<int>(area));
    return kLcrSyntax;
  }
  if (tree_.empty()) {
    tree_.reserve(kMaxNodes);
    tree_.emplace_back();
  }
  size_t node = 0;
  for (char digit : number) {
    const int d = digit - '0';
    if (tree_[node].child[d] == 0) {
      if (tree_.size() >= kMaxNodes) {
        Message("ERROR %s,%d: Telefon locate tree too large\n", file_.c_str(), line_);
        return kLcrTreeFull;
      }
      tree_[node].child[d] = static_cast<uint16_t>(tree_.size());
      tree_.emplace_back();
    }
    node = tree_[node].child[d];
  }
  if (tree_[node].area == kNoArea) {
    tree_[node].area = static_cast<uint8_t>(area);
  } else if (tree_[node].area == area) {
    Message("ERROR %s,%d: duplikate Entry for number (%s)\n", file_.c_str(), line_,
            std::string(number).c_str());
    return kLcrDuplicate;
  } else {
    Message("ERROR %s,%d: duplikate Entry for number (%s) with different Areas\n", file_.c_str(), line_,
            std::string(number).c_str());
    return kLcrDuplicate;
  }
  return kLcrOk;
}

inline int Compiler::ProviderStatement(size_t& pos) {
  uint32_t n = 0;
  Number(pos, n);
  if (n >= kProviderSlots && n <= 249) {
    Message("WARNING %s,%d: [Provider] Number=%d ignored\n", file_.c_str(), line_, static_cast<int>(n));
    return kLcrOk;
  }
  if (n > 249) {
    Message("ERROR %s,%d: [Provider] Number=%d illegal\n", file_.c_str(), line_, static_cast<int>(n));
    return kLcrSyntax;
  }
  if (providers_[n].used) {
    Message("ERROR %s,%d: [Provider] Number=%d used twice\n", file_.c_str(), line_, static_cast<int>(n));
    return kLcrSyntax;
  }
  SkipBlanks(pos);
  const size_t start = pos;
  while (AtDigit(pos)) ++pos;
  const std::string_view predial = stmt_.substr(start, pos - start);
  providers_[n].used = true;
  if (predial.size() > kSlotDigits) {
    if (n + 1 >= kProviderSlots || providers_[n + 1].used) {
      Message("ERROR %s,%d: [Provider: %d] predial length =%d illegal (Provider %d not free)\n",
              file_.c_str(), line_, static_cast<int>(n), static_cast<int>(predial.size()),
              static_cast<int>(n + 1));
      return kLcrSyntax;
    }
    if (predial.size() > kMaxPredialDigits) {
      Message("ERROR %s,%d: [Provider: %d] predial length =%d illegal\n", file_.c_str(), line_,
              static_cast<int>(n), static_cast<int>(predial.size()));
      return kLcrSyntax;
    }
    providers_[n + 1].used = true;
  }
  providers_[n].length = static_cast<uint8_t>(predial.size());
  std::memcpy(providers_[n].predial.data(), predial.data(), predial.size());
  return kLcrOk;
}

inline int Compiler::Time(size_t& pos) {
  uint32_t area = 0;
  Number(pos, area);
  if (area >= kAreas) {
    Message("ERROR %s,%d: [Time] Area value=%d illegal\n", file_.c_str(), line_, static_cast<int>(area));
    return kLcrSyntax;
  }
  TimeRow& row = time_[area];
  if (row.used) {
    Message("ERROR %s,%d: [Time] Area value=%d used twice\n", file_.c_str(), line_, static_cast<int>(area));
    return kLcrSyntax;
  }
  // The 48 values are most of an LCR file: scanned here in one loop, bounded
  // by the statement's closing ';' as SkipBlanks and Number are.
  const auto* d = reinterpret_cast<const unsigned char*>(stmt_.data());
  size_t p = pos;
  for (size_t i = 0; i < kTimeValues && p < stmt_.size(); ++i) {
    while (kClass[d[p]] & kBlank) ++p;
    // A value has at most three digits; those are taken here without a
    // call, longer runs (leading zeros, or a value out of range) by
    // ScanNumber.
    uint32_t value = d[p] - 0u - '0';
    if (value > 9) break;
    if (const unsigned c1 = d[p + 1] - 0u - '0'; c1 > 9) {
      p += 1;
    } else if (const unsigned c2 = d[p + 2] - 0u - '0'; c2 > 9) {
      value = value * 10 + c1;
      p += 2;
    } else if (d[p + 3] - 0u - '0' > 9) {
      value = value * 100 + c1 * 10 + c2;
      p += 3;
    } else {
      value = ScanNumber(d, p);
    }
    if (value > 249) {
      Message("ERROR %s,%d: [Time] Provider value=%d illegal (position %d)\n", file_.c_str(), line_,
              static_cast<int>(value), static_cast<int>(i));
      return kLcrSyntax;
    }
    row.value[i] = static_cast<uint8_t>(value);
  }
  pos = p;
  row.used = true;
  return kLcrOk;
}

inline int Compiler::Restriction(size_t& pos) {
  uint32_t port = 0;
  Number(pos, port);
  if (port < 1 || port > 8) {
    Message("ERROR %s,%d: [Restriction] Port=%d illegal\n", file_.c_str(), line_, static_cast<int>(port));
    return kLcrSyntax;
  }
  for (size_t i = 0; i < kAreas; ++i) {
    SkipBlanks(pos);
    uint32_t area = 0;
    if (!Number(pos, area)) break;
    if (area == kAreas) continue;
    if (area > kAreas) {
      Message("ERROR %s,%d: [Restriction] Port=%d Area=%d illegal\n", file_.c_str(), line_,
              static_cast<int>(port), static_cast<int>(area));
      return kLcrSyntax;
    }
    restriction_[area] |= 1u << (port - 1);
  }
  return kLcrOk;
}

inline int Compiler::FlagsTimer(size_t& pos) {
  uint32_t area = 0;
  Number(pos, area);
  if (area >= kAreas) {
    Message("ERROR %s,%d: [TimerFlags] Area=%d illegal\n", file_.c_str(), line_, static_cast<int>(area));
    return kLcrSyntax;
  }
  SkipBlanks(pos);
  uint32_t value = 0;
  if (Number(pos, value)) flags_timer_[area] = value;
  return kLcrOk;
}

inline void Compiler::Name(size_t& pos) {
  const std::string name = Token(pos, kMaxDeviceNameChars);
  if (!name.empty()) device_names_.push_back(name);
  if (device_names_.size() >= kMaxDeviceNames) section_ = Section::kIgnore;
}

inline void Compiler::Version(size_t& pos) {
  size_t start = pos;
  std::string token = Token(pos, kMaxVersionChars);
  size_t full_length = pos - start;
  if (full_length != 6) {
    Message("ERROR %s,%d: [Verison] Version length=%d illegal (should be 6)\n", file_.c_str(), line_,
            static_cast<int>(full_length));
  }
  version_ = token;
  section_ = Section::kIgnore;
}

inline int Compiler::CheckProviders() {
  // Most nodes share a few areas: each row is checked once, and only a row
  // that fails is looked at again, node by node, for the message.
  std::array<uint8_t, 256> missing{};
  for (size_t v = 0; v < kProviderSlots; ++v) missing[v] = providers_[v].used ? 0 : 1;
  std::array<bool, kAreas> row_ok{};
  for (size_t a = 0; a < kAreas; ++a) {
    if (!time_[a].used) continue;  // such a row is never looked at
    uint8_t any = 0;
    for (uint8_t value : time_[a].value) any |= missing[value];
    row_ok[a] = any == 0;
  }
  for (size_t i = 0; i < tree_.size(); ++i) {
    const uint8_t area = tree_[i].area;
    if (area >= kAreas || !time_[area].used || row_ok[area]) continue;
    for (size_t t = 0; t < kTimeValues; ++t) {
      const uint32_t value = time_[area].value[t];
      if (value < kProviderSlots && !providers_[value].used) {
        Message("ERROR %s: Provider value %d does not exist\n(Tree point %d, Area value %d, Time %d)\n",
                file_.c_str(), static_cast<int>(value), static_cast<int>(i), static_cast<int>(area),
                static_cast<int>(t));
        return kLcrInconsistent;
      }
    }
  }
  return kLcrOk;
}

inline void Compiler::Build() {
  table_.assign(kTreeOffset + kNodeBytes * tree_.size(), 0);
  table_[0] = 2;
  for (size_t slot = 0; slot < kProviderSlots; ++slot) {
    const Provider& provider = providers_[slot];
    // An unused slot, and the second slot of a long predial, keep their zeros
    // unless a long predial ran into them.
    std::memcpy(&table_[kProviderOffset + slot * kSlotBytes], provider.predial.data(), provider.length);
    if (provider.length > kSlotDigits) ++slot;
  }
  for (size_t a = 0; a < kAreas; ++a) {
    table_[kFlagsTimerOffset + a] = static_cast<uint8_t>(flags_timer_[a]);
    table_[kRestrictionOffset + a] = static_cast<uint8_t>(restriction_[a]);
    std::memcpy(&table_[kTimeOffset + a * kTimeValues], time_[a].value.data(), kTimeValues);
  }
  for (size_t i = 0; i < tree_.size(); ++i) {
    uint8_t* node = &table_[kTreeOffset + kNodeBytes * i];
    node[0] = tree_[i].area;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(node + 1, tree_[i].child.data(), 20);
    } else {
      for (int d = 0; d < 10; ++d) {
        node[1 + 2 * d] = static_cast<uint8_t>(tree_[i].child[d] & 0xFF);
        node[2 + 2 * d] = static_cast<uint8_t>(tree_[i].child[d] >> 8);
      }
    }
  }
}

inline void Compiler::Keep(LcrCompileOutput* output) {
  if (!output) return;
  output->table = std::move(table_);
  output->device_names = device_names_;
  output->version = version_;
  output->node_count = tree_.size();
}

inline int ReferenceLcrCompileTable(const std::string& path, std::ostream& messages,
                                    LcrCompileOutput* output) {
  Compiler compiler(messages);
  const int rc = compiler.Compile(path);
  if (rc == kLcrOk) compiler.Keep(output);
  return rc;
}

// One compile's result code, messages and output, for comparing compilers.
struct CompileResult {
  int rc = 0;
  std::string messages;
  LcrCompileOutput out;
};

template <typename Fn>
CompileResult RunCompile(Fn compile, const std::string& path) {
  CompileResult r;
  std::ostringstream messages;
  r.rc = compile(path, messages, &r.out);
  r.messages = messages.str();
  return r;
}

// What differs first between two results, or null when nothing does.
inline const char* FirstDifference(const CompileResult& a, const CompileResult& b) {
  if (a.rc != b.rc) return "result";
  if (a.messages != b.messages) return "messages";
  if (a.out.table != b.out.table) return "table";
  if (a.out.device_names != b.out.device_names) return "device names";
  if (a.out.version != b.out.version) return "version";
  if (a.out.node_count != b.out.node_count) return "node count";
  return nullptr;
}

}  // namespace lcr_reference
