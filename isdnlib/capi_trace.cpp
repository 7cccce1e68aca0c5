/*
 * Turns CAPI messages into indented text and passes the text to a callback through one buffer
 * shared by the whole process. A sink's TraceMessage takes the sink's lock and then the printer's,
 * the message is formatted into a string, and Deliver copies it into the buffer and runs the
 * callback with both locks still held. The sink's own Callback then shortens long values and sends
 * the result through TraceLevel to Write. Open has to come before message tracing, because it
 * supplies the buffer. Code added here must keep the lock order of sink first, printer second.
 */
#include "isdnlib/capi_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "isdnlib/capi_codec.h"

std::atomic<CIsdn2Trace*> gpIsdn2Trace{nullptr};

namespace {

// A non-null buffer implies a size of at least 1, because CapiTraceStart stores null when the size
// is 0. Deliver relies on this when it computes size - 1.
struct Printer {
  platform::Mutex mu;
  char* buffer GUARDED_BY(mu) = nullptr;
  std::size_t size GUARDED_BY(mu) = 0;
  CapiTraceCallback callback GUARDED_BY(mu) = nullptr;
};

Printer& ThePrinter() {
  static Printer printer;
  return printer;
}

void Appendf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string* out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  // vsnprintf returns the length the text needed, not what it wrote, so the count is capped: a
  // 600-character line appends 511 characters. A negative result appends nothing.
  if (n > 0)
    out->append(line,
                static_cast<std::size_t>(n) < sizeof(line) ? static_cast<std::size_t>(n) : sizeof(line) - 1);
}

bool IsPlain(BYTE b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == ' ';
}

// Letters, digits and spaces are copied; runs of other bytes become hex in angle brackets. The
// bytes 41 42 0d 0a 43 give AB<0d 0a>C. The brackets are not plain characters themselves, so a
// literal one in the data appears as hex and cannot be mistaken for a marker.
void AppendBytes(std::string* out, const BYTE* p, std::size_t n) {
  bool in_hex = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (IsPlain(p[i])) {
      if (in_hex) out->push_back('>');
      in_hex = false;
      out->push_back(static_cast<char>(p[i]));
    } else {
      Appendf(out, in_hex ? " %02x" : "<%02x", p[i]);
      in_hex = true;
    }
  }
  if (in_hex) out->push_back('>');
}

// Walks a parameter list and the message bytes side by side. The read position pos_ is shared by
// all nesting levels, while each level has its own end.
class MessageWriter {
 public:
  MessageWriter(CAPIMSG m, std::string* out) : m_(m), out_(out) {}

  // The list is taken by reference so that a nested call moves the caller's position too: when it
  // reaches its own pEnd, the caller's ++list steps over that marker to the next outer parameter.
  void Run(const BYTE*& list, std::size_t end, int depth) {
    for (; *list != capi::pEnd; ++list) {
      BYTE index = *list;
      const capi::ParamDef& def = capi::GetParamDef(index);
      // Indent and width add up to 34 at every depth (2 + 32, then 3 + 31), which keeps the equals
      // signs in one column.
      int width = 32 - depth;
      std::string indent(2 + static_cast<std::size_t>(depth), ' ');
      const char* name = capi::GetParamName(index);
      // Both values are unsigned, so the test comes first: a position past the end must give 0,
      // not a huge count.
      std::size_t avail = pos_ < end ? end - pos_ : 0;
      if (def.type == capi::kComposed) {
        ++list;
        std::size_t header = 0, len = 0;
        // An absent or empty composed parameter prints one line, and its members are skipped in
        // the list up to their pEnd. An empty one still occupies its length header, so pos_ moves
        // past that.
        if (avail == 0 || !capi::ReadStructLength(m_ + pos_, avail, &header, &len) || len == 0) {
          Appendf(out_, "%s%-*s = default\n", indent.c_str(), width, name);
          pos_ += (avail == 0) ? 0 : header;
          while (*list != capi::pEnd) ++list;
          continue;
        }
        Appendf(out_, "%s%-*s\n", indent.c_str(), width, name);
        pos_ += header;
        std::size_t inner_end = pos_ + len;
        Run(list, inner_end, depth + 1);
        // Resumes at the declared end whatever the members consumed. With a 1-byte header at 20
        // and length 5, the next parameter starts at 26 even if the members stopped at 25.
        pos_ = inner_end;
        continue;
      }
      // Once the bytes are used up, simple parameters print nothing, but the loop goes on so that
      // later composed ones still show as default.
      if (avail == 0) continue;
      switch (def.type) {
        case capi::kByte:
          Appendf(out_, "%s%-*s = 0x%x\n", indent.c_str(), width, name, m_[pos_]);
          pos_ += 1;
          break;
        case capi::kWord:
          if (avail < 2) return;
          Appendf(out_, "%s%-*s = 0x%x\n", indent.c_str(), width, name, capi::GetWord(m_ + pos_));
          pos_ += 2;
          break;
        case capi::kDword:
          if (avail < 4) return;
          // The line cannot be written yet, because the length and the 64-bit pointer are read
          // from later parameters. Its place is kept as an offset, which stays valid while the
          // string grows.
          if (index == capi::pData) {
            data_line_ = out_->size();
            data_indent_ = indent;
            data_width_ = width;
          } else {
            Appendf(out_, "%s%-*s = 0x%lx\n", indent.c_str(), width, name,
                    static_cast<unsigned long>(capi::GetDword(m_ + pos_)));
          }
          pos_ += 4;
          break;
        case capi::kQword:
          if (avail < 8) return;
          data_pointer_ = capi::GetQword(m_ + pos_);
          Appendf(out_, "%s%-*s = 0x%llx\n", indent.c_str(), width, name,
                  static_cast<unsigned long long>(data_pointer_));
          pos_ += 8;
          break;
        case capi::kStruct: {
          std::size_t header = 0, len = 0;
          if (!capi::ReadStructLength(m_ + pos_, avail, &header, &len)) return;
          Appendf(out_, "%s%-*s = ", indent.c_str(), width, name);
          if (len == 0) {
            out_->append("default");
          } else {
            AppendBytes(out_, m_ + pos_ + header, len);
          }
          out_->push_back('\n');
          pos_ += header + len;
          break;
        }
        default:
          return;
      }
      // pos_ is already past the word, hence the step back of 2.
      if (index == capi::pDataLength) data_length_ = capi::GetWord(m_ + pos_ - 2);
    }
  }

  // DATA_B3: the data are printed where the Data parameter stood, from the
  // pointer that CAPI gave (the 64-bit field on this platform).
  void InsertData() {
    // Must run after Run has collected the place, pointer and length. The bytes are read through
    // the pointer in the message, so the data block has to be still valid at this point.
    if (data_line_ == std::string::npos) return;
    std::string line;
    Appendf(&line, "%s%-*s = ", data_indent_.c_str(), data_width_, "Data");
    if (data_pointer_ != 0 && data_length_ != 0) {
      AppendBytes(&line, reinterpret_cast<const BYTE*>(static_cast<std::uintptr_t>(data_pointer_)),
                  data_length_);
    }
    line.push_back('\n');
    out_->insert(data_line_, line);
  }

  std::size_t pos_ = 8;

 private:
  CAPIMSG m_;
  std::string* out_;
  std::size_t data_line_ = std::string::npos;
  std::string data_indent_;
  int data_width_ = 32;
  QWORD data_pointer_ = 0;
  WORD data_length_ = 0;
};

// Callers have checked that buffer and callback are set. Longer text is cut to size - 1 characters
// plus the terminator, so 9216 bytes hold 9215 characters.
void Deliver(Printer& printer, const std::string& text, int kind, CAPIMSG message) REQUIRES(printer.mu) {
  std::size_t n = text.size() < printer.size ? text.size() : printer.size - 1;
  std::memcpy(printer.buffer, text.data(), n);
  printer.buffer[n] = '\0';
  printer.callback(printer.buffer, kind, message);
}

}  // namespace

// Appends to `out` and needs at least two readable bytes for the length. Header fields beyond that
// length print as 0: a 6-byte message shows its command and ID, but number 0 and no parameters.
void CapiFormatMessage(CAPIMSG message, std::string* out) {
  WORD total = capi::GetWord(message);
  BYTE command = total > 4 ? message[4] : 0;
  BYTE sub = total > 5 ? message[5] : 0;
  Appendf(out, "\n%-26s ID=%03d #0x%04x LEN=%04d\n", GetCapiMessageName(command, sub),
          total > 3 ? capi::GetWord(message + 2) : 0, total > 7 ? capi::GetWord(message + 6) : 0, total);
  const BYTE* list = capi::GetParamList(command, sub);
  if (list == nullptr || total < 8) return;
  MessageWriter writer(message, out);
  writer.Run(list, total, 0);
  writer.InsertData();
}

void CapiTraceStart(char* buffer, std::size_t size, CapiTraceCallback callback) {
  Printer& printer = ThePrinter();
  platform::MutexLock lock(printer.mu);
  printer.buffer = size > 0 ? buffer : nullptr;
  printer.size = size;
  printer.callback = callback;
  if (printer.buffer == nullptr || callback == nullptr) return;
  std::time_t now = std::time(nullptr);
  char date[32] = "";
  std::tm tm_now{};
  localtime_r(&now, &tm_now);
  std::strftime(date, sizeof(date), "%a %b %e %H:%M:%S %Y", &tm_now);
  // Right-aligning to this width centres the date on column 34: 24 characters give 12 + 34 = 46,
  // so the text fills columns 23 to 46.
  int width = static_cast<int>(std::strlen(date) / 2 + 34);
  std::string text;
  const char* rule = "+---------------------------------------------------------------------\n";
  text += rule;
  text += "|   COMMON-ISDN-API   Development Kit      Brint-Berlin      Version 2.0\n";
  text += "|\n";
  Appendf(&text, "|%*s\n", width, date);
  text += rule;
  Deliver(printer, text, kTraceBanner, nullptr);
}

void CapiTraceMessage(CAPIMSG message) {
  Printer& printer = ThePrinter();
  platform::MutexLock lock(printer.mu);
  if (printer.buffer == nullptr || printer.callback == nullptr || message == nullptr) return;
  std::string text;
  CapiFormatMessage(message, &text);
  Deliver(printer, text, kTraceMessage, message);
}

void CapiTracePrintfCallback(const char* format, ...) {
  Printer& printer = ThePrinter();
  platform::MutexLock lock(printer.mu);
  if (printer.buffer == nullptr || printer.callback == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(printer.buffer, printer.size, format, args);
  va_end(args);
  printer.callback(printer.buffer, kTraceText, nullptr);
}

bool CIsdn2Trace::Open() {
  platform::MutexLock lock(m_cs);
  m_Buffer.assign(kMessageBufferSize, '\0');
  // The banner reaches Callback during this call and is dropped there because of its kind.
  CapiTraceStart(m_Buffer.data(), m_Buffer.size(), &CIsdn2Trace::Callback);
  return true;
}

void CIsdn2Trace::Close() {
  platform::MutexLock lock(m_cs);
  // The printer has to let go of the buffer before it is freed. Taking the printer's lock also
  // waits for a delivery still in progress.
  CapiTraceStart(nullptr, 0, nullptr);
  m_Buffer.clear();
  m_Buffer.shrink_to_fit();
}

void CIsdn2Trace::SetLevel(int level, bool on) {
  // Shifting a 32-bit value by 32 or more is undefined, so the range is checked first. Turning on
  // level 3 changes the default mask 7 to 15.
  if (level < 0 || level > 31) return;
  unsigned bit = 1u << level;
  if (on) {
    m_nLevelMask |= bit;
  } else {
    m_nLevelMask &= ~bit;
  }
}

// Returns the length the whole text needed, which can exceed what Write received: 5000 characters
// return 5000, though 4095 are written.
int CIsdn2Trace::WriteFormatted(const char* format, va_list args) {
  char line[kLineBufferSize];
  int n = std::vsnprintf(line, sizeof(line), format, args);
  Write(line);
  return n < 0 ? 0 : n;
}

int CIsdn2Trace::Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = WriteFormatted(format, args);
  va_end(args);
  return n;
}

int CIsdn2Trace::TraceLevel(int level, const char* format, ...) {
  if (level < 0 || level > 31 || (m_nLevelMask & (1u << level)) == 0) return 0;
  va_list args;
  va_start(args, format);
  int n = WriteFormatted(format, args);
  va_end(args);
  return n;
}

void CIsdn2Trace::TraceMessage(CAPIMSG message) {
  if ((m_nLevelMask & 1u) == 0 || message == nullptr) return;
  platform::MutexLock lock(m_cs);
  if (m_Buffer.empty()) return;
  // Only the command byte is compared, so the switch covers requests, confirmations, indications
  // and responses alike.
  if (!m_bDataTrace && capi::GetWord(message) > 4 && message[4] == capi::kDataB3) return;
  CapiTraceMessage(message);
}

// The callback carries no sink argument, so the sink comes from gpIsdn2Trace; one that is open but
// not installed there receives no messages. It must not take m_cs, which TraceMessage already
// holds.
void CIsdn2Trace::Callback(const char* text, int kind, CAPIMSG /*message*/) {
  if (kind != kTraceMessage) return;
  CIsdn2Trace* sink = gpIsdn2Trace.load();
  if (sink == nullptr) return;
  std::string out;
  const char* line = text;
  while (*line != '\0') {
    const char* nl = std::strchr(line, '\n');
    std::size_t n = nl ? static_cast<std::size_t>(nl - line) + 1 : std::strlen(line);
    std::string one(line, n);
    const char* eq = std::strstr(one.c_str(), " = ");
    bool cut_kind = one.find("Data ") != std::string::npos || one.find("InfoElement ") != std::string::npos;
    if (eq != nullptr && cut_kind) {
      std::size_t value_start = static_cast<std::size_t>(eq - one.c_str()) + 3;
      std::size_t value_len = one.size() - value_start - (one.back() == '\n' ? 1 : 0);
      // A value of 40 characters becomes its first 28 plus three dots, 31 in all. The newline is
      // not counted, and is put back after the cut.
      if (value_len > 31) one = one.substr(0, value_start + 28) + "...\n";
    }
    out += one;
    line += n;
  }
  sink->TraceLevel(0, "%s\n", out.c_str());
}

// The arguments are expanded here because a variadic call cannot be forwarded. The result is
// passed on under "%s", so percent signs in it are not read as format again.
int Isdn2TraceLevel(int level, const char* format, ...) {
  CIsdn2Trace* sink = gpIsdn2Trace.load();
  if (sink == nullptr) return 0;
  char line[CIsdn2Trace::kLineBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  return sink->TraceLevel(level, "%s", line);
}

void Isdn2TraceMessage(CAPIMSG message) {
  CIsdn2Trace* sink = gpIsdn2Trace.load();
  if (sink != nullptr) sink->TraceMessage(message);
}
