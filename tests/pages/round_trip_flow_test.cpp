// A configuration made on the pages survives the telephone system's restart:
// port 1's name and terminal type, a forwarding at the exchange, a barring
// list, three speed dials and call-through, each set on its page, saved to
// the device, quarn-sim restarted and everything loaded again. The device
// keeps what the save wrote, byte for byte, and the load brings it back.
#include "configdata/hotdial_list.h"
#include "device_flow_fixture.h"
#include "pages/dlg_aws_einstellen.h"
#include "pages/dlg_aws_einstellen_detail.h"
#include "pages/dlg_sicherheit.h"

namespace pages::testing {
namespace {

constexpr size_t kHotDialRecord = 74;
// Offsets in the misc block: five per-port arrays, then the call-through MSN
// and caller of 20 bytes each.
constexpr size_t kMiscCallThroughMsn = 20;
constexpr size_t kMiscCallThroughCaller = 40;

const std::vector<SpeedDial> kSpeedDials = {
    {3, "PIZZA", "Pizzeria", "0301234567"},
    {17, "OMA", "Oma", "0897654"},
    {42, "ARZT", "Praxis", "0401112223"},
};

class RoundTripFlowTest : public DeviceFlowFixture {
 protected:
  void SetPortNameAndType() {
    QWidget* name = PortItem(2);
    ASSERT_NE(dynamic_cast<AnschlussBezeichnung*>(name), nullptr);
    ASSERT_TRUE(Type(name, AnschlussBezeichnung::kNameId, "Werkstatt"));
    EndPortItem();
    QWidget* type = PortItem(6);
    ASSERT_NE(dynamic_cast<DlgEndgeraetU*>(type), nullptr);
    ASSERT_TRUE(Click(type, DlgEndgeraetU::kFirstMainId + 2));  // "Fax"
    EndPortItem();
  }

  // MSN 1 forwarded at once to 0301111, sent as soon as it is stored.
  void SetExchangeForwarding() {
    auto* list = dynamic_cast<DlgAwsEinstellen*>(OpenSub(PAGE_ANRUFWEITERSCHALTUNG, 1064));
    ASSERT_NE(list, nullptr);
    list->PostMessage(1064, 1, 0);
    ASSERT_TRUE(Until([&] { return list->Detail() != nullptr && list->Detail()->isVisible(); }));
    QWidget* detail = list->Detail();
    ASSERT_TRUE(Click(detail, 1041));  // "AWS Sofort"
    auto* target = Control<shell::KComboBox>(detail, 1169);
    ASSERT_NE(target, nullptr);
    target->setEditText("0301111");
    ExpectForwarding("4711", "0301111");
    Bar(BTN_OK);
    ASSERT_TRUE(Settled(SlotOf(PAGE_ANRUFWEITERSCHALTUNG)));
    Post(UM_REQUEST, PAGE_UEBERSICHT, 0);
    ASSERT_TRUE(Settled(kSlotOverview));
  }

  // Call-through on MSN 4713 with PIN 1234 for the caller 01701234.
  void SetCallThrough() {
    QWidget* page = Weitere(DlgWeitere::kCallThrough);
    ASSERT_NE(dynamic_cast<DlgSicherheit*>(page), nullptr);
    // The device's misc block holds a caller field that is set: the box is
    // ticked already.
    auto* active = Control<QAbstractButton>(page, DlgSicherheit::kActiveId);
    ASSERT_NE(active, nullptr);
    if (!active->isChecked()) active->click();
    ASSERT_TRUE(Type(page, DlgSicherheit::kPinId, "1234"));
    ASSERT_TRUE(Type(page, DlgSicherheit::kRepeatId, "1234"));
    auto* combo = Control<shell::KComboBox>(page, DlgSicherheit::kMsnId);
    ASSERT_NE(combo, nullptr);
    const int msn = combo->findText("4713");
    ASSERT_GE(msn, 1);
    combo->setCurrentIndex(msn);
    emit combo->activated(msn);
    ASSERT_TRUE(Type(page, DlgSicherheit::kCallerId, "01701234"));
    Bar(BTN_OK);
    CPage* weitere = dynamic_cast<CPage*>(Page(SlotOf(PAGE_WEITERE)));
    ASSERT_TRUE(Until([&] { return weitere->SubDialog() == nullptr; }));
    Post(UM_REQUEST, PAGE_UEBERSICHT, 0);
    ASSERT_TRUE(Settled(kSlotOverview));
  }

  // What the document holds of every change.
  void ExpectChangesInTheDocument() {
    EXPECT_EQ(gpSettings->m_General.m_strIntGvName[0], "Werkstatt");
    EXPECT_EQ(gpSettings->m_CtrlGeneral.m_nGeraeteTyp[0], 2u);
    EXPECT_EQ(gpSettings->m_CtrlGeneral.m_nCallWaitingTone[0], 1u);  // forced by the fax type
    EXPECT_EQ(gpSettings->m_Controller.GetCallThroughMsn(), "4713");
    EXPECT_EQ(gpSettings->m_Controller.GetCallThroughCaller(), "01701234");
    EXPECT_EQ(gpSettings->m_Zonen.m_strName[2], "Teuer");
    EXPECT_EQ(gpSettings->m_Zonen.m_lstNumbers[2], std::list<std::string>{"0900"});
    for (const SpeedDial& s : kSpeedDials) {
      EXPECT_EQ(gpHotDialList->GetNumber(s.index), s.number) << s.index;
      EXPECT_EQ(gpHotDialList->GetVanity(s.index), s.vanity) << s.index;
      EXPECT_EQ(gpHotDialList->GetName(s.index), s.name) << s.index;
    }
  }
};

TEST_F(RoundTripFlowTest, EveryChangeComesBackFromTheRestartedDevice) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  ASSERT_EQ(SeedMsns(), "OK");
  Open(true);
  ASSERT_EQ(gpSettings->Msn()->m_Table.GetMsn(2), "4713");

  SetPortNameAndType();
  SetExchangeForwarding();
  SetBarringList("Teuer", "0900", "Mehrwert");
  SetSpeedDials(kSpeedDials);
  SetCallThrough();
  ExpectChangesInTheDocument();
  const CRufUmleitung& r = gpSettings->m_RufUmleitung;
  EXPECT_EQ(r.m_nExtDivertType[0], 1u);
  EXPECT_EQ(r.m_strExtDivertNumber[0], "0301111");

  // The save page's way to the device; the barring list follows as the LCR
  // table, with one result page.
  const long commits = sim_.Counter("commits");
  SaveLoad(DlgSpeichernLaden::kRadioIds[0]);
  ASSERT_TRUE(Until([&] { return MeldungShown(8) || MeldungShown(9); }));
  ASSERT_TRUE(MeldungShown(8));
  EXPECT_GT(sim_.Counter("commits"), commits);
  EXPECT_EQ(gpSettings->IsModified(), 0);
  const auto saved = DeviceBlocks();

  // The changed fields' bytes as the device keeps them.
  EXPECT_EQ(saved.at("cwtone")[0], 1);
  EXPECT_EQ(TextAt(saved.at("misc"), kMiscCallThroughMsn, 20), "4713");
  EXPECT_EQ(TextAt(saved.at("misc"), kMiscCallThroughCaller, 20), "01701234");
  for (const SpeedDial& s : kSpeedDials) {
    const size_t at = static_cast<size_t>(s.index) * kHotDialRecord;
    EXPECT_EQ(TextAt(saved.at("hotdial"), at + 1, 8), s.vanity) << s.index;
    EXPECT_EQ(TextAt(saved.at("hotdial"), at + 9, 65), s.number) << s.index;
  }
  EXPECT_NE(saved.at("exch.forwardings").find("0301111"), std::string::npos)
      << Hex(saved.at("exch.forwardings"));
  EXPECT_NE(saved.at("exch.forwardings").find("4711"), std::string::npos);
  EXPECT_FALSE(saved.at("upd.4").empty());

  ASSERT_TRUE(sim_.Restart(&error)) << error;
  EXPECT_EQ(Differences(DeviceBlocks(), saved), "");

  // The program's load from the device, then the exchange's forwardings as
  // the forwarding page reads them.
  SaveLoad(DlgSpeichernLaden::kRadioIds[2]);
  ASSERT_TRUE(Until([&] { return Idle() && (Current() == kSlotOverview || MeldungShown(1)); }));
  ASSERT_EQ(Current(), kSlotOverview);
  EXPECT_EQ(gpSettings->m_bOnline, 1);
  // Read from the restarted device: its identification, the nine blocks and
  // the speed dials.
  EXPECT_GE(sim_.Counter("requests"), 11);
  ExpectChangesInTheDocument();
  EXPECT_EQ(gpSettings->Msn()->m_Table.GetMsn(0), "4711");
  ExpectForwarding("4711", "0301111");
  ASSERT_NE(ShowPage(PAGE_ANRUFWEITERSCHALTUNG), nullptr);

  EXPECT_EQ(r.m_nExtDivertType[0], 1u);
  EXPECT_EQ(r.m_strExtDivertNumber[0], "0301111");
  EXPECT_EQ(r.m_strExtServedNumber[0], "4711");
  EXPECT_EQ(Differences(DeviceBlocks(), saved), "");
}

}  // namespace
}  // namespace pages::testing
