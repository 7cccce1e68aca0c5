// The port pages: the summary lines and which items a terminal type
// disables, each sub-dialog storing only on "OK", the outgoing-MSN rules,
// the do-not-disturb window and the call-waiting option as the device's
// value reads.
#include "pages/dlg_anschluss.h"

#include <QTest>

#include "pages/anschluss_sub.h"
#include "pages_fixture.h"
#include "shell/design.h"
#include "shell/k_static.h"

namespace pages::testing {
namespace {

// Drives the port pages and their sub-dialogs and checks both sides of each edit: the summary line
// on the page and the value in the settings document. A test sets up the document, shows a port
// page, opens an item's sub-dialog with Open(), changes controls and ends it through the bar. "OK"
// writes to the document and refreshes the summary, "Zurück" drops the edit. Ports, items and MSNs
// are counted from 0 here, so port 0 is the page PAGE_ANSCHLUSS1.
class AnschlussTest : public PagesFixture {
 protected:
  DlgAnschluss* Port(int p) { return Page<DlgAnschluss>(PAGE_ANSCHLUSS1 + static_cast<unsigned>(p)); }
  CCtrlGeneralSection& Ctrl() { return settings_.m_CtrlGeneral; }
  CMsnTable& Table() { return settings_.Msn()->m_Table; }
  QString Value(int p, int item) { return Port(p)->Value(item).GetWindowText(); }
  // Shows the port's page and posts the message of the item's link, as a click on it would, then
  // pumps until the sub-dialog is open. A missing sub-dialog or one of another type gives a failed
  // expectation and null, so callers check the pointer before they use it.
  template <class T>
  T* Open(int p, int item) {
    Show(PAGE_ANSCHLUSS1 + static_cast<unsigned>(p));
    Port(p)->PostMessage(static_cast<unsigned>(DlgAnschluss::kFirstItemId + item), 1, 0);
    Pump();
    auto* sub = dynamic_cast<T*>(Port(p)->OpenSub());
    EXPECT_NE(sub, nullptr);
    return sub;
  }
};

TEST_F(AnschlussTest, TerminalLineOfTheTwoSocketPortIsCutAt36) {
  // 31 characters, within the limit of 36, so the line stays whole.
  EXPECT_EQ(TerminalLine("Anrufbeantworter", "Telefon"), "N: Anrufbeantworter, F: Telefon");
  const QString cut = TerminalLine(" Modem/EC/Terminal", QString::fromUtf8("Kein Endgerät"));
  // 36 characters are kept and "..." is added, which makes 39. The full text is 39 characters as
  // well, so the length alone does not show the cut; the endsWith check does.
  EXPECT_EQ(cut.size(), 39);
  EXPECT_TRUE(cut.endsWith("..."));
  EXPECT_EQ(cut.left(36), QString::fromUtf8("N:  Modem/EC/Terminal, F: Kein Endgerät").left(36));

  // The summary of port 2 is built from both terminal fields, so both are set before the page is
  // shown.
  Ctrl().m_nGeraeteTyp[1] = 1;
  Ctrl().m_nGeraeteTypN[1] = 0;
  Show(PAGE_ANSCHLUSS2);
  EXPECT_EQ(Value(1, 6), "N: Anrufbeantworter, F: Telefon");
  Render(Port(1), "anschluss2");
}

TEST_F(AnschlussTest, TerminalTypeDisablesTheItemsItForces) {
  struct Case {
    uint32_t type;
    std::vector<int> disabled;
  };
  // Type 5 switches off the items 4, 7, 9 and 11, type 1 the items 7 and 9. Types 0 and 6 leave
  // everything enabled, which also shows that items disabled by an earlier case come back.
  const Case cases[] = {{5, {4, 7, 9, 11}}, {1, {7, 9}}, {0, {}}, {6, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Ctrl().m_nGeraeteTyp[0] = c.type;
    // Going to the overview and back makes the port page show itself anew, and with that take over
    // the type just written to the document.
    Show(PAGE_UEBERSICHT);
    Show(PAGE_ANSCHLUSS1);
    for (int i = 0; i < DlgAnschluss::kItems; ++i) {
      const bool off = std::find(c.disabled.begin(), c.disabled.end(), i) != c.disabled.end();
      EXPECT_EQ(Port(0)->IsItemEnabled(i), !off) << i;
      EXPECT_EQ(Port(0)->Value(i).isEnabled(), !off) << i;
    }
  }
  // A disabled link does nothing when clicked.
  Ctrl().m_nGeraeteTyp[0] = 5;
  Show(PAGE_ANSCHLUSS1);
  shell::KWhiteButton& link = Port(0)->Link(7);
  // A mouse press on the link itself, not the posted message that Open() uses: the disabled link
  // is what has to hold the click back.
  shell::testing::Mouse(&link, shell::WM_LBUTTONDOWN, shell::testing::CentreOf(link));
  Pump();
  EXPECT_EQ(Port(0)->OpenSub(), nullptr);
  Render(Port(0), "anschluss1_doorline");
}

// A link wider than the value column's left edge pushes its value right.
TEST_F(AnschlussTest, NoValueStandsOverItsLink) {
  Table().SetMsn("4711", 0);
  Table().SetAssign(0, 0, 1);
  Show(PAGE_ANSCHLUSS1);
  for (int i = 0; i < DlgAnschluss::kItems; ++i) {
    EXPECT_FALSE(Port(0)->Value(i).geometry().intersects(Port(0)->Link(i).geometry())) << i;
  }
}

TEST_F(AnschlussTest, SummaryFindsTheOutgoingMsnInAnySlot) {
  Table().SetMsn("471", 0);
  Table().SetMsn("472", 1);
  Table().SetAssign(0, 0, Ring(0));
  // The outgoing MSN is put in slot 3 with empty slots before it, so a summary that looked at the
  // first slot alone would miss it.
  Table().SetAssign(0, 3, Out(1));
  Ctrl().m_nClir[0] = 1;
  Show(PAGE_ANSCHLUSS1);
  // Each ringing MSN is followed by a space, hence the one at the end. 472 is missing here because
  // it is assigned as outgoing only.
  EXPECT_EQ(Value(0, 0), "471 ");
  EXPECT_EQ(Value(0, 1), QString::fromUtf8("472 / Rufn. unterdrücken"));
  // With both slots empty the port has no outgoing MSN left, and the summary falls back to
  // "Automatisch".
  Table().SetAssign(0, 3, 0);
  Table().SetAssign(0, 0, 0);
  Show(PAGE_UEBERSICHT);
  Show(PAGE_ANSCHLUSS1);
  EXPECT_EQ(Value(0, 1), "Automatisch");
}

TEST_F(AnschlussTest, EditThenZurueckChangesNothingThenOkStoresAndMarksModified) {
  auto* name = Open<AnschlussBezeichnung>(0, 2);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(Port(0)->IsSubDialogShown());
  Render(name, "anschluss_bezeichnung");
  QTest::keyClicks(&name->Name(), "Flur");
  // The cancel button appears once something has been typed.
  EXPECT_TRUE(gpBtnAbbrechen->IsShown());
  Bar(BTN_ZURUECK);
  // Qt does not run deferred deletions while events are merely processed from within a function,
  // so they are sent explicitly before the test looks for the closed sub-dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Port(0)->OpenSub(), nullptr);
  EXPECT_FALSE(Port(0)->IsSubDialogShown());
  EXPECT_EQ(settings_.m_General.m_strIntGvName[0], "");
  EXPECT_EQ(settings_.IsModified(), 0);

  name = Open<AnschlussBezeichnung>(0, 2);
  QTest::keyClicks(&name->Name(), "Flur");
  Bar(BTN_OK);
  EXPECT_EQ(settings_.m_General.m_strIntGvName[0], "Flur");
  EXPECT_EQ(settings_.IsModified(), 1);
  EXPECT_EQ(Value(0, 2), "Flur");
  // The summary's links are visible again once the sub-dialog has closed.
  EXPECT_TRUE(Port(0)->Link(0).isVisible());
}

// The document holds the name as the device and the files do (Windows-1252);
// the controls show it as typed.
TEST_F(AnschlussTest, NameWithUmlautsIsStoredInTheDocumentsEncoding) {
  auto* name = Open<AnschlussBezeichnung>(1, 2);
  ASSERT_NE(name, nullptr);
  // Typed: the first key, then the rest as a dead-key input would give it.
  QTest::keyClicks(&name->Name(), "B");
  name->Name().insert(QString::fromUtf8("üro Süd"));
  Bar(BTN_OK);
  // 0xFC is "ü" in Windows-1252. The literal is split before "d" because d is a hex digit and
  // would otherwise be read as part of the escape \xFC.
  EXPECT_EQ(settings_.m_General.m_strIntGvName[1],
            "B\xFCro S\xFC"
            "d");
  EXPECT_EQ(Value(1, 2), QString::fromUtf8("Büro Süd"));
  name = Open<AnschlussBezeichnung>(1, 2);
  EXPECT_EQ(name->Name().text(), QString::fromUtf8("Büro Süd"));
}

TEST_F(AnschlussTest, ZurueckOnTheSummaryReturnsToTheOverview) {
  Show(PAGE_ANSCHLUSS1);
  // With no sub-dialog open, "Zurück" applies to the port page itself, which asks for the overview
  // and hides.
  Bar(BTN_ZURUECK);
  EXPECT_TRUE(Posted("UM_REQUEST(1030, 0)"));
  EXPECT_FALSE(Port(0)->IsVisibleFlag());
}

TEST_F(AnschlussTest, CallWaitingFollowsTheDevicesValue) {
  // 0 allows call waiting; any other value the device sends does not.
  const std::pair<uint32_t, int> cases[] = {{0, 1}, {1, 0}, {5, 0}};
  for (auto [stored, radio] : cases) {
    // Type 0 leaves item 7 enabled; types 1 and 5, for example, would block the sub-dialog this
    // loop opens.
    Ctrl().m_nGeraeteTyp[0] = 0;
    Ctrl().m_nCallWaitingTone[0] = stored;
    auto* option = Open<AnschlussOption>(0, 7);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->RadioIndex(), radio) << stored;
    EXPECT_EQ(option->Second().isChecked(), radio == 1) << stored;
    EXPECT_EQ(Value(0, 7), stored == 0 ? "Ja" : "Nein");
    Bar(BTN_ZURUECK);
  }
  // The last round left 5 in the document. Choosing the first radio and "OK" replaces it with 1,
  // so any odd value from the device ends up as the plain "not allowed".
  auto* option = Open<AnschlussOption>(0, 7);
  option->First().click();
  Bar(BTN_OK);
  EXPECT_EQ(Ctrl().m_nCallWaitingTone[0], 1u);
}

TEST_F(AnschlussTest, DoNotDisturbWindowAndItsSummary) {
  // 0 means the port does not ring at all, which the do-not-disturb item shows as "Ja". The dialog
  // presents it as a window over the whole day.
  settings_.m_Controller.m_bRingAllowed[0] = 0;
  Show(PAGE_ANSCHLUSS1);
  EXPECT_EQ(Value(0, 11), "Ja");
  auto* option = Open<AnschlussOption>(0, 11);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->RadioIndex(), 1);  // not allowed at all: 00:00 to 23:59
  EXPECT_EQ(option->End().time(), QTime(23, 59));
  Render(option, "anschluss_ruhe");
  option->Start().setTime(QTime(22, 0));
  // The end lies before the start, so the window runs over midnight. It is kept as entered, and
  // storing a window sets the ring flag back to 1.
  option->End().setTime(QTime(6, 30));
  Bar(BTN_OK);
  EXPECT_EQ(settings_.m_Controller.m_bRingAllowed[0], 1);
  EXPECT_EQ(Value(0, 11), "22:00 - 06:30");
  option = Open<AnschlussOption>(0, 11);
  option->First().click();
  Bar(BTN_OK);
  EXPECT_EQ(Value(0, 11), "Nein");
}

TEST_F(AnschlussTest, OutgoingMsnChoices) {
  Table().SetMsn("471", 0);
  Table().SetMsn("472", 1);
  Table().SetAssign(0, 0, Ring(0));
  Table().SetAssign(0, 1, Ring(1));
  auto* out = Open<AnschlussMsnAbgang>(0, 1);
  ASSERT_NE(out, nullptr);
  // "Automatisch" plus the two MSNs: entry k stands for MSN k - 1, so entry 2 is 472.
  ASSERT_EQ(out->Combo().count(), 3);
  EXPECT_EQ(out->Combo().itemText(0), "Automatisch");
  EXPECT_EQ(out->Combo().currentText(), "471");
  Render(out, "anschluss_gehend");
  // An MSN that rings the port becomes its outgoing MSN, still ringing.
  out->Combo().setCurrentIndex(2);
  // Setting the index from code does not emit activated(), which Qt sends for a user's choice, so
  // the test emits it itself.
  emit out->Combo().activated(2);
  Bar(BTN_OK);
  // The outgoing MSN is the one in the first slot, so choosing 472 swaps the two: slot 0 goes from
  // Ring(0) to Ring(1), and slot 1 takes Ring(0).
  EXPECT_EQ(Table().GetAssign(0, 0), Ring(1));
  EXPECT_EQ(Table().GetAssign(0, 1), Ring(0));

  // One that does not ring the port (port 2) is outgoing only.
  out = Open<AnschlussMsnAbgang>(1, 1);
  out->Combo().setCurrentIndex(1);
  emit out->Combo().activated(1);
  out->Suppress().click();
  Bar(BTN_OK);
  EXPECT_EQ(Table().GetAssign(1, 0), Out(0));
  EXPECT_EQ(Ctrl().m_nClir[1], 1u);
  // 255 switches off ringing on every MSN, 0 switches it on. With an MSN assigned as outgoing
  // only, the port no longer rings on all.
  EXPECT_EQ(Ctrl().m_nRingOnAllMsn[1], 255u);

  // "Automatisch" with nothing ringing: the port rings on every MSN.
  out = Open<AnschlussMsnAbgang>(1, 1);
  out->Combo().setCurrentIndex(0);
  emit out->Combo().activated(0);
  Bar(BTN_OK);
  EXPECT_EQ(Table().GetAssign(1, 0), 0);
  EXPECT_EQ(Ctrl().m_nRingOnAllMsn[1], 0u);
}

TEST_F(AnschlussTest, IncomingBoxesKeepTheOutgoingMsnWhenAllAreUnticked) {
  Table().SetMsn("471", 0);
  Table().SetMsn("472", 1);
  Table().SetAssign(0, 0, Out(1));
  Table().SetAssign(0, 1, Ring(0));
  auto* in = Open<AnschlussMsnEingang>(0, 0);
  ASSERT_NE(in, nullptr);
  EXPECT_TRUE(in->Box(0).isChecked());
  EXPECT_FALSE(in->Box(2).isVisible());  // above the highest MSN
  Render(in, "anschluss_kommend");
  // Unticking the last ringing MSN clears its slot but leaves Out(1) in slot 0. The port then has
  // an assignment and so does not fall back to ringing on every MSN: the flag reads 255, not 0.
  in->Box(0).click();
  Bar(BTN_OK);
  EXPECT_EQ(Table().GetAssign(0, 0), Out(1));
  EXPECT_EQ(Table().GetAssign(0, 1), 0);
  EXPECT_EQ(Ctrl().m_nRingOnAllMsn[0], 255u);
  EXPECT_EQ(Value(0, 1), QString::fromUtf8("472 / Rufn. übermitteln"));
}

TEST_F(AnschlussTest, TerminalTypeStoresThroughTheCoreRule) {
  auto* t = Open<DlgEndgeraetU>(1, 6);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->Main(0).isVisible());
  EXPECT_TRUE(t->Second(0).isVisible());
  EXPECT_FALSE(t->Second(3).isVisible());
  Render(t, "anschluss_endgeraet");
  // The index of the radio button is the stored type: Main(2) gives 2 in the first field and
  // Second(6) gives 6 in the second.
  t->Main(2).click();
  t->Second(6).click();
  Bar(BTN_OK);
  EXPECT_EQ(Ctrl().m_nGeraeteTyp[1], 2u);
  EXPECT_EQ(Ctrl().m_nGeraeteTypN[1], 6u);
  EXPECT_EQ(Ctrl().m_nCallWaitingTone[1], 1u);  // forced by the fax type
  // The forced call-waiting value can't be edited, so its item is disabled on the summary as soon
  // as the type is stored.
  EXPECT_FALSE(Port(1)->IsItemEnabled(7));
}

// Each terminal row sits between two of the panel's white lines: no line
// runs under a label or a radio button.
TEST_F(AnschlussTest, TerminalRowsSitBetweenThePanelLines) {
  auto* t = Open<DlgEndgeraetU>(1, 6);
  ASSERT_NE(t, nullptr);
  std::vector<int> lines;
  // Line i lies at the panel's top plus i + 1 row heights. The panel has no line for i = 1, so
  // that position is left out.
  for (int i = 0; i <= 9; ++i)
    if (i != 1) lines.push_back(gDesign.m_nPanelTop + CDesign::kRowHeight * (i + 1));
  for (int r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    for (QWidget* w : {static_cast<QWidget*>(t->findChild<shell::KStatic*>(QString::number(1104 + r))),
                       static_cast<QWidget*>(&t->Main(r)), static_cast<QWidget*>(&t->Second(r))}) {
      ASSERT_NE(w, nullptr);
      // A line counts as crossing when its y is from the control's top to its bottom, both
      // included. Hidden radio buttons are measured as well, since they have a geometry too.
      for (int y : lines) EXPECT_FALSE(y >= w->geometry().top() && y <= w->geometry().bottom()) << y;
    }
  }
}

}  // namespace
}  // namespace pages::testing
