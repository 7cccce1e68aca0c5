#include <gtest/gtest.h>

#include <string>

#include "configdata/config_settings.h"
#include "platform/clock.h"
#include "print_fakes.h"
#include "testsupport/print_fixture.h"
#include "testsupport/temp_home.h"

namespace {

using printfakes::FakeTarget;
using printfakes::RecordingDc;
using Choice = IPrintTarget::Choice;

constexpr std::time_t kSat19Dec2026_0830 = 1797665400;  // 08:30 in Berlin

class ConfigPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.SetWallTime(kSat19Dec2026_0830);
    testsupport::FillPrintFixture(doc_, 3);
  }

  // The item with `text` on `page`; fails the test when there is none.
  static RecordingDc::Item At(const RecordingDc& dc, const std::string& text, int page = 1) {
    for (const auto& i : dc.Find(text))
      if (i.page == page) return i;
    ADD_FAILURE() << "no \"" << text << "\" on page " << page;
    return {};
  }

  testsupport::TempHome home_;
  platform::VirtualClock clock_;
  platform::ScopedClock scoped_{clock_};
  CConfigSettings doc_;
};

// h = 49 + 1 = 50, the heading font 40 high: the positions the frame and the
// sections step through on an A4 page.
TEST_F(ConfigPrintTest, SectionsAtTheirPositionsOnAnA4Page) {
  RecordingDc dc;
  FakeTarget target(&dc);
  ASSERT_EQ(doc_.PrintConfiguration(target), kPrinted);
  EXPECT_EQ(target.names, std::vector<std::string>{"Konfiguration der Tk-Anlage"});
  EXPECT_EQ(dc.doc, "Konfiguration der Tk-Anlage");
  EXPECT_EQ(doc_.m_nPrintWidth, 2000);
  EXPECT_EQ(doc_.m_nPrintHeight, 2870);
  EXPECT_TRUE(dc.ended);

  // Frame: rules spaced by the initial font, heading, date line bottom right.
  EXPECT_EQ(dc.rules[0], (std::pair<int, int>{1, -100}));
  EXPECT_EQ(dc.rules[1], (std::pair<int, int>{1, -169}));
  const auto head = At(dc, "Aktuelle Konfiguration der Tk-Anlage am 19.12.2026 08:30 (Seite 1)");
  EXPECT_EQ(head.top, -110);
  EXPECT_EQ(head.font, PrintFont::Device(40, true));
  const std::string date_line = "Stand: 19.12.2026 um 08:30 Uhr";
  EXPECT_EQ(At(dc, date_line).x, 2000 - 10 * static_cast<int>(date_line.size()) - 50);
  EXPECT_EQ(At(dc, date_line).top, -2870 + 40 + 100);

  struct Expect {
    const char* text;
    int x, top;
  };
  const Expect rows[] = {
      {"ISDN Rufnummern und Anrufzuordnung", 250, -190},
      {"Nebenstelle", 750, -260},
      {"MSN 1:   0301111", 250, -360},
      {"MSN 3:   0303333", 250, -460},
      {"Anschlussbezogene Einstellungen", 250, -610},
      {"Anschluss 1", 730, -660},
      {"Anschluss 2", 1020, -660},
      {"Rufnummer gehend", 250, -710},
      {"Empfang", 730, -760},
      {"Ruhe vor dem Telefon", 250, -1210},
      {"22:15 - 06:30", 1020, -1210},
      {"Anrufweiterschaltung am ISDN-Anschluss", 250, -1310},
      {"Bei Besetzt", 600, -1410},
      {"0179999", 1300, -1410},
      {"Anrufweiterschaltung in der Tk-Anlage", 250, -1560},
      {"Sofort mit Klingeln", 600, -1660},
      {"Leistungsmerkmale / Weitere", 250, -1810},
      {"0 Eintr\xE4ge", 950, -1910},
      {"12.18.85", 950, -2010},
      {"MSN: 0301111 , CID: 01701234", 950, -2110},
      {"Leistungsmerkmale / Weitere / Externe Sperrungen ", 250, -2260},
      {"Notrufe", 250, -2410},
  };
  for (const auto& r : rows) {
    const auto item = At(dc, r.text);
    EXPECT_EQ(item.x, r.x) << r.text;
    EXPECT_EQ(item.top, r.top) << r.text;
  }
  EXPECT_EQ(At(dc, "MSN 1:   0301111").font, PrintFont::Arial(12));
  EXPECT_EQ(At(dc, "Notrufe").font, PrintFont::Device(40, true));
  // The ports each MSN rings, in the columns 1 (x 750) and 2 (x 850).
  std::vector<std::pair<int, int>> marks;
  for (const auto& i : dc.Find("X"))
    if (i.top <= -360 && i.top >= -460) marks.push_back({i.top, i.x});
  EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{-360, 750}, {-410, 850}, {-460, 750}, {-460, 850}}));
}

TEST_F(ConfigPrintTest, PortSettingsTable) {
  RecordingDc dc;
  FakeTarget target(&dc);
  ASSERT_EQ(doc_.PrintConfiguration(target), kPrinted);
  // Label, port 1, port 2, as the rows follow each other.
  const std::vector<std::array<std::string, 3>> table = {
      {"Rufnummer gehend", "0301111", "Automatisch"},
      {"Anschlussbezeichnung", "Empfang", "Anschluss 2"},
      {"Anzeige der Rufnummer", "Ja", "Nein"},
      {"Amtsbelegung", "Automatisch", "Mit Kennziffer 0"},
      {"Tarifimpuls verwenden", "Ja", "Nein"},
      {"Endger\xE4tetyp", "Telefax", "Doorline"},
      {"Anklopfen", "Nein", "Ja"},
      {"SMS/MMS-Empfang", "Nein", "Ja"},
      {"Sammelruf", "Ja", "Nein"},
      {"COLR", "Nein", "Ja"},
      {"Ruhe vor dem Telefon", "Ja", "22:15 - 06:30"},
  };
  for (size_t r = 0; r < table.size(); ++r) {
    const int top = -710 - 50 * static_cast<int>(r);
    std::array<std::string, 3> got;
    for (const auto& i : dc.items) {
      if (i.top != top || i.page != 1) continue;
      if (i.x == 250) got[0] = i.text;
      if (i.x == 730) got[1] = i.text;
      if (i.x == 1020) got[2] = i.text;
    }
    EXPECT_EQ(got, table[r]) << "row " << r;
  }
}

// The list breaks after the entry that first lies below -2600, the next page
// repeats the column header, and later pages count on.
TEST_F(ConfigPrintTest, LongBarringListContinuesWithItsColumnHeader) {
  testsupport::FillPrintFixture(doc_, 30);
  RecordingDc dc;
  FakeTarget target(&dc);
  ASSERT_EQ(doc_.PrintConfiguration(target), kPrinted);
  EXPECT_EQ(dc.pages, 2);
  // Page 1: Notrufe ends at -2610; the list needs 30 lines, more than the
  // 260 left, so its header comes again before its name.
  EXPECT_EQ(dc.Find("Name").size(), 3u);
  EXPECT_EQ(At(dc, "Sperrliste Ausland").top, -2710);
  EXPECT_EQ(At(dc, "Ziel 1").top, -2760);
  // Page 2: the frame with page 2, the header, then entry 2 onwards.
  At(dc, "Aktuelle Konfiguration der Tk-Anlage am 19.12.2026 08:30 (Seite 2)", 2);
  EXPECT_EQ(dc.rules[3], (std::pair<int, int>{2, -100 - (60 + 20)}));  // spaced by the 12-point font
  const auto header = At(dc, "Name", 2);
  EXPECT_EQ(header.top, -100 - 10 - 80);
  EXPECT_EQ(header.font, PrintFont::Arial(12));  // the font selected then
  EXPECT_EQ(At(dc, "Ziel 2", 2).top, -190 - 100);
  for (int j = 1; j <= 30; ++j) EXPECT_EQ(dc.Find("Ziel " + std::to_string(j)).size(), 1u) << j;
  EXPECT_EQ(At(dc, "Ziel 30", 2).top, -290 - 28 * 50);
  // Port 2 (bit 1 of its mask) is marked on every entry of list 1, port 1 never.
  int marks = 0;
  for (const auto& i : dc.Find("X")) {
    if (i.page == 2) {
      EXPECT_EQ(i.x, 1050);
      ++marks;
    }
  }
  EXPECT_EQ(marks, 29);
}

// A page shorter than the fixed break positions: every row still prints,
// none below the bottom of the page.
TEST_F(ConfigPrintTest, ShortPageLosesNoRows) {
  testsupport::FillPrintFixture(doc_, 30);
  for (int k = 3; k < 10; ++k) doc_.Msn()->m_Table.SetMsn("03099" + std::to_string(k), k);
  RecordingDc dc;
  dc.height = 1000;
  FakeTarget target(&dc);
  ASSERT_EQ(doc_.PrintConfiguration(target), kPrinted);
  EXPECT_GT(dc.pages, 4);
  for (const auto& i : dc.items) {
    const int bottom = i.top - (i.font.points > 0   ? 5 * i.font.points
                                : i.font.height > 0 ? i.font.height
                                                    : 49);
    EXPECT_GE(bottom, -1000) << i.text << " on page " << i.page;
  }
  for (const char* label : {"MSN 10:   030999", "COLR", "Ruhe vor dem Telefon", "Call Through", "Ziel 30"})
    EXPECT_EQ(dc.Find(label).size(), 1u) << label;
}

// The Call Through value: MSN and caller, either one alone, and a caller of no
// characters (a device's zeroed block) that adds no " , CID: ".
TEST_F(ConfigPrintTest, CallThroughValue) {
  struct Case {
    const char* msn;
    const char* caller;  // nullptr: not set (all 0xFF)
    const char* shown;
  };
  const Case cases[] = {
      {"0301111", "01701234", "MSN: 0301111 , CID: 01701234"},
      {"0301111", nullptr, "MSN: 0301111"},
      {"0301111", "", "MSN: 0301111"},
      {"", "01701234", " , CID: 01701234"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    doc_.m_Controller.SetCallThrough(c.msn, c.caller != nullptr ? c.caller : "");
    if (c.caller == nullptr) doc_.m_Controller.ClearCallThroughCaller();
    RecordingDc dc;
    FakeTarget target(&dc);
    ASSERT_EQ(doc_.PrintConfiguration(target), kPrinted);
    const auto label = At(dc, "Call Through");
    std::string shown = "(none)";
    for (const auto& i : dc.items)
      if (i.top == label.top && i.x == 950) shown = i.text;
    EXPECT_EQ(shown, c.shown) << c.msn << " / " << (c.caller != nullptr ? c.caller : "(not set)");
  }
}

TEST_F(ConfigPrintTest, FailuresGiveTheirResultsAndPrintNothingBeforeTheFirstRow) {
  struct Case {
    const char* name;
    Choice choice;
    bool fail_start_doc;
    int fail_start_page;
    bool fail_end_doc;
    int result;
    bool drawn;
  };
  const Case cases[] = {
      {"cancelled", Choice::kCancelled, false, 0, false, kPrintCancelled, false},
      {"no device", Choice::kNoDevice, false, 0, false, kPrintNoDevice, false},
      {"attach", Choice::kAttachFailed, false, 0, false, kPrintAttachFailed, false},
      {"start job", Choice::kPrinter, true, 0, false, kPrintStartFailed, false},
      {"first page", Choice::kPrinter, false, 1, false, kPrintFirstPageFailed, false},
      {"second page", Choice::kPrinter, false, 2, false, kPrintPageFailed, true},
      {"end job", Choice::kPrinter, false, 0, true, kPrintEndFailed, true},
  };
  testsupport::FillPrintFixture(doc_, 30);
  for (const auto& c : cases) {
    RecordingDc dc;
    dc.Failing(c.fail_start_doc, c.fail_start_page, c.fail_end_doc);
    FakeTarget target(&dc, c.choice);
    EXPECT_EQ(doc_.PrintConfiguration(target), c.result) << c.name;
    EXPECT_EQ(!dc.items.empty(), c.drawn) << c.name;
    EXPECT_EQ(dc.aborted, c.fail_start_page == 1) << c.name;
    // A job once started is always closed.
    EXPECT_EQ(dc.ended || dc.aborted, c.choice == Choice::kPrinter && !c.fail_start_doc) << c.name;
    if (c.fail_start_page == 2) {
      EXPECT_TRUE(dc.Find("Ziel 2").empty());
    }
  }
}

}  // namespace
