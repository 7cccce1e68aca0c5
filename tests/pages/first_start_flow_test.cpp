// A new owner's first start on a machine that never ran the program: the
// welcome dialog, the mode selection "online", the load from the device,
// and the set-up wizard, which opens by itself this once (the machine's
// "User"/"Wizard" becomes "Done"): the MSNs come from the exchange, the
// terminal types and the fax number are chosen, the closing step leads to
// the overview with the MSNs and their port marks. Saved to the device on the
// way out, the next start goes to the overview, not the wizard, and shows
// the same numbers and marks, now read back from the device.
#include <configdata/config_settings.h>
#include <configdata/msn_table.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "pages/anschluss_sub.h"
#include "pages/assistent.h"
#include "pages/assistent_steps.h"
#include "pages/dlg_uebersicht.h"
#include "pages/dlg_ungesicherte_daten.h"
#include "program_run_fixture.h"
#include "shell/info_fenster.h"
#include "shell/k_static.h"
#include "shell/steuerung.h"

namespace pages::testing {
namespace {

using std::chrono::seconds;

constexpr int kTelefon = 0;
constexpr int kTelefax = 2;

class FirstStartFlowTest : public ProgramRunFixture {
 protected:
  // quarn-sim as a device fresh from the factory on a line with three MSNs,
  // one of them forwarded by its owner at the exchange.
  void StartFreshDevice() {
    StartSim();
    ASSERT_EQ(sim_.Control("served 4711 4712 030999"), "OK");
    ASSERT_EQ(sim_.Control("set exch.forwardings " + own_), "OK");
    // No MSN on the device: the wizard asks the exchange.
    ASSERT_EQ(sim_.Control("set cfg.msn " + std::string(500, '0')), "OK");
  }
  void SettleOnTheExchange() {
    SettleOn([](const CRufUmleitung& d, int step) {
      return step == 1 ? HasTarget(d, "0179555") : ServedCount(d) >= 3;
    });
  }

  Assistent& Wizard() { return *dynamic_cast<Assistent*>(Page(kSlotWizard)); }
  DlgUebersicht& Overview() { return *dynamic_cast<DlgUebersicht*>(Page(kSlotOverview)); }
  int Shown() { return Current() == kSlotWizard && Wizard().IsWindowVisible() ? Wizard().Current() : -1; }
  QString HeadingOf(int step) {
    return Wizard().Step(step)->findChild<shell::KStatic*>(QStringLiteral("1006"))->GetWindowText();
  }
  static bool Shows(shell::KFlatButton* b) { return b != nullptr && b->IsShown() && b->isVisible(); }

  // The overview's MSN labels and marks: what the user reads there.
  void ExpectOverviewShowsTheNumbers() {
    DlgUebersicht& overview = Overview();
    EXPECT_TRUE(overview.isVisible());
    EXPECT_EQ(overview.MsnLabel(0).GetText(), "4711");
    EXPECT_EQ(overview.MsnLabel(1).GetText(), "4712");
    EXPECT_EQ(overview.MsnLabel(2).GetText(), "030999");
    EXPECT_EQ(overview.MsnLabel(3).GetText(), "MSN04") << "an empty MSN shows its number";
    EXPECT_EQ(overview.MsnLabel(9).GetText(), "MSN10");
    EXPECT_TRUE(overview.HasMark(2, 1)) << "the fax number rings port 2";
    EXPECT_FALSE(overview.HasMark(2, 0));
    for (int k : {0, 1, 3, 9}) {
      EXPECT_FALSE(overview.HasMark(k, 0)) << k;
      EXPECT_FALSE(overview.HasMark(k, 1)) << k;
    }
  }

  const std::string own_ = ForwardingHex(0, "4711", "0179555");
};

TEST_F(FirstStartFlowTest, NewMachineRunsTheWizardOnceAndTheNextStartOpensTheOverview) {
  ASSERT_NO_FATAL_FAILURE(StartFreshDevice());

  RunProgram(
      [&](shell::DlgWillkommen& welcome) {
        EXPECT_EQ(WizardValue(), "") << "a machine that never ran the program";
        EXPECT_TRUE(welcome.GetVersionText().startsWith("Version: "));
        EXPECT_NE(Control(welcome, BTN_OK_WEITER), nullptr) << "\"Weiter\" shown";
        // The welcome dialog ends by itself after ten seconds.
        timers_.Advance(seconds(9));
        EXPECT_FALSE(welcome.IsEnded());
        timers_.Advance(seconds(1));
        EXPECT_TRUE(welcome.IsEnded());
      },
      [&] {
        Pump();
        EXPECT_EQ(dlg_->windowTitle(), "Quarn R 7");
        EXPECT_FALSE(dlg_->GetMenu().isVisible()) << "no menu before a mode is chosen";
        RunArmedCommand();
        ASSERT_EQ(Current(), kSlotMode);
        EXPECT_TRUE(Shows(gpBtnOk));
        EXPECT_TRUE(Shows(gpBtnBeenden));
        GoOnline();

        // The first connection of the machine: the wizard, at its welcome step.
        ASSERT_EQ(Current(), kSlotWizard);
        EXPECT_EQ(dlg_->windowTitle(), "Carrex-Quarn R 7 - Konfiguration Online");
        EXPECT_EQ(WizardValue(), "Done");
        EXPECT_TRUE(dlg_->GetMenu().isVisible());
        ASSERT_EQ(Shown(), 0);
        EXPECT_EQ(HeadingOf(0), "Schritt 1 von 7 / Einstieg");
        EXPECT_TRUE(Shows(gpBtnOkWeiter));
        EXPECT_TRUE(Shows(gpBtnAssistentBeenden));
        EXPECT_FALSE(Shows(gpBtnZurueck));

        // The MSN step: the automatic detection.
        SettleOnTheExchange();
        ASSERT_TRUE(ClickBar(BTN_OK_WEITER));
        ASSERT_TRUE(WaitFor([&] { return Idle() && dlg_->GetMsnStep() == 0 && Current() == kSlotWizard; }));
        clock_.Release();
        ASSERT_EQ(Shown(), 1);
        auto* msn = dynamic_cast<AssistentMsn*>(Wizard().Step(1));
        ASSERT_NE(msn, nullptr);
        msn->grab();  // the next paint reloads the edits
        EXPECT_EQ(HeadingOf(1), "Schritt 2 von 7 / Carrex-ISDN Rufnummern");
        EXPECT_EQ(msn->Edit(0).text(), "4711");
        EXPECT_EQ(msn->Edit(1).text(), "4712");
        EXPECT_EQ(msn->Edit(2).text(), "030999");
        EXPECT_EQ(msn->Edit(3).text(), "");
        EXPECT_EQ(sim_.Control("get exch.forwardings"), "OK " + own_) << "probe gone, own forwarding kept";
        EXPECT_EQ(dlg_->GetInfoFenster().GetTextId(), 20012);
        int usable = 0;
        for (int i = 0; i < shell::Menu::kItems; ++i)
          if (dlg_->GetMenu().Item(i).GetState() < shell::MenuItem::kDisabled) ++usable;
        EXPECT_LE(usable, 1) << "the menu is locked from the MSN step on";

        // Terminal types: a telephone on port 1 (no fax step), a fax on port 2.
        ASSERT_TRUE(ClickBar(BTN_OK_WEITER));
        ASSERT_EQ(Shown(), 2);
        EXPECT_EQ(HeadingOf(2), "Schritt 3 von 7 / Anschluss 1 / Endgerätetyp");
        ASSERT_TRUE(Click(*Wizard().Step(2), DlgEndgeraetU::kFirstMainId + kTelefon));
        ASSERT_TRUE(ClickBar(BTN_OK_WEITER));
        ASSERT_EQ(Shown(), 4);
        EXPECT_EQ(HeadingOf(4), "Schritt 5 von 7 / Anschluss 2 / Endgerätetyp");
        ASSERT_TRUE(Click(*Wizard().Step(4), DlgEndgeraetU::kFirstMainId + kTelefax));
        ASSERT_TRUE(ClickBar(BTN_OK_WEITER));
        ASSERT_EQ(Shown(), 5);
        EXPECT_EQ(HeadingOf(5), "Schritt 6 von 7 / Anschluss 2 / Fax Rufnummer / Anrufzuordnung");
        auto* fax = dynamic_cast<AssistentFax*>(Wizard().Step(5));
        ASSERT_NE(fax, nullptr);
        EXPECT_EQ(fax->Box(2).text(), "030999");
        EXPECT_FALSE(fax->IsRowShown(3)) << "no box above the last MSN";
        ASSERT_TRUE(Click(*fax, AssistentFax::kFirstBoxId + 2));

        // The closing step, and "OK" to the overview.
        ASSERT_TRUE(ClickBar(BTN_OK_WEITER));
        ASSERT_EQ(Shown(), Assistent::kLastStep);
        EXPECT_EQ(HeadingOf(Assistent::kLastStep), "Schritt 7 von 7 / Fertig");
        EXPECT_TRUE(Shows(gpBtnOk));
        EXPECT_FALSE(Shows(gpBtnOkWeiter));
        EXPECT_FALSE(Shows(gpBtnAssistentBeenden));
        ASSERT_TRUE(ClickBar(BTN_OK));
        ASSERT_EQ(Current(), kSlotOverview);
        EXPECT_EQ(gpSettings->m_CtrlGeneral.m_nGeraeteTyp[0], static_cast<uint32_t>(kTelefon));
        EXPECT_EQ(gpSettings->m_CtrlGeneral.m_nGeraeteTyp[1], static_cast<uint32_t>(kTelefax));
        ExpectOverviewShowsTheNumbers();

        // The wizard's choices are unsaved: "Beenden" asks, and the device save ends the program.
        ASSERT_TRUE(ClickMenu(PAGE_BEENDEN));
        ASSERT_EQ(Current(), kSlotExit);
        ASSERT_TRUE(Click(*Page(kSlotExit), DlgUngesicherteDaten::kDeviceId));
        ASSERT_TRUE(ClickBar(BTN_OK));
        RunArmedCommand();
        EXPECT_TRUE(WaitFor([&] { return dlg_->IsEnded(); }));
      });
  ASSERT_TRUE(reached_main_);
  EXPECT_EQ(threads_left_, "");
  EXPECT_EQ(WizardValue(), "Done");

  // The next start on the same machine: the overview, with the numbers and
  // marks the device now holds.
  bool wizard_seen = false;
  RunProgram([&](shell::DlgWillkommen& welcome) { Weiter(welcome); },
             [&] {
               Pump();
               GoOnline();
               wizard_seen = Current() == kSlotWizard || Wizard().IsWindowVisible();
               ASSERT_EQ(Current(), kSlotOverview);
               ExpectOverviewShowsTheNumbers();
               EXPECT_EQ(gpSettings->m_CtrlGeneral.m_nGeraeteTyp[1], static_cast<uint32_t>(kTelefax));
               // Nothing changed: "Beenden" ends the program at once.
               ASSERT_TRUE(ClickMenu(PAGE_BEENDEN));
               EXPECT_TRUE(dlg_->IsEnded());
             });
  ASSERT_TRUE(reached_main_);
  EXPECT_EQ(threads_left_, "");
  EXPECT_FALSE(wizard_seen) << "the wizard opens once per machine";
}

// The close box while the MSN detection has its probe forwarding at the
// exchange, between two of its steps: the program ends only once the
// detection has put the owner's forwardings back.
TEST_F(FirstStartFlowTest, CloseBoxDuringTheMsnDetectionEndsOnlyAfterItsLastStep) {
  ASSERT_NO_FATAL_FAILURE(StartFreshDevice());
  std::atomic<bool> in_gap{false};
  std::atomic<bool> go_on{false};
  bool ended_in_gap = false;
  RunProgram([&](shell::DlgWillkommen& welcome) { Weiter(welcome); },
             [&] {
               Pump();
               GoOnline();
               ASSERT_EQ(Current(), kSlotWizard);
               SettleOnTheExchange();
               // The pause after the step that set the probe, before the next one starts.
               clock_.OnOtherSleeps([&, held = false](platform::Clock::Duration d) mutable {
                 if (held || d != std::chrono::milliseconds(5) || dlg_->GetMsnStep() != 3) return;
                 held = true;
                 in_gap = true;
                 const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                 while (!go_on && std::chrono::steady_clock::now() < deadline)
                   std::this_thread::sleep_for(std::chrono::milliseconds(1));
               });
               ASSERT_TRUE(ClickBar(BTN_OK_WEITER));
               const bool reached = WaitFor([&] { return in_gap.load(); });
               if (reached) {
                 dlg_->close();
                 Pump();
                 ended_in_gap = dlg_->IsEnded();
               }
               go_on = true;
               ASSERT_TRUE(reached);
               // The exit request comes again until the detection is done.
               ASSERT_TRUE(WaitFor([&] { return dlg_->IsEnded() || Current() == kSlotExit; }));
               if (!dlg_->IsEnded()) {
                 ASSERT_TRUE(Click(*Page(kSlotExit), DlgUngesicherteDaten::kDiscardId));
                 ASSERT_TRUE(ClickBar(BTN_OK));
                 RunArmedCommand();
                 EXPECT_TRUE(WaitFor([&] { return dlg_->IsEnded(); }));
               }
             });
  EXPECT_FALSE(ended_in_gap) << "ended with the probe at the exchange";
  EXPECT_EQ(sim_.Control("get exch.forwardings"), "OK " + own_) << "probe gone, own forwarding kept";
  EXPECT_EQ(threads_left_, "");
}

}  // namespace
}  // namespace pages::testing
