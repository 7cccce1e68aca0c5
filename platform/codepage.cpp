// Windows-1252 and CP850 (OEM) code pages to and from UTF-8.
#include "platform/codepage.h"

#include <array>

namespace platform {
namespace {

// Code points of bytes 0x80..0xFF. The five positions Windows-1252 leaves
// undefined map to the C1 control of the same number, as Windows does, so
// every byte survives a round trip.
constexpr std::array<char16_t, 128> kCp1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Code points of bytes 0x80..0xFF, indexed by byte minus 0x80, so the order must not change. There
// are no C1 controls here, so Windows-1252 byte 0x81 (U+0081) has no counterpart and becomes the
// fallback.
constexpr std::array<char16_t, 128> kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Encodes one code point in the shortest UTF-8 form: the lead byte carries the length and the top
// bits, each following byte six more. U+00E9 gives C3 A9 and U+20AC gives E2 82 AC. The code point
// is not checked, so the caller must pass a valid one.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Cannot fail, because both halves of the byte range have a mapping: ASCII stands for itself and
// the rest goes through the table.
std::string ToUtf8(std::string_view bytes, const std::array<char16_t, 128>& table) {
  std::string out;
  // Only a first guess, as a high byte grows to two or three; the string still grows when text
  // holds many of them.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char c : bytes) {
    AppendUtf8(out, c < 0x80 ? c : table[c - 0x80]);
  }
  return out;
}

// Searches the table backwards, from code point to byte, and returns the first match. The scan is
// linear, up to 128 steps for each non-ASCII character. U+00E9 is entry 2 of kCp850, so it gives
// 0x82.
char FromCodePoint(char32_t cp, const std::array<char16_t, 128>& table, char fallback) {
  if (cp < 0x80) return static_cast<char>(cp);
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == cp) return static_cast<char>(0x80 + i);
  }
  return fallback;
}

// Yields one byte per code point, so the result is never longer than the input. A malformed byte
// arrives as U+FFFD, which neither table holds, and so becomes the fallback too.
std::string FromUtf8(std::string_view utf8, const std::array<char16_t, 128>& table, char fallback) {
  std::string out;
  out.reserve(utf8.size());
  ForEachCodePoint(utf8, [&](char32_t cp) { out.push_back(FromCodePoint(cp, table, fallback)); });
  return out;
}

// Goes from byte to code point to byte without a UTF-8 step, so the length stays the same and
// fixed-width fields keep their size. Windows-1252 0xE9 becomes CP850 0x82, while CP850 0xB3, a
// box line (U+2502), has no Windows-1252 byte and becomes the fallback.
std::string Convert(std::string_view bytes, const std::array<char16_t, 128>& from,
                    const std::array<char16_t, 128>& to, char fallback) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    out.push_back(c < 0x80 ? static_cast<char>(c) : FromCodePoint(from[c - 0x80], to, fallback));
  }
  return out;
}

}  // namespace

// Takes the length from the lead byte, gathers the payload bits, then checks the finished value
// against the smallest one that needs that length. Empty input is valid.
bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t len;
    char32_t cp;
    char32_t min;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // Written as a subtraction so that a sequence cut off at the end is refused before its missing
    // bytes are read.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // C0 80 decodes to 0, below the two-byte minimum 0x80, so it is overlong. ED A0 80 gives the
    // surrogate 0xD800, and F4 90 80 80 gives 0x110000, past the last code point.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

void ForEachCodePoint(std::string_view utf8, const std::function<void(char32_t)>& sink) {
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      len = 1;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    }
    // A stray continuation byte or an unusable lead byte leaves len at 0 and fails here, as does a
    // sequence that runs past the end.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      sink(0xFFFD);
      // Moves on by one byte only, so that a good character after a broken lead byte is kept: E2
      // 41 gives U+FFFD, then 'A'.
      ++i;
      continue;
    }
    sink(cp);
    i += len;
  }
}

std::string Cp1252ToUtf8(std::string_view bytes) { return ToUtf8(bytes, kCp1252); }
std::string Utf8ToCp1252(std::string_view utf8, char fallback) { return FromUtf8(utf8, kCp1252, fallback); }
std::string Cp850ToUtf8(std::string_view bytes) { return ToUtf8(bytes, kCp850); }
std::string Utf8ToCp850(std::string_view utf8, char fallback) { return FromUtf8(utf8, kCp850, fallback); }
std::string Cp1252ToCp850(std::string_view bytes, char fallback) { return Convert(bytes, kCp1252, kCp850, fallback); }
std::string Cp850ToCp1252(std::string_view bytes, char fallback) { return Convert(bytes, kCp850, kCp1252, fallback); }

// Reads two bytes at a time, low byte first: AC 20 is U+20AC and gives 0x80. A byte-order mark
// gets no special handling; it is converted like any other unit and becomes the fallback.
std::string Utf16LeToCp1252(std::string_view utf16le, char fallback) {
  std::string out;
  out.reserve(utf16le.size() / 2);
  for (size_t i = 0; i + 1 < utf16le.size(); i += 2) {
    char32_t unit = static_cast<unsigned char>(utf16le[i]) | (static_cast<unsigned char>(utf16le[i + 1]) << 8);
    if (unit >= 0xD800 && unit < 0xE000) {
      // A surrogate half never maps into Windows-1252; skip its partner too.
      if (unit < 0xDC00 && i + 3 < utf16le.size()) i += 2;
      // A surrogate pair is one character, so it leaves one fallback, not two.
      out.push_back(fallback);
      continue;
    }
    out.push_back(FromCodePoint(unit, kCp1252, fallback));
  }
  return out;
}

}  // namespace platform
