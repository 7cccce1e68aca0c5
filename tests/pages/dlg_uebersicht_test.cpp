// The overview: MSN labels and their port marks from the document, the
// port areas, the exit flow on "Abbrechen", and the port names refreshed at
// every show. (The MSN label click is tested with the ISDN page.)
#include "pages/dlg_uebersicht.h"

#include "pages_fixture.h"

namespace pages::testing {
namespace {

using shell::testing::CentreOf;
using shell::testing::Mouse;

class UebersichtTest : public PagesFixture {
 protected:
  DlgUebersicht* Overview() { return Page<DlgUebersicht>(PAGE_UEBERSICHT); }
  CMsnTable& Table() { return settings_.Msn()->m_Table; }
};

TEST_F(UebersichtTest, FreshConfigurationShowsNumberedLabelsWithoutMarks) {
  Show(PAGE_UEBERSICHT);
  DlgUebersicht* page = Overview();
  ASSERT_NE(page, nullptr);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(page->MsnLabel(k).GetText(), QString::asprintf("MSN%02d", k + 1));
    EXPECT_FALSE(page->HasMark(k, 0));
    EXPECT_FALSE(page->HasMark(k, 1));
    EXPECT_TRUE(page->MsnLabel(k).IsShown());
  }
  Render(page, "uebersicht_fresh");
}

TEST_F(UebersichtTest, MarksOnlyForRingingPortsAndRefreshedOnShow) {
  Show(PAGE_UEBERSICHT);
  Table().SetMsn("471", 0);
  Table().SetMsn("472", 1);
  Table().SetAssign(0, 0, 1);                        // MSN 0 rings port 1
  Table().SetAssign(1, 0, static_cast<int8_t>(~1));  // MSN 1 outgoing only on port 2
  Table().SetAssign(1, 1, 1);                        // MSN 0 rings port 2 too
  settings_.m_General.m_strIntGvName[0] = "Flur";
  settings_.m_General.m_strIntGvName[1] = "Fax";
  DlgUebersicht* page = Overview();
  EXPECT_EQ(page->MsnLabel(0).GetText(), "MSN01");  // shown state until the next show
  Show(PAGE_ANSCHLUSS1);
  Show(PAGE_UEBERSICHT);
  EXPECT_EQ(page->MsnLabel(0).GetText(), "471");
  EXPECT_EQ(page->MsnLabel(1).GetText(), "472");
  EXPECT_TRUE(page->HasMark(0, 0));
  EXPECT_TRUE(page->HasMark(0, 1));
  EXPECT_FALSE(page->HasMark(1, 0));
  EXPECT_FALSE(page->HasMark(1, 1));
  EXPECT_EQ(Find<shell::KEdit>(page, DlgUebersicht::kName1Id)->text(), "Flur");
  EXPECT_EQ(Find<shell::KEdit>(page, DlgUebersicht::kName2Id)->text(), "Fax");
  EXPECT_FALSE(Find<shell::KEdit>(page, DlgUebersicht::kName1Id)->isEnabled());
  EXPECT_FALSE(Find<shell::KEdit>(page, DlgUebersicht::kName3Id)->isVisible());
  Render(page, "uebersicht_marks");
}

TEST_F(UebersichtTest, PortAreaOpensThePortPage) {
  Show(PAGE_UEBERSICHT);
  QWidget* area = Find<QWidget>(Overview(), static_cast<int>(PAGE_ANSCHLUSS2));
  ASSERT_NE(area, nullptr);
  Mouse(area, shell::WM_MOUSEMOVE, CentreOf(*area));
  Mouse(area, shell::WM_LBUTTONDOWN, CentreOf(*area));
  Pump();
  EXPECT_EQ(container_->GetCurrent(), static_cast<int>(PAGE_ANSCHLUSS2 - PAGE_FIRST));
}

TEST_F(UebersichtTest, AbbrechenStartsTheExitFlowOkAndZurueckDoNothing) {
  Show(PAGE_UEBERSICHT);
  Bar(BTN_OK);
  Bar(BTN_ZURUECK);
  EXPECT_EQ(container_->GetCurrent(), static_cast<int>(PAGE_UEBERSICHT - PAGE_FIRST));
  EXPECT_FALSE(Posted("BTN_BEENDEN(0, 0)"));
  Bar(BTN_ABBRECHEN);
  EXPECT_TRUE(Posted("BTN_BEENDEN(0, 0)"));  // nothing unsaved: the program ends

  settings_.SetModified(1);
  Bar(BTN_ABBRECHEN);
  EXPECT_EQ(container_->GetCurrent(), static_cast<int>(PAGE_BEENDEN - PAGE_FIRST));
}

}  // namespace
}  // namespace pages::testing
