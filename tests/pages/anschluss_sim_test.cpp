// A port-page change travels to the telephone system: loaded from quarn-sim,
// changed on the page, stored with "OK", saved to the device, and read back
// from it with the change and nothing else different.
#include <cstdlib>

#include "configdata/device_document_adapter.h"
#include "configdata/hotdial_list.h"
#include "configdata/vrenny_port_blocks.h"
#include "devicelink/device_link.h"
#include "pages/anschluss_sub.h"
#include "pages/dlg_anschluss.h"
#include "pages_fixture.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "testsupport/quarn_sim_fixture.h"

namespace pages::testing {
namespace {

// One option changed on a port page is followed through the whole chain: settings_ is filled from
// the simulated device over link_, the page alters it, and SendToDevice writes it back. A second
// settings object then reads the device afresh, so the final comparison does not rest on what the
// first one still holds in memory. The members depend on declaration order, since scoped_clock_
// takes clock_ and blocks_ takes link_.
class AnschlussSimTest : public PagesFixture {
 protected:
  AnschlussSimTest() {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
    gpHotDialList = &hot_dials_;
  }
  ~AnschlussSimTest() override {
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while hot_dials_ still exists.
    gpHotDialList = nullptr;
    unsetenv("PRAXEL_SECRET_BACKEND");
  }

  CHotDialList hot_dials_;
  platform::VirtualClock clock_{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped_clock_{clock_};
  testsupport::QuarnSim sim_;
  CDeviceDocumentAdapter adapter_{settings_};
  CExternalDiversionCopy diversions_;
  CDeviceLink link_;
  CVrennYPortBlocks blocks_{link_};
};

TEST_F(AnschlussSimTest, OkThenSaveSendsTheChangeAndKeepsTheRest) {
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  link_.SetSinks(&adapter_, nullptr, nullptr, &diversions_);
  ASSERT_EQ(link_.Connect(0, 0, 1), 1);
  ASSERT_EQ(link_.Identify(nullptr, 0), 1);
  settings_.m_bReportProgress = 0;
  settings_.SetDevicePort(&blocks_);
  ASSERT_TRUE(settings_.GetAll());
  // Clears the flag after loading, so that a later IsModified() of 1 can only come from the page.
  settings_.SetModified(0);
  const uint32_t clip_before = settings_.m_CtrlGeneral.m_nClip[0];
  const uint32_t other_port_clip = settings_.m_CtrlGeneral.m_nClip[1];
  const auto msn_block = settings_.Msn()->m_Table.GetDeviceBlock();

  // "Zurück" after a change leaves the document as it was.
  container_->ShowPage(static_cast<int>(PAGE_ANSCHLUSS1));
  Pump();
  auto* page = Page<DlgAnschluss>(PAGE_ANSCHLUSS1);
  // Item 3 counted from zero is the entry whose sub-page holds the two choices for m_nClip.
  page->PostMessage(static_cast<unsigned>(DlgAnschluss::kFirstItemId + 3), 1, 0);
  Pump();
  auto* clip = dynamic_cast<AnschlussOption*>(page->OpenSub());
  ASSERT_NE(clip, nullptr);
  (clip_before != 0 ? clip->First() : clip->Second()).click();
  Bar(BTN_ZURUECK);
  EXPECT_EQ(settings_.m_CtrlGeneral.m_nClip[0], clip_before);
  EXPECT_EQ(settings_.IsModified(), 0);

  page->PostMessage(static_cast<unsigned>(DlgAnschluss::kFirstItemId + 3), 1, 0);
  Pump();
  clip = dynamic_cast<AnschlussOption*>(page->OpenSub());
  ASSERT_NE(clip, nullptr);
  (clip_before != 0 ? clip->First() : clip->Second()).click();
  Bar(BTN_OK);
  // The click picks the opposite of the loaded value: a non-zero value takes First() and becomes
  // 0, a zero takes Second() and becomes 1.
  const uint32_t clip_after = clip_before != 0 ? 0u : 1u;
  EXPECT_EQ(settings_.m_CtrlGeneral.m_nClip[0], clip_after);
  EXPECT_EQ(settings_.IsModified(), 1);

  ASSERT_TRUE(settings_.SendToDevice());
  CConfigSettings read_back;
  read_back.m_bReportProgress = 0;
  read_back.SetDevicePort(&blocks_);
  ASSERT_TRUE(read_back.GetAll());
  link_.Close();
  EXPECT_EQ(read_back.m_CtrlGeneral.m_nClip[0], clip_after);
  // The neighbouring port and the MSN block were never touched on the page, so any difference here
  // means the save overwrote more than the change.
  EXPECT_EQ(read_back.m_CtrlGeneral.m_nClip[1], other_port_clip);
  EXPECT_EQ(read_back.Msn()->m_Table.GetDeviceBlock(), msn_block);
}

}  // namespace
}  // namespace pages::testing
