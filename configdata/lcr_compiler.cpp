#include "configdata/lcr_compiler.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "configdata/lcr_dat_writer.h"

namespace {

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

enum class Section { kIgnore, kProvider, kArea, kTime, kVersion, kName, kRestriction, kFlagsTimer, kEnd };

struct Node {
  uint8_t area = kNoArea;
  std::array<uint16_t, 10> child{};
};

struct Provider {
  bool used = false;
  std::string predial;  // for a predial of 11 or more digits the next slot is used too
};

struct TimeRow {
  bool used = false;
  std::array<uint32_t, kTimeValues> value{};
};

// One compile's working state.
class Compiler {
 public:
  explicit Compiler(std::ostream& messages) : messages_(messages) {}

  int Run(const std::string& path, LcrCompileOutput* output);

 private:
  void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int HandleLine(std::string line);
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
  int Write(LcrCompileOutput* output);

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
  std::string statement_;

  std::array<Provider, kProviderSlots> providers_{};
  std::array<TimeRow, kAreas> time_{};
  std::array<uint32_t, kAreas> flags_timer_{};
  std::array<uint32_t, kAreas> restriction_{};
  std::vector<Node> tree_;
  std::vector<std::string> device_names_;
  std::string version_ = "999999";
  std::vector<uint8_t> table_;
};

void Compiler::Message(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  messages_ << text;
}

void Compiler::SkipBlanks(size_t& pos) const {
  while (pos < statement_.size() && (statement_[pos] == ' ' || statement_[pos] == '\t')) ++pos;
}

bool Compiler::AtDigit(size_t pos) const {
  return pos < statement_.size() && statement_[pos] >= '0' && statement_[pos] <= '9';
}

bool Compiler::Number(size_t& pos, uint32_t& value) {
  if (!AtDigit(pos)) return false;
  uint64_t v = 0;
  while (AtDigit(pos)) {
    v = v * 10 + static_cast<uint64_t>(statement_[pos] - '0');
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    ++pos;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

std::string Compiler::Token(size_t& pos, size_t max_chars) {
  std::string token;
  while (pos < statement_.size()) {
    const char c = statement_[pos];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') break;
    if (token.size() < max_chars) token.push_back(c);
    ++pos;
  }
  return token;
}

int Compiler::Run(const std::string& path, LcrCompileOutput* output) {
  file_ = path.substr(0, kMaxPathChars);
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    in.clear();
    in.open(file_ + ".lcr", std::ios::binary);
    if (!in) {
      Message("ERROR %s: does not exist!\n", file_.c_str());
      return kLcrNoInput;
    }
    file_ += ".lcr";
  }
  for (const char* name : kDefaultDeviceNames) device_names_.emplace_back(name);

  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();

  // Lines are taken in pieces of at most 511 characters, each counted as a
  // line; a last piece without a line end is not used.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && end - pos < kLineChunk && text[end] != '\n') ++end;
    // A full piece ends before a line end that follows it; that line end is
    // the next piece.
    const bool has_newline = end < text.size() && end - pos < kLineChunk && text[end] == '\n';
    if (has_newline) ++end;
    if (!has_newline && end == text.size()) break;
    ++line_;
    if (int rc = HandleLine(text.substr(pos, end - pos)); rc != kLcrOk) return rc;
    pos = end;
  }

  if (int rc = CheckProviders(); rc != kLcrOk) return rc;
  Build();
  return Write(output);
}

int Compiler::HandleLine(std::string line) {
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
  while (!line.empty() &&
         (line.back() == '\n' || line.back() == '\r' || line.back() == '\t' || line.back() == ' ')) {
    line.pop_back();
  }
  statement_ += ' ';
  statement_ += line;
  if (!statement_.empty() && statement_.back() == ';') {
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

int Compiler::HandleStatement() {
  if (section_ == Section::kIgnore) return kLcrOk;
  if (statement_.find(';') != statement_.size() - 1) {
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

int Compiler::Area(size_t& pos) {
  std::string number;
  while (AtDigit(pos)) number.push_back(statement_[pos++]);
  if (pos < statement_.size()) ++pos;  // the character after the number
  if (number.size() > kMaxAreaDigits) {
    Message("ERROR %s,%d: [Area] number(%s) len(%i) > 20\n", file_.c_str(), line_, number.c_str(),
            static_cast<int>(number.size()));
    return kLcrSyntax;
  }
  SkipBlanks(pos);
  uint32_t area = 0;
  Number(pos, area);
  if (area > kAreas) {
    Message("ERROR %s,%d: [Area] Area value=%d illegal\n", file_.c_str(), line_, static_cast<int>(area));
    return kLcrSyntax;
  }
  if (tree_.empty()) tree_.emplace_back();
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
    Message("ERROR %s,%d: duplikate Entry for number (%s)\n", file_.c_str(), line_, number.c_str());
    return kLcrDuplicate;
  } else {
    Message("ERROR %s,%d: duplikate Entry for number (%s) with different Areas\n", file_.c_str(), line_,
            number.c_str());
    return kLcrDuplicate;
  }
  return kLcrOk;
}

int Compiler::ProviderStatement(size_t& pos) {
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
  std::string predial;
  while (AtDigit(pos)) predial.push_back(statement_[pos++]);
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
  providers_[n].predial = predial;
  return kLcrOk;
}

int Compiler::Time(size_t& pos) {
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
  for (size_t i = 0; i < kTimeValues; ++i) {
    SkipBlanks(pos);
    uint32_t value = 0;
    if (!Number(pos, value)) break;
    if (value > 249) {
      Message("ERROR %s,%d: [Time] Provider value=%d illegal (position %d)\n", file_.c_str(), line_,
              static_cast<int>(value), static_cast<int>(i));
      return kLcrSyntax;
    }
    row.value[i] = value;
  }
  row.used = true;
  return kLcrOk;
}

int Compiler::Restriction(size_t& pos) {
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

int Compiler::FlagsTimer(size_t& pos) {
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

void Compiler::Name(size_t& pos) {
  const std::string name = Token(pos, kMaxDeviceNameChars);
  if (!name.empty()) device_names_.push_back(name);
  if (device_names_.size() >= kMaxDeviceNames) section_ = Section::kIgnore;
}

void Compiler::Version(size_t& pos) {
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

int Compiler::CheckProviders() {
  for (size_t i = 0; i < tree_.size(); ++i) {
    const uint8_t area = tree_[i].area;
    if (area >= kAreas || !time_[area].used) continue;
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

void Compiler::Build() {
  table_.assign(kTreeOffset + kNodeBytes * tree_.size(), 0);
  table_[0] = 2;
  for (size_t slot = 0; slot < kProviderSlots; ++slot) {
    const std::string& predial = providers_[slot].predial;
    // An unused slot, and the second slot of a long predial, keep their zeros
    // unless a long predial ran into them.
    for (size_t k = 0; k < predial.size(); ++k) table_[kProviderOffset + slot * kSlotBytes + k] = predial[k];
    if (predial.size() > kSlotDigits) ++slot;
  }
  for (size_t a = 0; a < kAreas; ++a) {
    table_[kFlagsTimerOffset + a] = static_cast<uint8_t>(flags_timer_[a]);
    table_[kRestrictionOffset + a] = static_cast<uint8_t>(restriction_[a]);
    for (size_t t = 0; t < kTimeValues; ++t) {
      table_[kTimeOffset + a * kTimeValues + t] = static_cast<uint8_t>(time_[a].value[t]);
    }
  }
  for (size_t i = 0; i < tree_.size(); ++i) {
    uint8_t* node = &table_[kTreeOffset + kNodeBytes * i];
    node[0] = tree_[i].area;
    for (int d = 0; d < 10; ++d) {
      node[1 + 2 * d] = static_cast<uint8_t>(tree_[i].child[d] & 0xFF);
      node[2 + 2 * d] = static_cast<uint8_t>(tree_[i].child[d] >> 8);
    }
  }
}

int Compiler::Write(LcrCompileOutput* output) {
  if (output) {
    output->table = table_;
    output->device_names = device_names_;
    output->version = version_;
    output->node_count = tree_.size();
  }
  // A device name becomes part of a file name: one that could leave the
  // input's folder is refused.
  bool names_ok = !device_names_.empty();
  for (const auto& name : device_names_) {
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) names_ok = false;
  }
  if (!names_ok) {
    Message("ERROR %s: No or wrong outputfile(s)!\n", file_.c_str());
    return kLcrNoOutput;
  }
  const size_t slash = file_.rfind('/');
  const size_t dot = file_.rfind('.');
  std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? file_.substr(0, dot)
                         : file_;
  stem = stem.substr(0, kMaxPathChars);
  for (const auto& name : device_names_) {
    const std::string out_path = stem + (device_names_.size() > 1 ? name : std::string()) + ".dat";
    if (out_path.size() > kMaxOutputPathChars ||
        !WriteLcrDatFile(out_path, name, version_, LcrStartAddress(name), table_)) {
      Message("ERROR %s: No or wrong outputfile(s)!\n", file_.c_str());
      return kLcrNoOutput;
    }
    if (output) output->files.push_back(out_path);
    Message("%d Bytes LCR Table for '%s' written (%d tree entries used)\n", static_cast<int>(table_.size()),
            name.c_str(), static_cast<int>(tree_.size()));
  }
  return kLcrOk;
}

}  // namespace

uint32_t LcrStartAddress(const std::string& device_name) {
  return device_name == "Vrenn!Y-V" ? 0x90000 : 0xF0000;
}

int LcrCompile(const std::string& path, std::ostream& messages, LcrCompileOutput* output) {
  Compiler compiler(messages);
  return compiler.Run(path, output);
}

int LcrCompile(const std::string& path) {
  std::ostringstream messages;
  const int rc = LcrCompile(path, messages, nullptr);
  std::cerr << messages.str();
  return rc;
}
