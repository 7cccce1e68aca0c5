// The progress, message, option and welcome panels.
#include <configdata/config_settings.h>
#include <gtest/gtest.h>
#include <resources/resources.h>

#include <QMetaObject>
#include <QTest>
#include <chrono>

#include "shell/dlg_meldung.h"
#include "shell/dlg_option.h"
#include "shell/dlg_progress.h"
#include "shell/dlg_willkommen.h"
#include "widgets_fixture.h"

namespace shell::testing {
namespace {

using std::chrono::milliseconds;
using PanelTest = ShellFixture;

TEST_F(PanelTest, StepNeverReachesAHundred) {
  DlgProgress& p = *container_->GetProgress();
  container_->ShowPage(PAGE_PROGRESS);
  // Worked through: 90 plus 5 gives 95, the next step of 5 moves by one to 96, and at 99 a step
  // changes nothing. A step alone therefore cannot bring on what happens at 100.
  p.SetPos(90);
  EXPECT_EQ(p.Step(5), 95);
  EXPECT_EQ(p.Step(5), 96) << "from 95 on by one";
  p.SetPos(99);
  EXPECT_EQ(p.Step(1), 99);
  EXPECT_EQ(p.GetPos(), 99);
  EXPECT_TRUE(p.isVisible());
}

TEST_F(PanelTest, HundredLeavesFirmwareAndMusicOnHoldShown) {
  DlgProgress& p = *container_->GetProgress();
  for (int mode : {11, 12}) {
    // Automatic hiding is switched on in both rounds, so the panel staying visible at 100 is due
    // to the mode. The position -1 then hides it, which is why each round shows the page again.
    p.SetAutoHide(true);
    container_->ShowPage(PAGE_PROGRESS);
    p.SetMode(mode);
    p.SetPos(100);
    EXPECT_TRUE(p.isVisible()) << mode;
    p.SetPos(-1);
    EXPECT_FALSE(p.isVisible()) << mode;
  }
}

TEST_F(PanelTest, ProgressModesSetTheirTexts) {
  if (!res::HasString(21050)) GTEST_SKIP() << "the string table has not landed yet";
  DlgProgress& p = *container_->GetProgress();
  p.SetMode(10);
  EXPECT_EQ(p.Heading().GetWindowText(), "Automatische MSN-Ermittlung");
  EXPECT_EQ(p.Title().GetWindowText(), "Bitte warten Sie auf das Ende des Prozesses!");
  EXPECT_EQ(p.Text().GetWindowText(), "Der Prozeß der MSN-Ermittlung dauert ca. eine Minute.");
  p.SetMode(4);
  EXPECT_TRUE(p.Text().GetWindowText().isEmpty());
  // Mode 7 is entered straight from mode 4, without a fresh panel, so the text checked next is one
  // left by an earlier mode.
  p.SetMode(7);
  EXPECT_EQ(p.Heading().GetWindowText(), res::String(21074)) << "mode 7 keeps the texts";
}

TEST_F(PanelTest, MessageTypesAnswerWithTheirReturnPage) {
  struct Case {
    int type;
    int return_page;
    int answer;
    int panel_height;
  };
  // "Unchanged" keeps the previous type's return page and height.
  DlgMeldung m(nullptr, 0);
  const int initial = m.GetPanel().height();
  // The order of the cases matters, as one panel runs through them all. Type 5 expects the height
  // 165 because type 8 set it just before, and type 10 expects 239 from type 9. Type 3 is the one
  // case with an answer other than 1040.
  for (const Case& c : {Case{1, 1040, 1040, 224}, Case{2, 21046, 1040, 224}, Case{3, 21046, 8, 224},
                        Case{4, 21020, 1040, 224}, Case{8, 1030, 1040, 165}, Case{5, 21020, 1040, 165},
                        Case{9, 21020, 1040, 239}, Case{10, 1030, 1040, 239}}) {
    m.SetMessage(c.type);
    EXPECT_EQ(m.GetReturnPage(), c.return_page) << c.type;
    EXPECT_EQ(m.GetAnswer(), c.answer) << c.type;
    EXPECT_EQ(m.GetPanel().height(), c.panel_height) << c.type;
  }
  EXPECT_NE(initial, 0);
}

TEST_F(PanelTest, MessageTextsAsQuoted) {
  if (!res::HasString(21059) || !res::HasString(21021)) GTEST_SKIP() << "the string table has not landed yet";
  DlgMeldung m(nullptr, 1);
  // The type given to the constructor sets the text by itself, with no call of SetMessage.
  EXPECT_TRUE(m.GetText().startsWith("Die Vebindung zu der Tk-Anlage konnte nicht hergestellt werden."));
  m.SetMessage(4);
  EXPECT_EQ(m.GetTitle(), "Alle Anrufweiterschaltungen in der Tk-Anlage deaktvieren?");
  // The panel has no parent here and still changes the page text, so it does not find that text
  // through its parent.
  EXPECT_EQ(info_->GetTextId(), 20197) << "types 4 and 5 set the page text";
}

TEST_F(PanelTest, MessagePanelReportsTheButtonToItsParent) {
  TestPage* owner = Page(PAGE_WEITERE);
  // The owner page is the Qt parent and deletes the panel.
  auto* m = new DlgMeldung(owner, 3);
  m->ShowWindow(true);
  EXPECT_TRUE(gpBtnZurueck->IsShown()) << "the factory-reset question offers Zurück";
  m->PostMessage(BTN_ZURUECK, 0, 0);  // Escape on the panel
  Pump();
  EXPECT_FALSE(m->isVisible());
  // Showing the panel may have left earlier entries, so just the last one is compared. It carries
  // the return page 1030 and the pressed button 1056, sent to the page named 1037.
  EXPECT_EQ(page_trace_.back(), "1037 UM_MELDUNG_ANSWER(1030, 1056)");
  EXPECT_EQ(m->GetReturnPage(), 1030);
}

class OptionTest : public ShellFixture {
 protected:
  // The global settings pointer is set before the panel is created and shown. The messages caused
  // by showing are pumped and dropped, so a test sees only the panel's report.
  OptionTest() : owner_(Page(PAGE_WEITERE)), option_(nullptr, 20146, 20147, 10037, 10038) {
    gpSettings = &settings_;
    option_.Create(owner_);
    container_->ShowPage(PAGE_WEITERE);
    option_.ShowWindow(true);
    Pump();
    page_trace_.clear();
  }
  // The settings die with this fixture, so the global pointer must not outlive them. This body
  // runs before the members are destroyed, so it is already null when the panel goes.
  ~OptionTest() override { gpSettings = nullptr; }

  CConfigSettings settings_;
  TestPage* owner_;
  DlgOption option_;
};

TEST_F(OptionTest, OkReportsTheHeadingAndTheChoice) {
  auto* second = option_.findChild<KCheckButton*>("1163");
  ASSERT_NE(second, nullptr);
  second->click();
  EXPECT_TRUE(gpBtnAbbrechen->IsShown()) << "a click starts the edit mode";
  option_.PostMessage(BTN_OK, 1, 0);
  Pump();
  // The first value is the heading id given to the constructor, the second the index of the choice
  // counted from 0, so the second button reports 1.
  EXPECT_EQ(page_trace_, (Trace{"1037 UM_OPTION_RESULT(20146, 1)"}));
  EXPECT_FALSE(option_.isVisible());
  EXPECT_TRUE(settings_.IsModified());
}

TEST_F(OptionTest, BackCancelAndHelpReportTheTemplate) {
  for (unsigned button : {BTN_ZURUECK, BTN_ABBRECHEN, BTN_HILFE}) {
    // Every button hides the panel, so it is shown again for the next round. The trace is not
    // emptied in between and collects all three reports.
    option_.ShowWindow(true);
    option_.PostMessage(button, 1, 0);
    Pump();
    EXPECT_FALSE(option_.isVisible()) << button;
  }
  EXPECT_EQ(page_trace_, (Trace{"1037 UM_OPTION_RESULT(207, 1056)", "1037 UM_OPTION_RESULT(207, 1059)",
                                "1037 UM_OPTION_RESULT(207, 1058)"}));
}

class WelcomeTest : public ShellFixture {
 protected:
  // Runs the dialog; `during` runs inside its event loop.
  int Run(const std::function<void(DlgWillkommen&)>& during) {
    DlgWillkommen dlg;
    // The call is queued so that it runs once DoModal has started its event loop; a direct call
    // would come too early. DoModal blocks until the dialog ends, so the callback has to bring
    // that about.
    QMetaObject::invokeMethod(
        &dlg, [&] { during(dlg); }, Qt::QueuedConnection);
    return dlg.DoModal();
  }
};

TEST_F(WelcomeTest, EndsWithOneAfterTenSeconds) {
  int ticks = -1;
  const int result = Run([&](DlgWillkommen& dlg) {
    timers_.Advance(milliseconds(9999));
    EXPECT_FALSE(dlg.IsEnded()) << "not before ten seconds";
    timers_.Advance(milliseconds(1));
    // Read inside the callback, while the dialog still exists. 9999 ms plus 1 ms make ten seconds,
    // which is ten ticks of one second.
    ticks = dlg.GetTicks();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ticks, 10);
}

TEST_F(WelcomeTest, WeiterAndEnterEndAtOnceEscapeCancels) {
  // The press alone ends the dialog, without a release. It gives 1, the same result as running out
  // of time, while Escape is told apart by IDCANCEL.
  EXPECT_EQ(Run([](DlgWillkommen& dlg) { Mouse(&dlg.Weiter(), WM_LBUTTONDOWN, CentreOf(dlg.Weiter())); }), 1);
  EXPECT_EQ(Run([](DlgWillkommen& dlg) { DispatchMessage(&dlg, Msg{WM_KEYDOWN, VK_RETURN, 1, {}}); }), 1);
  EXPECT_EQ(Run([](DlgWillkommen& dlg) {
              DispatchMessage(&dlg, Msg{WM_KEYDOWN, VK_ESCAPE, 1, {}});
            }),
            IDCANCEL);
}

TEST_F(WelcomeTest, VersionTextAndButtonPlace) {
  Run([](DlgWillkommen& dlg) {
    EXPECT_TRUE(dlg.GetVersionText().startsWith("Version: "));
    const QRect c = dlg.rect();
    // QRect::right() and bottom() name the last pixel inside, hence the added 1. The button comes
    // out 60 wide and 16 high, 20 from the right edge and 8 from the bottom.
    EXPECT_EQ(dlg.Weiter().geometry(),
              Ltrb(c.right() + 1 - 80, c.bottom() + 1 - 24, c.right() + 1 - 20, c.bottom() + 1 - 8));
    EXPECT_EQ(dlg.Weiter().objectName(), "1055");
    // Ends the event loop at once, without waiting for the ten seconds; the result is not used.
    dlg.EndDialog(1);
  });
}

}  // namespace
}  // namespace shell::testing
