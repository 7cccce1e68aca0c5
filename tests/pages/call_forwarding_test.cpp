// The call forwarding pages: rows labelled, stored and sent by the slot of the
// MSN the user saw, row texts matched by the exact served number, the PBX's
// swapped types, "Alle MSN", the preset and the rule that keeps a type
// without a target from being stored, on Enter as on the button.
#include <QTest>

#include "pages/dlg_anrufweiterschaltung.h"
#include "pages/dlg_aws_einstellen.h"
#include "pages/dlg_aws_einstellen_detail.h"
#include "pages/forwarding_rows.h"
#include "pages_ii_fixture.h"
#include "shell/dlg_option.h"
#include "shell/k_controls.h"

namespace pages::testing {
namespace {

using shell::KCheckButton;
using shell::KComboBox;

// The tests walk from the forwarding page to its list and on to one row's detail, then check what
// "OK" leaves in settings_.m_RufUmleitung and which request was posted. The page works in two
// modes chosen by m_bAwsInPbx: forwardings at the exchange are kept per MSN slot in the m_nExt and
// m_strExt fields and sent by a request, while those in the PBX are kept per port and only mark
// the document as modified. Bar buttons go to page_, which passes them to the sub-dialog that is
// open.
class CallForwardingTest : public PagesIIFixture {
 protected:
  CallForwardingTest() : page_(new DlgAnrufweiterschaltung(container_)) {
    page_->MoveWindow(container_->rect());
    settings_.m_bOnline = 1;
    // Marks the exchange as already read; otherwise the first showing would post a read request in
    // every test.
    settings_.m_bExtAwsRead = 1;
    for (int p = 0; p < 2; ++p) settings_.m_RufUmleitung.m_nDivertType[p] = 0;
  }

  // Writes every slot and empties those beyond the given list, so no MSN from earlier remains. An
  // empty string inside the list makes a gap.
  void SetMsns(const std::vector<std::string>& msns) {
    for (int k = 0; k < CMsnTable::kMsns; ++k)
      settings_.Msn()->m_Table.SetMsn(k < static_cast<int>(msns.size()) ? msns[static_cast<size_t>(k)] : "",
                                      k);
  }
  // The page's list, opened by its first link.
  DlgAwsEinstellen* OpenList() {
    page_->ShowWindow(true);
    Pump();
    shell::PostToWindow(page_, 1064, 1, 0);
    Pump();
    return dynamic_cast<DlgAwsEinstellen*>(page_->SubDialog());
  }
  // The row is the position on the screen, not the MSN slot; the two differ as soon as the table
  // has a gap.
  DlgAwsEinstellenDetail* OpenRow(DlgAwsEinstellen* list, int row) {
    shell::PostToWindow(list, 1064 + static_cast<unsigned>(row), 1, 0);
    Pump();
    return list->Detail();
  }
  // Radio 0 switches the forwarding off, 1 is "Sofort" and, in the PBX case, 2 is "Bei Besetzt".
  static void Choose(QWidget* detail, int radio, const QString& target) {
    detail->findChild<KCheckButton*>(QString::number(DlgAwsEinstellenDetail::kFirstRadioId + radio))->click();
    detail->findChild<KComboBox*>(QString::number(DlgAwsEinstellenDetail::kTargetId))->setEditText(target);
  }
  // A bar button as the container hands it to the page.
  void Press(unsigned message) {
    shell::PostToWindow(page_, message, 1, 0);
    Pump();
  }

  DlgAnrufweiterschaltung* page_;
};

TEST_F(CallForwardingTest, GapInTheMsnTableStoresForTheMsnShown) {
  SetMsns({"471", "", "473"});
  auto* list = OpenList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ShownRows(), 3u);
  EXPECT_EQ(list->RowLink(0).GetText(), "MSN 1: 471");
  EXPECT_EQ(list->RowLink(1).GetText(), "MSN 2: 473");
  EXPECT_EQ(list->RowLink(2).GetText(), "Alle MSN");
  // Slot 1 is empty and gets no row, so the second row belongs to slot 2. Storing by row number
  // would put the forwarding on the empty slot.
  auto* detail = OpenRow(list, 1);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->Index(), 2u);
  Choose(detail, 1, "030");
  EXPECT_EQ(gpBtnAwsAendern->GetState(), shell::KFlatButton::kNormal);
  Press(BTN_OK);
  const CRufUmleitung& r = settings_.m_RufUmleitung;
  EXPECT_EQ(r.m_nExtDivertType[2], 1u);
  EXPECT_EQ(r.m_strExtDivertNumber[2], "030");
  EXPECT_EQ(r.m_strExtServedNumber[2], "473");
  EXPECT_EQ(r.m_nExtDivertType[1], 0u);
  EXPECT_EQ(r.m_strExtServedNumber[1], "");
  // A forwarding at the exchange is not done once stored: it is marked as pending and request 15
  // is posted for it.
  EXPECT_EQ(settings_.m_bExtAwsPending, 1);
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 15)"));
  EXPECT_EQ(r.m_strRecentNumber[0], "030");
  EXPECT_EQ(list->Detail(), nullptr);
  EXPECT_EQ(list->RowText(1).GetWindowText(), "AWS Sofort zu 030");
  EXPECT_EQ(list->RowText(0).GetWindowText(), "");
}

TEST_F(CallForwardingTest, RowTextsFollowTheExactServedNumber) {
  SetMsns({"471", "472"});
  CRufUmleitung& r = settings_.m_RufUmleitung;
  r.m_strExtServedNumber[1] = "472";
  r.m_strExtDivertNumber[1] = "030";
  r.m_nExtDivertType[1] = 1;
  r.m_strExtServedNumber[2] = "47";  // a shorter number is no MSN of the list
  r.m_strExtDivertNumber[2] = "040";
  r.m_nExtDivertType[2] = 3;
  auto* list = OpenList();
  EXPECT_EQ(list->RowText(0).GetWindowText(), "");
  EXPECT_EQ(list->RowText(1).GetWindowText(), "AWS Sofort zu 030");
  EXPECT_EQ(list->RowText(2).GetWindowText(), "");
  Press(BTN_ZURUECK);
  EXPECT_EQ(page_->SubDialog(), nullptr);
  // The count goes by slots with a type set, so the entry for "47" is included although no row
  // shows it.
  EXPECT_EQ(page_->Value(1).GetWindowText(), "2 aktiv");
}

TEST_F(CallForwardingTest, PbxTypesAreSwappedAndUnsetIsOff) {
  settings_.m_bAwsInPbx = 1;
  CRufUmleitung& r = settings_.m_RufUmleitung;
  // The second port holds the unset marker instead of a type; it has to read as off in the list,
  // in the detail and in the count.
  r.m_nDivertType[1] = kPbxTypeUnset;
  auto* list = OpenList();
  EXPECT_EQ(list->RowLink(0).GetText(), "Anschluss 1");
  auto* detail = OpenRow(list, 0);
  Choose(detail, 2, "22");  // "AWS Bei Besetzt"
  QTest::keyClick(detail->findChild<KComboBox*>("1169"), Qt::Key_Return);
  Pump();
  // The PBX numbers its types differently from the order of the radio buttons, so the third
  // button, index 2, is stored as 3. The row text must translate it back to "Bei Besetzt".
  EXPECT_EQ(r.m_nDivertType[0], 3u);
  EXPECT_EQ(r.m_strDivertNumber[0], "22");
  EXPECT_EQ(settings_.IsModified(), 1);
  // A PBX forwarding belongs to the configuration, so it sets the modified flag and asks nothing
  // of the exchange.
  EXPECT_FALSE(Posted("UM_REQUEST(1046, 15)"));
  EXPECT_EQ(list->RowText(0).GetWindowText(), "AWS Bei Besetzt zu 22");
  EXPECT_EQ(list->RowText(1).GetWindowText(), "");
  detail = OpenRow(list, 1);
  EXPECT_TRUE(detail->findChild<KCheckButton*>("1040")->isChecked());
  // The first press closes only the detail, the second then reaches the list and closes that.
  Press(BTN_ABBRECHEN);
  Press(BTN_OK);
  EXPECT_EQ(page_->SubDialog(), nullptr);
  EXPECT_EQ(page_->Value(0).GetWindowText(), "Anschluss 1");
  EXPECT_EQ(page_->Value(1).GetWindowText(), "1 aktiv");
}

TEST_F(CallForwardingTest, TypeWithoutTargetIsRefusedOnEnterAsOnTheButton) {
  SetMsns({"471"});
  auto* list = OpenList();
  auto* detail = OpenRow(list, 0);
  Choose(detail, 1, "");
  EXPECT_EQ(gpBtnAwsAendern->GetState(), shell::KFlatButton::kDisabled);
  // The disabled button does not cover the other ways to store, so Enter and the bar's "OK" are
  // both tried. The detail must stay open with nothing written and nothing requested.
  QTest::keyClick(detail->findChild<KComboBox*>("1169"), Qt::Key_Return);
  Pump();
  Press(BTN_OK);
  EXPECT_EQ(list->Detail(), detail);
  EXPECT_EQ(settings_.m_RufUmleitung.m_nExtDivertType[0], 0u);
  EXPECT_FALSE(Posted("UM_REQUEST(1046, 15)"));
}

TEST_F(CallForwardingTest, AllMsnsSetsEveryNonEmptySlot) {
  SetMsns({"471", "", "473"});
  CRufUmleitung& r = settings_.m_RufUmleitung;
  // A leftover type in the empty slot, which the store for all MSNs has to clear rather than keep
  // or overwrite with the new one.
  r.m_nExtDivertType[1] = 2;
  auto* list = OpenList();
  auto* detail = OpenRow(list, 2);
  // MSN slots run from 0 to 9, so index 10 can mean all of them without clashing with a slot.
  EXPECT_EQ(detail->Index(), 10u);
  Choose(detail, 1, "030");
  Press(BTN_OK);
  for (int k : {0, 2}) {
    EXPECT_EQ(r.m_nExtDivertType[k], 1u) << k;
    EXPECT_EQ(r.m_strExtDivertNumber[k], "030") << k;
  }
  EXPECT_EQ(r.m_strExtServedNumber[2], "473");
  EXPECT_EQ(r.m_nExtDivertType[1], 0u);
  EXPECT_EQ(r.m_strExtServedNumber[1], "");
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 15)"));
}

TEST_F(CallForwardingTest, SwitchingThePresetToThePbxTurnsThePortsOff) {
  // Both ports start with a forwarding set. Changing the preset must reset them to 0, or these old
  // types would come into force with the switch to the PBX.
  settings_.m_RufUmleitung.m_nDivertType[0] = 1;
  settings_.m_RufUmleitung.m_nDivertType[1] = 3;
  page_->ShowWindow(true);
  shell::PostToWindow(page_, 1066, 1, 0);
  Pump();
  auto* panel = dynamic_cast<shell::DlgOption*>(page_->SubDialog());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->findChild<KCheckButton*>("1163")->isChecked());  // at the exchange now
  panel->findChild<KCheckButton*>("1162")->click();
  Press(BTN_OK);
  EXPECT_EQ(settings_.m_bAwsInPbx, 1);
  EXPECT_EQ(settings_.m_RufUmleitung.m_nDivertType[0], 0u);
  EXPECT_EQ(settings_.m_RufUmleitung.m_nDivertType[1], 0u);
  EXPECT_EQ(page_->SubDialog(), nullptr);
  EXPECT_EQ(page_->Value(1).GetWindowText(), "0 aktiv");
}

TEST_F(CallForwardingTest, FirstShowingOnlineReadsTheExchangeOnce) {
  settings_.m_bExtAwsRead = 0;
  page_->ShowWindow(true);
  Pump();
  EXPECT_TRUE(Posted("UM_REQUEST(1046, 14)"));
  // The flag is set along with the request, so showing the page again does not ask a second time.
  EXPECT_EQ(settings_.m_bExtAwsRead, 1);
}

TEST_F(CallForwardingTest, OfflineTheListAndDeactivationAreDisabled) {
  settings_.m_bOnline = 0;
  page_->ShowWindow(true);
  EXPECT_EQ(page_->Link(0).GetState(), 1);
  EXPECT_EQ(page_->Link(1).GetState(), 1);
  EXPECT_EQ(page_->Link(1).GetHelpId(), 20218);
  // A disabled link still answers the mouse: hovering shows the help text that belongs to its
  // offline state.
  shell::testing::Mouse(&page_->Link(1), shell::WM_MOUSEMOVE, shell::testing::CentreOf(page_->Link(1)));
  Pump();
  EXPECT_EQ(info_->GetShownId(), 20218);
  // Posts the link's message directly, past the disabled control, so the page itself has to refuse
  // to open the list.
  shell::PostToWindow(page_, 1065, 1, 0);
  Pump();
  EXPECT_EQ(page_->SubDialog(), nullptr);
}

TEST_F(CallForwardingTest, PagesRenderForALook) {
  SetMsns({"471", "472"});
  settings_.m_RufUmleitung.m_strExtServedNumber[1] = "472";
  settings_.m_RufUmleitung.m_strExtDivertNumber[1] = "030123456";
  settings_.m_RufUmleitung.m_nExtDivertType[1] = 1;
  page_->ShowWindow(true);
  Render(page_, "forwarding_page");
  auto* list = OpenList();
  Render(list, "forwarding_list");
  // Without a gap row 1 is slot 1, the one with a forwarding, so the detail is drawn with its
  // fields filled.
  Render(OpenRow(list, 1), "forwarding_detail");
}

}  // namespace
}  // namespace pages::testing
