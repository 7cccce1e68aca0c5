// The menu's selection and lock rules and the command bar's modes.
#include <configdata/config_settings.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/k_look.h"
#include "widgets_fixture.h"

namespace shell::testing {
namespace {

class MenuTest : public ShellFixture {
 protected:
  // The menu reads the settings through the global pointer, so it is set, and the mode made
  // online, before Select(0) works out the states. Offline, the wizard entry would start disabled.
  MenuTest() {
    settings_.m_bOnline = 1;
    gpSettings = &settings_;
    menu_->Select(0);
  }
  // settings_ is destroyed before the base fixture with its widgets, so the global must not go on
  // pointing at it.
  ~MenuTest() override { gpSettings = nullptr; }

  void Click(int item) {
    Mouse(&menu_->Item(item), WM_LBUTTONDOWN, CentreOf(menu_->Item(item)));
    Pump();
  }
  // Plain ints rather than the state type, so that gtest prints a readable list when a comparison
  // fails.
  std::vector<int> States() {
    std::vector<int> s;
    for (int i = 0; i < Menu::kItems; ++i) s.push_back(menu_->Item(i).GetState());
    return s;
  }

  CConfigSettings settings_;
};

TEST_F(MenuTest, ItemsSitAtTheirPlacesWithTheirTexts) {
  // The vertical centres of the items. Each is 160 wide and 20 high, so the first, at 48, reaches
  // from 38 to 58. Items 5 and 6 have places too, although they are hidden.
  const int y[11] = {48, 88, 148, 208, 228, 248, 268, 328, 348, 408, 466};
  for (int i = 0; i < Menu::kItems; ++i) {
    MenuItem& item = menu_->Item(i);
    EXPECT_EQ(item.geometry(), Ltrb(10, y[i] - 10, 170, y[i] + 10)) << i;
    EXPECT_EQ(item.objectName(), QString::number(10000 + i));
    // The page ids run on from PAGE_ASSISTENT in the order of the items, so inserting an item or
    // an id in between breaks this pairing.
    EXPECT_EQ(item.GetMessage(), PAGE_ASSISTENT + static_cast<unsigned>(i));
  }
  EXPECT_EQ(menu_->Item(5).GetState(), MenuItem::kHidden);
  EXPECT_EQ(menu_->Item(6).GetState(), MenuItem::kHidden);
  EXPECT_FALSE(menu_->Item(5).isVisible());
}

TEST_F(MenuTest, ClickShowsThePageAndSelectsItsItem) {
  Click(7);
  EXPECT_EQ(container_->GetCurrent(), 7);
  EXPECT_TRUE(Page(PAGE_ANRUFWEITERSCHALTUNG)->isVisible());
  EXPECT_EQ(menu_->Item(7).GetState(), MenuItem::kSelected);
  EXPECT_FALSE(menu_->IsLocked());
}

TEST_F(MenuTest, LockedMenuRefusesSelectionsOfPages) {
  Click(3);
  ASSERT_EQ(menu_->Lock(-2), 0);
  // Item 3 keeps 2, selected; items 5 and 6 keep 4, hidden, and must not turn up as disabled; the
  // others become 3, disabled.
  EXPECT_EQ(States(), (std::vector<int>{3, 3, 3, 2, 3, 4, 4, 3, 3, 3, 3})) << "only the selected item stays";
  EXPECT_EQ(menu_->Select(PAGE_WEITERE), -1);
  EXPECT_EQ(menu_->Lock(-2), -1) << "already locked";
  Click(8);
  EXPECT_EQ(container_->GetCurrent(), 3) << "a disabled item ignores clicks";
  menu_->PostMessage(PAGE_WEITERE, 1, 0);
  Pump();
  EXPECT_EQ(container_->GetCurrent(), 3) << "nor does a posted selection of it get through";

  // The end of the command.
  menu_->SetLocked(false);
  menu_->Select(-2);
  EXPECT_EQ(menu_->Item(8).GetState(), MenuItem::kNormal);
  EXPECT_EQ(menu_->Item(3).GetState(), MenuItem::kSelected);
}

// Lock() answers 0 when it locked, 1 when the id is one that does not lock, and -1 when the menu
// was locked already.
TEST_F(MenuTest, LockTableByIdLeavesOnlyItsItem) {
  EXPECT_EQ(menu_->Lock(PAGE_UEBERSICHT), 1);
  EXPECT_FALSE(menu_->IsLocked()) << "1030 does not lock";
  ASSERT_EQ(menu_->Lock(PAGE_BEENDEN), 0);
  Click(1);
  // No page has been shown in this test, so -1 means that the click on item 1 did nothing.
  EXPECT_EQ(container_->GetCurrent(), -1);
  Click(10);
  EXPECT_NE(std::find(main_.trace.begin(), main_.trace.end(), "PAGE_BEENDEN(1, 0)"), main_.trace.end())
      << "only Beenden reacts";
}

TEST_F(MenuTest, OfflineDisablesTheWizardEntryAfterEverySelect) {
  // Changed after the constructor's Select(0) ran with the online setting, so the entry was
  // enabled until now. Both ways of selecting have to apply the rule again.
  settings_.m_bOnline = 0;
  menu_->Select(0);
  EXPECT_EQ(menu_->Item(0).GetState(), MenuItem::kDisabled);
  menu_->MarkSelected(1);
  EXPECT_EQ(menu_->Item(0).GetState(), MenuItem::kDisabled);
}

TEST_F(MenuTest, HoverPostsTwoAndLeavePostsMinusOne) {
  MenuItem& item = menu_->Item(2);
  Mouse(&item, WM_MOUSEMOVE, CentreOf(item));
  EXPECT_EQ(item.GetState(), MenuItem::kHover);
  DispatchMessage(&item, Msg{WM_MOUSELEAVE, 0, 0, {}});
  Pump();
  EXPECT_EQ(item.GetState(), MenuItem::kNormal);
  EXPECT_EQ(main_.trace, (Trace{"PAGE_ANRUFZUORDNUNG(-1, 0)"})) << "hover (2) stays in the menu";
}

using BarTest = ShellFixture;

// The names of the bar's visible buttons, in member order.
std::vector<std::string> Visible(Steuerung& bar) {
  // isVisible() is true only if the parents are shown as well, so the bar itself must be on
  // screen. A button without a text appears as "?" and still counts.
  std::vector<std::string> names;
  for (KFlatButton* b : {&bar.m_BtnOk, &bar.m_BtnAwsAendern, &bar.m_BtnZurueck, &bar.m_BtnAbbrechen,
                         &bar.m_BtnOkWeiter, &bar.m_BtnHilfe, &bar.m_BtnAssistentBeenden, &bar.m_BtnBeenden,
                         &bar.m_BtnOptionen, &bar.m_BtnLoeschen})
    if (b->isVisible()) names.push_back(b->GetText().isEmpty() ? "?" : b->GetText().toStdString());
  return names;
}

TEST_F(BarTest, ModesShowExactlyTheirButtons) {
  EXPECT_TRUE(Visible(*bar_).empty()) << "created hidden";
  // The second flag brings "OK & Weiter" and the last one "Konfiguration beenden"; a button whose
  // flag is false is hidden.
  bar_->ShowButtons(false, true, false, false, false, false, true);
  EXPECT_EQ(Visible(*bar_), (std::vector<std::string>{"OK & Weiter", "Konfiguration beenden"}));

  bar_->ShowButtons(false, false, false, false, false, false, false);
  EXPECT_TRUE(Visible(*bar_).empty());

  // This button has no flag of its own in ShowButtons and is shown directly. Changing to the view
  // mode has to take it away again.
  gpBtnLoeschen->Show(true);
  SetViewMode(1);
  EXPECT_EQ(Visible(*bar_), (std::vector<std::string>{"OK", "Zurück"}));
  EXPECT_EQ(gpBtnOk->GetState(), KFlatButton::kDisabled);

  SetEditMode();
  EXPECT_EQ(Visible(*bar_), (std::vector<std::string>{"OK", "Abbrechen"}));
  EXPECT_EQ(gpBtnOk->GetState(), KFlatButton::kNormal);
  EXPECT_TRUE(menu_->IsLocked());

  SetViewMode(0);
  EXPECT_EQ(Visible(*bar_), (std::vector<std::string>{"Zurück"}));
}

TEST_F(BarTest, EveryButtonTextFitsUnshortened) {
  const QFontMetrics fm(shell::look::Font(shell::look::kFontBold));
  for (shell::KFlatButton* b : {gpBtnOk, gpBtnAwsAendern, gpBtnZurueck, gpBtnAbbrechen, gpBtnOkWeiter,
                                gpBtnAssistentBeenden, gpBtnBeenden, gpBtnOptionen, gpBtnLoeschen}) {
    // A text wider than its room would come back shortened, with leading dots, and so differ from
    // the button's own text.
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_EQ(shell::KFlatButton::DisplayText(b->GetText(), fm, b->TextRoom()), b->GetText());
  }
}

// Several buttons share a place: "Zurück" and "Abbrechen" both end at 311 and "OK" lies inside the
// area of m_BtnAwsAendern, so a mode must not show such a pair together.
TEST_F(BarTest, ButtonsSitAtTheirPlaces) {
  EXPECT_EQ(gpBtnOk->geometry(), Ltrb(377, 5, 411, 22));
  EXPECT_EQ(gpBtnAwsAendern->geometry(), Ltrb(291, 5, 411, 22));
  EXPECT_EQ(gpBtnZurueck->geometry(), Ltrb(253, 5, 311, 22));
  EXPECT_EQ(gpBtnAbbrechen->geometry(), Ltrb(229, 5, 311, 22));
  EXPECT_EQ(gpBtnOkWeiter->geometry(), Ltrb(318, 5, 409, 22));
  EXPECT_EQ(gpBtnHilfe->geometry(), Ltrb(24, 5, 54, 22));
  EXPECT_EQ(gpBtnAssistentBeenden->geometry(), Ltrb(24, 5, 153, 22));
  EXPECT_EQ(gpBtnBeenden->geometry(), Ltrb(23, 5, 183, 22));
  EXPECT_EQ(gpBtnOptionen->geometry(), Ltrb(65, 5, 137, 22));
  EXPECT_EQ(gpBtnLoeschen->geometry(), Ltrb(65, 5, 135, 22));
  EXPECT_EQ(gpBtnOk->objectName(), "1054");
  // Moves "Abbrechen" 20 to the left, from 229 to 209, and keeps its width of 82.
  bar_->ShiftButton(true);
  EXPECT_EQ(gpBtnAbbrechen->geometry(), Ltrb(209, 5, 291, 22));
}

TEST_F(BarTest, LoeschenAndBeendenReachTheMainDialogWithoutARepost) {
  bar_->ShowButtons(false, false, false, false, false, false, true);
  gpBtnLoeschen->Enable();
  gpBtnLoeschen->Show(true);
  // Both clicks are posted before anything is delivered, so the trace shows their order and that
  // each arrives exactly once.
  for (KFlatButton* b : {gpBtnLoeschen, gpBtnBeenden}) Mouse(b, WM_LBUTTONDOWN, CentreOf(*b));
  Pump();
  EXPECT_EQ(main_.trace, (Trace{"BTN_LOESCHEN(1, 0)", "BTN_BEENDEN(1, 0)"}));
}

}  // namespace
}  // namespace shell::testing
