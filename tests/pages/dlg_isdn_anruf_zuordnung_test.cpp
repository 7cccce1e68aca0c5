// The ISDN page: the grid's ticks become the port's assignment slots (k+1
// ringing, the complement of k outgoing only), the outgoing-MSN rule, the
// ring-on-all switch, rows without a number, equal and tail-equal numbers,
// and leaving without storing.
#include "pages/dlg_isdn_anruf_zuordnung.h"

#include <QTest>

#include "pages/dlg_uebersicht.h"
#include "pages_fixture.h"

namespace pages::testing {
namespace {

// Works the ISDN page as a user would, by typing into its edits, clicking grid boxes and sending
// bar buttons, and then reads the settings document behind it. A test first fills the MSN table
// and the port slots and then calls Show, because the page loads the document when it is shown.
// Edits stay on the page until Ok stores them. Ports and rows count from 0 in calls, so Box(0, 2)
// is port 1, third number.
class IsdnPageTest : public PagesFixture {
 protected:
  DlgIsdnAnrufZuordnung* Page() { return PagesFixture::Page<DlgIsdnAnrufZuordnung>(PAGE_ANRUFZUORDNUNG); }
  CMsnTable& Table() { return settings_.Msn()->m_Table; }
  // Trailing zeros are dropped so that a short list can be compared: slots 3, 5, 0, 0... give {3,
  // 5}. A zero between two used slots stays and fails the comparison.
  std::vector<int8_t> Slots(int p) {
    std::vector<int8_t> v;
    for (int s = 0; s < 10; ++s) v.push_back(Table().GetAssign(p, s));
    while (!v.empty() && v.back() == 0) v.pop_back();
    return v;
  }
  // Fills the table from index 0 and leaves entries beyond the given numbers as they were.
  void SetMsns(std::initializer_list<const char*> numbers) {
    int k = 0;
    for (const char* n : numbers) Table().SetMsn(n, k++);
  }
  void Ok() {
    Bar(BTN_OK);
    Pump();
  }
};

struct AssignCase {
  const char* name;
  std::vector<int8_t> before;  // port 1's slots
  std::vector<int> ticked;     // rows ticked for port 1 on the page
  std::vector<int8_t> after;
  // Stored inverted: true expects 0 in m_nRingOnAllMsn, false expects 255.
  bool ring_on_all;
};

TEST_F(IsdnPageTest, TicksBecomeThePortSlots) {
  // Slot 0 names the outgoing MSN whatever its row. With Out(1) before and rows 0 and 1 ticked,
  // slot 0 turns from ~1 = -2 into Ring(1) = 2, and row 0 follows as 1. In the fourth case Ring(2)
  // = 3 in slot 0 is unticked and becomes Out(2) = -3 instead of vanishing.
  const AssignCase cases[] = {
      {"no outgoing: the first tick is slot 0", {}, {2, 4}, {Ring(2), Ring(4)}, false},
      {"outgoing kept and still ticked rings", {Out(1)}, {0, 1}, {Ring(1), Ring(0)}, false},
      {"outgoing unticked stays outgoing only", {Out(1), Ring(3)}, {3}, {Out(1), Ring(3)}, false},
      {"ringing slot 0 is the outgoing MSN", {Ring(2), Ring(3)}, {3}, {Out(2), Ring(3)}, false},
      {"nothing ticked, no outgoing: rings on all", {}, {}, {}, true},
  };
  for (const AssignCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetMsns({"4711", "4712", "4713", "4714", "4715"});
    // The cases share one document, so the slots stored by the case before must be emptied first.
    for (int s = 0; s < 10; ++s) Table().SetAssign(0, s, 0);
    for (std::size_t s = 0; s < c.before.size(); ++s) Table().SetAssign(0, static_cast<int>(s), c.before[s]);
    Show(PAGE_ANRUFZUORDNUNG);
    // click() toggles, so a box already ticked from the loaded slots would be switched off by the
    // loop below unless it is cleared here.
    for (int k = 0; k < 10; ++k) Page()->Box(0, k).setChecked(false);
    for (int k : c.ticked) Page()->Box(0, k).click();
    Ok();
    EXPECT_EQ(Slots(0), c.after);
    EXPECT_EQ(settings_.m_CtrlGeneral.m_nRingOnAllMsn[0], c.ring_on_all ? 0u : 255u);
  }
}

TEST_F(IsdnPageTest, OkStoresNamesMarksModifiedAndShowsTheOverview) {
  // Starts at 1 so that the 0 expected after Ok can only come from storing.
  settings_.m_bExtAwsRead = 1;
  Show(PAGE_ANRUFZUORDNUNG);
  Render(Page(), "isdn_empty");
  QTest::keyClicks(&Page()->MsnEdit(0), "47a1");
  EXPECT_EQ(Page()->MsnEdit(0).text(), "471");  // digits only
  EXPECT_TRUE(gpBtnAbbrechen->IsShown());       // edit mode from the first change
  Page()->NameEdit(1).setText("Fax");
  // Row 0 had no number when the page was shown; its box for port 2 can be clicked because the
  // typed 471 enabled it.
  Page()->Box(1, 0).click();
  Ok();
  EXPECT_EQ(Table().GetMsn(0), "471");
  EXPECT_EQ(settings_.m_General.m_strIntGvName[1], "Fax");
  EXPECT_EQ(Slots(1), std::vector<int8_t>{Ring(0)});
  EXPECT_EQ(settings_.IsModified(), 1);
  EXPECT_EQ(settings_.m_bExtAwsRead, 0);
  EXPECT_TRUE(Posted("UM_REQUEST(1030, 0)"));
}

TEST_F(IsdnPageTest, ClearingANumberUnticksAndDisablesItsRowAtOnce) {
  SetMsns({"471"});
  Table().SetAssign(0, 0, Ring(0));
  Table().SetAssign(1, 0, Ring(0));
  Show(PAGE_ANRUFZUORDNUNG);
  EXPECT_TRUE(Page()->Box(0, 0).isChecked());
  EXPECT_FALSE(Page()->Box(0, 1).isEnabled());
  // There is no Pump before the checks, so the row has to follow within the text change itself,
  // for both ports.
  Page()->MsnEdit(0).clear();
  EXPECT_FALSE(Page()->Box(0, 0).isChecked());
  EXPECT_FALSE(Page()->Box(1, 0).isEnabled());
  Render(Page(), "isdn_cleared");
}

TEST_F(IsdnPageTest, ClearedOutgoingNumberLeavesThePortWithoutOne) {
  SetMsns({"471", "472"});
  // Out(0) is ~0 = -1: port 1 uses row 0's number for outgoing calls and does not ring for it.
  Table().SetAssign(0, 0, Out(0));
  Show(PAGE_ANRUFZUORDNUNG);
  Page()->MsnEdit(0).clear();
  Page()->Box(0, 1).click();
  Ok();
  EXPECT_EQ(Table().GetMsn(0), "");
  // No "#" entry and no slot naming the empty MSN: the first tick is slot 0.
  EXPECT_EQ(Slots(0), std::vector<int8_t>{Ring(1)});
  for (int k = 0; k < 10; ++k) EXPECT_NE(Table().GetMsn(k), "#");
}

TEST_F(IsdnPageTest, EqualNumbersAssignTheFirstAndStayThatWay) {
  SetMsns({"471", "555", "471"});
  Show(PAGE_ANRUFZUORDNUNG);
  // Row 2 holds the same number as row 0, so the tick is stored for the first match, as Ring(0) =
  // 1 and not Ring(2) = 3.
  Page()->Box(0, 2).click();
  Ok();
  EXPECT_EQ(Slots(0), std::vector<int8_t>{Ring(0)});
  Show(PAGE_ANRUFZUORDNUNG);
  EXPECT_TRUE(Page()->Box(0, 0).isChecked());
  EXPECT_FALSE(Page()->Box(0, 2).isChecked());
  // Changing a name gives the second Ok something to store without touching the boxes; loading and
  // storing again must neither move the assignment nor drop row 2's number.
  Page()->NameEdit(0).setText("x");
  QTest::keyClicks(&Page()->NameEdit(0), "y");
  Ok();
  EXPECT_EQ(Slots(0), std::vector<int8_t>{Ring(0)});
  EXPECT_EQ(Table().GetMsn(2), "471");
}

TEST_F(IsdnPageTest, TickingATailOfAnotherNumberLosesNoNumber) {
  // "1471" ends in "471", so a match on the tail alone would pick row 0. The slot must be Ring(1)
  // = 2.
  SetMsns({"1471", "471"});
  Show(PAGE_ANRUFZUORDNUNG);
  Page()->Box(0, 1).click();
  Ok();
  EXPECT_EQ(Table().GetMsn(0), "1471");
  EXPECT_EQ(Table().GetMsn(1), "471");
  EXPECT_EQ(Slots(0), std::vector<int8_t>{Ring(1)});
}

TEST_F(IsdnPageTest, ZurueckLeavesTheDocumentAndTheNextShowReloads) {
  SetMsns({"471"});
  Show(PAGE_ANRUFZUORDNUNG);
  QTest::keyClicks(&Page()->MsnEdit(0), "9");
  Page()->Box(0, 0).click();
  Bar(BTN_ABBRECHEN);
  EXPECT_EQ(Table().GetMsn(0), "471");
  EXPECT_EQ(Slots(0), std::vector<int8_t>{});
  EXPECT_EQ(settings_.IsModified(), 0);
  // The page object still held the abandoned edit, so the old text and the empty box show that
  // Show reads the document again.
  Show(PAGE_ANRUFZUORDNUNG);
  EXPECT_EQ(Page()->MsnEdit(0).text(), "471");
  EXPECT_FALSE(Page()->Box(0, 0).isChecked());
}

TEST_F(IsdnPageTest, OverviewLabelOpensThisPageAtThatMsn) {
  Show(PAGE_UEBERSICHT);
  shell::KFlatIconButton& label = PagesFixture::Page<DlgUebersicht>(PAGE_UEBERSICHT)->MsnLabel(3);
  shell::testing::Mouse(&label, shell::WM_MOUSEMOVE, shell::testing::CentreOf(label));
  shell::testing::Mouse(&label, shell::WM_LBUTTONDOWN, shell::testing::CentreOf(label));
  Pump();
  // GetCurrent counts pages from 0, while the PAGE_ ids start at PAGE_FIRST.
  EXPECT_EQ(container_->GetCurrent(), static_cast<int>(PAGE_ANRUFZUORDNUNG - PAGE_FIRST));
  EXPECT_EQ(Page()->PendingFocus(), 3);
  EXPECT_EQ(Page()->window()->focusWidget(), &Page()->MsnEdit(3));
}

}  // namespace
}  // namespace pages::testing
