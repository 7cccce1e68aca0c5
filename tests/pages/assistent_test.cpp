// The set-up wizard in the real main dialog: a run through its steps by the
// bar, the keys in every kind of step, the fax store (unticked MSNs stop
// ringing, the port's ten slots are the limit), MSN edits of digits, and the
// automatic MSN detection against quarn-sim: the numbers the exchange serves
// land in the MSN table, the probe forwarding goes and the user's own
// forwardings stay; a failed step leaves both as they were.
#include "pages/assistent.h"

#include <configdata/config_settings.h>
#include <configdata/device_document_adapter.h>
#include <configdata/msn_table.h>
#include <configdata/ruf_umleitung.h>
#include <gtest/gtest.h>
#include <platform/clock.h>
#include <platform/profile_store.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <algorithm>

#include "exchange_test_support.h"
#include "main_dialog_fixture.h"
#include "pages/assistent_steps.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/info_fenster.h"
#include "shell/k_static.h"
#include "shell/shell_ids.h"
#include "shell/steuerung.h"
#include "shell/timer_service.h"
#include "testsupport/qt/scripted_dialogs.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {
namespace {

constexpr int kSlotWizard = 0;
constexpr uint32_t kTelefon = 0;
constexpr uint32_t kTelefax = 2;

int8_t Ring(int k) {
  return static_cast<int8_t>(k + 1);
}
int8_t Out(int k) {
  return static_cast<int8_t>(~k);
}

// The settling clock outlives the fixture's end, which joins the workers
// that read it.
struct SettlingClockFirst {
  SettlingClock settling_;
};

class AssistentTest : private SettlingClockFirst, public MainDialogFixture {
 protected:
  AssistentTest() { platform::Clock::SetDefault(&settling_); }

  // The program through the mode page, online (quarn-sim) or offline, shown
  // as the user sees it. Online on a machine that never ran the wizard opens
  // it.
  void Open(bool online, bool wizard_done = true) {
    if (wizard_done) {
      MainDialogFixture::Open(online);
    } else {
      OpenFirstRun(online);
    }
    if (HasFatalFailure()) return;
    dlg_->show();
    Pump();
    wizard_ = dynamic_cast<Assistent*>(Page(kSlotWizard));
    ASSERT_NE(wizard_, nullptr);
  }
  // Offline with two MSNs, so the MSN step asks the device for nothing.
  void OpenOfflineWithMsns() {
    Open(false);
    {
      auto msn = gpSettings->Msn();
      msn->m_Table.SetMsn("4711", 0);
      msn->m_Table.SetMsn("4712", 1);
      msn->m_Table.SetMsn("4713", 2);
    }
    gpSettings->m_bWizardPending = 0;
  }
  // A button of the bar, as its click posts it.
  void Bar(unsigned message) { Post(message, 1, 0); }
  void StartWizard() {
    Post(PAGE_ASSISTENT, 1, 0);
    ASSERT_EQ(Current(), kSlotWizard);
    ASSERT_EQ(wizard_->Current(), 0);
  }
  void Key(int step, Qt::Key key) {
    QWidget* target = wizard_->Step(step);
    // A control of the step has the keyboard, as the user leaves it.
    for (QWidget* w : target->findChildren<QWidget*>())
      if (w->isVisible() && w->focusPolicy() != Qt::NoFocus) target = w;
    QTest::keyClick(target, key);
    Pump();
  }
  // A copy of the document's MSN table, taken under its lock.
  static CMsnTable Table() { return gpSettings->Msn()->m_Table; }
  int Shown() { return Current() == kSlotWizard && wizard_->IsWindowVisible() ? wizard_->Current() : -1; }
  QString HeadingOf(int step) {
    return wizard_->Step(step)->findChild<shell::KStatic*>(QStringLiteral("1006"))->GetWindowText();
  }
  template <class T>
  T* StepAs(int step) {
    return dynamic_cast<T*>(wizard_->Step(step));
  }
  void ChooseTerminal(int step, uint32_t type) {
    StepAs<DlgEndgeraetU>(step)->Main(static_cast<int>(type)).click();
  }
  // The whole window as the user sees it, when PRAXEL_SHOTS names a folder.
  void Shot(const std::string& name) {
    const QImage image = dlg_->grab().toImage();
    const QByteArray dir = qgetenv("PRAXEL_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    image.save(QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name) + ".png");
  }
  bool BarShows(shell::KFlatButton* b) { return b->IsShown() && b->isVisible(); }

  // The detection's reads wait for the records `arrived` expects of the step
  // (1: the user's forwardings, 3: the probe's answers).
  void SettleOn(std::function<bool(const CRufUmleitung&, int step)> arrived) {
    settling_.HoldEachStep([this] { return dlg_->GetMsnStep(); },
                           [this, arrived = std::move(arrived)](int step) {
                             return arrived(app_.GetDiversionCopy()->Current(), step);
                           });
  }

  // "OK & Weiter" from the welcome step: the MSN step with the detection's
  // end painted (the paint reloads the edits); null when it never ends.
  AssistentMsn* RunMsnStep() {
    Bar(BTN_OK_WEITER);
    const bool ended = QTest::qWaitFor(
        [&] {
          Pump();
          return Idle() && dlg_->GetMsnStep() == 0 && Current() == kSlotWizard;
        },
        60000);
    Pump();
    auto* msn = StepAs<AssistentMsn>(1);
    if (!ended || msn == nullptr) return nullptr;
    msn->grab();
    return msn;
  }

  Assistent* wizard_ = nullptr;
};

// A fax machine on port 2: steps 1, 2, 3, 5, 6, 7 of seven, the fax step of
// port 1 passed over, "OK" on the last step ends on the overview.
TEST_F(AssistentTest, FaxOnPortTwoRunsThroughItsStepsToTheOverview) {
  OpenOfflineWithMsns();
  StartWizard();
  EXPECT_EQ(HeadingOf(0), "Schritt 1 von 7 / Einstieg");
  EXPECT_TRUE(BarShows(gpBtnOkWeiter));
  EXPECT_TRUE(BarShows(gpBtnAssistentBeenden));
  EXPECT_FALSE(BarShows(gpBtnZurueck));
  Shot("assistent_0_einstieg");

  Bar(BTN_OK_WEITER);
  ASSERT_EQ(Shown(), 1);
  EXPECT_EQ(HeadingOf(1), "Schritt 2 von 7 / Carrex-ISDN Rufnummern");
  EXPECT_EQ(StepAs<AssistentMsn>(1)->Edit(1).text(), "4712");
  EXPECT_EQ(dlg_->GetInfoFenster().GetTextId(), 20012);
  EXPECT_TRUE(BarShows(gpBtnZurueck));
  Shot("assistent_1_msn");

  Bar(BTN_OK_WEITER);
  ASSERT_EQ(Shown(), 2);
  EXPECT_EQ(HeadingOf(2), "Schritt 3 von 7 / Anschluss 1 / Endgerätetyp");
  ChooseTerminal(2, kTelefon);
  Shot("assistent_2_endgeraet1");
  Bar(BTN_OK_WEITER);
  ASSERT_EQ(Shown(), 4) << "no fax step for a telephone";
  EXPECT_EQ(HeadingOf(4), "Schritt 5 von 7 / Anschluss 2 / Endgerätetyp");
  ChooseTerminal(4, kTelefax);
  Shot("assistent_4_endgeraet2");
  Bar(BTN_OK_WEITER);
  ASSERT_EQ(Shown(), 5);
  EXPECT_EQ(HeadingOf(5), "Schritt 6 von 7 / Anschluss 2 / Fax Rufnummer / Anrufzuordnung");
  EXPECT_EQ(gpSettings->m_CtrlGeneral.m_nGeraeteTyp[1], kTelefax);
  auto* fax = StepAs<AssistentFax>(5);
  EXPECT_TRUE(fax->IsRowShown(2));
  EXPECT_FALSE(fax->IsRowShown(3)) << "no box above the last MSN";
  EXPECT_EQ(fax->Box(2).text(), "4713");
  fax->Box(2).click();
  Shot("assistent_5_fax2");

  Bar(BTN_OK_WEITER);
  ASSERT_EQ(Shown(), Assistent::kLastStep);
  EXPECT_EQ(HeadingOf(10), "Schritt 7 von 7 / Fertig");
  EXPECT_TRUE(Table().IsRinging(1, 2));
  EXPECT_TRUE(BarShows(gpBtnOk));
  EXPECT_FALSE(BarShows(gpBtnOkWeiter));
  EXPECT_FALSE(BarShows(gpBtnZurueck));
  Shot("assistent_10_fertig");

  Bar(BTN_OK);
  EXPECT_EQ(Current(), kSlotOverview);
  EXPECT_FALSE(BarShows(gpBtnOk));
  EXPECT_EQ(wizard_->Target(), -1);
}

// "Zurück": from the MSN step to the welcome, from the fax step of port 2
// past its terminal step (to port 1's terminal or fax step), from port 1's
// fax step to the MSN step.
TEST_F(AssistentTest, ZurueckFromAFaxStepGoesBackPastItsTerminalStep) {
  OpenOfflineWithMsns();
  struct Case {
    uint32_t port1;
    int from;
    int lands;
  } const cases[] = {{kTelefon, 5, 2}, {kTelefax, 5, 3}, {kTelefax, 3, 1}, {kTelefon, 1, 0}};
  for (const Case& c : cases) {
    gpSettings->m_CtrlGeneral.m_nGeraeteTyp[0] = c.port1;
    gpSettings->m_CtrlGeneral.m_nGeraeteTyp[1] = kTelefax;
    StartWizard();
    while (Shown() != c.from && Shown() >= 0 && Shown() < Assistent::kLastStep) Bar(BTN_OK_WEITER);
    ASSERT_EQ(Shown(), c.from);
    Bar(BTN_ZURUECK);
    EXPECT_EQ(Shown(), c.lands) << "from step " << c.from << ", port 1 type " << c.port1;
  }
}

// Enter and Escape in every kind of step leave a step shown (or, Enter on
// the closing step, the overview): a terminal step moves the wizard on or
// back instead of hiding on its own.
TEST_F(AssistentTest, EnterAndEscapeLeaveAStepShown) {
  OpenOfflineWithMsns();
  gpSettings->m_CtrlGeneral.m_nGeraeteTyp[0] = kTelefon;
  gpSettings->m_CtrlGeneral.m_nGeraeteTyp[1] = kTelefon;
  struct Case {
    int step;
    Qt::Key key;
    int shown;  // -1: the wizard ended on the overview
  } const cases[] = {
      {0, Qt::Key_Escape, 0},   {0, Qt::Key_Return, 1},   {1, Qt::Key_Escape, 1}, {1, Qt::Key_Return, 2},
      {2, Qt::Key_Return, 4},   {2, Qt::Key_Escape, 1},   {4, Qt::Key_Escape, 2}, {4, Qt::Key_Return, 10},
      {10, Qt::Key_Escape, 10}, {10, Qt::Key_Return, -1},
  };
  for (const Case& c : cases) {
    StartWizard();
    while (Shown() != c.step && Shown() >= 0 && Shown() < Assistent::kLastStep) Bar(BTN_OK_WEITER);
    ASSERT_EQ(Shown(), c.step);
    Key(c.step, c.key);
    if (c.shown < 0) {
      EXPECT_EQ(Current(), kSlotOverview);
    } else {
      EXPECT_EQ(Shown(), c.shown) << "step " << c.step << " key " << c.key;
      EXPECT_TRUE(wizard_->CurrentStep() != nullptr && wizard_->CurrentStep()->IsWindowVisible());
    }
  }
  // "OK & Weiter" reaching the closing step (its button is hidden there)
  // keeps it shown.
  StartWizard();
  while (Shown() >= 0 && Shown() < Assistent::kLastStep) Bar(BTN_OK_WEITER);
  Post(BTN_OK_WEITER, 1, 0);
  EXPECT_EQ(Shown(), Assistent::kLastStep);
  // Enter on a terminal step stored the choice, as "OK & Weiter" does.
  StartWizard();
  Bar(BTN_OK_WEITER);
  Bar(BTN_OK_WEITER);
  ChooseTerminal(2, kTelefax);
  Key(2, Qt::Key_Return);
  EXPECT_EQ(gpSettings->m_CtrlGeneral.m_nGeraeteTyp[0], kTelefax);
  EXPECT_EQ(Shown(), 3);
}

TEST_F(AssistentTest, MsnEditsTakeDigitsOnlyAndAreStored) {
  OpenOfflineWithMsns();
  StartWizard();
  Bar(BTN_OK_WEITER);
  shell::KEdit& edit = StepAs<AssistentMsn>(1)->Edit(3);
  QTest::keyClicks(&edit, "03a0-12 34x");
  EXPECT_EQ(edit.text(), "0301234");
  Bar(BTN_OK_WEITER);
  EXPECT_EQ(Table().GetMsn(3), "0301234");
  EXPECT_EQ(gpSettings->IsModified(), 1);
}

// The fax store on the table: ticked MSNs ring the port, unticked ones that
// rang no longer do, outgoing-only stays, at most the port's ten slots are
// written, and nothing ticked changes nothing.
TEST(AssistentFaxStore, UntickedStopRingingAndTheSlotsStayWithinThePort) {
  struct Case {
    const char* name;
    std::array<int8_t, 10> before;
    std::array<bool, 10> ticked;
    std::array<int8_t, 10> after;
  } const cases[] = {
      {"all ten ticked",
       {Ring(0), Ring(1), 0, 0, 0, 0, 0, 0, 0, 0},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {Ring(0), Ring(1), Ring(2), Ring(3), Ring(4), Ring(5), Ring(6), Ring(7), Ring(8), Ring(9)}},
      {"one unticked",
       {Out(0), 0, Ring(1), Ring(3), 0, 0, 0, 0, 0, 0},
       {0, 1, 0, 0, 1, 0, 0, 0, 0, 0},
       {Out(0), 0, Ring(1), Ring(4), 0, 0, 0, 0, 0, 0}},
      {"nothing ticked",
       {Ring(5), 0, Ring(1), 0, 0, 0, 0, 0, 0, 0},
       {},
       {Ring(5), 0, Ring(1), 0, 0, 0, 0, 0, 0, 0}},
      {"slots full",
       {Out(9), Ring(9), Ring(8), Ring(7), Ring(6), Ring(5), Ring(4), Ring(3), Ring(2), 0},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {Out(9), Ring(9), Ring(8), Ring(7), Ring(6), Ring(5), Ring(4), Ring(3), Ring(2), Ring(0)}},
  };
  for (const Case& c : cases) {
    CMsnTable table;
    for (int k = 0; k < 10; ++k) table.SetMsn(std::to_string(4700 + k), k);
    std::array<bool, 10> shown;
    shown.fill(true);
    for (int p : {0, 2}) {
      for (int s = 0; s < 10; ++s) table.SetAssign(p, s, c.before[static_cast<std::size_t>(s)]);
    }
    // The next port's slots, which an unbounded counter would reach.
    for (int s = 0; s < 10; ++s) table.SetAssign(1, s, Ring(9 - s));
    for (int p : {0, 2}) StoreFaxAssignment(table, p, shown, c.ticked);
    for (int s = 0; s < 10; ++s) {
      EXPECT_EQ(table.GetAssign(0, s), c.after[static_cast<std::size_t>(s)]) << c.name << ", slot " << s;
      EXPECT_EQ(table.GetAssign(1, s), Ring(9 - s)) << c.name << ", next port's slot " << s;
    }
    EXPECT_EQ(table.GetMsn(0), "4700") << "the MSN texts stay";
  }
}

// Through the fax step itself: unticking the MSN that rang the port removes
// it from the port.
TEST_F(AssistentTest, UntickingOnTheFaxStepRemovesTheMsnFromThePort) {
  OpenOfflineWithMsns();
  {
    auto msn = gpSettings->Msn();
    msn->m_Table.SetAssign(0, 0, Ring(0));
    msn->m_Table.SetAssign(0, 2, Ring(1));
  }
  gpSettings->m_CtrlGeneral.m_nGeraeteTyp[0] = kTelefax;
  StartWizard();
  Bar(BTN_OK_WEITER);
  Bar(BTN_OK_WEITER);
  Bar(BTN_OK_WEITER);
  ASSERT_EQ(Shown(), 3);
  auto* fax = StepAs<AssistentFax>(3);
  ASSERT_TRUE(fax->Box(1).isChecked());
  fax->Box(1).click();
  fax->Box(2).click();
  Shot("assistent_3_fax1");
  Bar(BTN_OK_WEITER);
  EXPECT_EQ(Shown(), 4);
  const CMsnTable table = Table();
  EXPECT_TRUE(table.IsRinging(0, 0));
  EXPECT_FALSE(table.IsRinging(0, 1)) << "unticked";
  EXPECT_TRUE(table.IsRinging(0, 2));
}

// First connection: the wizard opens; its MSN step starts the detection,
// the exchange's numbers land in the MSN table and in the edits, the probe
// forwarding is gone and the user's own forwarding is on the exchange again.
TEST_F(AssistentTest, MsnDetectionFillsTheTableAndKeepsTheUsersForwardings) {
  std::string error;
  const std::string own = ForwardingHex(0, "4711", "0179555");
  ASSERT_TRUE(sim_.Start(&error)) << error;
  ASSERT_EQ(sim_.Control("served 4711 4712 030999"), "OK");
  ASSERT_EQ(sim_.Control("set exch.forwardings " + own), "OK");
  // The device holds no MSN yet: the MSN step asks the exchange.
  ASSERT_EQ(sim_.Control("set cfg.msn " + std::string(500, '0')), "OK");
  Open(true, false);
  ASSERT_EQ(Current(), kSlotWizard) << "opened on the first connection";
  SettleOn([](const CRufUmleitung& d, int step) {
    return step == 1 ? HasTarget(d, "0179555") : ServedCount(d) >= 3;
  });
  std::string done;
  gProfile.GetStringHKLM("User", "Wizard", done);
  EXPECT_EQ(done, "Done");
  gpSettings->m_bWizardPending = 0;
  ASSERT_TRUE(Table().GetMsn(0).empty());

  auto* msn = RunMsnStep();
  ASSERT_NE(msn, nullptr);
  EXPECT_EQ(Shown(), 1);
  const CMsnTable table = Table();
  EXPECT_EQ(table.GetMsn(0), "4711");
  EXPECT_EQ(table.GetMsn(1), "4712");
  EXPECT_EQ(table.GetMsn(2), "030999");
  EXPECT_EQ(msn->Edit(0).text(), "4711");
  EXPECT_EQ(msn->Edit(2).text(), "030999");
  EXPECT_EQ(msn->LoadState(), 1);
  EXPECT_EQ(sim_.Control("get exch.forwardings"), "OK " + own) << "probe removed, own forwarding back";
  EXPECT_NE(gpBtnOkWeiter->GetState(), shell::KFlatButton::kDisabled) << "the wizard goes on";
  Shot("assistent_1_msn_detected");
}

// A probe the exchange refuses: the MSN table and the forwardings stay.
TEST_F(AssistentTest, FailedDetectionStepKeepsTheTableAndTheForwardings) {
  std::string error;
  const std::string own = ForwardingHex(0, "4712", "0301111");
  ASSERT_TRUE(sim_.Start(&error)) << error;
  ASSERT_EQ(sim_.Control("served 4711 4712"), "OK");
  ASSERT_EQ(sim_.Control("set exch.forwardings " + own), "OK");
  Open(true);
  ASSERT_EQ(Current(), kSlotOverview);
  std::array<uint8_t, CMsnTable::kBlockSize> before{};
  {
    auto msn = gpSettings->Msn();
    msn->m_Table.SetMsn("555", 0);
    msn->m_Table.SetMsn("556", 1);
    before = msn->m_Table.GetDeviceBlock();
  }
  // A configuration just made: the MSN step asks although MSN 1 is set.
  gpSettings->m_bWizardPending = 1;
  ASSERT_EQ(sim_.Control("fault status 88 5 1"), "OK");
  SettleOn([](const CRufUmleitung& d, int) { return HasTarget(d, "0301111"); });
  StartWizard();
  ASSERT_NE(RunMsnStep(), nullptr);
  EXPECT_EQ(Table().GetDeviceBlock(), before);
  EXPECT_EQ(StepAs<AssistentMsn>(1)->Edit(0).text(), "555");
  EXPECT_EQ(gpSettings->m_bWizardPending, 0) << "asked once";
  EXPECT_EQ(sim_.Control("get exch.forwardings"), "OK " + own);
}

}  // namespace
}  // namespace pages::testing
