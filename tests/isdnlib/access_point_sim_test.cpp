// The access-point layer end to end: quarn-sim through the real libcapi20, the
// signal thread pacing the polls as the property sheet does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fake_capi.h"
#include "isdnlib/isdn2_mfc_bt.h"
#include "isdnlib/signal_table.h"
#include "platform/clock.h"
#include "testsupport/quarn_sim_fixture.h"

namespace {

class AccessPointSimThreadTest : public ::testing::Test {
 protected:
  AccessPointSimThreadTest() : clock(std::chrono::milliseconds(50)), scoped(clock) {}

  // Each ASSERT ends SetUp at the first failing step, so `ap` stays null when the simulator does
  // not start. The order is register, attach the window, then activate the signal, so the window
  // is already in place when the first signal comes.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    ap = std::make_unique<CIsdn2MfcBtAccesspoint>(LibCapi20(), &table);
    ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
    ap->SetNotifyWindow(&window);
    ASSERT_TRUE(ap->ActivateSignal(0));
  }

  // TearDown also runs after a failed SetUp, hence the null check. The window is detached before
  // the signal is stopped and the registration released.
  void TearDown() override {
    if (!ap) return;
    ap->SetNotifyWindow(nullptr);
    EXPECT_TRUE(ap->DeactivateSignal());
    EXPECT_EQ(ap->Release(), 0);
    ap.reset();
  }

  // Answers signals with one poll each, as the sheet does, until `done`.
  bool PollUntil(const std::function<bool()>& done) {
    // At most 50 polls are made. `polled` counts the signals already answered, so the wait is for
    // one more than that, and a signal posted before this call still gets its poll.
    for (int guard = 0; guard < 50; ++guard) {
      if (done()) return true;
      if (!window.WaitForPosted(WM_ISDN_POLL, polled + 1)) return false;
      ++polled;
      ap->DoPoll(nullptr);
    }
    return false;
  }

  // A WM_BT_INFO with this function and value posted since the last match.
  bool BtInfo(WORD function, WORD value) {
    // The function goes in the high word and the value in the low word: BtInfo(7, 1) looks for
    // 0x00070001.
    LPARAM want = static_cast<LPARAM>((static_cast<DWORD>(function) << 16) | value);
    return PollUntil([&] {
      auto entries = window.Entries();
      for (std::size_t i = seen; i < entries.size(); ++i) {
        if (!entries[i].sent && entries[i].message == WM_BT_INFO && entries[i].lParam == want) {
          // Moving `seen` past the match keeps a later wait for the same function from being met
          // by this old message. Entries before the match are given up as well.
          seen = i + 1;
          return true;
        }
      }
      return false;
    });
  }

  platform::VirtualClock clock;
  platform::ScopedClock scoped;
  testsupport::QuarnSim sim;
  fake::Recorder window;
  // `ap` is handed the address of this table. Members are destroyed in reverse order, so the table
  // outlives it.
  CSignalTable table;
  std::unique_ptr<CIsdn2MfcBtAccesspoint> ap;
  int polled = 0;
  std::size_t seen = 0;
};

TEST_F(AccessPointSimThreadTest, ConfigureTheAccessPoint) {
  // The library's own supported-services request at registration.
  ASSERT_TRUE(PollUntil([&] { return ap->GetSupportedServices() != 0; }));
  EXPECT_EQ(ap->GetSupportedServices(), 0x1Fu);

  ASSERT_EQ(ap->BtRequestConnectionSettings(), 0);
  ASSERT_TRUE(BtInfo(10, 0));
  EXPECT_EQ(ap->GetDeviceInformation()->m_strName, "Quarn R 7 AP");
  EXPECT_FALSE(ap->GetDeviceInformation()->m_Address.Format().empty());

  ASSERT_EQ(ap->BtSetDevicename("Hof"), 0);
  ASSERT_TRUE(BtInfo(2, 0));
  ASSERT_EQ(ap->BtSetGlobalSettings(900, false, true), 0);
  ASSERT_TRUE(BtInfo(3, 0));
  ASSERT_EQ(ap->BtRequestGlobalSettings(), 0);
  ASSERT_TRUE(BtInfo(9, 0));
  EXPECT_EQ(ap->GetGlobalSettings()->m_dwVisibility, 900u);
  EXPECT_FALSE(ap->GetGlobalSettings()->m_bAcceptAll);
  EXPECT_TRUE(ap->GetGlobalSettings()->m_bIsdnAllowed);

  ASSERT_EQ(ap->BtRequestCheckPin("0000"), 0);
  ASSERT_TRUE(BtInfo(5, 0));
  ASSERT_EQ(ap->BtSetPin("4242"), 0);
  ASSERT_TRUE(BtInfo(6, 0));
  ASSERT_EQ(ap->BtRequestCheckPin("0000"), 0);
  // The PIN is now 4242, so checking 0000 fails. A failure comes through the window's `btErrors`
  // and not as WM_BT_INFO, so the wait has another condition here.
  ASSERT_TRUE(PollUntil([&] { return !window.btErrors.empty(); }));
  EXPECT_EQ(window.btErrors.back().function, 5);
  EXPECT_NE(window.btErrors.back().info, 0);

  CBtBDAddressTable clients;
  const BYTE address[6] = {1, 2, 3, 4, 5, 6};
  clients.Add(CBtBDAddressEntry(CBtBDAddress(address), "PDA"));
  ASSERT_EQ(ap->BtSetAddressTable(clients), 0);
  ASSERT_TRUE(BtInfo(8, 0));
  ASSERT_EQ(ap->BtRequestAddressTable(), 0);
  // The value 1 is the number of clients read back.
  ASSERT_TRUE(BtInfo(7, 1));
  EXPECT_EQ(ap->GetAddressTable()->GetAt(0)->m_strName, "PDA");
  EXPECT_EQ(ap->GetAddressTable()->GetAt(0)->m_Address.Format(), "06:05:04:03:02:01");

  ASSERT_EQ(ap->BtRequestStatistics(), 0);
  ASSERT_TRUE(PollUntil([&] { return ap->GetStatisticsTable()->GetSize() > 0; }));
  EXPECT_GT(ap->GetStatisticsTable()->GetSize(), 0);
}

}  // namespace
