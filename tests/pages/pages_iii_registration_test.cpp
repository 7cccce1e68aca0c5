// The third page set reached from the more-features page: its links open
// the speed dials, the caller list and the call data, the bar's messages
// reach them through the page, and the page's summaries follow what they did.
#include <configdata/caller_list.h>
#include <configdata/charge_list.h>
#include <configdata/hotdial_list.h>

#include <QTest>
#include <cstdlib>

#include "pages/dlg_anruferliste.h"
#include "pages/dlg_gespraechsdaten.h"
#include "pages/dlg_kurzwahlen.h"
#include "pages/dlg_weitere.h"
#include "pages/pages_iii.h"
#include "pages_ii_fixture.h"
#include "shell/dlg_meldung.h"

namespace pages::testing {
namespace {

// Runs the speed dial, caller list and call data dialogs under a real more-features page, on lists
// the fixture owns. Link opens a sub-dialog from the page, and Press posts bar messages to the
// page, which hands them on to the open sub-dialog. Results are read from the lists themselves and
// from the page's summary texts.
class PagesIIITest : public MoreFeaturesPageFixture {
 protected:
  PagesIIITest() {
    const std::string home = std::getenv("HOME");
    EXPECT_TRUE(callers_.Open(home + "/Inccall.dbf"));
    EXPECT_TRUE(charges_.Open(home + "/Charges.dbf"));
    gpHotDialList = &hotdials_;
    // Must come before the page is built, since its constructor already counts the callers.
    RegisterPagesIII(&callers_, &charges_);
    page_ = new DlgWeitere(container_);
    page_->MoveWindow(container_->rect());
    page_->ShowWindow(true);
    Pump();
  }
  ~PagesIIITest() override {
    // The page goes first, while the lists it uses are still registered and open; the pointers are
    // withdrawn before the lists close.
    delete page_;
    RegisterPagesIII(nullptr, nullptr);
    gpHotDialList = nullptr;
    callers_.Close(false);
    charges_.Close();
  }
  template <class T>
  T* Sub() {
    // Null when no sub-dialog is open and also when the open one has another type.
    return dynamic_cast<T*>(page_->SubDialog());
  }

  CHotDialList hotdials_;
  CCallDatabase callers_;
  CChargeList charges_;
};

TEST_F(PagesIIITest, SpeedDialsEditedThroughTheMoreFeaturesPage) {
  Link(DlgWeitere::kSpeedDial);
  auto* kw = Sub<DlgKurzwahlen>();
  ASSERT_NE(kw, nullptr);
  ASSERT_TRUE(kw->isVisible());
  // Row 0, column 3 is the number cell: the text set in its editor comes back from GetNumber(0).
  kw->EditCell(0, 3);
  ASSERT_NE(kw->Editor(), nullptr);
  kw->Editor()->setText("0301234");
  Press(BTN_OK);  // ends the edit
  Press(BTN_OK);  // stores
  EXPECT_EQ(hotdials_.GetNumber(0), "0301234");
  EXPECT_EQ(Summary(DlgWeitere::kSpeedDial), "1 Eintrag");
  EXPECT_EQ(Sub<DlgKurzwahlen>(), nullptr);
}

TEST_F(PagesIIITest, DeletingTheCallerListZeroesTheCount) {
  ASSERT_TRUE(callers_.AddRecord(CCallRecord(1767261600, 0, "4711", "0301234", 0)));
  // The page counts the callers when it is made.
  delete page_;
  // Takes the place of the fixture's page in page_, so Link, Press and the destructor work on the
  // new one.
  page_ = new DlgWeitere(container_);
  page_->MoveWindow(container_->rect());
  page_->ShowWindow(true);
  Pump();
  EXPECT_EQ(Summary(DlgWeitere::kCallerList), "1 Eintrag");
  Link(DlgWeitere::kCallerList);
  auto* list = Sub<DlgAnruferliste>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->List().GetItemCount(), 1);
  // Deleting only raises a confirmation; the records go when the next OK answers it.
  Press(BTN_LOESCHEN);
  ASSERT_NE(list->Meldung(), nullptr);
  Press(BTN_OK);
  EXPECT_EQ(callers_.GetRecordCount(), 0);
  // The count is compared after the return to the page, where one record reads "Eintrag" and none
  // reads "Einträge".
  Press(BTN_ZURUECK);
  EXPECT_EQ(Summary(DlgWeitere::kCallerList), "0 Einträge");
}

TEST_F(PagesIIITest, TheCallDataHubOpensAndReturns) {
  Link(DlgWeitere::kCallData);
  auto* hub = Sub<DlgGespraechsdaten>();
  ASSERT_NE(hub, nullptr);
  EXPECT_TRUE(hub->isVisible());
  EXPECT_EQ(hub->Value(1).GetWindowText(), "0 Einträge");
  Press(BTN_ZURUECK);
  EXPECT_EQ(Sub<DlgGespraechsdaten>(), nullptr);
  // A visible summary shows that the item list is back, not merely that the hub is gone.
  EXPECT_TRUE(page_->Summary(DlgWeitere::kCallData).isVisible());
}

}  // namespace
}  // namespace pages::testing
