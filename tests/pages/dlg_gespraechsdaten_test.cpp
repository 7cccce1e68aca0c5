// The call-data hub and the monthly summary: the twelve months before the
// current one with their years, sums beyond 32 bits, year and month bytes
// out of range shown as invalid, no device read beside a running command,
// the charge count after a delete, and the score read from quarn-sim.
#include "pages/dlg_gespraechsdaten.h"

#include <configdata/charge_list.h>

#include <cstdlib>

#include "devicelink/device_link.h"
#include "pages/dlg_verbindungsdaten.h"
#include "pages_fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/system_info.h"
#include "resources/resources.h"
#include "shell/dlg_meldung.h"
#include "sub_dialog_parent.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {
namespace {

// Feeds hand-made score blocks to the monthly summary and checks the rows it makes of them, then
// does the same with a score read from quarn-sim, and finally walks from the call-data hub into
// the call list and back. Put() writes a counter into a block, lowest byte first. The score
// reader, the busy query and gpChargeList are shared by the whole program, so a test sets them
// before it creates the page, and the fixture resets them afterwards.
void Put(DlgStatistik::ScoreBlock& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class StatistikTest : public PagesFixture {
 protected:
  StatistikTest() {
    EXPECT_TRUE(charges_.Open(std::string(std::getenv("HOME")) + "/Charges.dbf"));
    gpChargeList = &charges_;
    parent_ = new ParentStandIn(container_, 1037);
    parent_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
    parent_->show();
  }
  // The page is deleted before what it uses is taken away. The reader and the busy query are
  // static and may hold references to this fixture or to a test's locals, so they must be emptied
  // for the next test.
  ~StatistikTest() override {
    delete page_.data();
    DlgStatistik::SetScoreReader({});
    DlgStatistik::SetBusyQuery({});
    gpChargeList = nullptr;
    charges_.Close();
  }
  void OpenWith(const DlgStatistik::ScoreBlock& answer) {
    // The block is captured by value, as the reader outlives this call. Counting the calls lets a
    // test show that no read took place.
    DlgStatistik::SetScoreReader([answer, this](DlgStatistik::ScoreBlock& b) {
      ++reads_;
      b = answer;
      return true;
    });
    page_ = new DlgStatistik(parent_);
    page_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
    page_->Create();
    Pump();
  }
  QString Text(int row, int column) { return page_->List().GetItemText(row, column); }
  // `index` counts from 0 for January. The abbreviation comes in Windows-1252 and is converted so
  // that months with an umlaut compare equal to the cell.
  QString Month(int index, int year) {
    return QString::fromStdString(platform::Cp1252ToUtf8(CSystemInfo().GetMonthAbbrev(index))) +
           QString(" %1").arg(year);
  }

  CChargeList charges_;
  ParentStandIn* parent_;
  QPointer<DlgStatistik> page_;
  int reads_ = 0;
};

TEST_F(StatistikTest, InJanuaryTheTwelveRowsBelowCarryThePreviousYear) {
  DlgStatistik::ScoreBlock b{};
  // Byte 33 is the year within the century and byte 34 the month from 1, so 26 and 1 give January
  // 2026.
  b[33] = 26;
  b[34] = 1;
  // The current month's counters stand at 17 for port 1 and at 21 for port 2: 5 + 7 gives the 12
  // in the sum column.
  Put(b, 17, 5);
  Put(b, 21, 7);
  Put(b, 35 + 4 * 11, 3);   // December, port 1
  Put(b, 83 + 4 * 11, 4);   // December, port 2
  Put(b, 35, 0xFFFFFFFFu);  // January a year ago: the sum needs 64 bits
  // Twelve four-byte counters per port, January first: port 1 from 35, port 2 from 35 + 48 = 83.
  // 4294967295 + 1 gives 4294967296, which would be 0 in 32 bits.
  Put(b, 83, 1);
  OpenWith(b);
  EXPECT_TRUE(page_->ReadDevice());
  // The current month and the twelve before it. Row 1 is December 2025, row 12 January 2025.
  ASSERT_EQ(page_->List().GetItemCount(), 13);
  EXPECT_EQ(page_->List().headerItem()->text(1), "AS 1");
  EXPECT_EQ(Text(0, 0), Month(0, 2026));
  EXPECT_EQ(Text(0, 3), "12");
  EXPECT_EQ(Text(1, 0), Month(11, 2025));
  EXPECT_EQ(Text(1, 1), "3");
  EXPECT_EQ(Text(1, 3), "7");
  EXPECT_EQ(Text(12, 0), Month(0, 2025));
  EXPECT_EQ(Text(12, 3), "4294967296");
  Render(page_, "statistik");
  shell::PostToWindow(page_, BTN_ZURUECK, 1, 0);
  Pump();
  EXPECT_TRUE(parent_->Got("UM_SUBDLG_CLOSED(1056, 0)"));
}

TEST_F(StatistikTest, AMonthByteOutOfRangeIsShownAsInvalid) {
  DlgStatistik::ScoreBlock b{};
  b[33] = 26;
  b[34] = 254;
  Put(b, 17, 5);
  OpenWith(b);
  // With no usable month the twelve earlier rows can't be named and are left out. The one row
  // keeps the current counter, 5, under the "invalid" text.
  ASSERT_EQ(page_->List().GetItemCount(), 1);
  EXPECT_EQ(Text(0, 0), res::String(21524));
  EXPECT_EQ(Text(0, 1), "5");
}

TEST_F(StatistikTest, NoDeviceReadWhileACommandRuns) {
  // Set before OpenWith(), because the page decides on the read while it is being created.
  DlgStatistik::SetBusyQuery([] { return true; });
  DlgStatistik::ScoreBlock b{};
  b[33] = 26;
  b[34] = 3;
  OpenWith(b);
  EXPECT_EQ(reads_, 0);
  EXPECT_FALSE(page_->ReadDevice());
  // The page still lists its thirteen rows although nothing was read.
  EXPECT_EQ(page_->List().GetItemCount(), 13);
}

TEST_F(StatistikTest, WithoutAChargeListAYearByteOutOfRangeIsInvalid) {
  // The fixture's destructor closes the list through its own member, so clearing the global here
  // does not leave it open.
  gpChargeList = nullptr;
  DlgStatistik::ScoreBlock b{};
  b[33] = 255;
  b[34] = 5;
  OpenWith(b);
  ASSERT_EQ(page_->List().GetItemCount(), 1);
  EXPECT_EQ(Text(0, 0), res::String(21524));
}

TEST_F(StatistikTest, TheSummaryReadsTheScoreFromTheDevice) {
  platform::VirtualClock clock{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped{clock};
  testsupport::QuarnSim sim;
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  CDeviceLink link;
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  ASSERT_EQ(sim.Control("charge 1 0301234 12 60"), "OK");
  ASSERT_EQ(sim.Control("charge 0 0305555 3 60"), "OK");
  // The reader refers to the local link, so no read may happen once this test has ended. The
  // fixture deletes the page and drops the reader without calling it.
  DlgStatistik::SetScoreReader([&](DlgStatistik::ScoreBlock& b) { return link.GetChargeScore(b) == 1; });
  page_ = new DlgStatistik(parent_);
  page_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
  page_->Create();
  Pump();
  link.Close();
  ASSERT_TRUE(page_->ReadDevice());
  ASSERT_EQ(page_->List().GetItemCount(), 13);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The expected month comes from the local date; tm_mon counts from 0, as Month() does, and
  // tm_year from 1900.
  EXPECT_EQ(Text(0, 0), Month(tm.tm_mon, tm.tm_year + 1900));
  EXPECT_EQ(Text(0, 1), "3");
  // The simulator's port 1 is the second port: its 12 units stand in column 2, the 3 units of port
  // 0 in column 1.
  EXPECT_EQ(Text(0, 2), "12");
  EXPECT_EQ(Text(0, 3), "15");
}

// Reuses the charge list, the global pointer and the parent of the summary's fixture; page_ stays
// null.
class HubTest : public StatistikTest {};

TEST_F(HubTest, CountsTheCallsAndCountsAgainAfterADelete) {
  for (int i = 0; i < 3; ++i) {
    CChargeRecord r(0, 1, 10);
    r.SetNumber("030" + std::to_string(i));
    r.SetStartTime(1767261600 + i);
    // AppendRecord answers 0 when the record is stored.
    ASSERT_EQ(charges_.AppendRecord(r), 0);
  }
  settings_.m_Charges.m_fChargeUnit = 0.06f;
  QPointer<DlgGespraechsdaten> hub = new DlgGespraechsdaten(parent_, 0);
  hub->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
  hub->Create();
  Pump();
  EXPECT_EQ(hub->Value(1).GetWindowText(), "3 Einträge");
  EXPECT_EQ(hub->Value(0).GetWindowText(), "Summen");
  EXPECT_EQ(hub->Value(2).GetWindowText().toStdString(),
            platform::Cp1252ToUtf8(CSystemInfo().FormatMoney(0.06f)));
  Render(hub, "gespraechsdaten");
  // Link 1 belongs to the item whose value is the number of entries, and it opens the call list
  // inside the hub.
  shell::PostToWindow(hub, DlgGespraechsdaten::kFirstLink + 1, 1, 0);
  Pump();
  auto* list = dynamic_cast<DlgVerbindungsdaten*>(hub->SubDialog());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(hub->IsItemsHidden());
  // Delete everything through the options and the panel, then back.
  shell::PostToWindow(hub, BTN_OPTIONEN, 1, 0);
  Pump();
  ASSERT_NE(list->Options(), nullptr);
  list->Options()->findChild<shell::KCheckButton*>("1154")->click();
  // The buttons are posted to the hub, which hands them to the open list. Three times "OK" follow:
  // this one brings up the confirmation, the second deletes the records, the third closes the
  // list, after which the hub counts again.
  shell::PostToWindow(hub, BTN_OK, 1, 0);
  Pump();
  ASSERT_NE(list->Meldung(), nullptr);
  shell::PostToWindow(hub, BTN_OK, 1, 0);
  Pump();
  EXPECT_EQ(charges_.GetRecordCount(), 0);
  shell::PostToWindow(hub, BTN_OK, 1, 0);
  Pump();
  EXPECT_EQ(hub->SubDialog(), nullptr);
  EXPECT_EQ(hub->Value(1).GetWindowText(), "0 Einträge");
  shell::PostToWindow(hub, BTN_ZURUECK, 1, 0);
  Pump();
  EXPECT_TRUE(parent_->Got("UM_OPTION_RESULT(222, 0)"));
  // The hub is not held by page_, so the test deletes it itself, before the fixture closes the
  // charge list.
  delete hub.data();
}

}  // namespace
}  // namespace pages::testing
