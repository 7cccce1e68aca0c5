// The more-features page: summaries that show the document's state, the
// preparation of the barring model by the LCR state, the busy-on-busy
// choice, call-through opened only after the controller read has ended,
// and the bar's messages on the item list.
#include "configdata/hotdial_list.h"
#include "pages/barring_lists.h"
#include "pages/dlg_externe_sperrungen.h"
#include "pages/dlg_externe_sperrungen_detail.h"
#include "pages/dlg_sicherheit.h"
#include "pages/dlg_weitere.h"
#include "pages_ii_fixture.h"
#include "shell/dlg_option.h"
#include "shell/k_controls.h"

namespace pages::testing {
namespace {

// Drives one page against a settings document that each test edits directly, then compares the
// page's summary texts, its sub-dialogs and the messages traced in main_. The page is built hidden
// in the constructor, so a test first puts its values into settings_ and then calls Show(), which
// fills the summaries. A later direct change to the document is seen only after UpdateSummary() or
// after hiding and showing the page again. Link() opens an item's sub-dialog and Press() sends a
// bar button, whose effect depends on the sub-dialog open at that moment.
class MoreFeaturesTest : public MoreFeaturesPageFixture {
 protected:
  MoreFeaturesTest() {
    SetEmergencyTable({"110", "112"});
    // The document's zone 0 matches the emergency table, so a test starts without a missing
    // emergency number; the test of that case removes one itself.
    settings_.m_Zonen.m_lstNumbers[0] = {"110", "112"};
    settings_.m_Zonen.m_lstLabels[0] = {"Polizei", "Feuerwehr"};
    settings_.m_Lcr.m_nState = CLcrSettings::kStateConverted;
    settings_.m_Controller.ClearCallThroughCaller();
    page_ = new DlgWeitere(container_);
    page_->MoveWindow(container_->rect());
  }
  // The controller read is static and outlives the page. Emptying it keeps a later test from
  // calling a lambda that refers to locals of a finished test.
  ~MoreFeaturesTest() override { DlgWeitere::SetControllerRead({}); }

  void Show() {
    page_->ShowWindow(true);
    Pump();
  }

};

// Zone 0 counts as emergency numbers and the other zones as barring entries: one number in zone 3
// and two in zone 5 give "3 Einträge", the empty labels included.
TEST_F(MoreFeaturesTest, SummariesShowTheDocument) {
  settings_.m_Zonen.m_lstNumbers[3] = {"0900"};
  settings_.m_Zonen.m_lstLabels[3] = {"Mehrwert"};
  settings_.m_Zonen.m_lstNumbers[5] = {"00", "0190"};
  settings_.m_Zonen.m_lstLabels[5] = {"", ""};
  settings_.m_Controller.SetCallThrough("4711", "");
  settings_.m_Version.m_strVersion = "2.10";
  CHotDialList hotdials;
  hotdials.SetEntry(0, "030", "");
  gpHotDialList = &hotdials;
  Show();
  EXPECT_EQ(Summary(DlgWeitere::kBarring), "3 Einträge");
  EXPECT_EQ(Summary(DlgWeitere::kEmergency), "2 Einträge");
  EXPECT_EQ(Summary(DlgWeitere::kSpeedDial), "1 Eintrag");
  EXPECT_EQ(Summary(DlgWeitere::kBusyOnBusy), "Nein");
  EXPECT_TRUE(Summary(DlgWeitere::kSoftware).startsWith("FW: 2.10 KONF: "));
  EXPECT_EQ(Summary(DlgWeitere::kCallerList), "0 Einträge");
  EXPECT_EQ(Summary(DlgWeitere::kCallThrough), "MSN: 4711");
  // The global points to a local list, so it is reset before that list goes out of scope. The
  // checks above are EXPECTs, so a failed one still reaches this line.
  gpHotDialList = nullptr;

  struct Case {
    const char* msn;
    const char* caller;
    bool active;
    QString shown;
  } cases[] = {
      {"4711", "0171", true, "4711, 0171"}, {"4711", "", false, "MSN: 4711"}, {"", "0171", true, ""}};
  for (const auto& c : cases) {
    settings_.m_Controller.SetCallThrough(c.msn, c.caller);
    // Cleared after SetCallThrough, so that the row's inactive state is what the summary reads.
    // Without an MSN the summary is empty even when a caller is active.
    if (!c.active) settings_.m_Controller.ClearCallThroughCaller();
    page_->UpdateSummary();
    EXPECT_EQ(Summary(DlgWeitere::kCallThrough), c.shown) << c.msn << " " << c.caller;
  }
}

// Type 5 is the door line. With ports 0 and 1 of that type, the flag of port 2 decides and gives
// "Ja"; once port 1 has type 0, its own unset flag decides and gives "Nein".
TEST_F(MoreFeaturesTest, BusyOnBusyFollowsTheFirstPortThatIsNoDoorLine) {
  auto& general = settings_.m_CtrlGeneral;
  general.m_nGeraeteTyp[0] = 5;
  general.m_nGeraeteTyp[1] = 5;
  general.m_nBusyOnBusy[2] = 1;
  Show();
  EXPECT_EQ(Summary(DlgWeitere::kBusyOnBusy), "Ja");
  general.m_nGeraeteTyp[1] = 0;
  page_->UpdateSummary();
  EXPECT_EQ(Summary(DlgWeitere::kBusyOnBusy), "Nein");

  Link(DlgWeitere::kBusyOnBusy);
  auto* panel = dynamic_cast<shell::DlgOption*>(page_->SubDialog());
  ASSERT_NE(panel, nullptr);
  panel->findChild<shell::KCheckButton*>("1163")->click();  // "Ja"
  Press(BTN_OK);
  EXPECT_EQ(page_->SubDialog(), nullptr);
  EXPECT_EQ(general.m_nBusyOnBusy[0], 0u);  // a door line is not switched on
  EXPECT_EQ(general.m_nBusyOnBusy[1], 1u);
  EXPECT_EQ(settings_.IsModified(), 1);
  EXPECT_EQ(Summary(DlgWeitere::kBusyOnBusy), "Ja");
}

TEST_F(MoreFeaturesTest, ModelLoadedFromTheDocumentThatLacksAnEmergencyNumberMarksTheLcrTable) {
  settings_.m_Zonen.m_lstNumbers[0] = {"110"};
  settings_.m_Zonen.m_lstLabels[0] = {"Polizei"};
  Show();
  EXPECT_TRUE(page_->BarringPrepared());
  // The document lists only 110 while the table has 110 and 112: the model is completed to two
  // emergency entries, and the LCR table is marked as changed.
  EXPECT_EQ(CountEntries(page_->Barring(), true), 2);
  EXPECT_EQ(settings_.m_bLcrChanged, 1);
  EXPECT_EQ(settings_.m_bExtAwsPending, 0);
  EXPECT_EQ(settings_.m_bLcrPrepared, 1);
}

TEST_F(MoreFeaturesTest, WithoutLoadedLcrDataTheDeviceIsAskedForThePermissions) {
  for (uint32_t state : {0u, 3u}) {
    settings_.m_bOnline = 1;
    settings_.m_bLcrPrepared = 0;
    settings_.m_Lcr.m_nState = state;
    // Cleared in each round, so the request posted for state 0 cannot satisfy the check for state
    // 3. Hiding the page first makes Show() a fresh showing that prepares again.
    main_.trace.clear();
    page_->ShowWindow(false);
    Show();
    EXPECT_TRUE(Posted("UM_REQUEST(1046, 18)")) << state;
    EXPECT_FALSE(page_->BarringPrepared()) << state;
  }
}

TEST_F(MoreFeaturesTest, LoadingAConfigurationFilePreparesTheModelAgain) {
  Show();
  EXPECT_EQ(CountEntries(page_->Barring(), false), 0);
  settings_.m_Zonen.m_lstNumbers[2] = {"0900"};
  settings_.m_Zonen.m_lstLabels[2] = {""};
  // The model is rebuilt on the next showing because the prepared flag is down; the count then
  // goes from 0 to 1, emergency entries left out.
  settings_.m_bLcrPrepared = 0;
  shell::PostToWindow(page_, PAGE_WEITERE, 8, 0);
  Pump();
  page_->ShowWindow(false);
  Show();
  EXPECT_EQ(CountEntries(page_->Barring(), false), 1);
  EXPECT_EQ(Summary(DlgWeitere::kBarring), "1 Eintrag");
}

TEST_F(MoreFeaturesTest, CallThroughOpensOnlyAfterTheControllerReadEnded) {
  std::function<void(bool)> finish;
  int reads = 0;
  DlgWeitere::SetControllerRead([&](std::function<void(bool)> done) {
    ++reads;
    // The callback is kept instead of called, so the test decides when the read ends and can check
    // the state in between: items hidden, no sub-dialog yet.
    finish = std::move(done);
  });
  settings_.m_bOnline = 1;
  Show();
  Link(DlgWeitere::kCallThrough);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(page_->SubDialog(), nullptr);
  EXPECT_TRUE(page_->ItemsHidden());
  // Set before finish(), so the "0171" in the edit shows that the dialog is filled after the read
  // and not when the link was clicked.
  settings_.m_Controller.SetCallThrough("4711", "0171");  // what the read brought
  finish(true);
  Pump();
  auto* dlg = dynamic_cast<DlgSicherheit*>(page_->SubDialog());
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->IsVisibleFlag());
  EXPECT_EQ(dlg->findChild<shell::KEdit*>("1172")->text(), "0171");
  Press(BTN_ZURUECK);
  EXPECT_EQ(page_->SubDialog(), nullptr);
  EXPECT_FALSE(page_->ItemsHidden());

  // Offline there is nothing to read: the dialog opens at once and the read counter stays at 1.
  settings_.m_bOnline = 0;
  Link(DlgWeitere::kCallThrough);
  EXPECT_EQ(reads, 1);
  EXPECT_NE(dynamic_cast<DlgSicherheit*>(page_->SubDialog()), nullptr);
}

TEST_F(MoreFeaturesTest, BarOnTheItemListAndThePageIdWhileASubDialogIsOpen) {
  Show();
  Press(BTN_OK);
  EXPECT_TRUE(page_->IsVisibleFlag());
  Link(DlgWeitere::kBarring);
  auto* overview = dynamic_cast<DlgExterneSperrungen*>(page_->SubDialog());
  ASSERT_NE(overview, nullptr);
  shell::PostToWindow(overview, 1066, 1, 0);
  Pump();
  // The page's own id closes the open sub-dialog and brings the item list back. Only then does the
  // back button leave the page itself.
  shell::PostToWindow(page_, PAGE_WEITERE, 1, 0);
  Pump();
  EXPECT_EQ(page_->SubDialog(), nullptr);
  EXPECT_FALSE(page_->ItemsHidden());
  main_.trace.clear();
  Press(BTN_ZURUECK);
  EXPECT_FALSE(page_->IsVisibleFlag());
  EXPECT_TRUE(Posted("UM_REQUEST(1030, 0)"));
}

TEST_F(MoreFeaturesTest, BarringEditReachesTheSummary) {
  Show();
  Link(DlgWeitere::kBarring);
  auto* overview = dynamic_cast<DlgExterneSperrungen*>(page_->SubDialog());
  shell::PostToWindow(overview, 1065, 1, 0);
  Pump();
  auto* number = overview->Detail()->findChild<shell::KEdit*>("1124");
  number->setText("0190");
  Press(BTN_OK);
  // OK closes just the detail and returns to the barring overview; the back button then closes
  // that overview, and the summary shows the new entry.
  EXPECT_EQ(page_->SubDialog(), overview);
  Press(BTN_ZURUECK);
  EXPECT_EQ(page_->SubDialog(), nullptr);
  EXPECT_EQ(Summary(DlgWeitere::kBarring), "1 Eintrag");
  EXPECT_EQ(settings_.m_Zonen.m_lstNumbers[1], std::list<std::string>{"0190"});
}

TEST_F(MoreFeaturesTest, PageRendersForALook) {
  settings_.m_Controller.SetCallThrough("4711", "0171");
  Show();
  Render(page_, "more_features");
}

}  // namespace
}  // namespace pages::testing
