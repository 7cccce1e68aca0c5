// The single calls of the charge table: columns, sorting by each column,
// printing into a PDF, archiving as "Export.txt", delete-all only after the
// panel's "OK"; and the tariff unit's locale-free text.
#include "pages/dlg_verbindungsdaten.h"

#include <configdata/charge_list.h>

#include <QHeaderView>
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pages_fixture.h"
#include "platform/codepage.h"
#include "platform/system_info.h"
#include "resources/resources.h"
#include "shell/dlg_meldung.h"
#include "sub_dialog_parent.h"
#include "testsupport/qt/scripted_dialogs.h"

namespace pages::testing {
namespace {

namespace fs = std::filesystem;

// Runs the charge table page and the tariff unit page against a real charge file under HOME,
// driving them with posted button messages. The constructor opens the file and sets gpChargeList
// before a page exists; a test then adds its records, Open builds the page over them, and Choose
// or ClickHeader acts on it. Results are read back from the list, the charge file, the settings
// and the messages that hub_ has received.
class CallDataTest : public PagesFixture {
 protected:
  CallDataTest() {
    home_ = std::getenv("HOME");
    EXPECT_TRUE(charges_.Open(home_ + "/Charges.dbf"));
    gpChargeList = &charges_;
    hub_ = new ParentStandIn(container_, 222);
    hub_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
    hub_->show();
    // Called without a page, since the sort column belongs to the class and outlives each page.
    // Without the reset, a column clicked in one test would decide the row order of the next.
    DlgVerbindungsdaten::ResetSortColumn();
  }
  ~CallDataTest() override {
    // The pages go while the list is still open and gpChargeList still points to it. A page
    // already deleted elsewhere leaves its QPointer null, and deleting null does nothing.
    delete page_.data();
    delete tarif_.data();
    gpChargeList = nullptr;
    charges_.Close();
  }
  void Add(const std::string& msn, const std::string& number, uint32_t slot, uint32_t units,
           uint32_t duration, std::time_t start) {
    CChargeRecord r(slot, units, duration);
    r.SetMsn(msn);
    r.SetNumber(number);
    r.SetStartTime(start);
    // A failure here returns from Add only; the calling test goes on.
    ASSERT_EQ(charges_.AppendRecord(r), 0);
  }
  void Open() {
    page_ = new DlgVerbindungsdaten(hub_);
    page_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
    page_->Create();
    Pump();
  }
  void Send(QWidget* w, unsigned message) {
    // The message is queued, so nothing has happened until Pump has run.
    shell::PostToWindow(w, message, 1, 0);
    Pump();
  }
  void ClickHeader(int c) {
    QHeaderView* h = page_->List().header();
    // The header's viewport takes the mouse events, so the point is in its coordinates: the middle
    // of section c.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    Pump();
  }
  QString Text(int row, int column) { return page_->List().GetItemText(row, column); }
  // Runs one option from start to end: opens the options, clicks the radio button whose object
  // name is its id, and confirms through the page. A dialog that the option opens must be scripted
  // beforehand.
  void Choose(int radio) {
    Send(page_, BTN_OPTIONEN);
    ASSERT_NE(page_->Options(), nullptr);
    page_->Options()->findChild<shell::KCheckButton*>(QString::number(radio))->click();
    Send(page_, BTN_OK);
  }
  // Three calls whose order differs per column.
  void AddThree() {
    Add("4711", "030/111", 0, 3, 3725, t0_ + 60);  // 1:02:05
    Add("", "0302", 1, 9, 10, t0_ + 120);
    Add("4712", "0300", 0, 1, 70, t0_);
  }

  std::string home_;
  CChargeList charges_;
  ParentStandIn* hub_;
  QPointer<DlgVerbindungsdaten> page_;
  QPointer<DlgTarifEinheit> tarif_;
  testsupport::ScriptedDialogs dialogs_;
  const std::time_t t0_ = 1767261600;
};

TEST_F(CallDataTest, RowsShowTheRecordsInTheirColumns) {
  AddThree();
  settings_.m_Charges.m_fChargeUnit = 0.06f;
  Open();
  ASSERT_EQ(page_->List().GetItemCount(), 3);
  EXPECT_EQ(page_->List().headerItem()->text(4), "Entgelt");
  // Table order is by start time.
  EXPECT_EQ(Text(0, 3), "0300");
  EXPECT_EQ(Text(1, 0), "4711");
  EXPECT_EQ(Text(1, 2), "1:02:05");
  EXPECT_EQ(Text(1, 3), "030111");
  // This call has no MSN, so its slot is shown instead, counted from one: slot 1 gives "NSt 2".
  EXPECT_EQ(Text(2, 0), "NSt 2");
  EXPECT_EQ(Text(1, 1).toStdString(), CSystemInfo().FormatTime(t0_ + 60, false));
  // The charge text is Windows-1252, while toStdString gives UTF-8, so it is converted before
  // comparing.
  EXPECT_EQ(Text(2, 4).toStdString(), platform::Cp1252ToUtf8(charges_.GetChargeText(9, false)));
  EXPECT_TRUE(gpBtnOptionen->isVisible());
  Render(page_, "verbindungsdaten");
}

TEST_F(CallDataTest, EachColumnSortsLargestFirstThenReverses) {
  AddThree();
  Open();
  struct Case {
    int column;
    const char* first_number;  // column 3 of row 0 after the first click
    const char* last_number;
  };
  // Column 2 goes by seconds: 3725 leads, then 10 once reversed. Column 3 compares text without
  // the slash, so "030111" lies between "0300" and "0302". In column 0 the call without an MSN
  // leads, and 4712 does when reversed. Neighbouring cases need different columns, because a
  // repeated click reverses the order.
  const Case cases[] = {{0, "0302", "0300"},
                        {1, "0302", "0300"},
                        {2, "030111", "0302"},
                        {3, "0302", "0300"},
                        {4, "0302", "0300"}};
  for (const Case& c : cases) {
    ClickHeader(c.column);
    EXPECT_EQ(Text(0, 3), c.first_number) << c.column;
    ClickHeader(c.column);
    EXPECT_TRUE(page_->IsDescending()) << c.column;
    EXPECT_EQ(Text(0, 3), c.last_number) << c.column;
  }
}

TEST_F(CallDataTest, PrintsTheRowsIntoAPdf) {
  AddThree();
  Open();
  const std::string pdf = home_ + "/calls.pdf";
  dialogs_.ExpectPrintToPdf(QString::fromStdString(pdf));
  Choose(1014);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_GT(fs::file_size(pdf), 0u);
  EXPECT_EQ(page_->Options(), nullptr);
  EXPECT_TRUE(page_->List().isVisible());
}

TEST_F(CallDataTest, ArchivesAsExportTxtWithTabs) {
  AddThree();
  Open();
  const std::string file = home_ + "/Export.txt";
  dialogs_.ExpectFile(QString::fromStdString(file));
  Choose(1008);
  ASSERT_EQ(dialogs_.file_requests().size(), 1u);
  EXPECT_TRUE(dialogs_.file_requests()[0].file_name.endsWith("Export.txt"));
  EXPECT_EQ(dialogs_.file_requests()[0].filter, "Text|*.txt||");
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = CChargeList::kExportHeader;
  // A starts-with check that leaves out the header's last character.
  EXPECT_EQ(text.str().rfind(header.substr(0, header.size() - 1), 0), 0u) << text.str();
  EXPECT_NE(text.str().find("0302"), std::string::npos);
}

TEST_F(CallDataTest, DeleteAllOnlyAfterTheConfirmation) {
  AddThree();
  Open();
  Choose(1154);
  ASSERT_NE(page_->Meldung(), nullptr);
  EXPECT_EQ(page_->Meldung()->GetTitle(), res::String(21522));
  Render(page_, "verbindungsdaten_loeschen");
  // With the message open, this button only dismisses it; the page stays and can be asked again.
  Send(page_, BTN_ZURUECK);
  EXPECT_EQ(charges_.GetRecordCount(), 3);
  EXPECT_EQ(page_->GetResult(), DlgVerbindungsdaten::kResultKept);
  Choose(1154);
  Send(page_, BTN_OK);
  EXPECT_EQ(charges_.GetRecordCount(), 0);
  EXPECT_EQ(page_->List().GetItemCount(), 0);
  // No message is open now, so the same button closes the page and the parent is told.
  Send(page_, BTN_ZURUECK);
  EXPECT_TRUE(hub_->Got("UM_SUBDLG_CLOSED(0, 1061)"));
}

TEST(UnitPriceTextTest, IsLocaleFree) {
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the next setlocale call may overwrite the returned text.
  const std::string saved = before != nullptr ? before : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(FormatUnitPrice(0.06f), "0.060");
  EXPECT_EQ(FormatUnitPrice(1.5), "1.500");
  struct Case {
    const char* text;
    double value;
  };
  // Parsing skips leading blanks, accepts a plus sign and stops at the first character that
  // doesn't fit: "0,12" ends at the comma and gives 0. Text without a number gives 0 too.
  const Case cases[] = {{"0.12", 0.12}, {"0,12", 0.0}, {" 0.5 Euro", 0.5},
                        {"abc", 0.0},   {"", 0.0},     {"+2", 2.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseUnitPrice(c.text), c.value) << c.text;
  // The locale is process-wide, so later tests need the old one back. The checks above are
  // non-fatal, so a failed one still gets here.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(CallDataTest, TheTariffUnitIsShownWithThreeDecimalsAndStoredFromAPoint) {
  settings_.m_Charges.m_fChargeUnit = 0.06f;
  tarif_ = new DlgTarifEinheit(hub_);
  tarif_->MoveWindow(QRect(QPoint(0, 0), gDesign.m_szPage));
  tarif_->Create();
  Pump();
  EXPECT_EQ(tarif_->Edit().text(), "0.060");
  Render(tarif_, "tarifeinheit");
  tarif_->Edit().setText("0.12");
  // Cleared so that the IsModified check below can only be met by what OK does.
  settings_.SetModified(0);
  Send(tarif_, BTN_OK);
  EXPECT_FLOAT_EQ(settings_.m_Charges.m_fChargeUnit, 0.12f);
  EXPECT_TRUE(settings_.IsModified());
  EXPECT_TRUE(hub_->Got("UM_SUBDLG_CLOSED(223, 0)"));
  // Showing the page again refills the field from the stored value.
  tarif_->ShowWindow(true);
  EXPECT_EQ(tarif_->Edit().text(), "0.120");
  tarif_->Edit().setText("0,12");
  Send(tarif_, BTN_OK);
  EXPECT_FLOAT_EQ(settings_.m_Charges.m_fChargeUnit, 0.0f);
}

}  // namespace
}  // namespace pages::testing
