/*
 * Drives the charge printout and the speed dial printout against fakes. A FakeTarget stands in for
 * the print dialog and is given a RecordingDc, which notes texts with page and position, rules,
 * the page count and an abort. The first test derives the layout by arithmetic from a font height
 * of 49; the others walk the result codes for dialog choices and for failures at document start,
 * page start and document end.
 */
#include "configdata/call_data_print.h"

#include <gtest/gtest.h>

#include <string>

#include "configdata/hotdial_list.h"
#include "platform/clock.h"
#include "print_fakes.h"

namespace {

using printfakes::FakeTarget;
using printfakes::RecordingDc;
using Choice = IPrintTarget::Choice;

// The index at the end of the number makes it unique, so a search by number must hit exactly one
// row. Minutes run from 10 to 59 and repeat after 50 rows.
std::vector<CallDataRow> Rows(int n) {
  std::vector<CallDataRow> rows;
  for (int i = 0; i < n; ++i)
    rows.push_back({"NSt 1", "19.12.26 08:" + std::to_string(10 + i % 50), "0:01:0" + std::to_string(i % 10),
                    "0301234" + std::to_string(i), std::to_string(i) + ",06"});
  return rows;
}

// h is the initial font's 49: headings 69 below the title, rows 59 apart,
// and a page ends once a row's successor would lie below -H + 49 + 141.
TEST(CallDataPrintTest, RowsInOrderOverPagesWithTheirHeader) {
  RecordingDc dc;
  FakeTarget target(&dc);
  const auto rows = Rows(80);
  ASSERT_EQ(PrintCallData(target, rows), kPrinted);
  EXPECT_EQ(target.names, std::vector<std::string>{"Ausdruck Kurzwahlliste"});
  EXPECT_EQ(dc.doc, "Ausdruck Kurzwahlliste");
  // Page 1 holds rows from -638 down while y stays at or above -2680.
  const int per_page = (-638 - (-2870 + 49 + 141)) / 59 + 1;
  // From -638 down to -2680 is 2042, which holds 34 full steps of 59. With the first row that
  // makes 35, the last one at -2644.
  EXPECT_EQ(per_page, 35);
  // 80 rows split into 35, 35 and 10.
  EXPECT_EQ(dc.pages, 3);
  const auto title = dc.First("Geb\xFChrenausdruck der TK-Anlage: Seite 1");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->x, 280);
  EXPECT_EQ(title->top, -500);
  EXPECT_EQ(title->font, PrintFont::Arial(10));
  ASSERT_NE(dc.First("Geb\xFChrenausdruck der TK-Anlage: Seite 3"), nullptr);
  EXPECT_EQ(dc.rules[0], (std::pair<int, int>{1, -560}));
  // The closing rule lies at -2701, below the top of a full page's last row.
  EXPECT_EQ(dc.rules[1], (std::pair<int, int>{1, -2870 + 49 + 120}));
  const int heads[5] = {260, 380, 750, 900, 1350};
  const char* head_texts[5] = {"MSN", "Beginn", "Dauer", "Rufnummer", "Entgelte"};
  for (int c = 0; c < 5; ++c) {
    const auto found = dc.Find(head_texts[c]);
    ASSERT_EQ(found.size(), 3u) << head_texts[c];
    EXPECT_EQ(found[0].x, heads[c]);
    EXPECT_EQ(found[0].top, -569);
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto found = dc.Find(rows[r][3]);
    ASSERT_EQ(found.size(), 1u) << r;
    const int page = static_cast<int>(r) / per_page + 1;
    EXPECT_EQ(found[0].page, page) << r;
    EXPECT_EQ(found[0].top, -638 - 59 * (static_cast<int>(r) % per_page)) << r;
    EXPECT_EQ(found[0].x, 900);
  }
}

TEST(CallDataPrintTest, NoRowsNoDialogAndFailuresReport) {
  RecordingDc unused;
  FakeTarget none(&unused);
  EXPECT_EQ(PrintCallData(none, {}), kPrintNothing);
  EXPECT_TRUE(none.names.empty());

  struct Case {
    Choice choice;
    bool fail_start_doc;
    // Counted from 1; 0 lets the pages start normally.
    int fail_start_page;
    bool fail_end_doc;
    int result;
  };
  const Case cases[] = {
      {Choice::kCancelled, false, 0, false, kPrintCancelled},
      {Choice::kNoDevice, false, 0, false, kPrintNoDevice},
      {Choice::kAttachFailed, false, 0, false, kPrintAttachFailed},
      {Choice::kPrinter, true, 0, false, kPrintStartFailed},
      {Choice::kPrinter, false, 1, false, kPrintFirstPageFailed},
      {Choice::kPrinter, false, 2, false, kPrintPageFailed},
      {Choice::kPrinter, false, 0, true, kPrintEndFailed},
  };
  for (const auto& c : cases) {
    RecordingDc dc;
    dc.Failing(c.fail_start_doc, c.fail_start_page, c.fail_end_doc);
    FakeTarget target(&dc, c.choice);
    // 40 rows put five on a second page, without which the failure on page 2 would not be reached.
    EXPECT_EQ(PrintCallData(target, Rows(40)), c.result) << c.result;
    // A failing first page aborts the document with nothing drawn, while a failing later page is
    // reported without an abort.
    EXPECT_EQ(dc.aborted, c.fail_start_page == 1) << c.result;
    if (c.fail_start_page == 1) {
      EXPECT_TRUE(dc.items.empty());
    }
  }
}

TEST(CallDataPrintTest, SpeedDialPrintoutThroughTheDialog) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  // The list is empty, yet the dialog opens and a printer still gets a page. PrintCallData
  // differs: without rows it returns before asking for a target.
  CHotDialList list;
  for (const auto& [choice, result] : {std::pair{Choice::kCancelled, kPrintCancelled},
                                       {Choice::kNoDevice, kPrintNoDevice},
                                       {Choice::kAttachFailed, kPrintAttachFailed},
                                       {Choice::kPrinter, kPrinted}}) {
    RecordingDc dc;
    FakeTarget target(&dc, choice);
    EXPECT_EQ(list.Print(target), result);
    EXPECT_EQ(target.names, std::vector<std::string>{"Ausdruck Kurzwahlliste"});
    EXPECT_EQ(dc.pages > 0, choice == Choice::kPrinter);
  }
  RecordingDc broken;
  broken.fail_end_doc = true;
  FakeTarget target(&broken);
  // A failed document end comes back as kPrintStartFailed here, where PrintCallData returns
  // kPrintEndFailed.
  EXPECT_EQ(list.Print(target), kPrintStartFailed);
}

}  // namespace
