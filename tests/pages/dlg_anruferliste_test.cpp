// The caller-list page: rows from the caller table with the merge of a call
// that rang several ports, "NSt n" for a record without MSN, sorting by the
// real call time, delete-all only after the panel's "OK", and callers that
// quarn-sim reports reaching the page.
#include "pages/dlg_anruferliste.h"

#include <configdata/caller_list.h>
#include <configdata/device_document_adapter.h>
#include <configdata/number_filter.h>

#include <QHeaderView>
#include <QTest>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "devicelink/device_link.h"
#include "pages_fixture.h"
#include "platform/clock.h"
#include "platform/system_info.h"
#include "resources/resources.h"
#include "shell/dlg_meldung.h"
#include "sub_dialog_parent.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {
namespace {

class AnruferlisteTest : public PagesFixture {
 protected:
  AnruferlisteTest() {
    const std::string home = std::getenv("HOME");
    EXPECT_TRUE(db_.Open(home + "/Inccall.dbf"));
    gpCallDatabase = &db_;
    parent_ = new ParentStandIn(container_, 1037);
    parent_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
    parent_->show();
  }
  ~AnruferlisteTest() override {
    // The page goes first, while the database it was built on is still open and gpCallDatabase
    // still points to it. The QPointer is null when a test has deleted the page itself or never
    // opened one, and deleting null does nothing.
    delete page_.data();
    gpCallDatabase = nullptr;
    db_.Close(false);
  }
  // SetIdent stores the raw text and ParseIdent evaluates it, so both calls are needed before
  // IsNewFirmware() can answer. With these strings 12.18.85 counts as new and 12.18.40 as old.
  void SetFirmware(bool new_firmware) {
    settings_.m_Version.SetIdent(std::string("$Version: ") + (new_firmware ? "12.18.85" : "12.18.40") +
                                 "$Date: 01.02.2004$Time: 10:00$Type: V!Y-USB");
    settings_.m_Version.ParseIdent();
  }
  void Open() {
    page_ = new DlgAnruferliste(parent_);
    page_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
    page_->Create();
    Pump();
  }
  // `slot` counts from 0, while the page shows it from 1: slot 1 appears as "NSt 2". The time is
  // the real call time in seconds, which the page formats for column 1.
  void Add(std::time_t t, uint32_t slot, const std::string& msn, const std::string& number) {
    ASSERT_TRUE(db_.AddRecord(CCallRecord(t, slot, msn, number, 0)));
  }
  void Send(unsigned message) {
    shell::PostToWindow(page_, message, 1, 0);
    Pump();
  }
  QString Text(int row, int column) { return page_->List().GetItemText(row, column); }
  int Rows() { return page_->List().GetItemCount(); }

  CCallDatabase db_;
  ParentStandIn* parent_;
  QPointer<DlgAnruferliste> page_;
  const std::time_t t0_ = 1767261600;  // 2026-01-01 11:00 local
};

TEST_F(AnruferlisteTest, ACallThatRangTwoPortsIsOneRow) {
  struct Case {
    bool new_firmware;
    const char* header;
    const char* column2;
  };
  // The same two records give "1, 2" under "NSt" with the old firmware, which is slots 0 and 1
  // each plus one. The new firmware gives "4711" under "MSN", the MSN of the first record.
  const Case cases[] = {{false, "NSt", "1, 2"}, {true, "MSN", "4711"}};
  for (const Case& c : cases) {
    SetFirmware(c.new_firmware);
    ASSERT_EQ(settings_.m_Version.IsNewFirmware(), c.new_firmware);
    // Each round starts from an empty table, otherwise the second firmware would also find the two
    // records of the first.
    db_.DeleteAll();
    // The same call, as read and as digits only: a like-with-like match.
    Add(t0_, 0, "4711", "030/1234");
    // The same time and the same digits make this the same call as the one above, although slot,
    // MSN and spelling differ. The single row shows the digits without the slash.
    Add(t0_, 1, "4712", "0301234");
    Open();
    ASSERT_EQ(Rows(), 1) << c.new_firmware;
    EXPECT_EQ(page_->List().headerItem()->text(2), c.header);
    EXPECT_EQ(Text(0, 0), "0301234");
    EXPECT_EQ(Text(0, 2), c.column2);
    // The sort text has to carry the merged column too, not just the cell on screen.
    EXPECT_TRUE(page_->SortTexts()[0].endsWith(c.column2));
    if (!c.new_firmware) Render(page_, "anruferliste_merged");
    // Deleting the page clears the QPointer, so the next round's Open() builds a fresh page under
    // the other firmware.
    delete page_.data();
  }
}

TEST_F(AnruferlisteTest, RowsForEachCallAndNStForARecordWithoutMsn) {
  SetFirmware(true);
  Add(t0_, 1, "", "0301234");
  // Same number, but 60 seconds later: a different time keeps the two records apart, so two rows
  // are expected.
  Add(t0_ + 60, 0, "4711", "0301234");
  Open();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Text(0, 2), "NSt 2");
  EXPECT_EQ(Text(1, 2), "4711");
  EXPECT_EQ(Text(0, 1).toStdString(), CSystemInfo().FormatTime(t0_, true));
  EXPECT_TRUE(gpBtnLoeschen->isVisible());
}

TEST_F(AnruferlisteTest, TheTimeColumnSortsByTheRealTime) {
  SetFirmware(true);
  // Text order (day first) and time order differ across the turn of a year.
  const std::time_t dec = t0_ - 22 * 86400;  // 10.12.2025
  // As text, "02.01.2026" comes before "10.12.2025", so a sort by the cell's text would put
  // January ahead of December. By time the order is 0301 (10 December), 0303 (1 January), 0302 (2
  // January).
  const std::time_t jan = t0_ + 86400;       // 02.01.2026
  Add(jan, 0, "1", "0302");
  Add(dec, 0, "1", "0301");
  Add(t0_ + 3600, 0, "1", "0303");
  Open();
  QHeaderView* h = page_->List().header();
  // Clicks the middle of a header section. The position is taken in the header's viewport, which
  // is the widget that receives the mouse events.
  const auto click = [&](int c) {
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    Pump();
  };
  click(1);
  EXPECT_EQ(DlgAnruferliste::LastSortColumn(), 1);
  EXPECT_EQ(Text(0, 0), "0301");
  EXPECT_EQ(Text(1, 0), "0303");
  EXPECT_EQ(Text(2, 0), "0302");
  // A second click on the same column turns the order round, so the latest call, 0302, comes
  // first.
  click(1);
  EXPECT_TRUE(page_->IsDescending());
  EXPECT_EQ(Text(0, 0), "0302");
  // Changing to another column starts ascending again, whatever direction the last one had.
  click(0);
  EXPECT_FALSE(page_->IsDescending());
  EXPECT_EQ(Text(0, 0), "0301");
  EXPECT_EQ(Text(2, 0), "0303");
}

TEST_F(AnruferlisteTest, DeleteAllOnlyAfterTheConfirmation) {
  SetFirmware(true);
  Add(t0_, 0, "4711", "0301234");
  Open();
  Send(BTN_LOESCHEN);
  ASSERT_NE(page_->Meldung(), nullptr);
  EXPECT_TRUE(page_->IsListHidden());
  EXPECT_EQ(page_->Meldung()->GetTitle(), res::String(21047));
  Render(page_, "anruferliste_loeschen");
  // While the panel is up, "Zurück" belongs to the panel: it closes it and brings the list back,
  // and the page does not report itself done to its parent.
  Send(BTN_ZURUECK);
  EXPECT_EQ(page_->Meldung(), nullptr);
  EXPECT_EQ(db_.GetRecordCount(), 1);
  EXPECT_EQ(Rows(), 1);
  EXPECT_FALSE(page_->IsListHidden());
  EXPECT_FALSE(parent_->Got("UM_PAGE_DONE(1056, 1059)"));

  Send(BTN_LOESCHEN);
  // The first "OK" confirms the panel and empties the table, with the page staying open on an
  // empty list. The second "OK" further down ends the page and reports to the parent.
  Send(BTN_OK);
  EXPECT_EQ(db_.GetRecordCount(), 0);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(page_->GetResult(), DlgAnruferliste::kResultDeleted);
  Send(BTN_OK);
  EXPECT_TRUE(parent_->Got("UM_PAGE_DONE(1054, 1061)"));
  EXPECT_TRUE(page_->isHidden());
}

// Hands the callers on to the table and tells the test when they are in.
struct CallerSink : devicelink::ICallerSink, devicelink::IChargeSink, devicelink::IExternalDiversionSink {
  explicit CallerSink(CCallDatabase& d) : db(d) {}
  // The record goes into the table before the count rises, so once WaitFor(n) succeeds, n records
  // have been handed to the database. The mutex guards the count, not the database.
  void AddRecord(const devicelink::CallerEntry& e) override {
    db.AddRecord(e);
    std::lock_guard lock(mutex);
    ++added;
    cv.notify_all();
  }
  void AppendRecord(const devicelink::ChargeEntry&) override {}
  void OnDiversionIndication(const uint8_t*, size_t) override {}
  void SaveCopy() override {}
  // Waits for the total since construction, so callers that arrived before the call count as well.
  // False after ten seconds.
  bool WaitFor(int n) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return added >= n; });
  }
  CCallDatabase& db;
  std::mutex mutex;
  std::condition_variable cv;
  int added = 0;
};

TEST_F(AnruferlisteTest, CallersReportedByTheDeviceAppearWithTimeAndMsn) {
  platform::VirtualClock clock{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped{clock};
  testsupport::QuarnSim sim;
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  SetFirmware(true);
  CDeviceDocumentAdapter adapter(settings_);
  // Declared before the link and therefore destroyed after it, so the link's pointers to the sink
  // and the adapter stay valid for the link's whole life.
  CallerSink sink(db_);
  CDeviceLink link;
  link.SetSinks(&adapter, &sink, &sink, &sink);
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(sim.Control("caller 0 0309876 1"), "OK");
  ASSERT_EQ(sim.Control("caller 1 0301111 2"), "OK");
  ASSERT_TRUE(sink.WaitFor(2));
  // Closing the link ends the reporting before the page and the loop below read the database on
  // the test's thread.
  link.Close();
  Open();
  ASSERT_EQ(Rows(), 2);
  CCallRecord r;
  std::vector<CCallRecord> records;
  // A result above 0 means that `r` holds a record, and anything else ends the loop. The records
  // are collected in table order, which the comparison below expects of the rows.
  for (long n = db_.ReadFirst(r); n > 0; n = db_.ReadNext(r)) records.push_back(r);
  db_.Close(false);
  ASSERT_EQ(records.size(), 2u);
  for (int row = 0; row < 2; ++row) {
    const CCallRecord& rec = records[static_cast<size_t>(row)];
    EXPECT_EQ(Text(row, 0).toStdString(), FilterNumber(rec.GetNumber(), 0));
    // A lower bound with slack: the record's time may lie up to 120 seconds before the moment the
    // test took.
    EXPECT_GE(rec.GetTime() + 120, before);
    EXPECT_EQ(Text(row, 1).toStdString(), CSystemInfo().FormatTime(rec.GetTime(), true));
    const std::string msn = rec.GetMsn().empty() ? "NSt " + std::to_string(rec.GetSlot() + 1) : rec.GetMsn();
    EXPECT_EQ(Text(row, 2).toStdString(), msn);
  }
  // Sorted first, so the check does not depend on which of the two callers came in first.
  QStringList numbers = {Text(0, 0), Text(1, 0)};
  numbers.sort();
  EXPECT_EQ(numbers, QStringList({"0301111", "0309876"}));
  Render(page_, "anruferliste_sim");
}

}  // namespace
}  // namespace pages::testing
