#include "devicelink/device_link.h"

#include <gtest/gtest.h>

#include "capi_fake.h"
#include "capi_frame_device.h"
#include "device_object_fakes.h"
#include "devicelink/device_codes.h"
#include "platform/clock.h"

namespace {

using testsupport::Bytes;
using testsupport::CapiFrameDevice;
using testsupport::DeviceMessage;
using testsupport::FakeCapi;

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// The device answers the identification: PIN "1234" set, so an empty or wrong
// PIN gives the PIN statuses.
std::vector<DeviceMessage> Answer(const DeviceMessage& m, const std::string& pin) {
  if (m.code == reqIdent) {
    const std::string sent(m.payload.begin(), m.payload.end());
    uint8_t status = 0;
    if (!pin.empty() && sent.empty()) status = 12;
    if (!pin.empty() && !sent.empty() && sent != pin) status = 13;
    Bytes p = {status};
    if (status == 0) {
      const Bytes t = Text("Quarn R 7 V1.90 Subtype BT");
      p.insert(p.end(), t.begin(), t.end());
      p.push_back(0);
    }
    return {{static_cast<uint8_t>(reqIdent | 0x40), p}};
  }
  return {};
}

class DeviceLinkThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.SetGrace(std::chrono::milliseconds(5000));
    device.handler = [this](const DeviceMessage& m) { return Answer(m, pin); };
    link.SetSinks(&doc, &sinks, &sinks, &sinks);
  }

  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  FakeCapi fake;
  CapiFrameDevice device{fake};
  testsupport::FakeDocument doc;
  testsupport::Sinks sinks;
  std::string pin = "1234";
  CDeviceLink link{fake};
};

TEST_F(DeviceLinkThreadTest, ConnectIdentifyAndClose) {
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  EXPECT_EQ(link.GetCapiState(), 5u);
  EXPECT_EQ(link.CapiConnect(), 0);  // already open

  // Without the PIN, with a wrong one, and with the right one.
  EXPECT_EQ(link.Identify(nullptr, 1), 0);
  EXPECT_EQ(link.Identify(nullptr, 1, "9999"), 0);
  std::string text;
  EXPECT_EQ(link.Identify(&text, 0, "1234"), 1);
  EXPECT_EQ(text, "Quarn R 7 V1.90 Subtype BT");
  EXPECT_TRUE(link.IsBluetoothDevice());
  const auto got = device.Received();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], (DeviceMessage{reqIdent, {}}));
  EXPECT_EQ(got[1], (DeviceMessage{reqIdent, Text("9999")}));
  EXPECT_EQ(got.back(), (DeviceMessage{reqIdent, Text("1234")}));

  link.Close();
  EXPECT_EQ(link.GetCapiState(), 0u);
  EXPECT_FALSE(link.Pipe().IsOpen());
  EXPECT_EQ(fake.releases, 1);
  EXPECT_FALSE(fake.loaded);
}

TEST_F(DeviceLinkThreadTest, StoredPinIsSent) {
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  link.SetPin("1234");
  EXPECT_EQ(link.Identify(nullptr, 0), 1);
  pin.clear();
  EXPECT_EQ(link.ProbeIdent(), 1);
  EXPECT_EQ(device.Received().back(), (DeviceMessage{reqIdent, {}}));
}

// A probe answered with a PIN status found the device: it is back and wants
// its PIN, which the caller's identification sends.
TEST_F(DeviceLinkThreadTest, ProbeAnsweredWithAPinStatusFindsTheDevice) {
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  EXPECT_EQ(link.ProbeIdent(), 1);  // the fake device wants the PIN 1234
  EXPECT_EQ(device.Received().back(), (DeviceMessage{reqIdent, {}}));
}

TEST_F(DeviceLinkThreadTest, ChargeIndicationReachesTheChargeListAndIsConfirmed) {
  doc.outgoing[0] = "4711#";
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  devicelink::CallRecord r;
  r.port = 0;
  r.number = "0301234";
  r.units = 2;
  r.duration = 90;
  r.time = {2024, 1, 2, 3, 4};
  device.Send({{indNewChargeInformation, devicelink::PackCallRecord(r, true)}});
  ASSERT_TRUE(device.WaitForReceived(1));
  EXPECT_EQ(device.Received()[0], (DeviceMessage{0xE3, {0}}));
  std::lock_guard lock(sinks.mutex);
  ASSERT_EQ(sinks.charges.size(), 1u);
  EXPECT_EQ(sinks.charges[0].msnText, "4711");
  EXPECT_EQ(sinks.charges[0].number, "0301234");
}

TEST_F(DeviceLinkThreadTest, CallerFromStatusIndication) {
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  devicelink::PortStatus s;
  s.state = {0, 0, 1, 0};
  s.number = {"", "", "0309876", ""};
  device.Send({{indStatus, devicelink::PackPortStatus(s, 92)}});
  ASSERT_TRUE(device.WaitForReceived(1));
  EXPECT_EQ(device.Received()[0], (DeviceMessage{0xE0, {0}}));
  // The confirmation goes out first; the record follows on the same thread.
  link.Close();
  std::lock_guard lock(sinks.mutex);
  ASSERT_EQ(sinks.callers.size(), 1u);
  EXPECT_EQ(sinks.callers[0].port, 2);
  EXPECT_EQ(sinks.callers[0].number, "0309876");
}

TEST_F(DeviceLinkThreadTest, RemoteLinkOverDataB3) {
  doc.remote = true;
  doc.remoteNumber = "0301234";
  device.remote = true;
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  EXPECT_TRUE(link.IsB3());
  EXPECT_EQ(link.GetCapiState(), 5u);
  std::string text;
  EXPECT_EQ(link.Identify(&text, 0, "1234"), 1);
  EXPECT_EQ(text, "Quarn R 7 V1.90 Subtype BT");
  // The far end hangs up: the link is down and the next request fails cleanly.
  fake.Deliver(testsupport::DisconnectB3Ind(7, 0x500, testsupport::CapiTestDevice::kNcci));
  fake.Deliver(testsupport::DisconnectInd(7, 0x501, testsupport::CapiTestDevice::kPlci, 0x3490));
  for (int i = 0; i < 1000 && link.IsB3(); ++i) fake.WaitForPuts(fake.PutCount() + 1);
  EXPECT_FALSE(link.IsB3());
  EXPECT_EQ(link.Identify(nullptr, 1, "1234"), 0);
}

// The channel never opens: after 15 s the attempt gives up, and nothing of it
// stays behind (registration released, receive thread and pipe gone).
// The rebuild between update blocks when the device restarts before it
// confirms the channel close: the half-open link (state 4) is shut down before
// the library is probed, and the link comes back.
TEST_F(DeviceLinkThreadTest, RebuildAfterAnUnconfirmedChannelClose) {
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  device.controller.answerManufacturer = false;
  EXPECT_EQ(link.CloseCapiChannel(), 0);
  EXPECT_EQ(link.GetCapiState(), 4u);
  link.DisconnectRemote();
  EXPECT_EQ(link.GetCapiState(), 4u);
  ASSERT_EQ(link.WaitCapiReady(), 1);
  EXPECT_EQ(link.GetCapiState(), 0u);
  EXPECT_EQ(fake.releases, 1);
  device.controller.answerManufacturer = true;
  EXPECT_EQ(link.ConnectRemote(), 1);
  EXPECT_EQ(link.ReconnectCapi(), 1);
  EXPECT_EQ(link.GetCapiState(), 5u);
  EXPECT_EQ(link.Identify(nullptr, 0, "1234"), 1);
  link.Close();
  EXPECT_EQ(link.GetCapiState(), 0u);
}

// A device that no longer confirms the channel close (switched off) must not
// leave CAPI registered after Close: the next connect opens the link again.
TEST_F(DeviceLinkThreadTest, CloseWithoutConfirmationReleasesCapi) {
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  device.controller.answerManufacturer = false;
  link.Close();
  EXPECT_EQ(link.GetCapiState(), 0u);
  EXPECT_EQ(fake.releases, 1);
  EXPECT_FALSE(fake.loaded);
  EXPECT_FALSE(link.Pipe().IsOpen());
  device.controller.answerManufacturer = true;
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  EXPECT_EQ(link.Identify(nullptr, 0, "1234"), 1);
}

// The exchange-forwarding read tells how long it has been running.
TEST_F(DeviceLinkThreadTest, SecondsSinceStartOfTheForwardingRead) {
  EXPECT_EQ(link.SecondsSinceStart(), 0);
  device.handler = [this](const DeviceMessage& m) -> std::vector<DeviceMessage> {
    if (m.code == reqGetExternalDiversion)
      return {{static_cast<uint8_t>(reqGetExternalDiversion | 0x40), {0}}};
    return Answer(m, pin);
  };
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  const long long t0 = clock.Now().count();
  std::vector<std::pair<int64_t, long long>> seen;
  link.GetExternalDiversion(
      [&](int) { seen.emplace_back(link.SecondsSinceStart(), clock.Now().count() - t0); });
  ASSERT_FALSE(seen.empty());
  for (const auto& [seconds, elapsedMs] : seen) EXPECT_EQ(seconds, elapsedMs / 1000);
  EXPECT_EQ(seen.back().first, 20);
  link.Close();
}

TEST_F(DeviceLinkThreadTest, FailedOpenReleasesEverything) {
  device.controller.manufacturerResult = 1;
  EXPECT_EQ(link.Open(1, 0, 1), CDeviceLink::kNoCapiDevice);
  EXPECT_GE(clock.Now().count(), 15000);
  EXPECT_EQ(link.GetCapiState(), 0u);
  EXPECT_FALSE(link.Pipe().IsOpen());
  EXPECT_EQ(fake.registers, fake.releases);
  EXPECT_FALSE(fake.loaded);
}

TEST_F(DeviceLinkThreadTest, FailedRemoteCallReleasesEverything) {
  doc.remote = true;
  doc.remoteNumber = "0301234";
  device.controller.answerCall = false;
  clock.SetGrace(std::chrono::milliseconds(0));
  EXPECT_EQ(link.Connect(0, 0, 1), 0);
  EXPECT_GE(clock.Now().count(), 10000);  // the call's wait, then the pipe's close
  EXPECT_FALSE(link.IsB3());
  EXPECT_EQ(link.GetCapiState(), 0u);
  EXPECT_FALSE(link.Pipe().IsOpen());
  EXPECT_EQ(fake.registers, 1);
  EXPECT_EQ(fake.releases, 1);
}

// There is no serial transport: the retry question (which the silent message
// function answers yes) may repeat the CAPI attempt a bounded number of times
// only, and without CAPI there is nothing to retry.
TEST(DeviceLinkTest, OpenWithoutTransportRetriesBoundedly) {
  class AlwaysRetry : public CDeviceLink {
   public:
    using CDeviceLink::CDeviceLink;
    int asked = 0;

   protected:
    bool AskRetry() override {
      ++asked;
      return true;
    }
  };
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  FakeCapi fake;
  fake.loadable = false;
  const struct {
    int noCapi;
    int asked;
    int capiOpens;
  } cases[] = {{1, 0, 0}, {0, CDeviceLink::kMaxOpenRetries, 1 + CDeviceLink::kMaxOpenRetries}};
  for (const auto& c : cases) {
    AlwaysRetry link(fake);
    const int opensBefore = fake.opens;
    EXPECT_EQ(link.Open(0, c.noCapi, 0), CDeviceLink::kDeclined) << c.noCapi;
    EXPECT_EQ(link.asked, c.asked) << c.noCapi;
    EXPECT_EQ(fake.opens - opensBefore, c.capiOpens) << c.noCapi;
  }
}

TEST(DeviceLinkTest, WithoutCapiConnectFailsAndWaitCapiReadyGivesUpAfter25s) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  FakeCapi fake;
  fake.loadable = false;
  CDeviceLink link(fake);
  EXPECT_EQ(link.Connect(0, 0, 1), 0);
  EXPECT_EQ(fake.opens, 1);
  EXPECT_EQ(clock.Now().count(), 0);
  EXPECT_EQ(link.WaitCapiReady(), 0);
  EXPECT_EQ(clock.Now().count(), 25000);
  // It pauses between probes instead of spinning.
  EXPECT_EQ(fake.opens, 1 + 26);
}

TEST(DeviceLinkTest, CloseOfAnUnopenedLinkDoesNotRaise) {
  FakeCapi fake;
  CDeviceLink link(fake);
  link.Close();
  EXPECT_EQ(fake.opens, 0);
}

}  // namespace
