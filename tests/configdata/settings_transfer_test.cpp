/*
 * These tests run the document's device reads and writes against a port that answers from memory,
 * then compare the order of requests, the pauses between them and the fields left in the document.
 * Each request passes through one helper that logs its code and virtual time, decides whether it
 * fails, and only then moves data. The port does not advance the clock, so the time between two
 * log entries comes from the code under test. Speed-dial tests point the global gpHotDialList at a
 * local list and reset it before that list is destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "configdata/config_device_port.h"
#include "configdata/config_settings.h"
#include "configdata/hotdial_list.h"
#include "platform/clock.h"
#include "platform/profile_store.h"

namespace {

// A device that answers from its own copy of the blocks and logs each
// request's code with the virtual time it arrived.
class ScriptedDevice : public IConfigDevicePort {
 public:
  struct Call {
    uint8_t code;
    long long at_ms;
  };
  std::vector<Call> calls;
  std::set<uint8_t> failing;  // request codes that get no answer
  bool block_mode = false;

  devicelink::GetMsnAnswer msn;
  // The four ports hold different patterns here and in the blocks below, so a swapped port or a
  // mixed-up block changes an expected value.
  devicelink::PerPort dialtone{0, 1, 0, 1};
  devicelink::PerPort call_waiting{0, 0, 1, 1};
  devicelink::RingCircuit ring{{1, 0, 1, 0}, {255, 0, 255, 0}};
  devicelink::ClipClir clip{{2, 0, 1, 1}, {1, 1, 0, 0}, {0, 1, 0, 1}, {1, 0, 0, 0}};
  devicelink::IsdnMisc isdn{{1, 2, 3, 4}, {5, 6, 7, 8}, {0, 1, 0, 1}};
  // Byte 0 lies outside the written data: SetRingLock stores its 40 bytes from index 1, while a
  // read returns all 41.
  uint8_t ring_lock[41] = {};
  devicelink::DivertData divert;
  devicelink::MiscBlock misc = devicelink::InitialMiscBlock();
  std::vector<std::string> ext_served;
  std::vector<uint32_t> ext_waits;
  std::vector<std::string> pins;
  std::string held_pin;  // the device object's PIN
  int hotdial_sent = 0;

  bool GetMsnTable(devicelink::GetMsnAnswer& a) override {
    return Answer(0x01, [&] { a = msn; });
  }
  bool SetMsn(const devicelink::MsnBlock& b) override {
    return Answer(0x81, [&] { msn.block = b; });
  }
  // Shares code 0x81 with SetMsn, so a retry in the other form appears as a second 0x81 in the
  // log. The numbers themselves are dropped.
  bool SetMsnTable240(const devicelink::PortNumbers&) override {
    return Answer(0x81, [] {});
  }
  bool GetPreferedDialtone(devicelink::PerPort& v) override {
    return Answer(0x02, [&] { v = dialtone; });
  }
  bool SetPreferedDialtone(const devicelink::PerPort& v) override {
    return Answer(0x82, [&] { dialtone = v; });
  }
  bool GetCallWaitingTone(devicelink::PerPort& v) override {
    return Answer(0x03, [&] { v = call_waiting; });
  }
  bool SetCallWaitingTone(const devicelink::PerPort& v) override {
    return Answer(0x83, [&] { call_waiting = v; });
  }
  bool GetRingCircuit(devicelink::RingCircuit& r) override {
    return Answer(0x04, [&] { r = ring; });
  }
  bool SetRingCircuit(const std::array<uint32_t, 4>& flags, const std::array<uint32_t, 4>& values) override {
    return Answer(0x84, [&] { ring = devicelink::RingCircuitFromDocument(flags, values); });
  }
  bool GetCLIPCLIR(devicelink::ClipClir& c) override {
    return Answer(0x07, [&] { c = clip; });
  }
  bool SetCLIPCLIR(const devicelink::ClipClir& c) override {
    return Answer(0x87, [&] { clip = c; });
  }
  bool GetISDNMisc(devicelink::IsdnMisc& i) override {
    return Answer(0x0D, [&] { i = isdn; });
  }
  bool SetISDNMisc(const devicelink::IsdnMisc& i) override {
    return Answer(0x8D, [&] { isdn = i; });
  }
  bool GetRingLock(uint8_t a[41]) override {
    return Answer(0x0E, [&] { std::memcpy(a, ring_lock, 41); });
  }
  bool SetRingLock(const devicelink::RingLockBlock& b) override {
    return Answer(0x8E, [&] { std::memcpy(ring_lock + 1, b.data(), 40); });
  }
  bool GetDivertData(devicelink::DivertData& d) override {
    return Answer(0x06, [&] { d = divert; });
  }
  bool SetDivertData(const devicelink::DivertData& d) override {
    return Answer(0x86, [&] { divert = d; });
  }
  // The misc block as the port holds it (device form), converted as it does.
  bool GetMisc(devicelink::MiscGroups& m) override {
    return Answer(0x0C, [&] { m = devicelink::MiscToDocument(misc); });
  }
  // The conversion replaces the whole block, so the held Call Through numbers are saved first and
  // put back when the caller did not ask to write them.
  bool SetMisc(const devicelink::MiscGroups& m, bool with_call_through) override {
    return Answer(0x8C, [&] {
      const auto held_msn = misc.call_through_msn;
      const auto held_caller = misc.call_through_caller;
      misc = devicelink::MiscFromDocument(m);
      if (!with_call_through) {
        misc.call_through_msn = held_msn;
        misc.call_through_caller = held_caller;
      }
    });
  }
  bool SetExternalDiversion(const std::string& served, const std::string&, uint32_t, uint32_t wait) override {
    return Answer(0x88, [&] {
      ext_served.push_back(served);
      ext_waits.push_back(wait);
    });
  }
  // Answered without a log entry, so asking for the mode adds no code to the expected sequences.
  bool IsHotDialBlockMode() const override { return block_mode; }
  bool SetHotDialList(const uint8_t*, const uint8_t*) override {
    return Answer(0x85, [&] { ++hotdial_sent; });
  }
  bool CommitSettings() override {
    return Answer(0x89, [] {});
  }
  std::string GetPin() const override { return held_pin; }
  // Uses the same code as CommitSettings; only `pins` tells the two apart. held_pin changes even
  // if the request is set to fail, while `pins` records answered requests.
  bool SendPin(const std::string& pin) override {
    held_pin = pin;
    return Answer(0x89, [&] { pins.push_back(pin); });
  }

  std::vector<uint8_t> Codes() const {
    std::vector<uint8_t> codes;
    for (const auto& c : calls) codes.push_back(c.code);
    return codes;
  }
  // With fewer than two calls the result stays 1 << 30 and passes a lower bound, so the tests also
  // check the list of codes.
  long long MinGap() const {
    long long gap = 1 << 30;
    for (size_t i = 1; i < calls.size(); ++i) gap = std::min(gap, calls[i].at_ms - calls[i - 1].at_ms);
    return gap;
  }

 private:
  // Logs before it looks at `failing`, so unanswered requests count too. `fill` runs only on
  // success, which leaves the caller's output argument untouched after a failure.
  template <typename F>
  bool Answer(uint8_t code, F fill) {
    calls.push_back({code, platform::Clock::Default().Now().count()});
    if (failing.count(code)) return false;
    fill();
    return true;
  }
};

// Member order matters: scoped_ is built from clock_, and settings_ is declared after device_, so
// it is destroyed while the port it points to still exists.
class SettingsTransferTest : public ::testing::Test {
 protected:
  SettingsTransferTest() : scoped_(clock_) {
    setenv("PRAXEL_SECRET_BACKEND", "file", 1);
    gProfile.InitPaths();
    settings_.SetDevicePort(&device_);
  }
  ~SettingsTransferTest() override { unsetenv("PRAXEL_SECRET_BACKEND"); }

  platform::VirtualClock clock_;
  platform::ScopedClock scoped_;
  ScriptedDevice device_;
  CConfigSettings settings_;
};

TEST_F(SettingsTransferTest, GetAllReadsTheBlocksInOrderWithPauses) {
  device_.msn.block.header = 0;
  devicelink::SetFieldText(device_.msn.block.msn[0], "4711");
  device_.msn.block.assign[0][0] = 1;
  devicelink::SetFieldText(device_.misc.call_through_msn, "0815");
  device_.ring_lock[5] = 22;
  device_.ring_lock[8] = 30;
  ASSERT_TRUE(settings_.GetAll());
  EXPECT_EQ(device_.Codes(), (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x07, 0x0D, 0x0E, 0x06, 0x0C}));
  EXPECT_GE(device_.MinGap(), 250);
  // Nine requests have only eight gaps between them, so the total also covers one pause outside
  // those gaps.
  EXPECT_EQ(clock_.Now().count(), 9 * 250);  // nine reports, 2.25 s of pauses
  EXPECT_EQ(settings_.m_bDataLoaded, 1);
  EXPECT_EQ(settings_.m_bReportProgress, 1);
  const auto& c = settings_.m_CtrlGeneral;
  EXPECT_EQ(c.m_nPreferedDialtone[1], 1u);
  EXPECT_EQ(c.m_nCallWaitingTone[2], 1u);
  EXPECT_EQ(c.m_nRingCircuit[0], 1u);
  EXPECT_EQ(c.m_nRingOnAllMsn[0], 255u);
  EXPECT_EQ(c.m_nClip[0], 2u);
  EXPECT_EQ(c.m_nBusyOnBusy[3], 1u);
  // The second row of the ISDN block, {5, 6, 7, 8}, fills the masks, so port 3 gets 8; the third
  // row fills the LCR flags.
  EXPECT_EQ(settings_.m_Controller.m_nCipMask[3], 8u);
  EXPECT_EQ(settings_.m_Lcr.m_nLcrActive[0], 0u);
  // Bytes 5 to 8 form port 0's value with the first byte highest: 22, 0, 0, 30 gives 0x16, 0x00,
  // 0x00, 0x1E.
  EXPECT_EQ(settings_.m_Controller.m_nRingLockTime[0], 0x1600001Eu);
  EXPECT_EQ(settings_.Msn()->m_Table.GetMsn(0), "4711");
  EXPECT_EQ(settings_.Msn()->m_Table.GetAssign(0, 0), 1);
  // The Call Through MSN joins the list without ringing anywhere.
  EXPECT_EQ(settings_.Msn()->m_Table.FindMsn("0815"), 1);
  EXPECT_FALSE(settings_.Msn()->m_Table.IsAssigned(0, 1));
  // Loaded: no second read.
  device_.calls.clear();
  // False here means that nothing was read because the data is already loaded, not that a request
  // failed.
  EXPECT_FALSE(settings_.GetAll());
  EXPECT_FALSE(settings_.GetEinstellungen());
  EXPECT_FALSE(settings_.GetMsnTable());
  EXPECT_FALSE(settings_.GetRingLock());
  EXPECT_FALSE(settings_.GetCtrlMisc());
  EXPECT_FALSE(settings_.GetInternalDiversions());
  EXPECT_TRUE(device_.calls.empty());
}

TEST_F(SettingsTransferTest, UnsetCallThroughMsnStaysOutOfTheList) {
  for (const char* msn : {"\xFF\xFF\xFF", ""}) {
    // A new document for each round, because one that has loaded its blocks does not read them
    // again.
    CConfigSettings s;
    s.SetDevicePort(&device_);
    devicelink::SetFieldText(device_.misc.call_through_msn, msn);
    device_.calls.clear();
    ASSERT_TRUE(s.GetCtrlMisc());
    // Called by itself, GetCtrlMisc also fetches the ring lock before the misc block and the ISDN
    // block after it.
    EXPECT_EQ(device_.Codes(), (std::vector<uint8_t>{0x0E, 0x0C, 0x0D}));
    EXPECT_EQ(s.Msn()->m_Table.CountMsns(), 0);
  }
}

TEST_F(SettingsTransferTest, FailedReadsKeepTheDocumentsValues) {
  device_.failing = {0x03, 0x0E, 0x06};
  // The preset values differ from the device's, so an overwrite would show. Call waiting belongs
  // to a request that fails, the ring circuit to one that is not sent after that failure.
  settings_.m_CtrlGeneral.m_nCallWaitingTone[0] = 7;
  settings_.m_CtrlGeneral.m_nRingCircuit[1] = 9;
  settings_.m_Controller.m_nRingLockTime[2] = 0x01020304;
  settings_.m_RufUmleitung.m_nDivertType[3] = 4;
  EXPECT_FALSE(settings_.GetAll());
  // GetEinstellungen stops at the failing block; the other reads still run.
  EXPECT_EQ(device_.Codes(), (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x0E, 0x06, 0x0C}));
  EXPECT_EQ(settings_.m_CtrlGeneral.m_nPreferedDialtone[1], 1u);
  EXPECT_EQ(settings_.m_CtrlGeneral.m_nCallWaitingTone[0], 7u);
  EXPECT_EQ(settings_.m_CtrlGeneral.m_nRingCircuit[1], 9u);
  EXPECT_EQ(settings_.m_Controller.m_nRingLockTime[2], 0x01020304u);
  EXPECT_EQ(settings_.m_RufUmleitung.m_nDivertType[3], 4u);
  // The loaded flag is set even though GetAll returned false.
  EXPECT_EQ(settings_.m_bDataLoaded, 1);
}

// The trailing '#' marks the port's outgoing MSN and is not part of the number: "111#" is stored
// as "111" and becomes port 0's outgoing one. The earlier assignment must be gone, since this
// answer replaces the table.
TEST_F(SettingsTransferTest, PerPortMsnAnswerRebuildsTheTable) {
  devicelink::PortNumbers numbers;
  devicelink::SetFieldText(numbers.number[0][0], "111#");
  devicelink::SetFieldText(numbers.number[1][1], "222");
  device_.msn.per_port = numbers;
  device_.msn.block.header = 255;
  settings_.Msn()->m_Table.SetMsn("old", 5);
  settings_.Msn()->m_Table.SetAssign(3, 3, 6);
  ASSERT_TRUE(settings_.GetMsnTable());
  const CMsnTable t = settings_.Msn()->m_Table;
  EXPECT_EQ(t.GetAssign(3, 3), 0);
  EXPECT_EQ(t.GetOutgoingMsn(0), t.FindMsn("111"));
  EXPECT_TRUE(t.IsRinging(1, t.FindMsn("222")));
}

// All four types are taken over, but numbers only for ports 0 and 1: port 2 keeps "keep" and port
// 3 stays empty although the device sent "n2" and "n3".
TEST_F(SettingsTransferTest, DiversionAnswerSetsAllTypesButTwoNumbers) {
  device_.divert.type = {1, 2, 3, 4};
  for (int p = 0; p < 4; ++p) devicelink::SetFieldText(device_.divert.number[p], "n" + std::to_string(p));
  settings_.m_RufUmleitung.m_strDivertNumber[2] = "keep";
  ASSERT_TRUE(settings_.GetInternalDiversions());
  EXPECT_EQ(settings_.m_RufUmleitung.m_nDivertType[3], 4u);
  EXPECT_EQ(settings_.m_RufUmleitung.m_strDivertNumber[1], "n1");
  EXPECT_EQ(settings_.m_RufUmleitung.m_strDivertNumber[2], "keep");
  EXPECT_EQ(settings_.m_RufUmleitung.m_strDivertNumber[3], "");
}

TEST_F(SettingsTransferTest, SendToDeviceWritesInOrder) {
  CHotDialList list;
  gpHotDialList = &list;
  list.SetEntry(0, "030", "");
  settings_.m_bExtAwsPending = 1;
  settings_.m_bExtAwsRead = 1;
  // The dash is removed before sending, so the device gets "4711". The other slots serve no
  // number, which leaves a single 0x88 in the sequence.
  settings_.m_RufUmleitung.m_strExtServedNumber[3] = "47-11";
  list.SetEntry(1, "040", "");
  devicelink::SetFieldText(device_.misc.call_through_msn, "held");
  settings_.m_Controller.SetCallThrough("new", "caller");
  ASSERT_TRUE(settings_.SendToDevice());
  EXPECT_EQ(device_.Codes(), (std::vector<uint8_t>{0x82, 0x81, 0x83, 0x84, 0x87, 0x8C, 0x8D, 0x85, 0x89, 0x8E,
                                                   0x86, 0x88, 0x8C}));
  EXPECT_GE(device_.MinGap(), 250);
  EXPECT_EQ(device_.ext_served, (std::vector<std::string>{"4711"}));  // only slots that serve an MSN
  EXPECT_EQ(device_.ext_waits, (std::vector<uint32_t>{3000}));
  EXPECT_EQ(settings_.m_bExtAwsRead, 0);
  EXPECT_EQ(settings_.m_bExtAwsPending, 1);
  // The misc block goes out twice, both times without the Call Through numbers; otherwise "new"
  // would have replaced "held".
  EXPECT_EQ(devicelink::FieldText(device_.misc.call_through_msn), "held");
  EXPECT_EQ(list.GetEntries()[1].bMarker, 255);  // sent: marked unchanged
  std::string value;
  // Sending also stores the list in the profile. Entry 1 is written as its number and two empty
  // fields, separated by tabs.
  gProfile.GetString("Kurzwahlen", "Kurzwahl01", value);
  EXPECT_EQ(value, "040\t\t");
  gpHotDialList = nullptr;
}

// The block form is tried first and the per-port form after it fails, hence two 0x81 codes. The
// table keeps "123#" when both fail, so a later attempt can still send it.
TEST_F(SettingsTransferTest, MsnWriteFallsBackToThePortForm) {
  device_.failing = {0x81};
  settings_.Msn()->m_Table.AssignNumber(0, 0, "123#");
  EXPECT_FALSE(settings_.SetMsnTable());
  EXPECT_EQ(device_.Codes(), (std::vector<uint8_t>{0x81, 0x81}));
  EXPECT_EQ(settings_.Msn()->m_Table.GetPortNumber(0, 0), "123#");
  device_.failing.clear();
  EXPECT_TRUE(settings_.SetMsnTable());
}

TEST_F(SettingsTransferTest, CallThroughIsSentWithItsPin) {
  // The Call Through page puts a typed PIN into the document and the device object.
  settings_.m_General.SetCallThroughPin("1234");
  device_.held_pin = "1234";
  // With this flag set, an empty PIN follows the typed one. Both 0x89 codes are therefore PIN
  // requests, and the device object ends up holding no PIN.
  settings_.m_bPinOnlyCallThrough = 1;
  settings_.m_Controller.SetCallThrough("4711", "0172");
  ASSERT_TRUE(settings_.SendCallThrough());
  EXPECT_EQ(device_.Codes(), (std::vector<uint8_t>{0x8C, 0x8D, 0x8E, 0x89, 0x89}));
  EXPECT_EQ(device_.pins, (std::vector<std::string>{"1234", ""}));
  EXPECT_EQ(devicelink::FieldText(device_.misc.call_through_caller), "0172");
  EXPECT_EQ(settings_.m_bModified, 1);  // SetDirty
  EXPECT_EQ(device_.held_pin, "");
}

TEST_F(SettingsTransferTest, CallThroughWithoutATypedPinSendsTheDevicesPin) {
  // Only the numbers were edited: the PIN the device object logged in with is
  // sent again, not an empty one.
  device_.held_pin = "9876";
  settings_.m_Controller.SetCallThrough("4711", "0172");
  ASSERT_TRUE(settings_.SendCallThrough());
  EXPECT_EQ(device_.pins, (std::vector<std::string>{"9876"}));
  EXPECT_EQ(device_.held_pin, "9876");
}

// A save commits once more at its end: the device's commit after the speed
// dials comes before the ring lock, the diversions, misc and call-through,
// which a restart of the device would otherwise lose.
TEST_F(SettingsTransferTest, SaveAllEndsWithACommit) {
  CHotDialList list;
  gpHotDialList = &list;
  // Only the end of each sequence is compared. Without a Call Through change the last 0x89 follows
  // the misc block; with one, the first 0x89 carries the PIN and the second is the commit, which
  // is why exactly one PIN is expected.
  const struct {
    bool call_through;
    std::vector<uint8_t> last;
  } cases[] = {{false, {0x86, 0x8C, 0x89}}, {true, {0x8C, 0x8D, 0x8E, 0x89, 0x89}}};
  for (const auto& c : cases) {
    device_.calls.clear();
    device_.pins.clear();
    device_.held_pin = "1234";
    settings_.m_bOnline = 1;
    settings_.m_bCallThroughChanged = c.call_through ? 1 : 0;
    settings_.m_Controller.SetCallThrough("4711", "0172");
    settings_.SetModified(1);
    settings_.SaveAll();
    const std::vector<uint8_t> codes = device_.Codes();
    // Taking the tail below needs at least that many codes, or the iterator would start before the
    // beginning.
    ASSERT_GE(codes.size(), c.last.size());
    EXPECT_EQ(std::vector<uint8_t>(codes.end() - static_cast<long>(c.last.size()), codes.end()), c.last)
        << c.call_through;
    EXPECT_EQ(device_.pins.size(), c.call_through ? 1u : 0u);
  }
  // Offline nothing is sent, and nothing committed.
  device_.calls.clear();
  settings_.m_bOnline = 0;
  // Marked modified again, so that being offline is what keeps the requests from going out.
  settings_.SetModified(1);
  settings_.SaveAll();
  EXPECT_TRUE(device_.calls.empty());
  gpHotDialList = nullptr;
}

}  // namespace
