// The barring lists and emergency numbers: the overview's short forms, what
// the detail and the emergency page store into the model and the document,
// and the built-in emergency numbers that no page may lose.
#include <QFontMetrics>
#include <QPointer>
#include <QTest>
#include <cstring>

#include "configdata/config_settings.h"
#include "configdata/lcr_model_sync.h"
#include "configdata/zonen.h"
#include "pages/barring_lists.h"
#include "pages/dlg_externe_sperrungen.h"
#include "pages/dlg_externe_sperrungen_detail.h"
#include "pages/dlg_notrufe.h"
#include "pages_ii_fixture.h"
#include "shell/k_controls.h"
#include "shell/k_look.h"
#include "shell/k_static.h"

namespace pages::testing {
namespace {

using shell::KEdit;

// The tests drive the overview, detail and emergency pages by posted messages and typed keys, then
// compare two places: model_, which the pages edit, and the document in settings_, which receives
// the lists on "OK". List 0 holds the emergency numbers and lists 1 to 9 the barring lists.
// Entries are added to model_ before a page is opened, and Pump() must follow each posted message
// before its result is checked.
class BarringTest : public PagesIIFixture {
 protected:
  BarringTest() {
    SetEmergencyTable({"110", "112"});
    model_.AddArea("Polizei", "110", 0);
    model_.AddArea("Feuerwehr", "112", 0);
    // The two numbers just added count as a change to the model; clearing the flag makes it start
    // unmodified.
    model_.SetModified(false);
  }

  // The model is handed over before OnInitDialog, so the set-up done there already has it.
  DlgExterneSperrungen* OpenOverview() {
    auto* dlg = new DlgExterneSperrungen(Host());
    dlg->SetModel(&model_);
    dlg->OnInitDialog();
    dlg->MoveWindow(Host()->rect());
    dlg->ShowWindow(true);
    return dlg;
  }
  DlgNotrufe* OpenEmergency() {
    auto* dlg = new DlgNotrufe(Host());
    dlg->SetModel(&model_);
    dlg->OnInitDialog();
    dlg->MoveWindow(Host()->rect());
    dlg->ShowWindow(true);
    return dlg;
  }
  // Sends real key events, so the edit's own filtering and change handling run as they do for a
  // user. An empty text needs the Delete key on the selection, because keyClicks with no
  // characters would send nothing and leave the old number. A failed ASSERT returns from this
  // helper only, not from the calling test.
  static void Type(QWidget* dlg, int id, const QString& text) {
    auto* edit = dlg->findChild<KEdit*>(QString::number(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(edit, Qt::Key_Delete);
    } else {
      QTest::keyClicks(edit, text);
    }
  }
  std::vector<std::string> Numbers(int list) const {
    std::vector<std::string> out;
    for (const auto& row : ListRows(model_, list, 64)) out.push_back(row.number);
    return out;
  }
  // Copies the document's list into a vector so it compares directly with Strings, order included.
  std::vector<std::string> DocumentNumbers(int list) const {
    return {settings_.m_Zonen.m_lstNumbers[list].begin(), settings_.m_Zonen.m_lstNumbers[list].end()};
  }

  CLcrModelSync model_;
};

using Strings = std::vector<std::string>;

// Counting a comma after each number, the third case is 14 digits plus 4 commas, 18, and stays
// whole; the fourth has 15 digits, 19, and loses its last number. In the final case the first 18
// characters are "0900,0190,0137,018", so the text is cut back to the last comma and "..." is
// added. A single long number has no comma to go back to and keeps its first 18 digits.
TEST_F(BarringTest, OverviewShortensNumbersToWholeOnes) {
  struct Case {
    Strings numbers;
    std::string shown;
  } cases[] = {
      {{}, ""},
      {{"0190"}, "0190"},
      {{"1234", "5678", "9012", "34"}, "1234,5678,9012,34"},    // 18 characters: in full
      {{"1234", "5678", "9012", "345"}, "1234,5678,9012,..."},  // 19 characters
      {{"12345678901234567890"}, "123456789012345678"},         // no comma to cut at
      {{"0900", "0190", "0137", "0180", "0116"}, "0900,0190,0137,..."},
  };
  for (const auto& c : cases) {
    CLcrModelSync model;
    for (const auto& n : c.numbers) model.AddArea("", n, 4);
    EXPECT_EQ(ShortNumbers(model, 4), c.shown) << ::testing::PrintToString(c.numbers);
  }
}

TEST_F(BarringTest, NumberWithLettersIsStoredAsDigitsOnly) {
  auto* dlg = OpenOverview();
  // The message selects the list by its distance from 1064, so 1066 opens list 2.
  dlg->PostMessage(1066, 1, 0);
  Pump();
  ASSERT_NE(dlg->Detail(), nullptr);
  EXPECT_EQ(dlg->Detail()->List(), 2);
  Type(dlg->Detail(), 1124, "09x00-1");
  Type(dlg->Detail(), 1134, "Mehrwert");
  EXPECT_TRUE(gpBtnAbbrechen->IsShown());  // the first change switched the bar
  dlg->PostMessage(BTN_OK, 1, 0);
  Pump();
  EXPECT_EQ(Numbers(2), Strings({"09001"}));
  EXPECT_EQ(DocumentNumbers(2), Strings({"09001"}));
  EXPECT_EQ(settings_.m_bLcrChanged, 1);
  EXPECT_EQ(settings_.IsModified(), 1);
  // "OK" stores and also closes the detail; the overview's own texts come back with the new
  // number.
  EXPECT_EQ(dlg->Detail(), nullptr);
  EXPECT_TRUE(dlg->NumberStatic(2).isVisible());
  EXPECT_EQ(dlg->NumberStatic(2).GetWindowText(), "09001");
}

TEST_F(BarringTest, ListMessagesOpenOnlyTheNineBarringLists) {
  auto* dlg = OpenOverview();
  // The distance from 1064 would give 0 for 1064 and 10 for 1074, but list 0 belongs to the
  // emergency page and there is no list 10, so these are expected to land on 1 and 9. No detail is
  // closed between rounds, so 1073 also has to replace the open list 1 with list 9.
  for (auto [message, list] : {std::pair{1064u, 1}, {1065u, 1}, {1073u, 9}, {1074u, 9}}) {
    dlg->PostMessage(message, 1, 0);
    Pump();
    ASSERT_NE(dlg->Detail(), nullptr);
    EXPECT_EQ(dlg->Detail()->List(), list) << message;
  }
}

TEST_F(BarringTest, BuiltInEmergencyNumberInABarringListIsKeptInBoth) {
  // The same number now stands in list 0 and in list 3. Each page must keep its own entry and
  // leave the other list's alone.
  model_.AddArea("Notruf", "110", 3);
  model_.AddArea("Ausland", "00", 3);
  auto* over = OpenOverview();
  over->PostMessage(1067, 1, 0);
  Pump();
  auto* number = over->Detail()->findChild<KEdit*>("1124");
  EXPECT_FALSE(number->isEnabled());  // greyed: it cannot be removed
  over->PostMessage(BTN_OK, 1, 0);
  Pump();
  EXPECT_EQ(Numbers(3), Strings({"110", "00"}));

  auto* emergency = OpenEmergency();
  EXPECT_FALSE(emergency->findChild<KEdit*>("1124")->isEnabled());
  emergency->PostMessage(BTN_OK, 1, 0);
  Pump();
  EXPECT_EQ(Numbers(0), Strings({"110", "112"}));
  EXPECT_EQ(DocumentNumbers(0), Strings({"110", "112"}));
  // Storing the emergency page must not drop 110 from list 3 in the document.
  EXPECT_EQ(DocumentNumbers(3), Strings({"110", "00"}));
}

TEST_F(BarringTest, RemovingTheOnlyChangeReachesTheDocument) {
  model_.AddArea("Ausland", "00", 4);
  model_.AddArea("Pannendienst", "19222", 0);
  // With the flag cleared, deleting the number is the only change, so it alone has to cause the
  // store.
  model_.SetModified(false);
  auto* over = OpenOverview();
  over->PostMessage(1068, 1, 0);
  Pump();
  Type(over->Detail(), 1124, "");
  over->PostMessage(BTN_OK, 1, 0);
  Pump();
  EXPECT_TRUE(Numbers(4).empty());
  EXPECT_TRUE(DocumentNumbers(4).empty());
  EXPECT_EQ(settings_.IsModified(), 1);

  // Reset so that the check after the emergency page shows that page's own effect, not that of the
  // barring list before it.
  settings_.SetModified(0);
  auto* emergency = OpenEmergency();
  Type(emergency, 1126, "");  // the third row: 19222
  emergency->PostMessage(BTN_OK, 1, 0);
  Pump();
  EXPECT_EQ(DocumentNumbers(0), Strings({"110", "112"}));
  EXPECT_EQ(settings_.IsModified(), 1);
  EXPECT_EQ(settings_.m_bLcrChanged, 1);
}

// The device's table decodes its root into an entry without a number: no
// page shows it as a row, counts it or lists it in the short form.
TEST_F(BarringTest, EntryWithoutANumberIsNeitherShownNorCounted) {
  // The entry goes to the front of list 0, ahead of 110. If a page did not skip it, every row
  // would move down by one and 110 would appear in field 1125.
  model_.GetAreaList().insert(model_.GetAreaList().begin(), LCR_AREA{});
  std::strcpy(model_.GetAreaList().front().szArea, "0");
  model_.AddArea("", "", 3);
  model_.AddArea("Ausland", "00", 3);
  auto* dlg = OpenEmergency();
  EXPECT_EQ(dlg->findChild<KEdit*>("1124")->text(), "110");
  EXPECT_EQ(dlg->findChild<KEdit*>("1125")->text(), "112");
  EXPECT_EQ(dlg->findChild<KEdit*>("1126")->text(), "");
  // The first count covers the emergency numbers 110 and 112, the second the barring lists, where
  // only "00" has a number.
  EXPECT_EQ(CountEntries(model_, true), 2);
  EXPECT_EQ(CountEntries(model_, false), 1);
  EXPECT_EQ(ShortNumbers(model_, 3), "00");
  EXPECT_EQ(Numbers(3), Strings{"00"});
}

// The overview's sub-heading stands beside the header picture's port
// columns on one line.
TEST_F(BarringTest, SubHeadingFitsBesideTheHeaderPicture) {
  auto* dlg = OpenOverview();
  auto* sub = dlg->findChild<shell::KStatic*>("1150");
  ASSERT_NE(sub, nullptr);
  EXPECT_GE(sub->geometry().left(), 268);
  const QFontMetrics fm(shell::look::Font(shell::look::kFontBold));
  // Measures the text wrapped to the width of the control. A second line would make the rectangle
  // taller than the font's height.
  const QRect drawn =
      fm.boundingRect(QRect(0, 0, sub->width(), 100), Qt::AlignLeft | Qt::TextWordWrap, sub->GetWindowText());
  EXPECT_EQ(drawn.height(), fm.height()) << "one line";
}

TEST_F(BarringTest, EmergencyRowWithoutLabelIsNamedByItsRow) {
  auto* dlg = OpenEmergency();
  Type(dlg, 1126, "19222");
  dlg->PostMessage(BTN_OK, 1, 0);
  Pump();
  const auto rows = ListRows(model_, 0);
  ASSERT_EQ(rows.size(), 3u);
  // The built-in numbers fill the first two rows, so the typed one is at index 2 and its name
  // counts from one: "Notruf 3".
  EXPECT_EQ(rows[2].label, "Notruf 3");
  EXPECT_TRUE(HostTraceHas("UM_PAGE_DONE(1054, 0)"));
}

TEST_F(BarringTest, ZurueckAfterEditsKeepsTheModel) {
  model_.AddArea("Ausland", "00", 5);
  model_.SetRestriction(1, 5, true);
  auto* over = OpenOverview();
  over->PostMessage(1069, 1, 0);
  Pump();
  // Cancelling destroys the detail. QPointer becomes null by itself at that moment, where a plain
  // pointer would be left dangling and could not be tested.
  QPointer<DlgExterneSperrungenDetail> detail = over->Detail();
  Type(detail, 1124, "0190");
  detail->findChild<shell::KCheckButton*>("1040")->click();
  over->PostMessage(BTN_ABBRECHEN, 1, 0);
  Pump();
  EXPECT_TRUE(detail.isNull());
  // Neither the typed number nor the unticked port may have reached the model while the detail was
  // open; edits are stored on "OK" only.
  EXPECT_EQ(Numbers(5), Strings({"00"}));
  EXPECT_TRUE(model_.GetRestriction(1, 5));
  EXPECT_EQ(settings_.IsModified(), 0);
}

TEST_F(BarringTest, UntickingBothPortsKeepsTheNumbers) {
  model_.AddArea("Ausland", "00", 6);
  model_.SetRestriction(1, 6, true);
  model_.SetRestriction(2, 6, true);
  auto* over = OpenOverview();
  over->PostMessage(1070, 1, 0);
  Pump();
  auto* detail = over->Detail();
  EXPECT_TRUE(detail->findChild<shell::KCheckButton*>("1040")->isChecked());
  // Boxes 1040 and 1041 stand for ports 1 and 2. With both off the list bars nobody, yet its
  // numbers and name have to remain for later use.
  detail->findChild<shell::KCheckButton*>("1040")->click();
  detail->findChild<shell::KCheckButton*>("1041")->click();
  Type(detail, 1145, "Ausland");
  over->PostMessage(BTN_OK, 1, 0);
  Pump();
  EXPECT_FALSE(model_.GetRestriction(1, 6));
  EXPECT_FALSE(model_.GetRestriction(2, 6));
  EXPECT_EQ(Numbers(6), Strings({"00"}));
  EXPECT_EQ(over->NameStatic(6).GetWindowText(), "Ausland");
  // List n has bit n in the mask, so list 6 is tested with 1u << 6, which is 64.
  EXPECT_EQ(settings_.m_Zonen.m_nPortMask[0] & (1u << 6), 0u);
}

TEST_F(BarringTest, PagesRenderForALook) {
  model_.AddArea("Ausland", "00", 1);
  model_.AddArea("Mehrwert", "0900", 2);
  model_.AddArea("Mehrwert", "0190", 2);
  model_.AddArea("Mehrwert", "0137", 2);
  // Four numbers make 17 digits and 4 commas, 21 characters, so the picture includes a shortened
  // entry, "0900,0190,0137,...".
  model_.AddArea("Mehrwert", "01805", 2);
  model_.SetRestriction(1, 1, true);
  model_.SetRestriction(2, 2, true);
  SetListName(model_, 1, "Ausland");
  auto* over = OpenOverview();
  Render(over, "barring_overview");
  over->PostMessage(1066, 1, 0);
  Pump();
  Render(over->Detail(), "barring_detail");
  // Both pages fill the same host, so the overview is hidden before the emergency page is drawn.
  over->ShowWindow(false);
  Render(OpenEmergency(), "barring_emergency");
}

}  // namespace
}  // namespace pages::testing
