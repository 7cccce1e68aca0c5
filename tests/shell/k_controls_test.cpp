// The custom controls: the flat button's states, clicks and text, the hover
// help timing against the info panel, and the list's cell editor.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <chrono>

#include "shell/k_flat_button.h"
#include "shell/k_list_edit.h"
#include "shell/k_look.h"
#include "shell/k_static.h"
#include "widgets_fixture.h"

namespace shell::testing {
namespace {

using std::chrono::milliseconds;

// A page with two flat buttons that have help texts, shown in the container.
class HoverHelpTest : public ShellFixture {
 protected:
  HoverHelpTest() {
    page_ = Page(PAGE_WEITERE);
    page_->ConsumeAll(false);
    a_.Create("A", Ltrb(30, 100, 130, 120), page_, 2001, 20120);
    b_.Create("B", Ltrb(30, 140, 130, 160), page_, 2002, 20124);
    for (KFlatButton* b : {&a_, &b_}) {
      b->Enable();
      b->ShowState(true);
    }
    container_->ShowPage(PAGE_WEITERE);
    info_->SetText(20008);
    Pump();
    // The page text holds the panel for its 500 ms first.
    Advance(600);
  }

  // Timers fire, and what they post is delivered, every 10 ms.
  void Advance(int ms) {
    for (int t = 0; t < ms; t += 10) {
      timers_.Advance(milliseconds(10));
      Pump(3);
    }
  }

  TestPage* page_;
  KFlatButton a_;
  KFlatButton b_;
};

TEST_F(HoverHelpTest, HelpShowsAtOnceAndThePageTextReturnsAfterTheMouseLeft) {
  Mouse(&a_, WM_MOUSEMOVE, CentreOf(a_));
  Pump();
  EXPECT_EQ(a_.GetState(), KFlatButton::kHover);
  EXPECT_EQ(info_->GetShownId(), 20120);
  EXPECT_TRUE(gbHoverHelpShown);

  Advance(1100);  // the button's hover timer and the panel's hold have ended
  DispatchMessage(&a_, Msg{WM_MOUSELEAVE, 0, 0, {}});
  Pump();
  EXPECT_EQ(a_.GetState(), KFlatButton::kNormal);
  EXPECT_FALSE(info_->IsTextVisible()) << "the panel goes blank first";
  Advance(490);
  EXPECT_FALSE(info_->IsTextVisible());
  Advance(20);
  EXPECT_TRUE(info_->IsTextVisible());
  EXPECT_EQ(info_->GetShownId(), 20008) << "the page text is back 500 ms later";
}

TEST_F(HoverHelpTest, SecondControlWaitsForTheFirstOnesHoverTimer) {
  Mouse(&a_, WM_MOUSEMOVE, CentreOf(a_));
  Pump();
  Advance(100);
  Mouse(&b_, WM_MOUSEMOVE, CentreOf(b_));
  Pump();
  EXPECT_EQ(info_->GetShownId(), 20120) << "b polls while a's timer runs";
  EXPECT_TRUE(timers_.IsRunning(&b_, TIMER_POLL));
  Advance(380);
  EXPECT_EQ(info_->GetShownId(), 20120);
  Advance(600);
  EXPECT_EQ(info_->GetShownId(), 20124) << "b's help after a's 500 ms, through the 10 ms poll";
  EXPECT_FALSE(timers_.IsRunning(&b_, TIMER_POLL));
}

TEST_F(HoverHelpTest, SameTextTwiceWithinTheHoldDrawsOnce) {
  EXPECT_EQ(info_->ShowText(20120), 0);
  EXPECT_EQ(info_->ShowText(20120), 1);
}

// A bar of one flat button, parent of the posted clicks.
class FlatButtonTest : public ShellFixture {
 protected:
  KFlatButton& Ok() { return bar_->m_BtnOk; }
};

TEST_F(FlatButtonTest, DisabledButtonPostsNothingAndOnlyAForcedStateEnablesIt) {
  bar_->ShowButtons(false, false, false, false, true, false, false);
  ASSERT_EQ(Ok().GetState(), KFlatButton::kDisabled) << "OK starts disabled";
  Mouse(&Ok(), WM_LBUTTONDOWN, CentreOf(Ok()));
  Pump();
  EXPECT_TRUE(main_.trace.empty());

  Ok().SetState(KFlatButton::kNormal, false);
  EXPECT_EQ(Ok().GetState(), KFlatButton::kDisabled);
  Ok().Enable();
  Mouse(&Ok(), WM_MOUSEMOVE, CentreOf(Ok()));
  EXPECT_EQ(Ok().GetState(), KFlatButton::kHover);
  Mouse(&Ok(), WM_LBUTTONDOWN, CentreOf(Ok()));
  Pump();
  // The bar posts the button's message on to the main dialog with wParam 1.
  EXPECT_EQ(main_.trace, (Trace{"BTN_OK(1, 0)"}));
}

TEST_F(FlatButtonTest, MouseLeavingAHoveredButtonPostsMinusOne) {
  bar_->ShowButtons(false, false, true, false, false, false, false);
  KFlatButton& z = bar_->m_BtnZurueck;
  Mouse(&z, WM_MOUSEMOVE, CentreOf(z));
  DispatchMessage(&z, Msg{WM_MOUSELEAVE, 0, 0, {}});
  Pump();
  EXPECT_EQ(z.GetState(), KFlatButton::kNormal);
  EXPECT_EQ(main_.trace, (Trace{"BTN_ZURUECK(-1, 0)"}));
}

TEST_F(FlatButtonTest, TooWideTextIsShortenedForDrawingOnly) {
  KFlatButton& b = bar_->m_BtnBeenden;
  b.MoveWindow(Ltrb(23, 5, 100, 22));
  const QFontMetrics fm(look::Font(look::kFontBold));
  EXPECT_EQ(KFlatButton::DisplayText(b.GetText(), fm, b.width()), "...beenden");
  b.ShowState(true);
  (void)b.grab();  // paint it
  EXPECT_EQ(b.GetText(), "Konfiguration beenden") << "the full text stays";
  EXPECT_EQ(KFlatButton::DisplayText("OK", fm, 34), "OK");
}

TEST_F(FlatButtonTest, HiddenButtonShowsNoHelpAndGetsItsHelpIdBack) {
  KFlatButton b;
  b.Create("Hilfe", Ltrb(0, 0, 40, 17), bar_, 3001, 20200);
  b.Enable();
  b.ShowState(true);
  b.ShowState(false);
  EXPECT_EQ(b.GetState(), KFlatButton::kHidden);
  EXPECT_EQ(b.GetHelpId(), 0);
  b.ShowState(true);
  EXPECT_EQ(b.GetState(), KFlatButton::kNormal) << "a shown button is drawn again";
  EXPECT_EQ(b.GetHelpId(), 20200);
}

// The cell editor over a two-column list; the list records what it gets.
class ListEditTest : public ShellFixture {
 protected:
  class List : public KListCtrl {
   public:
    using KListCtrl::KListCtrl;
    Trace got;
    bool PreTranslateMessage(const Msg& m) override {
      if (m.message == UM_LISTEDIT_NEXT) {
        got.push_back(FormatMessage(m));
        return true;
      }
      return KListCtrl::PreTranslateMessage(m);
    }
  };

  ListEditTest() : list_(Page(PAGE_WEITERE), 1200) {
    Page(PAGE_WEITERE)->ConsumeAll(false);
    list_.MoveWindow(Ltrb(22, 93, 407, 300));
    list_.InsertColumn(0, "Nr", 40);
    list_.InsertColumn(1, "Name", 120);
    list_.InsertColumn(2, "Nummer", 120);
    list_.InsertItem(0, "1");
    list_.SetItemText(0, 1, "Alt");
    container_->ShowPage(PAGE_WEITERE);
    Pump();
  }
  List list_;
};

TEST_F(ListEditTest, EnterEndsTheEditWithoutMoving) {
  auto* edit = new KListEdit(&list_, 0, 1);
  EXPECT_EQ(edit->text(), "Alt");
  EXPECT_EQ(edit->geometry().left(), 40);
  edit->setText("Neu");
  DispatchMessage(edit, Msg{WM_KEYDOWN, VK_RETURN, 1, {}});
  Pump();
  EXPECT_EQ(list_.got, (Trace{"UM_LISTEDIT_NEXT(0, -1)"}));
  EXPECT_EQ(list_.GetItemText(0, 1), "Neu");
}

TEST_F(ListEditTest, ShiftTabMovesOneSubitemLeft) {
  auto* edit = new KListEdit(&list_, 0, 2);
  DispatchMessage(edit, Msg{WM_KEYDOWN, VK_SHIFT, 1, {}});
  DispatchMessage(edit, Msg{WM_KEYDOWN, VK_TAB, 1, {}});
  DispatchMessage(edit, Msg{WM_KEYUP, VK_TAB, 0, {}});
  Pump();
  ASSERT_FALSE(list_.got.empty());
  EXPECT_EQ(list_.got.front(), "UM_LISTEDIT_NEXT(0, 1)");
  EXPECT_EQ(list_.got.back(), "UM_LISTEDIT_NEXT(0, -1)") << "the posted end of the edit arrived";
}

// A text a little too wide is narrowed until it really fits (the glyphs'
// rounding can run over the plain ratio); one far too wide, or one that
// fits, keeps its font.
TEST(NarrowedToFitTest, FitsWhenWithinTheLimitElseUnchanged) {
  const QFont bold = look::Font(look::kFontBold);
  const QString text = QStringLiteral("Welche Rufnummer(n) sollen für den Fax Empfang verwendet werden?");
  const int needed = QFontMetrics(bold).horizontalAdvance(text);
  struct Case {
    int width;
    bool narrowed;
  } const cases[] = {
      {needed, false}, {needed * 95 / 100, true}, {needed * 88 / 100, true}, {needed / 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const QFont font = NarrowedToFit(bold, text, c.width, 85);
    EXPECT_EQ(font.stretch() != bold.stretch() && font.stretch() != 0, c.narrowed);
    if (c.narrowed) {
      EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), c.width);
    }
  }
}

}  // namespace
}  // namespace shell::testing
