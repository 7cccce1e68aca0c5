#include "configdata/print_dc.h"

#include <gtest/gtest.h>

#include <string>

#include "print_fakes.h"

namespace {

using printfakes::RecordingDc;

// A column of 300 at x 100 (10 units a character, a blank 10): what fits
// stays as it is, a wider text is narrowed down to half its width, and only
// then cut, ending in an ellipsis.
TEST(PrintDcTextInTest, NarrowsThenCutsToTheColumn) {
  struct Case {
    int chars;
    int stretch;
    std::string shown;  // "" = the text itself
  };
  const Case cases[] = {
      {29, 100, ""},  // 290 + a blank fits
      {30, 96, ""},   // 300 is narrowed to 288
      {40, 72, ""},
      {58, 50, ""},  // 580 at half its width: 290
      {59, 50, std::string(57, 'a') + "\x85"},
      {200, 50, std::string(57, 'a') + "\x85"},
      {0, 100, ""},
  };
  for (const Case& c : cases) {
    RecordingDc dc;
    const std::string text(static_cast<size_t>(c.chars), 'a');
    dc.TextIn(100, 400, -50, PrintFont::Arial(12), text);
    ASSERT_EQ(dc.items.size(), 1u) << c.chars;
    const auto& item = dc.items[0];
    EXPECT_EQ(item.x, 100) << c.chars;
    EXPECT_EQ(item.top, -50) << c.chars;
    EXPECT_EQ(item.font.points, 12) << c.chars;
    EXPECT_EQ(item.font.stretch, c.stretch) << c.chars;
    EXPECT_EQ(item.text, c.shown.empty() ? text : c.shown) << c.chars;
    EXPECT_LE(100 + dc.TextWidth(item.font, item.text), 390) << c.chars;
  }
}

// No room at all (a column that begins past its end): the text as it is.
TEST(PrintDcTextInTest, NoRoomDrawsTheTextUnchanged) {
  RecordingDc dc;
  dc.TextIn(1450, 1400, -50, PrintFont::Arial(8), "Name");
  ASSERT_EQ(dc.items.size(), 1u);
  EXPECT_EQ(dc.items[0].text, "Name");
  EXPECT_EQ(dc.items[0].font, PrintFont::Arial(8));
}

}  // namespace
