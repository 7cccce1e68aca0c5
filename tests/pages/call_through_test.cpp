// The call-through page: the PIN rule on "OK" and on Enter, the PIN shown
// only as its mask once stored, the MSN chosen by its exact digits, and a
// page left by "Zurück" that stores nothing.
#include <QTest>

#include "pages/dlg_sicherheit.h"
#include "pages_ii_fixture.h"

namespace pages::testing {
namespace {

using shell::KCheckButton;
using shell::KComboBox;
using shell::KEdit;

// Each test fills settings_, opens a page on it, drives the controls as a user would, and then
// reads the outcome from settings_, from the PINs sent to the device and from the host's message
// trace.
class CallThroughTest : public PagesIIFixture {
 protected:
  CallThroughTest() {
    CMsnTable& msns = settings_.Msn()->m_Table;
    // 471 is a prefix of 4711 and comes before it in the table, so a lookup matching only leading
    // digits would pick the wrong entry.
    msns.SetMsn("471", 0);
    msns.SetMsn("4711", 1);
    msns.SetMsn("472", 2);
    // The last argument counts from one: 3 names the MSN at index 2.
    msns.SetAssign(0, 0, 3);  // MSN 2 (472) rings port 1: not offered
    settings_.m_Controller.ClearCallThroughCaller();
    DlgSicherheit::SetPinSink([this](const std::string& pin) { device_pins_.push_back(pin); });
  }
  // The sink is static and its lambda captures this fixture, so it must be replaced before the
  // fixture dies or a later page would call into a dead object.
  ~CallThroughTest() override { DlgSicherheit::SetPinSink({}); }

  // OnInitDialog takes the stored values into the controls, so a test must set up settings_ before
  // calling this.
  DlgSicherheit* Open() {
    auto* dlg = new DlgSicherheit(Host());
    dlg->OnInitDialog();
    dlg->MoveWindow(Host()->rect());
    dlg->ShowWindow(true);
    return dlg;
  }
  // Controls carry their decimal id as object name. An unknown id or a wrong type T gives null,
  // which the callers here dereference unchecked.
  template <class T>
  static T* Control(QWidget* dlg, int id) {
    return dlg->findChild<T*>(QString::number(id));
  }
  static void Type(QWidget* dlg, int id, const QString& text) {
    auto* edit = Control<KEdit>(dlg, id);
    edit->setFocus();
    // With the old text selected the keys replace it: typing 1234 over 12 gives 1234, not 121234.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  static void Activate(QWidget* dlg, const QString& pin, const QString& msn) {
    // The click toggles the box, so this helper suits only a page that opened inactive.
    Control<KCheckButton>(dlg, DlgSicherheit::kActiveId)->click();
    Type(dlg, DlgSicherheit::kPinId, pin);
    Type(dlg, DlgSicherheit::kRepeatId, pin);
    auto* combo = Control<KComboBox>(dlg, DlgSicherheit::kMsnId);
    combo->setCurrentIndex(combo->findText(msn));
    // Qt does not emit activated for a selection made in code, so the signal a user's choice would
    // send is raised by hand.
    emit combo->activated(combo->currentIndex());
  }

  // A bar button as the more-features page hands it on to its sub-dialog.
  static void Press(QWidget* dlg, unsigned message) {
    // A posted message is handled only once the event loop runs, hence the Pump before any
    // expectation.
    shell::PostToWindow(dlg, message, 1, 0);
    Pump();
  }

  std::vector<std::string> device_pins_;
};

TEST_F(CallThroughTest, TwoDigitPinIsRefusedOnEnterAsOnOk) {
  auto* dlg = Open();
  Activate(dlg, "12", "4711");
  EXPECT_EQ(gpBtnOk->GetState(), shell::KFlatButton::kDisabled);
  QTest::keyClick(Control<KEdit>(dlg, DlgSicherheit::kRepeatId), Qt::Key_Return);
  Pump();
  // Posting the message bypasses the disabled button, so the page itself has to refuse the short
  // PIN.
  Press(dlg, BTN_OK);
  EXPECT_TRUE(dlg->IsVisibleFlag());
  EXPECT_TRUE(device_pins_.empty());
  EXPECT_EQ(settings_.m_General.GetCallThroughPin(), "");
  EXPECT_TRUE(settings_.m_Controller.IsCallThroughCallerEmpty());
  EXPECT_EQ(settings_.IsModified(), 0);

  Type(dlg, DlgSicherheit::kPinId, "1234");
  Type(dlg, DlgSicherheit::kRepeatId, "1234");
  EXPECT_EQ(gpBtnOk->GetState(), shell::KFlatButton::kNormal);
  QTest::keyClick(Control<KEdit>(dlg, DlgSicherheit::kRepeatId), Qt::Key_Return);
  Pump();
  EXPECT_FALSE(dlg->IsVisibleFlag());
  EXPECT_EQ(device_pins_, std::vector<std::string>{"1234"});
  EXPECT_EQ(settings_.m_General.GetCallThroughPin(), "1234");
  EXPECT_EQ(settings_.m_Controller.GetCallThroughMsn(), "4711");
  EXPECT_FALSE(settings_.m_Controller.IsCallThroughCallerEmpty());
  // Active without a caller number is a state of its own: the caller reads as an empty string, yet
  // IsCallThroughCallerEmpty is false.
  EXPECT_EQ(settings_.m_Controller.GetCallThroughCaller(), "");
  EXPECT_EQ(settings_.m_bCallThroughChanged, 1);
  EXPECT_EQ(settings_.m_bPinOnlyCallThrough, 1);
  EXPECT_EQ(settings_.IsModified(), 1);
  EXPECT_TRUE(HostTraceHas("UM_OPTION_RESULT(251, 1054)"));
}

TEST_F(CallThroughTest, StoredPinComesBackAsMaskAndIsKept) {
  settings_.m_General.SetCallThroughPin("8642");
  settings_.m_bCallThroughChanged = 1;
  settings_.m_Controller.SetCallThrough("4711", "0171");
  auto* dlg = Open();
  for (int id : {DlgSicherheit::kPinId, DlgSicherheit::kRepeatId}) {
    // text() returns the real content even in password mode, so the asterisks are what the field
    // holds and the PIN itself never reaches it.
    EXPECT_EQ(Control<KEdit>(dlg, id)->text(), "****");
    EXPECT_EQ(Control<KEdit>(dlg, id)->echoMode(), QLineEdit::Password);
  }
  EXPECT_TRUE(Control<KCheckButton>(dlg, DlgSicherheit::kActiveId)->isChecked());
  EXPECT_EQ(Control<KEdit>(dlg, DlgSicherheit::kCallerId)->text(), "0171");
  Press(dlg, BTN_OK);
  EXPECT_FALSE(dlg->IsVisibleFlag());
  EXPECT_EQ(settings_.m_General.GetCallThroughPin(), "8642");
  // Confirming the untouched mask must neither store the asterisks as a PIN nor send anything to
  // the device.
  EXPECT_TRUE(device_pins_.empty());
}

TEST_F(CallThroughTest, MsnIsSelectedByItsExactDigits) {
  // 47 begins every MSN in the table but equals none, so it falls back to the first entry, as an
  // empty number does.
  for (auto [stored, shown] :
       {std::pair{"4711", "4711"}, {"471", "471"}, {"47", "Keine Msn"}, {"", "Keine Msn"}}) {
    settings_.m_Controller.SetCallThrough(stored, "");
    auto* dlg = Open();
    auto* combo = Control<KComboBox>(dlg, DlgSicherheit::kMsnId);
    EXPECT_EQ(combo->currentText(), shown) << stored;
    EXPECT_EQ(combo->findText("472"), -1);  // rings a port
    EXPECT_EQ(combo->itemText(0), "Keine Msn");
    delete dlg;
  }
}

TEST_F(CallThroughTest, DeactivatingClearsTheCaller) {
  settings_.m_Controller.SetCallThrough("4711", "0171");
  auto* dlg = Open();
  // The stored caller made the page open active, so this click switches it off.
  Control<KCheckButton>(dlg, DlgSicherheit::kActiveId)->click();
  Press(dlg, BTN_OK);
  EXPECT_FALSE(dlg->IsVisibleFlag());
  EXPECT_TRUE(settings_.m_Controller.IsCallThroughCallerEmpty());
  EXPECT_EQ(settings_.m_Controller.GetCallThroughMsn(), "4711");
  EXPECT_EQ(settings_.IsModified(), 1);
}

TEST_F(CallThroughTest, ZurueckKeepsNothingOfTheEdit) {
  auto* dlg = Open();
  Activate(dlg, "1234", "471");
  Type(dlg, DlgSicherheit::kCallerId, "01a71");
  // The field drops the letter while typing: 01a71 becomes 0171.
  EXPECT_EQ(Control<KEdit>(dlg, DlgSicherheit::kCallerId)->text(), "0171");
  Press(dlg, BTN_ABBRECHEN);
  EXPECT_FALSE(dlg->IsVisibleFlag());
  EXPECT_TRUE(HostTraceHas("UM_OPTION_RESULT(207, 1059)"));
  EXPECT_TRUE(settings_.m_Controller.IsCallThroughCallerEmpty());
  EXPECT_EQ(settings_.m_General.GetCallThroughPin(), "");
  EXPECT_EQ(settings_.m_bCallThroughChanged, 0);
  EXPECT_EQ(settings_.IsModified(), 0);
  EXPECT_TRUE(device_pins_.empty());
}

TEST_F(CallThroughTest, RendersForALook) {
  settings_.m_Controller.SetCallThrough("4711", "0171");
  Render(Open(), "call_through");
}

}  // namespace
}  // namespace pages::testing
