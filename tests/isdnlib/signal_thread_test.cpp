// The signal thread: one poll per signal, stop on deactivation even without an
// answer from CAPI, join before the object goes away. Runs under tsan.
#include <gtest/gtest.h>

#include <memory>

#include "fake_access_point.h"
#include "fake_capi.h"
#include "isdnlib/isdn2_mfc_bt.h"
#include "isdnlib/signal_table.h"
#include "platform/clock.h"

namespace {

class IsdnSignalThreadTest : public ::testing::Test {
 protected:
  IsdnSignalThreadTest() : clock(std::chrono::milliseconds(20)), scoped(clock) {}

  // The scripted device is installed in the fake before the access point object is built on it.
  void SetUp() override {
    fake::InstallAccessPoint(capi, device);
    ap = std::make_unique<CIsdn2MfcBtAccesspoint>(capi, &table);
  }

  // Answers every WM_ISDN_POLL as the sheet does, until `count` were seen.
  void PollSignals(int count) {
    // `count` is a total since the start of the test, not an addition, because the recorder's
    // entries are not cleared: after PollSignals(1), PollSignals(3) handles signals 2 and 3.
    for (int i = polled; i < count; ++i) {
      ASSERT_TRUE(window.WaitForPosted(WM_ISDN_POLL, i + 1)) << "signal " << i + 1;
      EXPECT_EQ(ap->DoPoll(nullptr), 0);
    }
    polled = count;
  }

  // Returns -1 when no such message was recorded; otherwise the latest one counts.
  LPARAM LastBtInfo() {
    LPARAM last = -1;
    for (const auto& e : window.Entries()) {
      if (e.message == WM_BT_INFO) last = e.lParam;
    }
    return last;
  }

  platform::VirtualClock clock;
  platform::ScopedClock scoped;
  fake::FakeCapi capi;
  fake::AccessPointState device;
  fake::Recorder window;
  CSignalTable table;
  // Declared after the clock, fake, window and table, so it is destroyed before them and its
  // thread ends while they still exist.
  std::unique_ptr<CIsdn2MfcBtAccesspoint> ap;
  int polled = 0;
};

TEST_F(IsdnSignalThreadTest, SignalsDrivePolls) {
  ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
  ap->SetNotifyWindow(&window);
  ASSERT_TRUE(ap->ActivateSignal(0));
  EXPECT_TRUE(ap->IsSignalActive());
  PollSignals(1);  // the supported services
  EXPECT_EQ(ap->GetSupportedServices(), 0xFFu);

  ASSERT_EQ(ap->BtRequestConnectionSettings(), 0);
  PollSignals(3);  // confirmation and indication
  EXPECT_EQ(LastBtInfo(), 10 << 16);
  EXPECT_EQ(ap->GetDeviceInformation()->m_strName, "Quarn R 7");

  ASSERT_EQ(ap->BtRequestGlobalSettings(), 0);
  PollSignals(4);
  EXPECT_EQ(LastBtInfo(), 9 << 16);
  // One signal for the services, two for the connection settings and one for the global settings
  // make four.
  EXPECT_EQ(ap->GetSignalsHandled(), 4u);
  EXPECT_EQ(ap->GetPendingSignalCount(), 0u);

  ap->SetNotifyWindow(nullptr);
  EXPECT_TRUE(ap->DeactivateSignal());
  EXPECT_FALSE(ap->IsSignalActive());
  EXPECT_EQ(table.GetCount(), 0);
  _cmsg wake;
  auto puts = capi.Puts();
  // The last put is the wake-up from DeactivateSignal: an INFO_REQ to address 0, whose answer gets
  // the waiting thread out of WaitForSignal.
  ASSERT_EQ(CapiMessageToCmsg(&wake, puts.back().data(), puts.back().size()), 0u);
  EXPECT_EQ(wake.Command, capi::kInfo);
  EXPECT_EQ(wake.adr, 0u);
  EXPECT_EQ(ap->Release(), 0);
}

TEST_F(IsdnSignalThreadTest, StopsWhenCapiDoesNotAnswerTheWakeUp) {
  // Takes away the answer to the wake-up, so deactivation must end the thread by other means and
  // still empty the table.
  device.answerInfoReq = false;
  ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
  ap->SetNotifyWindow(&window);
  ASSERT_TRUE(ap->ActivateSignal(0));
  PollSignals(1);
  ap->SetNotifyWindow(nullptr);
  EXPECT_TRUE(ap->DeactivateSignal());
  EXPECT_FALSE(ap->IsSignalActive());
  EXPECT_EQ(table.GetCount(), 0);
}

// Release is called with the signal still active and has to stop the thread itself.
TEST_F(IsdnSignalThreadTest, ReleaseStopsTheThread) {
  ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
  ASSERT_TRUE(ap->ActivateSignal(0));
  EXPECT_EQ(ap->Release(), 0);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_FALSE(ap->IsRegistered());
}

TEST_F(IsdnSignalThreadTest, DestructorJoinsARunningThread) {
  ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
  ap->SetNotifyWindow(&window);
  ASSERT_TRUE(ap->ActivateSignal(0));
  // Waiting for the first posted poll makes sure the thread is running before the object is
  // destroyed.
  ASSERT_TRUE(window.WaitForPosted(WM_ISDN_POLL, 1));
  capi.releaseResult = 0x1108;  // the release fails: the thread must still end
  ap.reset();
  EXPECT_EQ(table.GetCount(), 0);
}

TEST_F(IsdnSignalThreadTest, CapiErrorEndsTheThreadWithAMessage) {
  capi.SetResponder(nullptr);
  ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
  ap->SetNotifyWindow(&window);
  // Set after Register and before the thread starts, so its first wait fails. The error message
  // carries the CAPI code in the high word and the library's code in the low word.
  capi.waitResult = capi::kIllegalAppId;
  ASSERT_TRUE(ap->ActivateSignal(0));
  ASSERT_TRUE(window.WaitForPosted(WM_ISDN_ERROR, 1));
  auto entries = window.Entries();
  EXPECT_EQ(entries[0].lParam, (static_cast<LPARAM>(capi::kIllegalAppId) << 16) | kIsdnErrorSignal);
  ap->SetNotifyWindow(nullptr);
  EXPECT_TRUE(ap->DeactivateSignal());
  EXPECT_EQ(table.GetCount(), 0);
}

TEST_F(IsdnSignalThreadTest, PollWithoutSignalDoesNothing) {
  capi.SetResponder(nullptr);  // nothing arrives
  ASSERT_EQ(ap->Register(10, 1024, 1, true), 0);
  ASSERT_TRUE(ap->ActivateSignal(0));
  // No signal was given, so DoPoll returns 0 without asking CAPI for a message.
  EXPECT_EQ(ap->DoPoll(nullptr), 0);
  EXPECT_EQ(capi.getCalls, 0);
  // A foreign application id is refused and leaves the signal running.
  EXPECT_FALSE(ap->DeactivateSignal(ap->GetAppId() + 1));
  EXPECT_TRUE(ap->IsSignalActive());
  EXPECT_TRUE(ap->DeactivateSignal());
}

// Two releases count as one: the first acquire succeeds, the second waits out its full 100 ms of
// virtual time and fails.
TEST_F(IsdnSignalThreadTest, SemaphoreNeverCountsAboveOne) {
  ap->ReleasePollSemaphore();
  ap->ReleasePollSemaphore();
  EXPECT_TRUE(ap->AcquirePollSemaphore(std::chrono::milliseconds(100)));
  auto start = clock.Now();
  EXPECT_FALSE(ap->AcquirePollSemaphore(std::chrono::milliseconds(100)));
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(100));
}

}  // namespace
