// The second page set in the container's slots: shown by the container and
// driven by the bar through the main dialog like every page.
#include "pages/dlg_anrufweiterschaltung.h"
#include "pages/dlg_weitere.h"
#include "pages/pages_ii.h"
#include "pages_ii_fixture.h"

namespace pages::testing {
namespace {

class PagesIIRegistrationTest : public PagesIIFixture {
 protected:
  PagesIIRegistrationTest() {
    container_->SetPageFactory(PagesIIFactory([this](int slot, shell::Eingabe& c) -> QWidget* {
      return new TestPage(&c, static_cast<int>(PAGE_FIRST) + slot, &page_trace_);
    }));
    container_->CreatePages();
    Pump();
  }
};

TEST_F(PagesIIRegistrationTest, SlotsHoldTheCallForwardingAndMoreFeaturesPages) {
  EXPECT_TRUE(IsPageIISlot(PAGE_WEITERE - PAGE_FIRST));
  EXPECT_TRUE(IsPageIISlot(PAGE_ANRUFWEITERSCHALTUNG - PAGE_FIRST));
  EXPECT_FALSE(IsPageIISlot(PAGE_UEBERSICHT - PAGE_FIRST));
  auto* weitere = Page<DlgWeitere>(PAGE_WEITERE);
  ASSERT_NE(weitere, nullptr);
  ASSERT_NE(Page<DlgAnrufweiterschaltung>(PAGE_ANRUFWEITERSCHALTUNG), nullptr);
  Show(PAGE_WEITERE);
  EXPECT_TRUE(weitere->IsVisibleFlag());
  EXPECT_TRUE(gpBtnZurueck->IsShown());
  Bar(BTN_ZURUECK);
  EXPECT_FALSE(weitere->IsVisibleFlag());
  EXPECT_TRUE(Posted("UM_REQUEST(1030, 0)"));
}

}  // namespace
}  // namespace pages::testing
