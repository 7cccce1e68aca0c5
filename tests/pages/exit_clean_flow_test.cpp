// The end of the program while it is online: a change made on a page keeps
// "Konfiguration beenden" from ending it and makes "Beenden" ask with the
// unsaved-data page; without changes every way out ends it, also while the
// load from the device still runs, and once the application has deleted its
// objects no thread the program started is left (the device link's reader,
// writer and CAPI threads, the workers, the single-instance listener).
#include <configdata/config_settings.h>

#include "pages/dlg_isdn_anruf_zuordnung.h"
#include "pages/dlg_uebersicht.h"
#include "pages/dlg_ungesicherte_daten.h"
#include "program_run_fixture.h"
#include "shell/k_controls.h"

namespace pages::testing {
namespace {

class ExitCleanFlowTest : public ProgramRunFixture {
 public:
  using ProgramRunFixture::ClickMenu;
  using ProgramRunFixture::dlg_;
  using ProgramRunFixture::Post;

 protected:
  void SetUp() override {
    StartSim();
    before_ = Threads();
  }
  // A machine that ran the wizard before: "Weiter" on the welcome dialog.
  void Start(shell::DlgWillkommen& welcome) {
    gProfile.SetStringHKLM("User", "Wizard", "Done");
    Weiter(welcome);
  }
  // Online up to the overview, with the device link's threads running.
  void OnlineToOverview() {
    Pump();
    GoOnline();
    ASSERT_EQ(Current(), kSlotOverview);
    EXPECT_NE(NewThreads(before_, Threads()), "") << "the device link runs threads";
  }
  void ExpectEveryThreadGone() {
    EXPECT_TRUE(reached_main_);
    EXPECT_EQ(threads_left_, "") << "threads left after the program ended";
  }

  std::map<long, std::string> before_;
};

// The ways out the user has online, each without a change.
struct WayOut {
  const char* name;
  void (*act)(ExitCleanFlowTest& t);
};

class ExitWithoutChangesTest : public ExitCleanFlowTest, public ::testing::WithParamInterface<WayOut> {
 public:
  // The bar's "Konfiguration beenden", as its click posts it.
  static void KonfigurationBeenden(ExitCleanFlowTest& t) { t.Post(BTN_BEENDEN, 1); }
  static void MenuBeenden(ExitCleanFlowTest& t) { EXPECT_TRUE(t.ClickMenu(PAGE_BEENDEN)); }
  static void CloseBox(ExitCleanFlowTest& t) {
    t.dlg_->close();
    Pump();
  }
};

TEST_P(ExitWithoutChangesTest, EndsTheProgramAndJoinsEveryThread) {
  RunProgram([&](shell::DlgWillkommen& w) { Start(w); },
             [&] {
               OnlineToOverview();
               GetParam().act(*this);
               EXPECT_TRUE(dlg_->IsEnded());
             });
  ExpectEveryThreadGone();
}

INSTANTIATE_TEST_SUITE_P(
    Online, ExitWithoutChangesTest,
    ::testing::Values(WayOut{"KonfigurationBeenden", &ExitWithoutChangesTest::KonfigurationBeenden},
                      WayOut{"MenuBeenden", &ExitWithoutChangesTest::MenuBeenden},
                      WayOut{"CloseBox", &ExitWithoutChangesTest::CloseBox}),
    [](const ::testing::TestParamInfo<WayOut>& way) { return std::string(way.param.name); });

// "Konfiguration beenden" while the load from the device runs: the program
// waits for the worker, then ends.
TEST_F(ExitCleanFlowTest, KonfigurationBeendenDuringTheLoadEndsOnceTheWorkerIsDone) {
  RunProgram([&](shell::DlgWillkommen& w) { Start(w); },
             [&] {
               Pump();
               RunArmedCommand();
               ASSERT_EQ(Current(), kSlotMode);
               ASSERT_TRUE(Click(*Page(kSlotMode), DlgOnOffline::kOnlineId));
               ASSERT_TRUE(ClickBar(BTN_OK));
               RunArmedCommand();
               ASSERT_TRUE(dlg_->IsBusy()) << "the load runs";
               Post(BTN_BEENDEN, 1);
               EXPECT_TRUE(WaitFor([&] { return dlg_->IsEnded(); }));
               EXPECT_FALSE(dlg_->IsBusy());
             });
  ExpectEveryThreadGone();
}

// A port name typed on the ISDN page and stored with "OK": "Konfiguration
// beenden" does nothing, "Beenden" shows the unsaved-data page, and
// discarding ends the program with nothing sent to the device.
TEST_F(ExitCleanFlowTest, ChangeOnAPageAsksAndDiscardEndsWithoutWriting) {
  RunProgram(
      [&](shell::DlgWillkommen& w) { Start(w); },
      [&] {
        OnlineToOverview();
        ASSERT_EQ(gpSettings->IsModified(), 0) << "nothing changed by the load";
        ASSERT_TRUE(ClickMenu(PAGE_ANRUFZUORDNUNG));
        ASSERT_EQ(Current(), kSlotIsdn);
        auto* name =
            dynamic_cast<shell::KEdit*>(Control(*Page(kSlotIsdn), DlgIsdnAnrufZuordnung::kFirstNameEditId));
        ASSERT_NE(name, nullptr);
        name->selectAll();
        QTest::keyClicks(name, "Flur");
        Pump();
        ASSERT_TRUE(ClickBar(BTN_OK));
        ASSERT_EQ(Current(), kSlotOverview);
        auto* shown = dynamic_cast<shell::KEdit*>(Control(*Page(kSlotOverview), DlgUebersicht::kName1Id));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), "Flur");

        Post(BTN_BEENDEN, 1);
        EXPECT_FALSE(dlg_->IsEnded()) << "\"Konfiguration beenden\" with unsaved changes does nothing";
        EXPECT_EQ(Current(), kSlotOverview);

        ASSERT_TRUE(ClickMenu(PAGE_BEENDEN));
        EXPECT_FALSE(dlg_->IsEnded());
        ASSERT_EQ(Current(), kSlotExit) << "the unsaved-data page asks";
        const long writes = sim_.Counter("writes");
        ASSERT_TRUE(Click(*Page(kSlotExit), DlgUngesicherteDaten::kDiscardId));
        ASSERT_TRUE(ClickBar(BTN_OK));
        RunArmedCommand();
        EXPECT_TRUE(dlg_->IsEnded());
        EXPECT_EQ(sim_.Counter("writes"), writes);
      });
  ExpectEveryThreadGone();
}

}  // namespace
}  // namespace pages::testing
