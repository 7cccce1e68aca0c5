// The page container: one page at a time, messages to the page shown, the
// progress and message requests, and the faults it must not have.
#include <configdata/config_settings.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/dlg_meldung.h"
#include "shell/dlg_progress.h"
#include "widgets_fixture.h"

namespace shell::testing {
namespace {

// gpSettings points at a member of this fixture. It is cleared in the destructor body, which runs
// before the member is destroyed, so neither the base fixture's teardown nor a later test meets a
// dangling pointer.
class EingabeTest : public ShellFixture {
 protected:
  EingabeTest() { gpSettings = &settings_; }
  ~EingabeTest() override { gpSettings = nullptr; }

  // Lists the slots whose page is visible, in rising order. Empty slots hold a null pointer and
  // are skipped. Comparing the whole list shows at once that the right page is up and that no
  // other is.
  std::vector<int> VisibleSlots() {
    std::vector<int> v;
    for (int i = 0; i < Eingabe::kSlots; ++i)
      if (container_->GetPage(i) != nullptr && container_->GetPage(i)->isVisible()) v.push_back(i);
    return v;
  }

  CConfigSettings settings_;
};

TEST_F(EingabeTest, PagesSitInTheirSlotsAndOneIsShownAtATime) {
  for (int slot : {5, 6, 15}) EXPECT_EQ(container_->GetPage(slot), nullptr) << slot;
  EXPECT_EQ(container_->GetPage(12), container_->GetProgress());
  EXPECT_EQ(gpProgress, container_->GetProgress());
  EXPECT_EQ(container_->GetPage(13)->objectName(), "1042");
  EXPECT_TRUE(VisibleSlots().empty());
  // -1 stands for no page, the state before the first ShowPage.
  EXPECT_EQ(container_->GetCurrent(), -1);

  container_->ShowPage(PAGE_UEBERSICHT);
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{1}));
  container_->ShowPage(PAGE_WEITERE);
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{8}));
  EXPECT_EQ(container_->GetCurrent(), 8);
  EXPECT_EQ(menu_->Item(8).GetState(), MenuItem::kSelected);
  // The page fills the container: 432 by 483 is the design's page area, 603 - 171 wide and 528 -
  // 45 high.
  EXPECT_EQ(Page(PAGE_WEITERE)->geometry(), QRect(0, 0, 432, 483));
}

TEST_F(EingabeTest, IdWithoutAPageKeepsThePageShown) {
  container_->ShowPage(PAGE_WEITERE);
  // The cast gives all list elements the same type, which the braced list needs. An id without a
  // page must not hide the current one, or the container would be left blank.
  for (int id : {static_cast<int>(PAGE_ANSCHLUSS3), 1044, 21046, 0}) {
    container_->ShowPage(id);
    EXPECT_EQ(VisibleSlots(), (std::vector<int>{8})) << id;
    EXPECT_EQ(container_->GetCurrent(), 8) << id;
  }
  container_->PostMessage(PAGE_ANSCHLUSS3, 1, 0);
  Pump();
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{8}));
}

TEST_F(EingabeTest, BarMessagesGoToThePageShown) {
  container_->ShowPage(PAGE_ANRUFWEITERSCHALTUNG);
  Pump();
  // Showing a page may itself leave entries in the trace, so it is cleared after the queue has
  // been worked off; what follows is the button message alone.
  page_trace_.clear();
  main_.PostMessage(BTN_OK, 1, 0);
  Pump();
  EXPECT_EQ(page_trace_, (Trace{"1036 BTN_OK(1, 0)"}));
}

// The container hands a message to the page, and a page that declines passes it back. Handing it
// over a second time would send it round for ever, so one trace entry and an empty queue are the
// proof that it stops.
TEST_F(EingabeTest, DeclinedMessageIsHandedOnOnlyOnce) {
  container_->ShowPage(PAGE_WEITERE);
  Page(PAGE_WEITERE)->ConsumeAll(false);
  Pump();
  page_trace_.clear();
  container_->PostMessage(BTN_ABBRECHEN, 1, 0);
  Pump(50);
  EXPECT_EQ(page_trace_, (Trace{"1037 BTN_ABBRECHEN(1, 0)"}));
  // A page's own message that it declines ends at the container.
  page_trace_.clear();
  Page(PAGE_WEITERE)->PostMessage(BTN_OK, 1, 0);
  Pump(50);
  EXPECT_EQ(page_trace_, (Trace{"1037 BTN_OK(1, 0)"}));
  EXPECT_EQ(PendingMessages(), 0);
}

TEST_F(EingabeTest, ProgressRequestsDriveTheProgressPage) {
  container_->ShowPage(PAGE_WEITERE);
  DlgProgress* progress = container_->GetProgress();
  // In the progress message the first parameter is the position: 1 opens the page, 30 moves the
  // bar, and 100 ends it.
  container_->PostMessage(PAGE_PROGRESS, 1, 5);
  Pump();
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{12}));
  container_->PostMessage(PAGE_PROGRESS, 30, 0);
  Pump();
  EXPECT_EQ(progress->GetPos(), 30);

  // Bar messages reach the progress page and have no effect.
  main_.PostMessage(BTN_ZURUECK, 1, 0);
  Pump();
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{12}));

  main_.trace.clear();
  container_->PostMessage(PAGE_PROGRESS, 100, 0);
  Pump();
  // The container only hides the progress page and asks the main window for page 1030; it does not
  // show that page by itself.
  EXPECT_TRUE(VisibleSlots().empty());
  EXPECT_EQ(main_.trace, (Trace{"UM_REQUEST(1030, 0)"})) << "the return page is requested";
}

TEST_F(EingabeTest, ProgressBelowFiveShowsTheBarWithoutChangingThePage) {
  container_->ShowPage(PAGE_WEITERE);
  container_->PostMessage(PAGE_PROGRESS, 3, 0);
  Pump();
  EXPECT_TRUE(container_->GetProgress()->isVisible());
  // The progress page is visible here, but slot 8 stays the current one, so the two can differ at
  // positions below 5.
  EXPECT_EQ(container_->GetCurrent(), 8);
}

TEST_F(EingabeTest, FinishedFirmwareProgressEndsEvenWithAutoHideOff) {
  DlgProgress* progress = container_->GetProgress();
  // The 11 starts a firmware progress, which turns auto-hide off. Position 100 then no longer
  // closes the page; it takes the separate value -1, sent as an unsigned parameter with all bits
  // set.
  container_->PostMessage(PAGE_PROGRESS, 1, 11);
  container_->PostMessage(PAGE_PROGRESS, 100, 0);
  Pump();
  EXPECT_FALSE(progress->GetAutoHide());
  EXPECT_TRUE(progress->isVisible()) << "100 leaves a firmware progress shown";
  progress->SetReturnPage(PAGE_WEITERE);
  main_.trace.clear();
  container_->PostMessage(PAGE_PROGRESS, static_cast<WPARAM>(-1), 0);
  Pump();
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(main_.trace, (Trace{"UM_REQUEST(1037, 0)"}));
  // The return page set above serves once: after page 1037 has been requested it is 1030 again.
  EXPECT_EQ(progress->GetReturnPage(), 1030);

  // Posted to the page itself, "done" ends it as well.
  container_->ShowPage(PAGE_PROGRESS);
  progress->PostMessage(PAGE_PROGRESS, static_cast<WPARAM>(-1), 0);
  Pump();
  EXPECT_FALSE(progress->isVisible());

  // The message page after a firmware progress turns auto-hide back on.
  container_->PostMessage(PAGE_MELDUNG, 8, 0);
  Pump();
  EXPECT_TRUE(progress->GetAutoHide());
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{13}));
}

// The first parameter picks the message type, and the type decides where the answer leads.
TEST_F(EingabeTest, MessageRequestShowsTheMessagePageAndItsAnswerTheReturnPage) {
  container_->PostMessage(UM_MELDUNG, 1, 0);
  Pump();
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{13}));
  EXPECT_EQ(container_->GetMeldung()->GetType(), 1);
  main_.PostMessage(BTN_OK, 1, 0);
  Pump();
  // Type 1 returns to the mode selection (slot 11).
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{11}));
}

TEST_F(EingabeTest, FactoryResetQuestion) {
  container_->PostMessage(UM_MELDUNG, 3, 0);
  Pump();
  main_.trace.clear();
  main_.PostMessage(BTN_OK, 1, 0);
  Pump();
  // The trace was cleared with the question already on screen, so it holds only the button and the
  // command it set off. 1046 is the value of UM_REQUEST itself, and 8 is the command.
  EXPECT_EQ(main_.trace, (Trace{"BTN_OK(1, 0)", "UM_REQUEST(1046, 8)"})) << "OK starts command 8";
  // Other pages may have written to the trace as well, so the entry is searched for instead of
  // comparing the whole list.
  EXPECT_NE(std::find(page_trace_.begin(), page_trace_.end(), "1037 PAGE_WEITERE(8, 0)"), page_trace_.end());

  // The first answer has used up the question, so it is asked again for the other button.
  container_->PostMessage(UM_MELDUNG, 3, 0);
  Pump();
  main_.PostMessage(BTN_ZURUECK, 1, 0);
  Pump();
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{9})) << "Zurück returns to Speichern & Laden";
}

// Without changes the exit goes straight to the main window as BTN_BEENDEN. Once the settings are
// marked modified, the same request shows the page in slot 10 instead.
TEST_F(EingabeTest, ExitRequestWithAndWithoutChanges) {
  main_.trace.clear();
  container_->PostMessage(PAGE_BEENDEN, 1, 0);
  Pump();
  EXPECT_EQ(main_.trace, (Trace{"BTN_BEENDEN(0, 0)"}));
  settings_.SetModified(1);
  container_->PostMessage(PAGE_BEENDEN, 1, 0);
  Pump();
  EXPECT_EQ(VisibleSlots(), (std::vector<int>{10}));
}

// A request carrying UM_REQUEST goes on to the main window without touching the page. The
// detection step goes to the page and ends there even though the page declines it, since the main
// window's trace has no entry for it.
TEST_F(EingabeTest, RequestsTravelOnUnlessAddressedToThePage) {
  container_->ShowPage(PAGE_WEITERE);
  Pump();
  main_.trace.clear();
  page_trace_.clear();
  Page(PAGE_WEITERE)->ConsumeAll(false);
  container_->PostMessage(UM_REQUEST, UM_REQUEST, CMD_SAVE_DEVICE);
  container_->PostMessage(UM_MSN_DETECT_STEP, BTN_OK, 0);
  Pump();
  EXPECT_EQ(main_.trace, (Trace{"UM_REQUEST(1046, 3)"}));
  EXPECT_EQ(page_trace_, (Trace{"1037 UM_MSN_DETECT_STEP(1054, 0)"}));
}

}  // namespace
}  // namespace shell::testing
