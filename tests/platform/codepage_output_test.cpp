/*
 * Checks text conversion among Windows-1252, CP850, UTF-8 and UTF-16LE, including characters the
 * target lacks and malformed input. A last test runs the message and progress calls on a virtual
 * clock, so their pause can be measured exactly.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/output.h"

namespace platform {
namespace {

struct CodePageCase {
  std::string bytes;
  std::string utf8;
};

TEST(CodePageTest, Windows1252) {
  const CodePageCase cases[] = {
      {"Ger\xE4teTyp", "Ger\u00e4teTyp"},
      {"\x80 5,00", "\u20ac 5,00"},
      {"\xDF\xFC\xD6", "\u00df\u00fc\u00d6"},
      {"\x84\x93", "\u201e\u201c"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes);
  }
  EXPECT_EQ(Utf8ToCp1252("\u4e2d"), "?");
}

TEST(CodePageTest, Cp850) {
  EXPECT_EQ(Cp850ToUtf8("\x84\x94\x81\xE1\x8E"), "\u00e4\u00f6\u00fc\u00df\u00c4");
  EXPECT_EQ(Cp1252ToCp850("M\xFCller"), "M\x81ller");
  EXPECT_EQ(Cp850ToCp1252("M\x81ller"), "M\xFCller");
  EXPECT_EQ(Cp1252ToCp850("\x80"), "?");  // no euro sign in CP850
}

TEST(CodePageTest, EveryWindows1252ByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    // Also covers bytes Windows-1252 leaves unassigned, such as 0x81, which must still map to
    // something reversible.
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << b;
    EXPECT_EQ(Utf8ToCp850(Cp850ToUtf8(one)), one) << b;
  }
}

TEST(CodePageTest, MalformedUtf8BecomesFallback) {
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");
  // The literal is split because the hex escape would otherwise take the b as another digit.
  EXPECT_EQ(Utf8ToCp1252("\xFF" "b"), "?b");
}

TEST(CodePageTest, ValidUtf8) {
  // The rejected cases include an overlong slash (C0 AF), a surrogate (ED A0 80) and a value above
  // U+10FFFF (F4 90 80 80).
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"plain", true},
               {"Ger\xC3\xA4t", true},
               {"\xE2\x82\xAC", true},
               {"\xF0\x9F\x98\x80", true},
               {"Ger\xE4t", false},
               {"\xC3", false},
               {"\xC0\xAF", false},
               {"\xED\xA0\x80", false},
               {"\xF4\x90\x80\x80", false},
               {"\xFF", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(CodePageTest, Utf16) {
  // The explicit length keeps the embedded zero bytes; the pair AC 20 is U+20AC, the euro sign,
  // 0x80 in Windows-1252.
  EXPECT_EQ(Utf16LeToCp1252(std::string("A\0\xE4\0\xAC\x20", 6)), "A\xE4\x80");
}

TEST(OutputTest, MessageAnswersYesAndProgressPauses) {
  VirtualClock clock;
  ScopedClock scoped(clock);
  EXPECT_EQ(ShowMessageId(0), 6);
  EXPECT_EQ(ShowMessageId(99999, 0x30, 4), 6);
  ShowProgressId(1, 50);
  ShowProgressId(1, -1, 1);
  EXPECT_EQ(clock.Now().count(), 500);
  TraceLog("%s %d", "x", 1);
}

}  // namespace
}  // namespace platform
