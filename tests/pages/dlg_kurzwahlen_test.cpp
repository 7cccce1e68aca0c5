// The speed-dial page: cells edited in place, sorting by each column, the
// duplicate-vanity checks, the editor's moves kept inside the list, and the
// options (export and import round trip, delete-all only when confirmed,
// the page's end reported only after the chosen option ran).
#include "pages/dlg_kurzwahlen.h"

#include <configdata/hotdial_list.h>

#include <QHeaderView>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "configdata/vrenny_port_blocks.h"
#include "devicelink/device_link.h"
#include "pages_fixture.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "resources/resources.h"
#include "shell/dlg_meldung.h"
#include "sub_dialog_parent.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {
namespace {

namespace fs = std::filesystem;

class KurzwahlenTest : public PagesFixture {
 protected:
  KurzwahlenTest() {
    // The page is given only its parent, so it reaches the list through this global, which must be
    // set before the page is built.
    gpHotDialList = &list_;
    parent_ = new ParentStandIn(container_, 1037);
    parent_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
    parent_->show();
    page_ = new DlgKurzwahlen(parent_);
    page_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
  }
  ~KurzwahlenTest() override {
    // The page goes before the global is cleared and before list_ is destroyed with the members.
    // The QPointer is null if the widget is already gone, and delete then does nothing.
    delete page_.data();
    gpHotDialList = nullptr;
  }

  // Create is kept out of the constructor so that a test can fill list_ before the page reads it.
  void Open() {
    page_->Create();
    Pump();
  }
  // A bar message as the more-features page hands it on.
  void Send(unsigned message) {
    shell::PostToWindow(page_, message, 1, 0);
    Pump();
  }
  // The tree gives a rectangle per item, so the column's left edge is the sum of the widths before
  // it. With widths 40 and 80, column 1 starts at 42 and is 76 wide, two pixels in from either
  // border. The sum starts at 0 and so holds only while the list is not scrolled sideways.
  QRect Cell(int row, int column) {
    QRect r = page_->List().visualItemRect(page_->List().topLevelItem(row));
    int left = 0;
    for (int c = 0; c < column; ++c) left += page_->List().columnWidth(c);
    return QRect(left + 2, r.top(), page_->List().columnWidth(column) - 4, r.height());
  }
  void DoubleClick(int row, int column) {
    // The item rectangle is relative to the viewport; without scrolling, a click on a row such as
    // 77 could land outside it.
    page_->List().scrollToItem(page_->List().topLevelItem(row));
    QTest::mouseDClick(page_->List().viewport(), Qt::LeftButton, {}, Cell(row, column).center());
    Pump();
  }
  void ClickHeader(int column) {
    QHeaderView* h = page_->List().header();
    // The middle of the section is used because near a border the header takes the press as a
    // column resize.
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {},
        QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    Pump();
  }
  void Type(const QString& text, Qt::Key end = Qt::Key_Return) {
    shell::KListEdit* e = page_->Editor();
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on.
    ASSERT_NE(e, nullptr);
    // Selecting everything makes the typed text replace the old cell text rather than add to it.
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, end);
    Pump();
  }
  QString Text(int row, int column) { return page_->List().GetItemText(row, column); }
  // Goes through the whole option path: open the options, pick the radio whose object name is the
  // id in decimal, and confirm. The chosen option runs on the final OK, so a scripted file or
  // print answer must be set up before this call.
  void ChooseOption(int id) {
    Send(BTN_OPTIONEN);
    ASSERT_NE(page_->Options(), nullptr);
    auto* radio = page_->Options()->findChild<shell::KCheckButton*>(QString::number(id));
    ASSERT_NE(radio, nullptr);
    radio->click();
    Send(BTN_OK);
  }

  CHotDialList list_;
  ParentStandIn* parent_;
  QPointer<DlgKurzwahlen> page_;
};

TEST_F(KurzwahlenTest, ShowsTheHundredSpeedDialsWithTheirColumns) {
  list_.SetEntry(7, "030123456", "pizza");
  list_.SetName(7, "Pizzeria");
  Open();
  ASSERT_EQ(page_->List().GetItemCount(), 100);
  EXPECT_EQ(page_->List().headerItem()->text(0), "KW");
  EXPECT_EQ(page_->List().headerItem()->text(3), "Rufnummer");
  EXPECT_EQ(Text(0, 0), "00");
  EXPECT_EQ(Text(99, 0), "99");
  // The vanity was given as "pizza" and is shown in capitals.
  EXPECT_EQ(Text(7, 1), "PIZZA");
  EXPECT_EQ(Text(7, 2), "Pizzeria");
  EXPECT_EQ(Text(7, 3), "030123456");
  EXPECT_TRUE(gpBtnOptionen->isVisible());
  Render(page_, "kurzwahlen");
}

TEST_F(KurzwahlenTest, ACellEditedInPlaceIsStoredOnOk) {
  Open();
  DoubleClick(5, 2);
  ASSERT_NE(page_->Editor(), nullptr);
  EXPECT_EQ(page_->Editor()->objectName(), "1001");
  Type("Anna");
  EXPECT_EQ(Text(5, 2), "Anna");
  EXPECT_EQ(page_->Editor(), nullptr);
  // A click in the number column edits the vanity; it takes 8 characters.
  DoubleClick(6, 0);
  ASSERT_NE(page_->Editor(), nullptr);
  EXPECT_EQ(page_->Editor()->GetSubItem(), 1);
  Type("ABCDEFGHIJ");
  EXPECT_EQ(Text(6, 1), "ABCDEFGH");
  // Editing may already have marked the settings, so the flag is reset to show that OK sets it.
  settings_.SetModified(0);
  Send(BTN_OK);
  EXPECT_EQ(list_.GetName(5), "Anna");
  EXPECT_EQ(list_.GetVanity(6), "ABCDEFGH");
  EXPECT_TRUE(list_.IsModified());
  EXPECT_TRUE(settings_.IsModified());
  EXPECT_TRUE(parent_->Got("UM_PAGE_DONE(1054, 0)"));
  EXPECT_TRUE(page_->isHidden());
}

TEST_F(KurzwahlenTest, OkWithAnOpenEditorOnlyEndsTheEdit) {
  Open();
  DoubleClick(3, 3);
  // No Return follows, so the editor is still open when the first OK arrives. That OK only moves
  // the text into the cell; the second one stores the list and ends the page.
  page_->Editor()->setText("0815");
  Send(BTN_OK);
  EXPECT_EQ(Text(3, 3), "0815");
  EXPECT_FALSE(parent_->Got("UM_PAGE_DONE(1054, 0)"));
  Send(BTN_OK);
  EXPECT_EQ(list_.GetNumber(3), "0815");
  EXPECT_TRUE(parent_->Got("UM_PAGE_DONE(1054, 0)"));
}

TEST_F(KurzwahlenTest, BackLeavesWithoutStoring) {
  Open();
  DoubleClick(1, 2);
  Type("Bert");
  // The cell already shows "Bert", yet list_ must stay empty. Leaving the list this way reports
  // 1056, where OK reports 1054.
  Send(BTN_ZURUECK);
  EXPECT_EQ(list_.GetName(1), "");
  EXPECT_TRUE(parent_->Got("UM_PAGE_DONE(1056, 0)"));
}

TEST_F(KurzwahlenTest, EachColumnSortsAscendingThenDescendingAndOkKeepsTheNumbers) {
  // Three filled rows whose order differs per column.
  list_.SetEntry(10, "0301", "BB");
  list_.SetName(10, "Cora");
  list_.SetEntry(20, "0302", "CC");
  list_.SetName(20, "Anna");
  list_.SetEntry(30, "0300", "AA");
  list_.SetName(30, "Bert");
  Open();
  struct Case {
    int column;
    std::vector<int> first_three;  // speed dials of the first rows, ascending
  };
  // Worked out from the entries above: vanities AA, BB, CC give 30, 10, 20; names Anna, Bert, Cora
  // give 20, 30, 10; numbers 0300, 0301, 0302 give 30, 10, 20. Column 0 is the speed dial itself.
  const Case cases[] = {{0, {0, 1, 2}}, {1, {30, 10, 20}}, {2, {20, 30, 10}}, {3, {30, 10, 20}}};
  for (const Case& c : cases) {
    ClickHeader(c.column);
    // Read through the class, so the last sort column is not tied to one page object.
    EXPECT_EQ(DlgKurzwahlen::LastSortColumn(), c.column);
    // The column before ended descending, so a click on another column has to start ascending
    // again.
    EXPECT_FALSE(page_->IsDescending()) << c.column;
    // Empty cells sort first; the filled ones follow in order.
    std::vector<int> seen;
    for (int r = 0; r < 100; ++r) {
      const int k = page_->RowIndex(r);
      // In columns 1 to 3 the 97 empty rows come first and are skipped; column 0 has no empty
      // cells, so its first three rows count as they are.
      if (c.column == 0 || k == 10 || k == 20 || k == 30) seen.push_back(k);
      if (seen.size() == 3) break;
    }
    EXPECT_EQ(seen, c.first_three) << "column " << c.column;
    ClickHeader(c.column);
    EXPECT_TRUE(page_->IsDescending()) << c.column;
    // Descending order moves the empty cells to the end, so row 0 holds the largest filled value:
    // 20 for the vanities, 99 for column 0.
    const int top = page_->RowIndex(0);
    EXPECT_EQ(top, c.column == 0 ? 99 : c.first_three.back()) << c.column;
  }
  // A third click starts ascending again.
  ClickHeader(3);
  EXPECT_FALSE(page_->IsDescending());
  // The rows are still sorted by number here, so OK must store by speed dial and not by row
  // position, or entry 30 would end up at another index.
  Send(BTN_OK);
  EXPECT_EQ(list_.GetNumber(10), "0301");
  EXPECT_EQ(list_.GetName(20), "Anna");
  EXPECT_EQ(list_.GetVanity(30), "AA");
  EXPECT_EQ(list_.GetCount(), 3);
}

TEST_F(KurzwahlenTest, ADuplicateVanityKeepsTheEditorOnTheRow) {
  list_.SetEntry(1, "0301", "ABC");
  Open();
  DoubleClick(2, 1);
  Type("CAB");  // the same keypad digits as "ABC": 222
  ASSERT_NE(page_->Editor(), nullptr);
  EXPECT_EQ(page_->Editor()->GetItem(), 2);
  EXPECT_EQ(page_->Editor()->GetSubItem(), 1);
  // DEF is 333 on the keypad, which differs from 222, so this time the edit ends.
  Type("DEF");
  EXPECT_EQ(page_->Editor(), nullptr);
  EXPECT_EQ(Text(2, 1), "DEF");
}

TEST_F(KurzwahlenTest, EqualVanitiesIgnoringCaseSendTheDoubleClickToTheSecondRow) {
  Open();
  // Written straight into the cells, because the editor's own check would refuse the second of the
  // pair.
  page_->List().SetItemText(4, 1, "abc");
  page_->List().SetItemText(9, 1, "ABC");
  DoubleClick(50, 2);
  ASSERT_NE(page_->Editor(), nullptr);
  // The double click went to row 50, but the editor opens on the vanity of row 9, the later of the
  // two equal ones.
  EXPECT_EQ(page_->Editor()->GetItem(), 9);
  EXPECT_EQ(page_->Editor()->GetSubItem(), 1);
}

TEST_F(KurzwahlenTest, EditorMovesPastTheListEndsStayInsideIt) {
  Open();
  struct Case {
    int item, sub, row, column;
  };
  // Rows above 99 and below 0 are bounded to the list.
  const Case cases[] = {{100, 2, 99, 2}, {-1, 1, 0, 1}, {5, 3, 5, 3}, {5, 0, 4, 3}};
  for (const Case& c : cases) {
    // The edit starts on a cell other than the expected one in all four cases, so an ignored
    // message cannot pass. For expected row 0 it starts on row 1.
    page_->EditCell(c.row == 0 ? 1 : c.row, 1);
    // The row travels as a WPARAM, so -1 has to come out as a negative row again to be bounded to
    // 0.
    shell::PostToWindow(&page_->List(), UM_LISTEDIT_NEXT, static_cast<shell::WPARAM>(c.item), c.sub);
    Pump();
    ASSERT_NE(page_->Editor(), nullptr) << c.item;
    EXPECT_EQ(page_->Editor()->GetItem(), c.row) << c.item;
    EXPECT_EQ(page_->Editor()->GetSubItem(), c.column) << c.item;
  }
  // Tab past the last column ends the edit.
  page_->EditCell(3, 3);
  QTest::keyClick(page_->Editor(), Qt::Key_Tab);
  Pump();
  EXPECT_EQ(page_->Editor(), nullptr);
  EXPECT_EQ(list_.GetCount(), 0);
}

TEST_F(KurzwahlenTest, KeysClearEditAndFindTheFirstFreeRow) {
  list_.SetEntry(0, "0300", "A");
  list_.SetEntry(1, "0301", "B");
  Open();
  page_->List().setCurrentItem(page_->List().topLevelItem(1));
  // The keys are handled by the list, so it needs the focus and a current row before Delete.
  page_->List().setFocus();
  QTest::keyClick(&page_->List(), Qt::Key_Delete);
  Pump();
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_EQ(Text(1, 3), "");
  // Row 0 is taken and row 1 was just emptied, so the first free row is 1, with the editor on its
  // vanity.
  QTest::keyClick(&page_->List(), Qt::Key_F4);
  Pump();
  ASSERT_NE(page_->Editor(), nullptr);
  EXPECT_EQ(page_->Editor()->GetItem(), 1);
  EXPECT_EQ(page_->Editor()->GetSubItem(), 1);
}

// The device receives what the page stored at the next save to it.
TEST_F(KurzwahlenTest, TheDeviceHoldsTheEditedListAfterTheNextSave) {
  // Set before InitPaths and removed at the end of the test, because the environment belongs to
  // the whole process and later tests would see it.
  setenv("PRAXEL_SECRET_BACKEND", "file", 1);
  gProfile.InitPaths();
  platform::VirtualClock clock{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped{clock};
  testsupport::QuarnSim sim;
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  Open();
  DoubleClick(4, 3);
  Type("0301234567");
  DoubleClick(4, 1);
  Type("taxi");
  DoubleClick(77, 2);
  Type("Praxis");
  Send(BTN_OK);
  ASSERT_TRUE(parent_->Got("UM_PAGE_DONE(1054, 0)"));
  {
    // The writing link lives in its own block, so it is closed and destroyed before a second link
    // connects to read back.
    CDeviceLink link;
    CVrennYPortBlocks blocks{link};
    ASSERT_EQ(link.Connect(0, 0, 1), 1);
    // A fresh document, not settings_, does the save. The test hands it only the port, and what it
    // sends is the list the page stored.
    CConfigSettings doc;
    doc.SetDevicePort(&blocks);
    EXPECT_TRUE(doc.SetKurzWahlListe());
    link.Close();
  }
  CDeviceLink link;
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  std::array<devicelink::HotDialRecord, CVrennYPort::kHotDialEntries> table;
  // Read over a new connection, so the comparison uses what the simulated device holds and not
  // what the writer had in memory.
  ASSERT_EQ(link.GetHotDialList(table), 1);
  link.Close();
  // Goes over the unused entries too, so a record written to the wrong place shows up.
  for (int i = 0; i < CHotDialList::kEntries; ++i) {
    EXPECT_EQ(devicelink::FieldText(table[static_cast<size_t>(i)].number), list_.GetNumber(i)) << i;
    EXPECT_EQ(devicelink::FieldText(table[static_cast<size_t>(i)].vanity), list_.GetVanity(i)) << i;
  }
  EXPECT_EQ(list_.GetNumber(4), "0301234567");
  EXPECT_EQ(list_.GetVanity(4), "TAXI");
  unsetenv("PRAXEL_SECRET_BACKEND");
}

// Adds scripted answers for the file and print dialogs, which would otherwise wait for a user. The
// answer has to be queued before the option runs.
class KurzwahlenOptionsTest : public KurzwahlenTest {
 protected:
  std::string Path(const char* name) { return (fs::temp_directory_path() / name).string(); }
  testsupport::ScriptedDialogs dialogs_;
};

TEST_F(KurzwahlenOptionsTest, ExportAndImportRoundTripAndReportTheirResults) {
  list_.SetEntry(3, "0301234", "PIZZA");
  // The literal is split because a hex escape takes all hex digits that follow: unsplit, \xFCd
  // would be read as one value, too large for a char.
  list_.SetName(3,
                "Pizzeria S\xFC"
                "d");  // the list keeps Windows-1252
  // An entry with a number but no vanity has to survive the round trip as well.
  list_.SetEntry(42, "0899", "");
  const std::string file = Path("kw_roundtrip.txt");
  // A file left by an earlier run would make the exists check below pass without an export.
  fs::remove(file);
  Open();
  Render(page_, "kurzwahlen_list");
  dialogs_.ExpectFile(QString::fromStdString(file));
  Send(BTN_OPTIONEN);
  ASSERT_NE(page_->Options(), nullptr);
  EXPECT_TRUE(page_->IsListHidden());
  Render(page_, "kurzwahlen_optionen");
  // The steps of ChooseOption are written out here so that the options can be rendered before they
  // are confirmed.
  page_->Options()->findChild<shell::KCheckButton*>("1011")->click();
  Send(BTN_OK);
  ASSERT_TRUE(fs::exists(file));
  // The result is shown; the page ends only after it was read.
  ASSERT_NE(page_->Meldung(), nullptr);
  EXPECT_EQ(page_->Meldung()->GetText(), res::String(21514));
  EXPECT_FALSE(parent_->Got("UM_PAGE_DONE(1054, 0)"));
  Render(page_, "kurzwahlen_export_meldung");
  Send(BTN_OK);
  EXPECT_TRUE(parent_->Got("UM_PAGE_DONE(1054, 0)"));
  EXPECT_TRUE(page_->isHidden());
  ASSERT_FALSE(dialogs_.file_requests().empty());
  // False means the dialog was asked for a file to save, not one to open.
  EXPECT_FALSE(dialogs_.file_requests()[0].open);
  EXPECT_EQ(dialogs_.file_requests()[0].filter, "Text|*.txt||");
  EXPECT_TRUE(dialogs_.file_requests()[0].file_name.endsWith("Kurzwahlverzeichnis.txt"));

  // With the list emptied and the trace cleared, the checks below can only be met by the import
  // and its own end message.
  list_.Reset();
  parent_->trace.clear();
  // The page hid itself when it ended, so it has to be shown again for a second run.
  page_->ShowWindow(true);
  dialogs_.ExpectFile(QString::fromStdString(file));
  ChooseOption(1012);
  ASSERT_NE(page_->Meldung(), nullptr);
  EXPECT_EQ(page_->Meldung()->GetText(), res::String(21517));
  Send(BTN_OK);
  EXPECT_EQ(list_.GetNumber(3), "0301234");
  EXPECT_EQ(list_.GetVanity(3), "PIZZA");
  EXPECT_EQ(list_.GetName(3),
            "Pizzeria S\xFC"
            "d");
  EXPECT_EQ(list_.GetNumber(42), "0899");
  EXPECT_TRUE(parent_->Got("UM_PAGE_DONE(1054, 0)"));
}

TEST_F(KurzwahlenOptionsTest, AFailedImportOrExportIsReportedAndChangesNothing) {
  list_.SetEntry(3, "0301234", "PIZZA");
  const std::string other = Path("kw_not_a_list.txt");
  { std::ofstream(other) << "Something else\r\n"; }
  Open();
  struct Case {
    int radio;
    std::string path;
    unsigned text;
  };
  // Two ways for an import to fail, a file with foreign content and a missing one, share one text;
  // an export into a missing folder has its own.
  const Case cases[] = {{1012, other, 21518},
                        {1012, Path("kw_missing_dir/none.txt"), 21518},
                        {1011, Path("kw_missing_dir/out.txt"), 21515}};
  for (const Case& c : cases) {
    // The case before ended with the page hidden, so it is shown again on each round.
    page_->ShowWindow(true);
    dialogs_.ExpectFile(QString::fromStdString(c.path));
    ChooseOption(c.radio);
    ASSERT_NE(page_->Meldung(), nullptr) << c.path;
    EXPECT_EQ(page_->Meldung()->GetText(), res::String(c.text)) << c.path;
    Send(BTN_OK);
    EXPECT_EQ(list_.GetNumber(3), "0301234");
  }
}

TEST_F(KurzwahlenOptionsTest, DeleteAllOnlyAfterConfirmation) {
  list_.SetEntry(3, "0301234", "PIZZA");
  Open();
  ChooseOption(1154);
  ASSERT_NE(page_->Meldung(), nullptr);
  EXPECT_EQ(page_->Meldung()->GetText(), res::String(21512));
  // Asking the question must not delete anything yet.
  EXPECT_EQ(list_.GetCount(), 1);
  Render(page_, "kurzwahlen_loeschen_frage");
  // Declining still ends the page with 1054, unlike Back from the list itself, and the entry
  // stays.
  Send(BTN_ZURUECK);
  EXPECT_EQ(list_.GetCount(), 1);
  EXPECT_TRUE(parent_->Got("UM_PAGE_DONE(1054, 0)"));

  page_->ShowWindow(true);
  ChooseOption(1154);
  EXPECT_EQ(list_.GetCount(), 1);
  Send(BTN_OK);
  EXPECT_EQ(list_.GetCount(), 0);
  EXPECT_TRUE(list_.IsModified());
}

TEST_F(KurzwahlenOptionsTest, PrintGoesToPdfAndBackFromTheOptionsShowsTheList) {
  list_.SetEntry(3, "0301234", "PIZZA");
  const std::string pdf = Path("kw_print.pdf");
  fs::remove(pdf);
  Open();
  dialogs_.ExpectPrintToPdf(QString::fromStdString(pdf));
  ChooseOption(1014);
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_GT(fs::file_size(pdf), 0u);
  // Printing shows no result message, so the page ends at once, where export and import wait for
  // their message to be read.
  EXPECT_EQ(page_->Meldung(), nullptr);
  EXPECT_TRUE(parent_->Got("UM_PAGE_DONE(1054, 0)"));

  parent_->trace.clear();
  page_->ShowWindow(true);
  Send(BTN_OPTIONEN);
  ASSERT_NE(page_->Options(), nullptr);
  // Back closes the options, brings the list back and also ends the page, with 1056.
  Send(BTN_ZURUECK);
  EXPECT_EQ(page_->Options(), nullptr);
  EXPECT_FALSE(page_->IsListHidden());
  EXPECT_TRUE(parent_->Got("UM_PAGE_DONE(1056, 0)"));
}

}  // namespace
}  // namespace pages::testing
