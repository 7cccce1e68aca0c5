#include "configdata/lcr_compiler.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>

#include "configdata/lcr_compiler_testing.h"
#include "configdata/lcr_dat_writer.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
// Zero bytes behind the file and behind a joined statement, so that the
// scanners may read a word or a block past a statement's closing ';'.
constexpr size_t kPad = 64;
// Behind the file, two blocks: the line search reads the block after the
// one it is in.
constexpr size_t kTailPad = 2 * kPad;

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
uint32_t ScanNumber(const unsigned char* d, size_t& p) {
  const size_t start = p;
  uint64_t v = 0;
  for (unsigned c; (c = d[p] - 0u - '0') <= 9; ++p) v = v * 10 + c;
  if (p - start <= 9) return static_cast<uint32_t>(v);
  v = 0;
  for (size_t q = start; q < p; ++q) v = std::min<uint64_t>(v * 10 + (d[q] - '0'), 0xFFFFFFFFull);
  return static_cast<uint32_t>(v);
}

// Eight bytes as one word, the first byte lowest.
uint64_t Load64(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// The same the other way.
void Store64(unsigned char* p, uint64_t w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  std::memcpy(p, &w, sizeof w);
}

constexpr uint64_t kBytes = 0x0101010101010101ull;

// Bit 7 of every byte of `w` that is not a decimal digit. The low seven bits
// are added without a carry into the next byte.
uint64_t NonDigits(uint64_t w) {
  const uint64_t t = w ^ (0x30 * kBytes);
  return (((t & (0x7F * kBytes)) + (0x76 * kBytes)) | t) & (0x80 * kBytes);
}

// The end of the run of digits starting at d[p], eight bytes at a time; the
// statement's ';' ends it at the latest.
size_t DigitRunEnd(const unsigned char* d, size_t p) {
  for (;; p += 8) {
    if (const uint64_t nd = NonDigits(Load64(d + p)); nd != 0) return p + (std::countr_zero(nd) >> 3);
  }
}

#if defined(__x86_64__)
#define LCR_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
// g++ would rewrite a line's class addresses as steps from one another and
// keep the steps in spare registers; from the one address they are operands.
#if defined(__clang__)
#define LCR_ONE_ADDRESS
#else
#define LCR_ONE_ADDRESS __attribute__((optimize("no-tree-slsr")))
#endif
// The 48 values of a time row are most of an LCR file. They are the runs of
// digits between the area and the first character that is neither a digit nor
// a blank: found and converted 64 bytes at a time and packed into the row, so
// no value waits for the one before it. Reads three bytes before `pos` and
// 64 behind the row's end. Gives the offset of that first character, or 0
// for a row that the scalar loop must take: more than 48 values, a value of
// four digits or more, or one out of range (for its message). The values
// before such a one may have been stored; the scalar loop stores them again,
// the same. Each block's values go straight into the row: a staging buffer
// read back whole would wait for its partial stores.
[[gnu::always_inline]] LCR_WIDE inline size_t TimeRowValues(const unsigned char* d, size_t pos,
                                                            uint8_t* row) {
  // Tables for the byte shuffle, indexed by a digit (less '0') in every
  // 16-byte lane. An index with its top bit set, as a blank less '0' has,
  // gives 0, so a digit's tens and hundreds need no mask: a blank before it
  // zeroes them, and its top bit is carried to the place further left.
#define LCR_LANES(...) __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__
  alignas(64) static constexpr uint8_t kTimesTen[64] = {
      LCR_LANES(0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0)};
  // Hundreds above 2, and any thousands, are out of range whatever follows:
  // 250, which the saturating adds keep above 249.
  alignas(64) static constexpr uint8_t kTimesHundred[64] = {
      LCR_LANES(0, 100, 200, 250, 250, 250, 250, 250, 250, 250, 0, 0, 0, 0, 0, 0)};
  alignas(64) static constexpr uint8_t kThousands[64] = {
      LCR_LANES(250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 0, 0, 0, 0, 0, 0)};
#undef LCR_LANES
  const __m512i times_ten = _mm512_load_si512(kTimesTen);
  const __m512i times_hundred = _mm512_load_si512(kTimesHundred);
  const __m512i thousands = _mm512_load_si512(kThousands);
  const __m512i less_zero = _mm512_set1_epi8(-'0');
  const __m512i ten = _mm512_set1_epi8(10);
  const __m512i top_bit = _mm512_set1_epi8(static_cast<char>(0x80));
  const __m512i space = _mm512_set1_epi8(static_cast<char>(' ' - '0'));
  const __m512i tab = _mm512_set1_epi8(static_cast<char>('\t' - '0'));
  const __m512i max_value = _mm512_set1_epi8(static_cast<char>(249));
  __m512i largest = _mm512_setzero_si512();  // of the values taken
  size_t count = 0;
  // Blocks overlap by a byte: a digit in a block's last byte may be
  // followed by one in the next block, so that byte is taken as the first
  // of the next block instead.
  for (size_t p = pos;; p += 63) {
    const __m512i t0 = _mm512_add_epi8(_mm512_loadu_si512(d + p), less_zero);
    const uint64_t digits = _mm512_cmplt_epu8_mask(t0, ten);
    const uint64_t others =
        _mm512_mask_cmpneq_epi8_mask(_mm512_cmpneq_epi8_mask(t0, space), t0, tab) & ~digits;
    const uint64_t region = _blsmsk_u64(others);  // and the first other, which is no digit
    // The arithmetic shift keeps the last byte's digit bit, so that a digit
    // there is no end: it is taken with the next block.
    const uint64_t ends = digits & ~static_cast<uint64_t>(static_cast<int64_t>(digits) >> 1) & region;
    const __m512i t1 = _mm512_add_epi8(_mm512_loadu_si512(d + p - 1), less_zero);
    const __m512i t2 = _mm512_add_epi8(_mm512_loadu_si512(d + p - 2), less_zero);
    const __m512i t3 = _mm512_add_epi8(_mm512_loadu_si512(d + p - 3), less_zero);
    // 0xF8: a | (b & c), the top bit of the place to the right.
    const __m512i hundred_index = _mm512_ternarylogic_epi32(t2, t1, top_bit, 0xF8);
    const __m512i thousand_index = _mm512_ternarylogic_epi32(t3, hundred_index, top_bit, 0xF8);
    const __m512i low = _mm512_add_epi8(t0, _mm512_shuffle_epi8(times_ten, t1));
    const __m512i value =
        _mm512_adds_epu8(_mm512_adds_epu8(low, _mm512_shuffle_epi8(times_hundred, hundred_index)),
                         _mm512_shuffle_epi8(thousands, thousand_index));
    const auto n = static_cast<size_t>(std::popcount(ends));
    if (count + n > kTimeValues) return 0;
    const __m512i packed = _mm512_maskz_compress_epi8(ends, value);
    largest = _mm512_max_epu8(largest, packed);
    _mm512_mask_storeu_epi8(row + count, _bzhi_u64(~0ull, static_cast<unsigned>(n)), packed);
    count += n;
    if (others) {
      if (_mm512_cmpgt_epu8_mask(largest, max_value)) return 0;
      return p + static_cast<size_t>(std::countr_zero(others));
    }
  }
}

LCR_WIDE size_t TimeRowWide(const unsigned char* d, size_t pos, uint8_t* row) {
  return TimeRowValues(d, pos, row);
}

// Whether every value of each used row of `time` is a slot marked in
// `provider_used` (240 bytes, 0 or 1) or no slot, into `row_ok`: the slots
// that are missing make four 64-byte tables, looked up by a row's 48 values
// at once. True when every used row is.
LCR_WIDE bool RowsKnownWide(const bool* provider_used, const uint8_t* time, const bool* used, bool* row_ok) {
  static_assert(kProviderSlots == 192 + 48 && sizeof(bool) == 1);
  constexpr uint64_t kLanes48 = (1ull << 48) - 1;
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i t0 = _mm512_xor_si512(_mm512_loadu_si512(provider_used), one);
  const __m512i t1 = _mm512_xor_si512(_mm512_loadu_si512(provider_used + 64), one);
  const __m512i t2 = _mm512_xor_si512(_mm512_loadu_si512(provider_used + 128), one);
  // Values from 240 on are no slots: not missing.
  const __m512i t3 =
      _mm512_maskz_xor_epi32(0x0FFF, _mm512_maskz_loadu_epi8(kLanes48, provider_used + 192), one);
  static_assert(kTimeValues == 48);
  bool all_ok = true;
  for (size_t a = 0; a < kAreas; ++a) {
    if (!used[a]) continue;  // such a row is never looked at
    const __m512i values = _mm512_maskz_loadu_epi8(kLanes48, time + a * kTimeValues);
    const __m512i low = _mm512_permutex2var_epi8(t0, values, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, values, t3);
    const __m512i found = _mm512_mask_blend_epi8(_mm512_movepi8_mask(values), low, high);
    row_ok[a] = _mm512_mask_test_epi8_mask(kLanes48, found, found) == 0;
    all_ok = all_ok && row_ok[a];
  }
  return all_ok;
}

bool HaveWide() {
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("bmi2");
}
#else
bool HaveWide() {
  return false;
}
size_t TimeRowWide(const unsigned char*, size_t, uint8_t*) {
  return 0;
}
bool RowsKnownWide(const bool*, const uint8_t*, const bool*, bool*) {
  return false;
}
#endif

// The file's bytes sorted into the classes the line loop asks about, one
// bit per byte (bit i of word b for byte 64 * b + i), so that a line is
// judged from a few words instead of its bytes.
// The classes lie `stride` bytes apart, at 0, 1, 2, 4 and 8 strides, so that
// one line's words are reached from one address and the stride alone.
enum ByteClass : unsigned {
  kLineEnd = 0,    // '\n', and the one behind the file
  kSemicolon = 1,  // ';', and one more behind the file
  kSolid = 2,      // neither ' ', '\t', '\r' nor '\n'
  kDigit = 4,
  kBlankBit = 8,  // ' ', '\t'
};
constexpr size_t kClassStrides = 9;
struct ByteClasses {
  const unsigned char* bytes = nullptr;
  size_t stride = 0;
  size_t size = 0;  // of the file
  const uint64_t* operator[](ByteClass k) const {
    return reinterpret_cast<const uint64_t*>(bytes + k * stride);
  }
};
// The words that ByteClasses points into.
struct ClassWords {
  std::unique_ptr<uint64_t[]> words;
  ByteClasses classes;
};

// At least 56 bits of class `k` from byte `p` on, in the low bits; zeros
// above them.
inline uint64_t Window(const ByteClasses& c, ByteClass k, size_t p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t w;
    std::memcpy(&w, c.bytes + p / 8 + k * c.stride, sizeof w);
    return w >> (p % 8);
  }
  const uint64_t* mask = c[k];
  const uint64_t high = (mask[p / 64 + 1] << 1) << (63 - p % 64);
  return (mask[p / 64] >> (p % 64)) | high;
}
constexpr size_t kWindowBits = 56;

// The first set bit of `mask` at or after `p`; a set bit must follow.
inline size_t NextBit(const uint64_t* mask, size_t p) {
  size_t word = p / 64;
  uint64_t bits = mask[word] & (~0ull << (p % 64));
  while (bits == 0) bits = mask[++word];
  return word * 64 + static_cast<size_t>(std::countr_zero(bits));
}

#if defined(__x86_64__)
// Every byte the classes name lies below 63: one table lookup by the byte
// (63 for any above) gives its classes as bits, and one test per class gives
// its word.
LCR_WIDE void ClassifyWide(const unsigned char* d, size_t blocks, uint64_t* out) {
  constexpr uint8_t kLf = 1, kSemi = 2, kDigitBit = 4, kBlankBits = 8, kSpace = 16;
  alignas(64) static constexpr auto kTable = [] {
    std::array<uint8_t, 64> t{};
    t['\n'] = kLf | kSpace;
    t['\r'] = kSpace;
    t[' '] = t['\t'] = kBlankBits | kSpace;
    t[';'] = kSemi;
    for (char c = '0'; c <= '9'; ++c) t[static_cast<unsigned char>(c)] = kDigitBit;
    return t;
  }();
  static_assert(';' < 63);
  const __m512i table = _mm512_load_si512(kTable.data());
  const __m512i last = _mm512_set1_epi8(63);
  const __m512i lf = _mm512_set1_epi8(kLf);
  const __m512i semi = _mm512_set1_epi8(kSemi);
  const __m512i digit = _mm512_set1_epi8(kDigitBit);
  const __m512i blank = _mm512_set1_epi8(kBlankBits);
  const __m512i space = _mm512_set1_epi8(kSpace);
  const size_t stride = blocks + 1;
  for (size_t b = 0; b < blocks; ++b) {
    const __m512i x = _mm512_min_epu8(_mm512_loadu_si512(d + 64 * b), last);
    // The zero-masked form: g++ 12 takes the plain one's undefined lanes
    // for an uninitialised value.
    const __m512i t = _mm512_maskz_permutexvar_epi8(~0ull, x, table);
    out[kLineEnd * stride + b] = _mm512_test_epi8_mask(t, lf);
    out[kSemicolon * stride + b] = _mm512_test_epi8_mask(t, semi);
    out[kSolid * stride + b] = _mm512_testn_epi8_mask(t, space);
    out[kDigit * stride + b] = _mm512_test_epi8_mask(t, digit);
    out[kBlankBit * stride + b] = _mm512_test_epi8_mask(t, blank);
  }
}
#else
void ClassifyWide(const unsigned char*, size_t, uint64_t*) {}
#endif

void ClassifyPortable(const unsigned char* d, size_t blocks, uint64_t* out) {
  const size_t stride = blocks + 1;
  for (size_t b = 0; b < blocks; ++b) {
    const unsigned char* p = d + 64 * b;
    uint64_t n = 0;
    uint64_t semi = 0;
    uint64_t cr = 0;
    uint64_t digit = 0;
    uint64_t blank = 0;
#if defined(__SSE2__)
    const __m128i lf_v = _mm_set1_epi8('\n');
    const __m128i semi_v = _mm_set1_epi8(';');
    const __m128i space_v = _mm_set1_epi8(' ');
    const __m128i tab_v = _mm_set1_epi8('\t');
    const __m128i cr_v = _mm_set1_epi8('\r');
    const __m128i below_zero = _mm_set1_epi8('0' - 1);
    const __m128i above_nine = _mm_set1_epi8('9' + 1);
    for (int i = 0; i < 4; ++i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      const auto bits = [&](__m128i hit) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << (16 * i);
      };
      n |= bits(_mm_cmpeq_epi8(x, lf_v));
      semi |= bits(_mm_cmpeq_epi8(x, semi_v));
      cr |= bits(_mm_cmpeq_epi8(x, cr_v));
      blank |= bits(_mm_or_si128(_mm_cmpeq_epi8(x, space_v), _mm_cmpeq_epi8(x, tab_v)));
      // Signed compares: bytes from 0x80 on are below '0'.
      digit |= bits(_mm_and_si128(_mm_cmpgt_epi8(x, below_zero), _mm_cmplt_epi8(x, above_nine)));
    }
#else
    for (unsigned i = 0; i < 64; ++i) {
      const uint64_t bit = 1ull << i;
      n |= p[i] == '\n' ? bit : 0;
      semi |= p[i] == ';' ? bit : 0;
      cr |= p[i] == '\r' ? bit : 0;
      blank |= (kClass[p[i]] & kBlank) ? bit : 0;
      digit |= static_cast<unsigned char>(p[i] - '0') <= 9 ? bit : 0;
    }
#endif
    out[kLineEnd * stride + b] = n;
    out[kSemicolon * stride + b] = semi;
    out[kSolid * stride + b] = ~(n | blank | cr);
    out[kDigit * stride + b] = digit;
    out[kBlankBit * stride + b] = blank;
  }
}

// Classifies the `size` bytes at d, with the line end behind them and zero
// padding after that.
void Classify(const unsigned char* d, size_t size, bool wide, ClassWords& owner) {
  ByteClasses& c = owner.classes;
  const size_t blocks = (size + 1 + 63) / 64;  // with the line end behind the file
  const size_t stride = blocks + 1;            // a spare zero word for windows
  owner.words.reset(new uint64_t[kClassStrides * stride]);
  uint64_t* w = owner.words.get();
  if (wide) {
    ClassifyWide(d, blocks, w);
  } else {
    ClassifyPortable(d, blocks, w);
  }
  for (const ByteClass k : {kLineEnd, kSemicolon, kSolid, kDigit, kBlankBit}) w[k * stride + blocks] = 0;
  w[kSemicolon * stride + size / 64] |= 1ull << (size % 64);  // ends every search for a ';'
  c.size = size;
  c.bytes = reinterpret_cast<const unsigned char*>(w);
  c.stride = stride * sizeof(uint64_t);
}

// Whether compiles use the 64-byte paths; tests turn them off to run the
// portable ones.
std::atomic<bool> g_wide{HaveWide()};

enum class Section { kIgnore, kProvider, kArea, kTime, kVersion, kName, kRestriction, kFlagsTimer, kEnd };

// The table is filled where the statements are read: a provider's predial,
// a time row, a FlagsTimer value, a restriction mask and every tree node go
// straight to their place in it. Node i: the area byte, then ten child links
// (u16, little-endian).
uint16_t ChildOf(const uint8_t* node, unsigned digit) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t child;
    std::memcpy(&child, node + 1 + 2 * digit, sizeof child);
    return child;
  }
  return static_cast<uint16_t>(node[1 + 2 * digit] | node[2 + 2 * digit] << 8);
}
void SetChild(uint8_t* node, unsigned digit, size_t child) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto link = static_cast<uint16_t>(child);
    std::memcpy(node + 1 + 2 * digit, &link, sizeof link);
    return;
  }
  node[1 + 2 * digit] = static_cast<uint8_t>(child & 0xFF);
  node[2 + 2 * digit] = static_cast<uint8_t>(child >> 8);
}

// One compile's working state.
class Compiler {
 public:
  explicit Compiler(std::ostream& messages) : messages_(messages) {}

  // Reads, parses and builds the table; nothing is written.
  int Compile(const std::string& path);
  // Writes the update files; `output` gets the result.
  int Write(LcrCompileOutput* output);
  // Hands the result to `output` without writing.
  void Keep(LcrCompileOutput* output);

 private:
  void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int HandleLine(std::string_view line);
  int HandleStatement();
  int Dispatch();
  int Lines(const unsigned char* d, size_t size, size_t& pos);
  // Each in a portable build and in one for the processors that have the
  // 64-byte paths (bit instructions of their own).
  void AreaLines(const unsigned char* d, size_t& pos);
  void AreaLinesWide(const unsigned char* d, size_t& pos);
  void ProviderLines(const unsigned char* d, size_t& pos);
  void ProviderLinesWide(const unsigned char* d, size_t& pos);
  void TimeLinesWide(const unsigned char* d, size_t& pos);
  int TimeScalar(size_t& pos, uint8_t* row);
  int Area(size_t& pos);
  int AddNumber(std::string_view number, uint32_t area);
  // The same for a number whose first `common` digits are the previous
  // number's, with last_number_ already holding it.
  int AddNumberFrom(std::string_view number, uint32_t area, size_t common);
  int ProviderStatement(size_t& pos);
  int Time(size_t& pos);
  int Restriction(size_t& pos);
  int FlagsTimer(size_t& pos);
  void Name(size_t& pos);
  void Version(size_t& pos);
  int CheckProviders();

  // Statement scanning helpers.
  void SkipBlanks(size_t& pos) const;
  bool AtDigit(size_t pos) const;
  // A run of decimal digits as a number (saturating); false when none.
  bool Number(size_t& pos, uint32_t& value);
  std::string Token(size_t& pos, size_t max_chars);

  std::ostream& messages_;
  const bool wide_ = g_wide.load(std::memory_order_relaxed);
  std::string file_;
  int line_ = 0;
  Section section_ = Section::kIgnore;
  std::string statement_;  // a statement spread over several lines, so far
  std::string joined_;     // that statement when complete, padded as the file is
  std::string_view stmt_;  // the statement being handled
  ClassWords classes_;

  std::array<bool, kProviderSlots> provider_used_{};
  std::array<bool, kAreas> time_used_{};
  size_t nodes_ = 0;  // the root is made with the first number
  // The previous number and the nodes its digits led to: numbers mostly come
  // sorted, so a walk starts where the previous one left their common prefix.
  // Links once made never change, so those nodes are what a walk from the
  // root would reach.
  alignas(64) std::array<char, 64> last_number_{};  // the digits and what followed them
  size_t last_length_ = 0;
  std::array<uint16_t, kMaxAreaDigits + 1> last_path_{};
  std::vector<std::string> device_names_;  // the defaults until a [Name] section
  bool names_given_ = false;
  std::string version_ = "999999";
  std::vector<uint8_t> table_;  // room for the largest tree until the end
};

void Compiler::Message(const char* format, ...) {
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
void Compiler::SkipBlanks(size_t& pos) const {
  const char* d = stmt_.data();
  size_t p = pos;
  if (p >= stmt_.size()) return;
  while (kClass[static_cast<unsigned char>(d[p])] & kBlank) ++p;
  pos = p;
}

bool Compiler::AtDigit(size_t pos) const {
  return pos < stmt_.size() && static_cast<unsigned char>(stmt_[pos] - '0') <= 9;
}

// Up to three digits are taken without a call; longer runs (leading zeros,
// or a value out of range) by ScanNumber.
inline bool Compiler::Number(size_t& pos, uint32_t& value) {
  const auto* d = reinterpret_cast<const unsigned char*>(stmt_.data());
  size_t p = pos;
  if (p >= stmt_.size()) return false;
  const unsigned c0 = d[p] - 0u - '0';
  if (c0 > 9) return false;
  if (const unsigned c1 = d[p + 1] - 0u - '0'; c1 > 9) {
    value = c0;
    pos = p + 1;
  } else if (const unsigned c2 = d[p + 2] - 0u - '0'; c2 > 9) {
    value = c0 * 10 + c1;
    pos = p + 2;
  } else if (d[p + 3] - 0u - '0' > 9) {
    value = c0 * 100 + c1 * 10 + c2;
    pos = p + 3;
  } else {
    value = ScanNumber(d, p);
    pos = p;
  }
  return true;
}

std::string Compiler::Token(size_t& pos, size_t max_chars) {
  std::string token;
  while (pos < stmt_.size()) {
    const char c = stmt_[pos];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') break;
    if (token.size() < max_chars) token.push_back(c);
    ++pos;
  }
  return token;
}

// The whole file in one piece, with kPad zero bytes before and kTailPad behind it;
// false when it cannot be opened. A read error keeps what was read before it,
// as a stream would.
struct Text {
  std::unique_ptr<char[]> bytes;  // the file is not cleared before the read fills it
  size_t size = 0;
  const char* data() const { return bytes.get() + kPad; }
};

// Room for the largest file the device takes and much more, so that one read
// mostly takes the whole file; the part behind the file is never touched.
constexpr size_t kFirstRoom = 64 * 1024 - kPad - kTailPad;

// Whether the read position `size` is the end of the file: a seek to the
// byte before the end lands there only for a file that has an end (a pipe, a
// terminal or a device without one refuses it or stays where it is). Cheaper
// than asking for the file's kind and size, and saves the read that would
// return nothing. A seek elsewhere is undone.
bool AtEnd(int fd, size_t size) {
  const off_t last = ::lseek(fd, -1, SEEK_END);
  if (last >= 0 && static_cast<size_t>(last) + 1 == size) return true;
  if (last >= 0) ::lseek(fd, static_cast<off_t>(size), SEEK_SET);
  return false;
}

bool ReadWhole(const std::string& path, Text& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t room = kFirstRoom;
  text.bytes.reset(new char[kPad + room + kTailPad]);
  text.size = 0;
  for (;;) {
    if (text.size == room) {
      std::unique_ptr<char[]> bigger(new char[kPad + room * 2 + kTailPad]);
      std::memcpy(bigger.get() + kPad, text.bytes.get() + kPad, text.size);
      text.bytes = std::move(bigger);
      room *= 2;
    }
    const ssize_t n = ::read(fd, text.bytes.get() + kPad + text.size, room - text.size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.size += static_cast<size_t>(n);
    if (text.size < room && AtEnd(fd, text.size)) break;
  }
  ::close(fd);
  std::memset(text.bytes.get(), 0, kPad);
  std::memset(text.bytes.get() + kPad + text.size, 0, kTailPad);
  text.bytes[kPad + text.size] = '\n';  // ends every search for a line end
  return true;
}

int Compiler::Compile(const std::string& path) {
  file_ = path.substr(0, kMaxPathChars);
  Text text;
  if (!ReadWhole(file_, text)) {
    if (!ReadWhole(file_ + ".lcr", text)) {
      Message("ERROR %s: does not exist!\n", file_.c_str());
      return kLcrNoInput;
    }
    file_ += ".lcr";
  }
  table_.assign(kTreeOffset + kNodeBytes * kMaxNodes, 0);
  table_[0] = 2;

  // Lines are taken in pieces of at most 511 characters, each counted as a
  // line; a last piece without a line end is not used.
  const std::string_view all(text.data(), text.size);
  const auto* d = reinterpret_cast<const unsigned char*>(all.data());
  Classify(d, all.size(), wide_, classes_);
  size_t pos = 0;
  // After "[End]" every line is skipped, so the rest of the file is not read.
  while (pos < all.size() && section_ != Section::kEnd) {
    if (statement_.empty()) {
      if (int rc = Lines(d, all.size(), pos); rc != kLcrOk) return rc;
      if (pos >= all.size()) break;
    }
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
  // Only a good compile hands them on, so they are made only for it.
  if (!names_given_) device_names_.assign(std::begin(kDefaultDeviceNames), std::end(kDefaultDeviceNames));
  table_.resize(kTreeOffset + kNodeBytes * nodes_);
  return kLcrOk;
}

// The length of the statement on the line of `length` bytes at `start`, up
// to and with its first ';', when nothing but line space follows that ';' on
// the line; 0 otherwise. The line must fit in a window.
inline size_t CommonStatement(const ByteClasses& c, size_t start, size_t length) {
  const uint64_t line = (1ull << length) - 1;
  const uint64_t semis = Window(c, kSemicolon, start) & line;
  if (semis == 0 || (Window(c, kSolid, start) & line & ~(semis ^ (semis - 1))) != 0) return 0;
  return static_cast<size_t>(std::countr_zero(semis)) + 1;
}

// The class windows of one line, all read from one address: the class
// words' byte that holds the line's first bit, plus a multiple of the
// stride. That one address and the stride, instead of an address per
// class, leave the loops the registers for their own state.
struct LineWindows {
  const unsigned char* at = nullptr;
  size_t stride = 0;
  size_t shift = 0;  // the line's first bit in that byte
  const unsigned char* bytes = nullptr;
  size_t start = 0;
  LineWindows() = default;
  // The address goes through an empty asm, so that the compiler does not
  // fold the stride's multiples into addresses of their own for each class.
  LineWindows(const ByteClasses& c, size_t p)
      : at(c.bytes + p / 8), stride(c.stride), shift(p % 8), bytes(c.bytes), start(p) {
    asm("" : "+r"(at));
  }
  // At least 48 bits of class `k` from byte `skip` (at most 9) of the line
  // on, in the low bits; zeros above them.
  uint64_t operator()(ByteClass k, size_t skip = 0) const {
    if constexpr (std::endian::native == std::endian::little) {
      uint64_t w;
      std::memcpy(&w, at + k * stride, sizeof w);
      return w >> (shift + skip);
    }
    return Window(ByteClasses{bytes, stride, 0}, k, start + skip);
  }
};

// A line that the statement loops may take: it fits a window, has a line end
// of its own, starts with 1 to `max_run` digits and holds one statement that
// is not a comment or header, its first ';' followed by nothing but line space.
struct ShortLine {
  LineWindows at;
  size_t end = 0;       // its line end's position
  uint64_t digits = 0;  // the digit class from its start on
  size_t run = 0;       // its leading digits
  size_t semi = 0;      // its first ';' from its start, or its line end
};
inline bool TakeShortLine(const ByteClasses& c, size_t start, size_t max_run, ShortLine& line) {
  line.at = LineWindows(c, start);
  const uint64_t ends = line.at(kLineEnd);
  const auto length = static_cast<size_t>(std::countr_zero(ends));
  line.end = start + length;
  // A longer line, and the last piece, are taken elsewhere.
  if (length > kWindowBits || line.end >= c.size) return false;
  line.digits = line.at(kDigit);
  // The line end is no digit, so not every bit is set.
  line.run = static_cast<size_t>(__builtin_ctzll(~line.digits));
  if (line.run - 1 >= max_run) return false;  // no digit wraps round
  // The ';' is solid: the line is one statement when its solid bits end at
  // the first ';' before its line end.
  line.semi = static_cast<size_t>(std::countr_zero(line.at(kSemicolon) | ends));
  const uint64_t solid = line.at(kSolid) & ((1ull << length) - 1);
  return solid >> line.semi == 1;
}

// Whether nothing but line space lies between the ';' at s and the line end
// at q.
inline bool TailClean(const ByteClasses& c, size_t s, size_t q) {
  for (size_t p = s + 1; p < q; p += kWindowBits) {
    const size_t n = std::min(q - p, kWindowBits);
    if ((Window(c, kSolid, p) & ((1ull << n) - 1)) != 0) return false;
  }
  return true;
}

// The common lines as the loop in Compile takes them, judged from the byte
// classes; it returns at the first line that the piece-by-piece reading must
// take, or at an error. A common line holds one statement that is not a
// comment or header: its first ';' is followed by nothing but line space up
// to a line end within the piece's limit.
int Compiler::Lines(const unsigned char* d, size_t size, size_t& pos_out) {
  const ByteClasses c = classes_.classes;  // a copy: table writes cannot change it
  size_t pos = pos_out;
  int rc = kLcrOk;
  while (pos < size) {
    // Most lines are the short statements of these two sections; their
    // loops leave any other line here.
    if (section_ == Section::kArea) {
      wide_ ? AreaLinesWide(d, pos) : AreaLines(d, pos);
    } else if (section_ == Section::kProvider) {
      wide_ ? ProviderLinesWide(d, pos) : ProviderLines(d, pos);
    } else if (section_ == Section::kTime && wide_) {
      TimeLinesWide(d, pos);
    }
    const size_t q = NextBit(c[kLineEnd], pos);  // the line end behind the file stops it
    if (d[pos] == '#' || d[pos] == '[' || q >= size || q - pos >= kLineChunk) break;
    const size_t start = pos;
    const size_t length = q - start;
    size_t s = 0;
    if (length <= kWindowBits) {
      const size_t n = CommonStatement(c, start, length);
      if (n == 0) break;
      s = start + n - 1;
    } else {
      s = NextBit(c[kSemicolon], start);
      if (s >= q || !TailClean(c, s, q)) break;
    }
    ++line_;
    stmt_ = std::string_view(reinterpret_cast<const char*>(d) + start, s + 1 - start);
    pos = q + 1;
    if (rc = Dispatch(); rc != kLcrOk) break;
  }
  pos_out = pos;
  return rc;
}

// [Area] statements of a number of up to eight digits, one character,
// blanks and an area of one or two digits up to 64, that add the number to
// the tree without an error. Any other line is left to Lines, with nothing
// changed by it, so that its handler gives the message.
[[gnu::always_inline]] inline void Compiler::AreaLines(const unsigned char* d, size_t& pos_io) {
  constexpr size_t kDigits = 8;
  // Read where it lies: after the table writes the compiler reads its
  // address, stride and size again, as operands, not from registers kept
  // for them.
  const ByteClasses& c = classes_.classes;
  size_t pos = pos_io;
  uint8_t* const tree = table_.data() + kTreeOffset;
  size_t nodes = nodes_;
  int line = line_;
  // The previous number's first eight bytes, all that a number of eight
  // digits at most is compared with.
  uint64_t previous = Load64(reinterpret_cast<const unsigned char*>(last_number_.data()));
  // The nodes themselves rather than their numbers, in a copy the tree writes
  // cannot reach: the next walk starts from one without a multiply.
  std::array<uint8_t*, kDigits + 1> path;
  for (size_t k = 0; k <= kDigits; ++k) path[k] = tree + kNodeBytes * last_path_[k];
  // The root is made ahead, and taken back if no number comes.
  const bool had_root = nodes != 0;
  if (!had_root) {
    tree[0] = kNoArea;
    nodes = 1;
  }
  for (ShortLine l; TakeShortLine(c, pos, kDigits, l);) {
    const size_t start = pos;
    const size_t run = l.run;
    // Mostly the area follows the character after the number at once.
    size_t p = run + 1;
    if (((l.digits >> p) & 1) == 0) p += static_cast<size_t>(std::countr_one(l.at(kBlankBit, p)));
    // One or two digits: the first set and not the third. One digit with
    // another two places behind it is left, too. The ';' is not a digit, so
    // it lies behind them unless it is the character after the number.
    const uint64_t area_digits = l.digits >> p;
    if ((area_digits & 5) != 1 || l.semi < p) break;
    const unsigned c0 = d[start + p] - 0u - '0';
    const unsigned c1 = d[start + p + 1] - 0u - '0';
    // Either as likely: a select, not a branch.
    const uint32_t area =
        __builtin_expect_with_probability((area_digits & 2) != 0, 1, 0.5) ? c0 * 10 + c1 : c0;
    if (area > kAreas) break;
    // Mostly the number starts as the previous one did up to its last digit
    // at least: its walk then starts where that one's reached that depth.
    // Otherwise their common prefix, from one word of each, is shorter.
    const unsigned char* number = d + start;
    const uint64_t word = Load64(number);
    const uint64_t diff = word ^ previous;
    if (nodes >= kMaxNodes - kDigits) break;  // may not fit: the handler tells
    uint8_t* node = path[run - 1];
    if ((diff & ((1ull << (8 * run - 8)) - 1)) != 0) {
      const size_t common = static_cast<size_t>(std::countr_zero(diff)) >> 3;
      node = path[common];
      for (size_t k = common; k + 1 < run; ++k) {
        const unsigned digit = number[k] - 0u - '0';
        size_t child = ChildOf(node, digit);
        if (child == 0) {
          child = nodes++;
          SetChild(node, digit, child);
          tree[kNodeBytes * child] = kNoArea;
        }
        node = tree + kNodeBytes * child;
        path[k + 1] = node;
      }
    }
    // A node made for the last digit takes the area at once.
    const unsigned digit = number[run - 1] - 0u - '0';
    const size_t child = ChildOf(node, digit);
    if (child == 0) {
      SetChild(node, digit, nodes);
      node = tree + kNodeBytes * nodes++;
      path[run] = node;
      node[0] = static_cast<uint8_t>(area);
      previous = word;
      ++line;
      pos = l.end + 1;
      continue;
    }
    node = tree + kNodeBytes * child;
    path[run] = node;
    // A number met before: its walk made no node, and the handler makes the
    // same walk again for the message.
    if (node[0] != kNoArea) break;
    node[0] = static_cast<uint8_t>(area);
    previous = word;
    ++line;
    pos = l.end + 1;
  }
  if (!had_root && nodes == 1) {
    tree[0] = 0;
    nodes = 0;
  }
  nodes_ = nodes;
  for (size_t k = 0; k <= kDigits; ++k) last_path_[k] = static_cast<uint16_t>((path[k] - tree) / kNodeBytes);
  // As AddNumber keeps them; it compares no more bytes than the number has.
  if (line != line_) {
    last_length_ = static_cast<size_t>(std::countr_zero(NonDigits(previous))) >> 3;
    Store64(reinterpret_cast<unsigned char*>(last_number_.data()), previous);
  }
  line_ = line;
  pos_io = pos;
}

// [Provider] statements of a free slot below 240 of up to three digits,
// blanks and a predial of up to ten digits. Any other line is left to Lines.
[[gnu::always_inline]] inline void Compiler::ProviderLines(const unsigned char* d, size_t& pos_io) {
  const ByteClasses c = classes_.classes;  // a copy: table writes cannot change it
  size_t pos = pos_io;
  int line = line_;
  for (ShortLine l; TakeShortLine(c, pos, 3, l);) {
    const size_t start = pos;
    const size_t run = l.run;
    const unsigned c0 = d[start] - 0u - '0';
    const unsigned c1 = d[start + 1] - 0u - '0';
    const unsigned c2 = d[start + 2] - 0u - '0';
    const uint32_t slot = run == 1 ? c0 : run == 2 ? c0 * 10 + c1 : c0 * 100 + c1 * 10 + c2;
    const size_t p = run + static_cast<size_t>(std::countr_one(l.at(kBlankBit, run)));
    const size_t n = static_cast<size_t>(std::countr_one(l.digits >> p));
    if (slot >= kProviderSlots || provider_used_[slot] || n > kSlotDigits || p + n > l.semi) break;
    provider_used_[slot] = true;
    // A free slot is all zero, so the bytes behind the predial may be
    // written with zeros; nothing is written past its tenth byte.
    uint8_t* to = &table_[kProviderOffset + slot * kSlotBytes];
    const unsigned char* from = d + start + p;
    Store64(to, Load64(from) & (n >= 8 ? ~0ull : (1ull << (8 * n)) - 1));
    if (n > 8) to[8] = from[8];
    if (n > 9) to[9] = from[9];
    ++line;
    pos = l.end + 1;
  }
  line_ = line;
  pos_io = pos;
}

#if defined(__x86_64__)
LCR_WIDE LCR_ONE_ADDRESS void Compiler::AreaLinesWide(const unsigned char* d, size_t& pos) {
  AreaLines(d, pos);
}
LCR_WIDE void Compiler::ProviderLinesWide(const unsigned char* d, size_t& pos) {
  ProviderLines(d, pos);
}

// [Time] rows of an area of one or two digits that is free, whose values
// TimeRowWide takes and end at the statement's ';', with nothing but line
// space behind it up to a line end within the piece's limit. Any other line
// is left to Lines, its row cleared again: a row that no statement has
// filled yet is all zero.
LCR_WIDE void Compiler::TimeLinesWide(const unsigned char* d, size_t& pos_io) {
  const ByteClasses c = classes_.classes;  // a copy: table writes cannot change it
  size_t pos = pos_io;
  int line = line_;
  for (;;) {
    const size_t start = pos;
    const size_t run = static_cast<size_t>(std::countr_one(Window(c, kDigit, start)));
    if (run == 0 || run > 2) break;
    const unsigned c0 = d[start] - 0u - '0';
    const uint32_t area = run == 1 ? c0 : c0 * 10 + (d[start + 1] - 0u - '0');
    if (area >= kAreas || time_used_[area]) break;
    uint8_t* const row = &table_[kTimeOffset + area * kTimeValues];
    // The next line's start from the class words, so that the next row
    // does not wait for this one's values.
    const size_t q = NextBit(c[kLineEnd], start);
    const size_t values = TimeRowValues(d + start, run, row);
    // The values end at the first character that is neither a digit nor a
    // blank, so no line end comes before it.
    const size_t s = start + values;
    if (values == 0 || d[s] != ';' || !TailClean(c, s, q) || q >= c.size || q - start >= kLineChunk) {
      std::memset(row, 0, kTimeValues);
      break;
    }
    time_used_[area] = true;
    ++line;
    pos = q + 1;
  }
  line_ = line;
  pos_io = pos;
}
#else
void Compiler::TimeLinesWide(const unsigned char*, size_t&) {}
void Compiler::AreaLinesWide(const unsigned char* d, size_t& pos) {
  AreaLines(d, pos);
}
void Compiler::ProviderLinesWide(const unsigned char* d, size_t& pos) {
  ProviderLines(d, pos);
}
#endif

// The section a header line starts; kIgnore for one of none. The headers
// differ in their second character, so one compare of the text decides.
Section HeaderSection(std::string_view line) {
  using namespace std::string_view_literals;
  struct Header {
    std::string_view text;
    Section section;
  };
  static constexpr Header kHeaders[] = {
      {"[Provider]"sv, Section::kProvider},
      {"[Area]"sv, Section::kArea},
      {"[Time]"sv, Section::kTime},
      {"[Version]"sv, Section::kVersion},
      {"[Name]"sv, Section::kName},
      {"[Restriction]"sv, Section::kRestriction},
      {"[FlagsTimer]"sv, Section::kFlagsTimer},
      {"[End]"sv, Section::kEnd},
  };
  if (line.size() < 2) return Section::kIgnore;
  for (const Header& h : kHeaders) {
    if (h.text[1] == line[1]) return line.starts_with(h.text) ? h.section : Section::kIgnore;
  }
  return Section::kIgnore;
}

int Compiler::HandleLine(std::string_view line) {
  if (section_ == Section::kEnd) return kLcrOk;
  if (line.empty() || line[0] == '#') return kLcrOk;
  if (line[0] == '[') {
    statement_.clear();
    section_ = HeaderSection(line);
    if (section_ == Section::kName) {
      device_names_.clear();
      names_given_ = true;
    }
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
    joined_.assign(kPad, '\0');
    joined_ += statement_;
    joined_.append(kPad, '\0');
    stmt_ = std::string_view(joined_).substr(kPad, statement_.size());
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
  if (std::memchr(stmt_.data(), ';', stmt_.size()) != stmt_.data() + stmt_.size() - 1) {
    Message("ERROR %s,%d: line illegal (more then one ';' or char's after ';' on previous line)\n",
            file_.c_str(), line_);
    return kLcrSyntax;
  }
  return Dispatch();
}

// A statement whose only ';' is its last character.
int Compiler::Dispatch() {
  if (section_ == Section::kIgnore) return kLcrOk;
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
  const size_t start = pos;
  pos = DigitRunEnd(reinterpret_cast<const unsigned char*>(stmt_.data()), pos);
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
  return AddNumber(number, area);
}

// Adds a number of at most 20 digits with its area (at most 64) to the tree.
int Compiler::AddNumber(std::string_view number, uint32_t area) {
  // The number lies in a padded buffer, so whole words of it can be read.
  const auto* digits = reinterpret_cast<const unsigned char*>(number.data());
  const auto* last = reinterpret_cast<const unsigned char*>(last_number_.data());
  const size_t shorter = std::min(number.size(), last_length_);
  size_t common = 0;
  for (uint64_t diff; common < shorter; common += 8) {
    if ((diff = Load64(digits + common) ^ Load64(last + common)) != 0) {
      common += static_cast<size_t>(std::countr_zero(diff)) >> 3;
      break;
    }
  }
  common = std::min(common, shorter);
  std::memcpy(last_number_.data(), number.data(), kMaxAreaDigits + 4);  // the digits and some after
  return AddNumberFrom(number, area, common);
}

[[gnu::always_inline]] inline int Compiler::AddNumberFrom(std::string_view number, uint32_t area,
                                                          size_t common) {
  uint8_t* const tree = table_.data() + kTreeOffset;
  if (nodes_ == 0) {
    tree[0] = kNoArea;
    nodes_ = 1;
  }
  uint8_t* node = tree + kNodeBytes * last_path_[common];  // the root for common == 0
  for (size_t k = common; k < number.size(); ++k) {
    const unsigned d = static_cast<unsigned char>(number[k]) - 0u - '0';
    size_t child = ChildOf(node, d);
    if (child == 0) {
      if (nodes_ >= kMaxNodes) {
        Message("ERROR %s,%d: Telefon locate tree too large\n", file_.c_str(), line_);
        return kLcrTreeFull;
      }
      child = nodes_++;
      SetChild(node, d, child);
      tree[kNodeBytes * child] = kNoArea;
    }
    node = tree + kNodeBytes * child;
    last_path_[k + 1] = static_cast<uint16_t>(child);
  }
  last_length_ = number.size();
  if (node[0] == kNoArea) {
    node[0] = static_cast<uint8_t>(area);
  } else if (node[0] == area) {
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
  if (provider_used_[n]) {
    Message("ERROR %s,%d: [Provider] Number=%d used twice\n", file_.c_str(), line_, static_cast<int>(n));
    return kLcrSyntax;
  }
  SkipBlanks(pos);
  const size_t start = pos;
  if (AtDigit(pos)) pos = DigitRunEnd(reinterpret_cast<const unsigned char*>(stmt_.data()), pos);
  const std::string_view predial = stmt_.substr(start, pos - start);
  provider_used_[n] = true;
  if (predial.size() > kSlotDigits) {
    if (n + 1 >= kProviderSlots || provider_used_[n + 1]) {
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
    provider_used_[n + 1] = true;
  }
  // A long predial runs on into the next slot, which is marked used for it;
  // the terminating zero is the table's.
  std::memcpy(&table_[kProviderOffset + n * kSlotBytes], predial.data(), predial.size());
  return kLcrOk;
}

int Compiler::Time(size_t& pos) {
  uint32_t area = 0;
  Number(pos, area);
  if (area >= kAreas) {
    Message("ERROR %s,%d: [Time] Area value=%d illegal\n", file_.c_str(), line_, static_cast<int>(area));
    return kLcrSyntax;
  }
  if (time_used_[area]) {
    Message("ERROR %s,%d: [Time] Area value=%d used twice\n", file_.c_str(), line_, static_cast<int>(area));
    return kLcrSyntax;
  }
  uint8_t* const row = &table_[kTimeOffset + area * kTimeValues];
  if (!wide_ || TimeRowWide(reinterpret_cast<const unsigned char*>(stmt_.data()), pos, row) == 0) {
    if (int rc = TimeScalar(pos, row); rc != kLcrOk) return rc;
  }
  time_used_[area] = true;
  return kLcrOk;
}

int Compiler::TimeScalar(size_t& pos, uint8_t* row) {
  // Bounded by the statement's closing ';' as SkipBlanks and Number are.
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
    row[i] = static_cast<uint8_t>(value);
  }
  pos = p;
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
    table_[kRestrictionOffset + area] |= static_cast<uint8_t>(1u << (port - 1));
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
  if (Number(pos, value)) table_[kFlagsTimerOffset + area] = static_cast<uint8_t>(value);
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
  // Most nodes share a few areas: each row is checked once, and only a row
  // that fails is looked at again, node by node, for the message.
  if (nodes_ == 0) return kLcrOk;  // no row is looked at
  const uint8_t* const time = &table_[kTimeOffset];
  std::array<bool, kAreas> row_ok{};
  bool all_ok = true;
  if (wide_) {
    all_ok = RowsKnownWide(provider_used_.data(), time, time_used_.data(), row_ok.data());
  } else {
    std::array<uint8_t, 256> missing{};
    static_assert(kProviderSlots % 8 == 0 && sizeof(bool) == 1);
    for (size_t v = 0; v < kProviderSlots; v += 8) {
      uint64_t used;
      std::memcpy(&used, &provider_used_[v], sizeof used);  // bytes of 0 or 1
      used ^= kBytes;
      std::memcpy(&missing[v], &used, sizeof used);
    }
    for (size_t a = 0; a < kAreas; ++a) {
      if (!time_used_[a]) continue;  // such a row is never looked at
      uint8_t any = 0;
      for (size_t t = 0; t < kTimeValues; ++t) any |= missing[time[a * kTimeValues + t]];
      row_ok[a] = any == 0;
      all_ok = all_ok && row_ok[a];
    }
  }
  if (all_ok) return kLcrOk;  // no node can lead to a bad row
  for (size_t i = 0; i < nodes_; ++i) {
    const uint8_t area = table_[kTreeOffset + kNodeBytes * i];
    if (area >= kAreas || !time_used_[area] || row_ok[area]) continue;
    for (size_t t = 0; t < kTimeValues; ++t) {
      const uint32_t value = time[area * kTimeValues + t];
      if (value < kProviderSlots && !provider_used_[value]) {
        Message("ERROR %s: Provider value %d does not exist\n(Tree point %d, Area value %d, Time %d)\n",
                file_.c_str(), static_cast<int>(value), static_cast<int>(i), static_cast<int>(area),
                static_cast<int>(t));
        return kLcrInconsistent;
      }
    }
  }
  return kLcrOk;
}

void Compiler::Keep(LcrCompileOutput* output) {
  if (!output) return;
  output->table = std::move(table_);
  output->device_names = std::move(device_names_);
  output->version = std::move(version_);
  output->node_count = nodes_;
}

int Compiler::Write(LcrCompileOutput* output) {
  if (output) {
    output->table = table_;
    output->device_names = device_names_;
    output->version = version_;
    output->node_count = nodes_;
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
            name.c_str(), static_cast<int>(nodes_));
  }
  return kLcrOk;
}

}  // namespace

bool LcrCompilerSetWide(bool on) {
  return g_wide.exchange(on && HaveWide());
}

uint32_t LcrStartAddress(const std::string& device_name) {
  return device_name == "Vrenn!Y-V" ? 0x90000 : 0xF0000;
}

int LcrCompile(const std::string& path, std::ostream& messages, LcrCompileOutput* output) {
  Compiler compiler(messages);
  if (int rc = compiler.Compile(path); rc != kLcrOk) return rc;
  return compiler.Write(output);
}

int LcrCompileTable(const std::string& path, std::ostream& messages, LcrCompileOutput* output) {
  Compiler compiler(messages);
  const int rc = compiler.Compile(path);
  if (rc == kLcrOk) compiler.Keep(output);
  return rc;
}

int LcrCompile(const std::string& path) {
  std::ostringstream messages;
  const int rc = LcrCompile(path, messages, nullptr);
  std::cerr << messages.str();
  return rc;
}
