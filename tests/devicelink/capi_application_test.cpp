#include "devicelink/capi_application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "capi_fake.h"
#include "capi_test_device.h"
#include "devicelink/capi_device_channel.h"
#include "platform/clock.h"

namespace {

using testsupport::Bytes;
using testsupport::CapiTestDevice;
using testsupport::FakeCapi;

// Exposes PutMessage's building blocks to the tests.
class TestApplication : public CCapiApplication {
 public:
  explicit TestApplication(FakeCapi& fake) : CCapiApplication(fake) {}
  ~TestApplication() override { Shutdown(); }
  Bytes CallingNumberOf(uint32_t plci) {
    platform::MutexLock lock(m_tableLock);
    const CCapiConnection* e = m_connections.FindByPlci(plci);
    return e ? e->callingNumber : Bytes{};
  }
};

class CapiApplicationTest : public ::testing::Test {
 protected:
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  FakeCapi fake;
};

TEST_F(CapiApplicationTest, OpenFailuresLeaveStateZeroAndReleaseRegistration) {
  struct Case {
    const char* what;
    void (*setup)(FakeCapi&);
    int registers, releases;
  };
  const Case cases[] = {
      {"library missing", [](FakeCapi& f) { f.loadable = false; }, 0, 0},
      {"function missing", [](FakeCapi& f) { f.missingSymbol = "capi20_get_profile"; }, 0, 0},
      {"not installed", [](FakeCapi& f) { f.installed = 0x1009; }, 0, 0},
      {"no controller", [](FakeCapi& f) { f.controllers = 0; }, 0, 0},
      {"registration refused", [](FakeCapi& f) { f.registerResult = 0x1008; }, 1, 0},
      {"foreign manufacturer", [](FakeCapi& f) { f.manufacturer = "brint-gmbh"; }, 1, 1},
      {"manufacturer unreadable", [](FakeCapi& f) { f.manufacturerFails = true; }, 1, 1},
  };
  for (const auto& c : cases) {
    FakeCapi f;
    c.setup(f);
    CDeviceCapiChannel channel(f);
    EXPECT_FALSE(channel.CCapiApplication::Open()) << c.what;
    EXPECT_EQ(channel.GetState(), 0u) << c.what;
    EXPECT_EQ(f.registers, c.registers) << c.what;
    EXPECT_EQ(f.releases, c.releases) << c.what;
    EXPECT_FALSE(f.loaded) << c.what;
  }
}

TEST_F(CapiApplicationTest, ManufacturerAcceptedByNameOrPrefix) {
  for (const char* text : {"Brint-GmbH", "Brint Berlin", "Brint Berlin ISDN-Controller"}) {
    FakeCapi f;
    f.manufacturer = text;
    CDeviceCapiChannel channel(f);
    EXPECT_TRUE(channel.CCapiApplication::Open()) << text;
    EXPECT_EQ(channel.GetState(), 3u);
    EXPECT_TRUE(channel.CCapiApplication::Close());
    EXPECT_EQ(channel.GetState(), 0u);
    EXPECT_EQ(f.releases, 1);
    EXPECT_FALSE(f.loaded);
  }
  FakeCapi f;
  f.manufacturerFails = true;
  CDeviceCapiChannel channel(f);
  EXPECT_FALSE(channel.CCapiApplication::Open());
}

TEST_F(CapiApplicationTest, FailedManufacturerReadGivesErrorText) {
  fake.manufacturerFails = true;
  TestApplication app(fake);
  ASSERT_TRUE(app.LoadDll());
  EXPECT_EQ(app.CheckManufacturer().rfind("Error 0x", 0), 0u);
}

TEST_F(CapiApplicationTest, LibraryPathOnlyAbsoluteAndNotWritableByOthers) {
  TestApplication app(fake);
  EXPECT_EQ(app.GetDllPath(), "libcapi20.so.3");
  EXPECT_FALSE(app.SetDllPath("libcapi20.so.3"));
  EXPECT_FALSE(app.SetDllPath("/nonexistent/libcapi20.so.3"));
  EXPECT_FALSE(app.SetDllPath("/usr/lib"));  // not a regular file
  const std::string writable = ::testing::TempDir() + "/capi_writable.so";
  FILE* f = fopen(writable.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  chmod(writable.c_str(), 0666);
  EXPECT_FALSE(app.SetDllPath(writable));
  chmod(writable.c_str(), 0644);
  EXPECT_TRUE(app.SetDllPath(writable));
  EXPECT_EQ(app.GetDllPath(), writable);
  remove(writable.c_str());
}

TEST_F(CapiApplicationTest, RealLibraryWithoutCapiOpensNothing) {
  // libcapi20 itself, with no controller and no remote configured.
  CDeviceCapiChannel channel;
  EXPECT_FALSE(channel.CCapiApplication::Open());
  EXPECT_EQ(channel.GetState(), 0u);
}

TEST_F(CapiApplicationTest, SecondOpenLeavesTheFirstAlone) {
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  EXPECT_FALSE(app.Open());
  EXPECT_EQ(app.GetState(), 3u);
  EXPECT_EQ(fake.registers, 1);
  EXPECT_TRUE(app.Close());
  EXPECT_EQ(fake.releases, 1);
}

TEST_F(CapiApplicationTest, ConnectWithoutNumberSendsNothing) {
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  EXPECT_EQ(app.Connect("", "", 1u << 24, 0, 1, 0), -1);
  EXPECT_EQ(fake.PutCount(), 0u);
}

class CapiApplicationThreadTest : public CapiApplicationTest {};

TEST_F(CapiApplicationThreadTest, ConfirmationCompletesTheMatchingPut) {
  clock.SetGrace(std::chrono::milliseconds(5000));
  CapiTestDevice device(fake);
  device.listenInfo = 0x2002;
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  CCapiMessage m(0);
  m.SetListenReq(41, 1, 0x400, 0, 0, nullptr, nullptr);
  EXPECT_EQ(app.PutMessage(m, 2000), 0x2002);
  EXPECT_EQ(clock.Now().count(), 0);
}

TEST_F(CapiApplicationThreadTest, LateConfirmationNeverEndsTheNextWait) {
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  // First put: no confirmation in time.
  CCapiMessage first(0);
  first.SetListenReq(1, 1, 0x400, 0, 0, nullptr, nullptr);
  const auto t0 = clock.Now();
  EXPECT_EQ(app.PutMessage(first, 2000), -1);
  EXPECT_EQ((clock.Now() - t0).count(), 2000);
  // Second put: the late confirmation of the first arrives before its own.
  clock.SetGrace(std::chrono::milliseconds(5000));
  fake.responder = [&](const Bytes& m) {
    fake.Deliver(testsupport::InfoConf(0x05, 7, 1, 1, 0x55));
    fake.Deliver(testsupport::InfoConf(0x05, 7, testsupport::MessageNumber(m), 1, 0));
  };
  CCapiMessage second(0);
  second.SetListenReq(2, 1, 0x400, 0, 0, nullptr, nullptr);
  EXPECT_EQ(app.PutMessage(second, 2000), 0);
}

TEST_F(CapiApplicationThreadTest, PutFailureIsStoredAndGivesMinusThree) {
  fake.putResult = 0x1108;
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  CCapiMessage m(0);
  m.SetListenReq(1, 1, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(app.PutMessage(m, 2000), -3);
  EXPECT_EQ(app.GetLastReason(), 0x1108);
  EXPECT_EQ(clock.Now().count(), 0);
}

// The port's reader thread sends confirmations while the link closes: a put
// either ends before the registration goes or fails, never reaches a released
// application (a closed socket, possibly reused, with the real library).
TEST_F(CapiApplicationThreadTest, PutDuringCloseNeverReachesTheReleasedApplication) {
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  std::atomic<bool> stop{false};
  std::atomic<int> failed{0};
  std::thread sender([&] {
    CCapiMessage m(0);
    m.SetListenReq(1, 1, 0, 0, 0, nullptr, nullptr);
    while (!stop) {
      if (app.PutMessage(m, 0) != 0) ++failed;
    }
  });
  ASSERT_TRUE(fake.WaitForPuts(20));
  EXPECT_TRUE(app.Close());
  const size_t putsAtClose = fake.PutCount();
  while (failed == 0) std::this_thread::yield();
  stop = true;
  sender.join();
  EXPECT_EQ(fake.releases, 1);
  EXPECT_EQ(fake.PutsAfterRelease(), 0u);
  EXPECT_EQ(fake.PutCount(), putsAtClose);
}

TEST_F(CapiApplicationThreadTest, ReceiveErrorEndsTheWaitWithMinusThree) {
  clock.SetGrace(std::chrono::milliseconds(5000));
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  fake.responder = [&](const Bytes&) { fake.FailNextGet(0x1101); };
  CCapiMessage m(0);
  m.SetListenReq(1, 1, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(app.PutMessage(m, 2000), -3);
}

TEST_F(CapiApplicationThreadTest, CapiGoneEndsTheReceiveThread) {
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  fake.FailNextGet(0x1109);
  app.StopRxThread();  // joins; the thread may already have ended
  EXPECT_EQ(app.GetState(), 2u);
  EXPECT_TRUE(app.Close());
  EXPECT_EQ(fake.releases, 1);
}

TEST_F(CapiApplicationThreadTest, RemoteCallComesUpAndClearsDown) {
  clock.SetGrace(std::chrono::milliseconds(5000));
  CapiTestDevice device(fake);
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  EXPECT_EQ(app.Connect("0301234", "", 1u << 24, 0, 1, 0), 0);
  EXPECT_EQ(clock.Now().count(), 0);
  const auto puts = fake.Puts();
  ASSERT_EQ(puts.size(), 4u);
  // CONNECT_REQ: controller 1, CIP value 24, called number 80 digits.
  const Bytes& req = puts[0];
  EXPECT_EQ(req[4], 0x02);
  EXPECT_EQ(req[8], 1);
  EXPECT_EQ(req[12] | req[13] << 8, 24);
  EXPECT_EQ(Bytes(req.begin() + 14, req.begin() + 23), (Bytes{8, 0x80, '0', '3', '0', '1', '2', '3', '4'}));
  EXPECT_EQ(req[23], 0);        // no calling number
  EXPECT_EQ(puts[1][4], 0x03);  // CONNECT_ACTIVE_RESP
  EXPECT_EQ(puts[1][5], 0x83);
  EXPECT_EQ(puts[2][4], 0x82);  // CONNECT_B3_REQ for the PLCI
  EXPECT_EQ(puts[2][8] | puts[2][9] << 8, 0x0101);

  // Every DATA_B3_IND is answered, also one for an unknown NCCI.
  EXPECT_EQ(puts[3][4], 0x83);  // CONNECT_B3_ACTIVE_RESP
  const size_t before = puts.size();
  fake.Deliver(testsupport::DataB3Ind(7, 5, CapiTestDevice::kNcci, {1, 2, 3}, 11));
  fake.Deliver(testsupport::DataB3Ind(7, 6, 0x020202, {4}, 12));
  ASSERT_TRUE(fake.WaitForPuts(before + 2));
  const auto later = fake.Puts();
  for (size_t i = before; i < before + 2; ++i) {
    EXPECT_EQ(later[i][4], 0x86);
    EXPECT_EQ(later[i][5], 0x83);
  }
  EXPECT_EQ(later[before][12], 11);
  EXPECT_EQ(later[before + 1][12], 12);

  // The far end clears: DISCONNECT_B3_IND and DISCONNECT_IND are answered.
  fake.Deliver(testsupport::DisconnectB3Ind(7, 7, CapiTestDevice::kNcci));
  fake.Deliver(testsupport::DisconnectInd(7, 8, CapiTestDevice::kPlci, 0x3490));
  // The call was ours, so the B3 clear is followed by our DISCONNECT_REQ.
  ASSERT_TRUE(fake.WaitForPuts(before + 5));
  const auto last = fake.Puts();
  EXPECT_EQ(last[before + 2][4], 0x84);
  EXPECT_EQ(last[before + 2][5], 0x83);
  EXPECT_EQ(last[before + 3][4], 0x04);
  EXPECT_EQ(last[before + 3][5], 0x80);
  EXPECT_EQ(last[before + 4][4], 0x04);
  EXPECT_EQ(last[before + 4][5], 0x83);
  // The entry is gone once its DISCONNECT_RESP went out.
  app.StopRxThread();
  EXPECT_EQ(app.GetLastReason(), 0x3490);
  EXPECT_FALSE(app.Disconnect(0));
}

// This program never answers a call: an incoming call is ignored (Reject 1)
// and leaves no entry, also with a calling-party struct in the long form at
// the very end of the message.
TEST_F(CapiApplicationThreadTest, IncomingCallIsIgnored) {
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  const struct {
    Bytes calling;
  } cases[] = {{{3, 0x00, 0x80, '7'}}, {{0xFF, 0x00, 0x00}}, {{0xFF, 0x02, 0x00, 0x00, 0x80}}};
  uint32_t plci = 0x0101;
  for (const auto& c : cases) {
    Bytes ind = testsupport::AddressOnly(0x02, 0x82, 7, 3, plci);
    ind.push_back(0x10);  // CIP value
    ind.push_back(0x00);
    ind.push_back(0);  // called party number
    ind.insert(ind.end(), c.calling.begin(), c.calling.end());
    ind[0] = static_cast<uint8_t>(ind.size());
    const size_t before = fake.PutCount();
    fake.Deliver(ind);
    ASSERT_TRUE(fake.WaitForPuts(before + 1));  // CONNECT_RESP
    const Bytes resp = fake.Puts().at(before);
    EXPECT_EQ(resp[4], 0x02);
    EXPECT_EQ(resp[5], 0x83);
    EXPECT_EQ(resp[8] | resp[9] << 8 | resp[10] << 16 | resp[11] << 24, static_cast<int>(plci));
    EXPECT_EQ(resp[12] | resp[13] << 8, 1);  // Reject: ignore the call
    EXPECT_TRUE(app.CallingNumberOf(plci).empty());
    EXPECT_FALSE(app.Disconnect(0));
    plci += 0x100;
  }
}

TEST_F(CapiApplicationThreadTest, RemoteCallWithoutAnswerTimesOut) {
  CapiTestDevice device(fake);
  device.answerCall = false;
  TestApplication app(fake);
  ASSERT_TRUE(app.Open());
  EXPECT_EQ(app.Connect("0301234", "99", 1u << 24, 0, 1, 0), -2);
  EXPECT_EQ(clock.Now().count(), 10000);
  const Bytes req = fake.Puts().at(0);
  EXPECT_EQ(Bytes(req.begin() + 23, req.begin() + 28), (Bytes{4, 0x00, 0x80, '9', '9'}));
}

// A call that came up only part way is cleared before its entry goes, so no
// ISDN call stays up behind a time-out.
TEST_F(CapiApplicationThreadTest, TimedOutCallIsClearedByItsPlci) {
  CapiTestDevice device(fake);
  const struct {
    bool answerCall;
    bool clears;  // a PLCI was assigned
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    device.answerCall = c.answerCall;
    device.answerB3Active = false;
    // Real time for the receive thread to take the CONNECT_CONF before the
    // virtual time-out passes; nothing to wait for without an answer.
    clock.SetGrace(std::chrono::milliseconds(c.answerCall ? 2000 : 0));
    TestApplication app(fake);
    ASSERT_TRUE(app.Open());
    const size_t first = fake.PutCount();
    const auto t0 = clock.Now();
    EXPECT_EQ(app.Connect("0301234", "", 1u << 24, 0, 1, 0), -2);
    EXPECT_EQ((clock.Now() - t0).count(), 10000);
    const auto puts = fake.Puts();
    const Bytes& last = puts.back();
    const bool cleared = puts.size() > first + 1 && last[4] == 0x04 && last[5] == 0x80;
    EXPECT_EQ(cleared, c.clears) << c.answerCall;
    if (cleared) {
      EXPECT_EQ(last[8] | last[9] << 8 | last[10] << 16 | last[11] << 24, 0x0101);
    }
    EXPECT_FALSE(app.Disconnect(0));  // the entry is gone
  }
}

}  // namespace
