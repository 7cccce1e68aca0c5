// The pages' hooks as the program connects them, through the real main
// dialog: the more-features page reaches the third page set offline; online
// against quarn-sim the call-through page opens only after the controller
// read ran as a command, the monthly summary reads the device's charge score
// unless a command runs, and the call-through PIN typed on the page goes to
// the device at the next save.
#include "pages/program_hooks.h"

#include <configdata/caller_list.h>
#include <configdata/charge_list.h>
#include <devicelink/device_link.h>

#include "main_dialog_fixture.h"
#include "pages/dlg_anruferliste.h"
#include "pages/dlg_gespraechsdaten.h"
#include "pages/dlg_kurzwahlen.h"
#include "pages/dlg_sicherheit.h"
#include "pages/dlg_software.h"
#include "pages/dlg_weitere.h"
#include "shell/k_controls.h"

namespace pages::testing {
namespace {

constexpr int kSlotWeitere = static_cast<int>(PAGE_WEITERE - PAGE_FIRST);

class ProgramHooksTest : public MainDialogFixture {
 protected:
  // The more-features page with its item list (online after the external
  // permissions it asks for on its first show).
  DlgWeitere* ShowWeitere() {
    Post(UM_REQUEST, PAGE_WEITERE, 0);
    RunArmedCommand();
    EXPECT_TRUE(WaitFor([&] { return Idle() && Current() == kSlotWeitere; }));
    Pump();
    return dynamic_cast<DlgWeitere*>(Page(kSlotWeitere));
  }
  static void Link(QWidget* page, unsigned link) {
    shell::PostToWindow(page, link, 1, 0);
    Pump();
  }
  static void Item(DlgWeitere* page, int item) {
    Link(page, DlgWeitere::kFirstLink + static_cast<unsigned>(item));
  }
  static DlgSicherheit* CallThrough(DlgWeitere* page) {
    auto* dlg = dynamic_cast<DlgSicherheit*>(page->SubDialog());
    return dlg != nullptr && dlg->IsVisibleFlag() ? dlg : nullptr;
  }
  static QString CallerText(DlgSicherheit* dlg) {
    return Control<shell::KEdit>(dlg, DlgSicherheit::kCallerId)->text();
  }
};

TEST_F(ProgramHooksTest, OfflineTheMoreFeaturesPageOpensTheThirdPageSet) {
  // A caller recorded before: the page counts the application's list.
  Open(false, [&] {
    ASSERT_TRUE(app_.GetCallDatabase()->AddRecord(CCallRecord(1767261600, 0, "4711", "0301234", 0)));
  });
  DlgWeitere* page = ShowWeitere();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Summary(DlgWeitere::kCallerList).GetWindowText(), "1 Eintrag");
  struct Case {
    int item;
    std::function<bool(QWidget*)> is;
  } cases[] = {
      {DlgWeitere::kSpeedDial, [](QWidget* w) { return dynamic_cast<DlgKurzwahlen*>(w) != nullptr; }},
      {DlgWeitere::kSoftware, [](QWidget* w) { return dynamic_cast<DlgSoftware*>(w) != nullptr; }},
      {DlgWeitere::kCallerList, [](QWidget* w) { return dynamic_cast<DlgAnruferliste*>(w) != nullptr; }},
      {DlgWeitere::kCallData, [](QWidget* w) { return dynamic_cast<DlgGespraechsdaten*>(w) != nullptr; }},
  };
  for (const Case& c : cases) {
    Item(page, c.item);
    QWidget* sub = page->SubDialog();
    ASSERT_NE(sub, nullptr) << c.item;
    EXPECT_TRUE(c.is(sub)) << c.item;
    EXPECT_TRUE(sub->isVisible()) << c.item;
    Link(page, PAGE_WEITERE);  // back to the item list
    EXPECT_EQ(page->SubDialog(), nullptr) << c.item;
  }
  // Offline call-through opens at once on the document's values.
  gpSettings->m_Controller.SetCallThrough("4711", "0171");
  Item(page, DlgWeitere::kCallThrough);
  DlgSicherheit* ct = CallThrough(page);
  ASSERT_NE(ct, nullptr);
  EXPECT_EQ(CallerText(ct), "0171");
  EXPECT_FALSE(dlg_->IsBusy());
}

// While the read waits for a silent device, it is a command: the progress
// page is shown, the call-through page is not, and the monthly summary does
// not read beside it. Once the device answers, the page shows its values.
TEST_F(ProgramHooksTest, OnlineCallThroughOpensAfterTheControllerReadCommand) {
  Open(true);
  DlgWeitere* page = ShowWeitere();
  ASSERT_NE(page, nullptr);
  CConfigSettings& doc = *gpSettings;
  doc.m_bDataLoaded = 0;  // the read sends nothing over a complete configuration
  doc.m_Controller.SetCallThrough("999", "888");

  ASSERT_EQ(sim_.Control("fault silent on").rfind("OK", 0), 0u);
  Item(page, DlgWeitere::kCallThrough);
  ASSERT_TRUE(
      WaitFor([&] { return Current() == shell::Eingabe::kSlotProgress && dlg_->GetMenu().IsLocked(); }));
  EXPECT_TRUE(dlg_->IsBusy());
  EXPECT_EQ(CallThrough(page), nullptr);
  {
    DlgStatistik summary(dlg_.get());
    summary.OnInitDialog();
    EXPECT_FALSE(summary.ReadDevice()) << "refused while a command runs";
  }
  // A second command meanwhile is refused (a file dialog would fail the test).
  Post(UM_REQUEST, UM_REQUEST, CMD_SAVE_FILE);
  RunArmedCommand();
  ASSERT_EQ(sim_.Control("fault silent off").rfind("OK", 0), 0u);
  ASSERT_TRUE(WaitFor([&] {
    Pump();
    return Idle() && CallThrough(page) != nullptr;
  }));
  EXPECT_EQ(Current(), kSlotWeitere);
  EXPECT_FALSE(dlg_->GetMenu().IsLocked());

  // Now answered: what the device holds replaces the document's values.
  Link(page, BTN_ZURUECK);
  ASSERT_EQ(page->SubDialog(), nullptr);
  doc.m_bDataLoaded = 0;
  doc.m_Controller.SetCallThrough("999", "888");
  const long requests = sim_.Counter("requests");
  Item(page, DlgWeitere::kCallThrough);
  ASSERT_TRUE(WaitFor([&] {
    Pump();
    return Idle() && CallThrough(page) != nullptr;
  }));
  EXPECT_EQ(sim_.Counter("requests"), requests + 3) << "ring lock, misc, ISDN misc";
  EXPECT_NE(CallerText(CallThrough(page)), "888");
  EXPECT_NE(doc.m_Controller.GetCallThroughMsn(), "999");
}

TEST_F(ProgramHooksTest, MonthlySummaryReadsTheDevicesChargeScore) {
  Open(true);
  ASSERT_EQ(sim_.Control("charge 0 0301234 7 60").rfind("OK", 0), 0u);
  DlgWeitere* page = ShowWeitere();
  ASSERT_NE(page, nullptr);
  Item(page, DlgWeitere::kCallData);
  auto* hub = dynamic_cast<DlgGespraechsdaten*>(page->SubDialog());
  ASSERT_NE(hub, nullptr);
  Link(hub, DlgGespraechsdaten::kFirstLink);
  auto* summary = dynamic_cast<DlgStatistik*>(hub->SubDialog());
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->ReadDevice());
  const std::string answer = sim_.Control("get cfg.score");
  ASSERT_EQ(answer.rfind("OK ", 0), 0u) << answer;
  const QByteArray device = QByteArray::fromHex(QByteArray::fromStdString(answer.substr(3)));
  ASSERT_GE(device.size(), 227);
  const auto block = app_.GetChargeList()->GetScoreBlock();
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block.data()), 227), device.left(227));
}

TEST_F(ProgramHooksTest, CallThroughPinGoesToTheDeviceAtTheNextSave) {
  Open(true);
  CConfigSettings& doc = *gpSettings;
  doc.Msn()->m_Table.SetMsn("4799", 9);  // rings no port: offered for call-through
  DlgWeitere* page = ShowWeitere();
  ASSERT_NE(page, nullptr);
  Item(page, DlgWeitere::kCallThrough);
  ASSERT_TRUE(WaitFor([&] {
    Pump();
    return Idle() && CallThrough(page) != nullptr;
  }));
  DlgSicherheit* ct = CallThrough(page);
  Control<shell::KCheckButton>(ct, DlgSicherheit::kActiveId)->click();
  for (int id : {DlgSicherheit::kPinId, DlgSicherheit::kRepeatId}) {
    auto* edit = Control<shell::KEdit>(ct, id);
    edit->setFocus();
    QTest::keyClicks(edit, "2468");
  }
  auto* combo = Control<shell::KComboBox>(ct, DlgSicherheit::kMsnId);
  combo->setCurrentIndex(combo->findText("4799"));
  emit combo->activated(combo->currentIndex());
  Link(page, BTN_OK);
  ASSERT_EQ(page->SubDialog(), nullptr) << "stored";
  EXPECT_EQ(app_.GetDeviceLink()->GetStoredPin(), "2468") << "the device object holds it";

  // Asked for call-through only is what the page always stores; without it
  // the device keeps the PIN the save sent.
  ASSERT_EQ(doc.m_bPinOnlyCallThrough, 1);
  doc.m_bPinOnlyCallThrough = 0;
  Post(UM_REQUEST, UM_REQUEST, CMD_SAVE_DEVICE);
  RunArmedCommand();
  ASSERT_TRUE(WaitFor([&] { return Idle() && Current() != shell::Eingabe::kSlotProgress; }));
  EXPECT_EQ(doc.m_bCallThroughChanged, 0) << "sent";
  const std::string pin = sim_.Control("get cfg.pin");
  EXPECT_EQ(pin, "OK " + QByteArray("2468").toHex().toStdString());
}

}  // namespace
}  // namespace pages::testing
