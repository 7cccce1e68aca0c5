/*
 * Prints the speed-dial list to a recording device context and checks the layout from the recorded
 * texts and rules. Positions run down the page as negative y values, and text height is a fixed
 * multiple of the point size, so rows and page breaks can be worked out by hand. A virtual clock
 * stands in for the real one, which lets a test measure the time spent on progress reports.
 * Switches in the recorder make single calls fail.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "configdata/hotdial_list.h"
#include "configdata/print_dc.h"
#include "platform/clock.h"

namespace {

// Records the printout; every text is 5 units per point high.
class RecordingDc : public IPrintDc {
 public:
  struct Item {
    int page, x, top, points;
    Align align;
    std::string text;
  };
  int width = 2100, height = 2561;
  bool fail_start_page = false, fail_end_doc = false;
  std::vector<Item> items;
  std::vector<std::pair<int, int>> rules;  // page, y
  int pages = 0;
  std::string doc;

  bool StartDoc(const std::string& name) override {
    doc = name;
    return true;
  }
  bool EndDoc() override { return !fail_end_doc; }
  void AbortDoc() override {}
  bool StartPage() override {
    if (fail_start_page) return false;
    ++pages;
    return true;
  }
  bool EndPage() override { return true; }
  int PageWidth() override { return width; }
  int PageHeight() override { return height; }
  int TextHeight(const PrintFont& font, std::string_view) override { return 5 * font.points; }
  int TextWidth(const PrintFont& font, std::string_view text) override {
    return font.points * static_cast<int>(text.size());
  }
  void Text(int x, int top, const PrintFont& font, Align align, std::string_view text) override {
    // StartPage has already raised `pages`, so it is the number of the current page, counted from
    // 1.
    items.push_back({pages, x, top, font.points, align, std::string(text)});
  }
  void Rule(int, int, int y) override { rules.push_back({pages, y}); }

  // Index texts in the first column below the heads, with their page.
  std::multimap<std::string, int> RowIndexes() const {
    // A multimap keeps both copies of a row that is printed twice; a map would merge them and hide
    // the error.
    std::multimap<std::string, int> rows;
    for (const auto& i : items) {
      if (i.x == 250 && i.text != "Kzw" && i.text != "Ausdruck Kurzwahlliste") rows.emplace(i.text, i.page);
    }
    return rows;
  }
};

TEST(CHotDialListPrintTest, EveryRowOnceOverThreePages) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  CHotDialList list;
  list.SetEntry(7, "0301234", "taxi");
  list.m_strName[7] = "Taxi";
  RecordingDc dc;
  ASSERT_TRUE(list.Print(dc));
  EXPECT_EQ(dc.doc, "Ausdruck Kurzwahlliste");
  EXPECT_EQ(dc.pages, 3);
  const auto rows = dc.RowIndexes();
  ASSERT_EQ(rows.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(rows.count(std::to_string(i)), 1u) << i;
    // Rows start at -370, take 50 units each and must end above -2461. Row 40 ends at -2420, but
    // row 41 would end at -2470, so a page holds 41 rows and the third gets the remaining 18.
    EXPECT_EQ(rows.find(std::to_string(i))->second, i < 41 ? 1 : i < 82 ? 2 : 3) << i;
  }
  EXPECT_EQ(clock.Now().count(), 500);  // two progress reports
  // Layout of page 1 (wide page: title 20 pt, rows 10 pt).
  std::map<std::string, RecordingDc::Item> first;
  for (const auto& i : dc.items) {
    // emplace does not replace an existing key, so a text that occurs more than once keeps its
    // first position.
    if (i.page == 1) first.emplace(i.text, i);
  }
  EXPECT_EQ(first.at("Ausdruck Kurzwahlliste").top, -100);
  EXPECT_EQ(first.at("Ausdruck Kurzwahlliste").points, 20);
  const auto& page_line = first.at("Kurzwahlliste Seite 1");
  EXPECT_EQ(page_line.x, 2050);
  EXPECT_EQ(page_line.align, IPrintDc::Align::kRight);
  EXPECT_EQ(page_line.top - 5 * 6, -200);  // its bottom on the title's bottom line
  EXPECT_EQ(first.at("Kzw").top, -300);
  EXPECT_EQ(first.at("Name").x, 1450);
  EXPECT_EQ(first.at("0").top, -370);
  EXPECT_EQ(first.at("TAXI").x, 350);
  EXPECT_EQ(first.at("0301234").x, 750);
  EXPECT_EQ(first.at("0301234").top, -370 - 7 * 50);
  EXPECT_EQ(dc.rules[0], (std::pair<int, int>{1, -360}));
  // -2461 is the page height 2561 less a margin of 100; the rule at -2421 lies one unit below the
  // last row.
  EXPECT_EQ(dc.rules[1], (std::pair<int, int>{1, -2461 + 40}));
  bool dated = false;
  for (const auto& i : dc.items) dated = dated || (i.page == 2 && i.text.rfind("Stand: ", 0) == 0);
  EXPECT_TRUE(dated);
}

TEST(CHotDialListPrintTest, NarrowPageUsesSmallerFontsAndFailuresReport) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  CHotDialList list;
  RecordingDc narrow;
  narrow.width = 1400;
  // Tall enough for all 100 rows, so a single page is expected and the width alone accounts for
  // the smaller title.
  narrow.height = 100000;
  ASSERT_TRUE(list.Print(narrow));
  EXPECT_EQ(narrow.pages, 1);
  EXPECT_EQ(narrow.items.front().points, 16);
  RecordingDc broken;
  broken.fail_start_page = true;
  EXPECT_FALSE(list.Print(broken));
  RecordingDc unended;
  unended.fail_end_doc = true;
  EXPECT_FALSE(list.Print(unended));
}

}  // namespace
