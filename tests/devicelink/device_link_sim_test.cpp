// The device object against quarn-sim through the real libcapi20: connect,
// identify with and without the PIN, indications into the tables, the blocks
// read and written through the request engine (also with lost and damaged
// frames), the remote variant over DATA_B3, and close.
#include <gtest/gtest.h>

#include "configdata/caller_list.h"
#include "configdata/charge_list.h"
#include "device_object_fakes.h"
#include "devicelink/device_codes.h"
#include "devicelink/device_link.h"
#include "platform/clock.h"
#include "testsupport/quarn_sim_fixture.h"

namespace {

using U32x4 = CVrennYPort::U32x4;

class DeviceLinkSimThreadTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args = {}) {
    sim.args() = std::move(args);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    link.SetSinks(&doc, &sinks, &sinks, &sinks);
  }
  int IdentStatus(const std::string& pin) {
    return link.Transact(reqIdent, reinterpret_cast<const uint8_t*>(pin.data()),
                         static_cast<uint32_t>(pin.size()), 3000);
  }

  // Pauses and time-outs run in virtual time; the simulator answers in real
  // time within the grace.
  platform::VirtualClock clock{std::chrono::milliseconds(1000)};
  platform::ScopedClock scoped{clock};
  testsupport::QuarnSim sim;
  testsupport::FakeDocument doc;
  testsupport::Sinks sinks;
  CDeviceLink link;
};

TEST_F(DeviceLinkSimThreadTest, ConnectIdentifyIndicationsAndClose) {
  Start();
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  EXPECT_EQ(link.GetCapiState(), 5u);
  std::string text;
  EXPECT_EQ(link.Identify(&text, 0), 1);
  EXPECT_NE(text.find("Subtype"), std::string::npos);

  // With a PIN set on the device.
  ASSERT_EQ(sim.Control("pin 1234"), "OK");
  EXPECT_EQ(IdentStatus(""), 12);
  EXPECT_EQ(link.Identify(nullptr, 1), 0);
  EXPECT_EQ(link.Identify(nullptr, 1, "9999"), 0);
  EXPECT_EQ(IdentStatus("9999"), 13);
  EXPECT_EQ(link.Identify(&text, 0, "1234"), 1);
  ASSERT_EQ(sim.Control("fault pin-timeout on"), "OK");
  EXPECT_EQ(IdentStatus("1234"), 14);
  ASSERT_EQ(sim.Control("fault pin-timeout off"), "OK");

  // A charge and a caller reach their tables.
  doc.outgoing[1] = "4711";
  ASSERT_EQ(sim.Control("charge 1 0301234567 12 95 2"), "OK");
  ASSERT_TRUE(sinks.WaitUntil([](auto& s) { return s.charges.size() == 1; }));
  ASSERT_EQ(sim.Control("caller 0 0309876 1"), "OK");
  ASSERT_TRUE(sinks.WaitUntil([](auto& s) { return s.callers.size() == 1; }));
  {
    std::lock_guard lock(sinks.mutex);
    EXPECT_EQ(sinks.charges[0].number, "0301234567");
    EXPECT_EQ(sinks.charges[0].units, 12);
    EXPECT_EQ(sinks.charges[0].duration, 95);
    EXPECT_EQ(sinks.charges[0].msnText, "4711");
    EXPECT_EQ(sinks.callers[0].number, "0309876");
  }

  link.Close();
  EXPECT_EQ(link.GetCapiState(), 0u);
  EXPECT_FALSE(link.Pipe().IsOpen());
}

// The exchange's forwardings read back: the device's records update the
// forwarding copy and the MSN list, progress is capped at 100.
TEST_F(DeviceLinkSimThreadTest, ExternalDiversionsReadFromTheDevice) {
  Start();
  doc.msn[0] = "4711";
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  ASSERT_EQ(link.Identify(nullptr, 0), 1);
  ASSERT_EQ(link.SetExternalDiversion("0304711", "0179555", 1, 500), 1);
  std::vector<int> progress;
  EXPECT_EQ(link.GetExternalDiversion([&](int v) { progress.push_back(v); }), 1);
  ASSERT_TRUE(sinks.WaitUntil([](auto& s) { return !s.diversions.empty(); }));
  link.Close();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 40);
  EXPECT_EQ(progress.back(), 100);
  // The same MSN with the area code in front replaces the text.
  EXPECT_EQ(doc.msn[0], "0304711");
  EXPECT_EQ(doc.modified, 1);
  link.SaveExternalDiversion();
  EXPECT_EQ(sinks.saved, 1);
}

// Forwards to the real table and tells the test once a record went in.
struct Notifying : devicelink::IChargeSink, devicelink::ICallerSink {
  CChargeList& charges;
  CCallDatabase& callers;
  std::mutex mutex;
  std::condition_variable cv;
  int added = 0;
  Notifying(CChargeList& c, CCallDatabase& d) : charges(c), callers(d) {}
  void AppendRecord(const devicelink::ChargeEntry& e) override {
    charges.AppendRecord(e);
    Added();
  }
  void AddRecord(const devicelink::CallerEntry& e) override {
    callers.AddRecord(e);
    Added();
  }
  void Added() {
    std::lock_guard lock(mutex);
    ++added;
    cv.notify_all();
  }
  bool WaitFor(int n) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return added >= n; });
  }
};

TEST_F(DeviceLinkSimThreadTest, IndicationsReachTheChargesAndCallerTables) {
  Start();
  CChargeList charges;
  CCallDatabase callers;
  const std::string home = getenv("HOME");
  ASSERT_TRUE(charges.Open(home + "/Gebuehren.dbf"));
  ASSERT_TRUE(callers.Open(home + "/Anrufer.dbf"));
  Notifying sink(charges, callers);
  doc.outgoing[1] = "4711";
  link.SetSinks(&doc, &sink, &sink, &sinks);
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  ASSERT_EQ(sim.Control("charge 1 0301234567 12 95 2"), "OK");
  ASSERT_EQ(sim.Control("caller 0 0309876 1"), "OK");
  ASSERT_TRUE(sink.WaitFor(2));
  link.Close();

  CChargeRecord c;
  ASSERT_EQ(charges.GetRecordCount(), 1);
  ASSERT_GT(charges.ReadFirst(c), 0);
  EXPECT_EQ(c.GetNumber(), "0301234567");
  EXPECT_EQ(c.GetUnits(), 12u);
  EXPECT_EQ(c.GetDuration(), 95u);
  EXPECT_EQ(c.GetMsn(), "4711");
  CCallRecord r;
  ASSERT_EQ(callers.GetRecordCount(), 1);
  ASSERT_GT(callers.ReadFirst(r), 0);
  EXPECT_EQ(r.GetNumber(), "0309876");
}

// Writes blocks, reads them back, with the device losing and damaging some of
// its frames: what the device holds equals what was written.
TEST_F(DeviceLinkSimThreadTest, BlocksWrittenAndReadBackDespiteLostFrames) {
  Start({"--drop", "10", "--corrupt", "10", "--seed", "3"});
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  ASSERT_EQ(link.Identify(nullptr, 0), 1);
  for (uint32_t round = 0; round < 3; ++round) {
    const U32x4 tones = {round, 1, 2, 3};
    const U32x4 waiting = {1, round, 0, 1};
    // The device keeps a ring value only when it is 255.
    const U32x4 flags = {1, 0, 1, round & 1}, values = {0, 255, round ? 255u : 0u, 0};
    const U32x4 cipValue = {1, 4, 16, round}, cipMask = {2, 0x10, 0x20000, round}, lcr = {0, 1, 0, round & 1};
    ASSERT_EQ(link.SetPreferedDialtone(tones), 1);
    ASSERT_EQ(link.SetCallWaitingTone(waiting), 1);
    ASSERT_EQ(link.SetRingCircuit(flags, values), 1);
    ASSERT_EQ(link.SetISDNMisc(cipValue, cipMask, lcr), 1);
    U32x4 a{}, b{}, c{};
    ASSERT_EQ(link.GetPreferedDialtone(a), 1);
    EXPECT_EQ(a, tones);
    ASSERT_EQ(link.GetCallWaitingTone(a), 1);
    EXPECT_EQ(a, waiting);
    ASSERT_EQ(link.GetRingCircuit(a, b), 1);
    EXPECT_EQ(a, flags);
    EXPECT_EQ(b, values);
    ASSERT_EQ(link.GetISDNMisc(a, b, c), 1);
    EXPECT_EQ(a, cipValue);
    EXPECT_EQ(b, cipMask);
    EXPECT_EQ(c, lcr);
  }
  EXPECT_GT(sim.Counter("dropped") + sim.Counter("corrupted"), 0) << sim.Control("counters");
  link.Close();
}

// After the device restarts, the link is rebuilt: CAPI registered anew, the
// channel reopened and the device probed. The device forgets the
// identification with the restart: one with a PIN wants it again.
TEST_F(DeviceLinkSimThreadTest, LinkRebuiltAfterDeviceRestart) {
  for (const std::string pin : {"", "1234"}) {
    Start({"--restart-ms", "0"});
    ASSERT_EQ(sim.Control("pin " + pin), "OK");
    link.SetPin(pin.c_str());
    ASSERT_EQ(link.Connect(0, 0, 1), 1);
    ASSERT_EQ(link.Identify(nullptr, 0), 1) << pin;
    U32x4 tones{};
    ASSERT_EQ(link.GetPreferedDialtone(tones), 1) << pin;
    ASSERT_EQ(sim.Control("restart"), "OK");
    const long opensBefore = sim.Counter("opens");
    const auto before = clock.Now();
    EXPECT_EQ(link.ReconnectIfCapi(1), 1) << pin;
    EXPECT_EQ(link.GetCapiState(), 5u);
    EXPECT_GT(sim.Counter("opens"), opensBefore);
    // 2000 + 5000 ms before the wait for CAPI, then the listen pause.
    EXPECT_GE((clock.Now() - before).count(), 7000 + 2000);
    if (!pin.empty()) {
      EXPECT_EQ(IdentStatus(""), 12);
      EXPECT_EQ(link.GetPreferedDialtone(tones), 0);  // refused until identified
    }
    EXPECT_EQ(link.Identify(nullptr, 0), 1) << pin;
    EXPECT_EQ(link.GetPreferedDialtone(tones), 1) << pin;
    link.Close();
    sim.Stop();
  }
}

TEST_F(DeviceLinkSimThreadTest, RemoteVariantOverDataB3) {
  Start();
  doc.remote = true;
  doc.remoteNumber = "0301234567";
  ASSERT_EQ(link.Connect(0, 0, 1), 1);
  EXPECT_TRUE(link.IsB3());
  EXPECT_EQ(link.GetCapiState(), 5u);
  std::string text;
  EXPECT_EQ(link.Identify(&text, 0), 1);
  EXPECT_NE(text.find("Subtype"), std::string::npos);
  U32x4 tones{};
  EXPECT_EQ(link.GetPreferedDialtone(tones), 1);
  link.DisconnectRemote();
  EXPECT_FALSE(link.IsB3());
  EXPECT_EQ(link.GetCapiState(), 0u);
  link.Close();
}

}  // namespace
