// The device model message by message, without transport.
#include "simulator/device_model.h"

#include <gtest/gtest.h>

#include "testsupport/temp_home.h"

namespace sim {
namespace {

// Checks the device model by passing message codes and payloads straight to Handle and comparing
// the returned messages. Most tests share one fixture, whose One helper expects exactly one
// answer; tests that expect none or several call Handle themselves. An answer carries the request
// code with bit 0x40 set and usually a status byte first, where 0 accepts and 2 refuses. The tests
// build up state step by step, so the order of messages within a test matters, above all around
// commit, restart and factory reset.
class DeviceModelTest : public ::testing::Test {
 protected:
  DeviceModelTest() : state_(std::filesystem::path(getenv("HOME")) / "state"), model_(state_, faults_) {}

  // The one answer to a message.
  DeviceMessage One(uint8_t code, const Bytes& payload) {
    auto out = model_.Handle(code, payload, 0);
    // EXPECT lets the test run on, so an empty result must be replaced by a blank message below
    // instead of indexing out[0].
    EXPECT_EQ(out.size(), 1u) << int(code);
    return out.empty() ? DeviceMessage{} : out[0];
  }

  // Members are constructed in declaration order, so faults_ and state_ must stay above model_,
  // which takes both.
  FaultOptions faults_;
  SimState state_;
  DeviceModel model_;
};

TEST_F(DeviceModelTest, WritesOfTheWrongLengthAreRefusedAndChangeNothing) {
  // Mostly one byte off the accepted length: 249 for a block of 250, 5 for one of 4.
  const struct {
    uint8_t code;
    size_t size;
  } cases[] = {{0x81, 249}, {0x82, 5},  {0x83, 3},  {0x84, 7},  {0x85, 73}, {0x86, 85},
               {0x87, 15},  {0x88, 43}, {0x8C, 61}, {0x8D, 35}, {0x8E, 0}};
  for (const auto& c : cases) {
    DeviceMessage m = One(c.code, Bytes(c.size, 0x55));
    EXPECT_EQ(m.code, c.code | 0x40);
    EXPECT_EQ(m.payload, Bytes{2}) << int(c.code);
  }
  // The refused 0x82 and 0x8E writes left nothing behind: status 0 and then zeros, 1 + 4 and 1 +
  // 40 bytes.
  EXPECT_EQ(One(0x02, {}).payload, Bytes(5, 0));
  EXPECT_EQ(One(0x0E, {}).payload, Bytes(41, 0));
}

// Each block has one form on a device; the other form is refused, never converted.
TEST(DeviceModelFormTest, EachDeviceStoresOnlyItsOwnForm) {
  const struct {
    const char* name;
    void (*set)(DeviceOptions&);
    uint8_t code;
    // The last column is the size of the first answer with its status byte, so 250 stored bytes
    // read as 251. Speed dials kept as records answer with the status alone.
    size_t accepted, refused, read, answer;
  } cases[] = {
      {"msn block", [](DeviceOptions&) {}, 0x81, 250, 240, 0x01, 251},
      {"msn per port", [](DeviceOptions& d) { d.msn_per_port = true; }, 0x81, 240, 250, 0x01, 241},
      {"ring 8", [](DeviceOptions&) {}, 0x84, 8, 4, 0x04, 9},
      {"ring 4", [](DeviceOptions& d) { d.ring_size = 4; }, 0x84, 4, 8, 0x04, 5},
      {"speed dials as records", [](DeviceOptions&) {}, 0x85, 74, 800, 0x05, 1},
      {"speed dials as a block", [](DeviceOptions& d) { d.hotdial_block = true; }, 0x85, 800, 74, 0x05, 801},
  };
  for (const auto& c : cases) {
    FaultOptions faults;
    SimState state;
    DeviceOptions device;
    c.set(device);
    DeviceModel model(state, faults, device);
    // Reads 0x01 and 0x05 take an argument byte; 0x04 takes none.
    const Bytes request = c.read == 0x02 || c.read == 0x04 ? Bytes{} : Bytes{1};
    // The answer and any records streamed behind it.
    auto read = [&] {
      Bytes all;
      for (const DeviceMessage& m : model.Handle(c.read, request, 0))
        all.insert(all.end(), m.payload.begin(), m.payload.end());
      return all;
    };
    const Bytes before = read();
    EXPECT_EQ(model.Handle(c.read, request, 0).at(0).payload.size(), c.answer) << c.name;
    EXPECT_EQ(model.Handle(c.code, Bytes(c.refused, 1), 0).at(0).payload, Bytes{2}) << c.name;
    // Compares the joined payloads, since in record mode the first answer has one byte whatever is
    // stored.
    EXPECT_EQ(read(), before) << c.name;
    EXPECT_EQ(model.Handle(c.code, Bytes(c.accepted, 1), 0).at(0).payload, Bytes{0}) << c.name;
    EXPECT_EQ(model.Handle(c.read, request, 0).at(0).payload.size(), c.answer) << c.name;
    EXPECT_NE(read(), before) << c.name;
  }
}

TEST_F(DeviceModelTest, UnknownCodesAreAnsweredWithNoHandlerAndConfirmationsNotAtAll) {
  EXPECT_EQ(One(0x3F, {}).payload, Bytes{0xFF});
  EXPECT_EQ(One(0x3F, {}).code, 0x7F);
  EXPECT_EQ(One(0x8F, {}).payload, Bytes{0xFF});
  EXPECT_TRUE(model_.Handle(0xE3, {0}, 0).empty());
  EXPECT_TRUE(model_.Handle(0x45, {0}, 0).empty());
  // Both codes have bit 0x40 set and get no answer, but only one of them, 0xE3 or 0x45, raises the
  // counter.
  EXPECT_EQ(model_.counters().confirmations, 1u);
}

TEST_F(DeviceModelTest, CommitSavesFactoryResetRestoresAndRestartDropsUncommitted) {
  One(0x82, {1, 2, 3, 4});
  model_.Restart();
  EXPECT_EQ(One(0x02, {}).payload, Bytes(5, 0));
  One(0x82, {1, 2, 3, 4});
  EXPECT_EQ(One(0x89, {1}).payload, Bytes{0});
  {
    // A second SimState on the same file shows that the commit reached the disk and not just
    // memory.
    SimState reread(state_.file());
    ASSERT_TRUE(reread.Load(nullptr));
    EXPECT_EQ(reread.Get("cfg.dialtone"), (Bytes{1, 2, 3, 4}));
  }
  model_.Restart();
  EXPECT_EQ(One(0x02, {}).payload, (Bytes{0, 1, 2, 3, 4}));
  EXPECT_EQ(One(0x89, {2}).payload, Bytes{0});
  EXPECT_EQ(One(0x02, {}).payload, Bytes(5, 0));
  EXPECT_EQ(One(0x89, {7}).payload, Bytes{2});
}

TEST_F(DeviceModelTest, PinSetByTheSettingsModeIsRequiredAfterwards) {
  EXPECT_EQ(One(0x09, {}).payload.at(0), 0);  // no PIN set: everyone may identify
  EXPECT_EQ(One(0x89, {3, '1', '2', '3', '4'}).payload, Bytes{0});
  // Status 12 asks for a PIN, 13 rejects a wrong one.
  EXPECT_EQ(One(0x09, {}).payload, Bytes{12});
  EXPECT_EQ(One(0x09, {'1', '2', '3', '5'}).payload, Bytes{13});
  DeviceMessage ok = One(0x09, {'1', '2', '3', '4'});
  ASSERT_GT(ok.payload.size(), 2u);
  EXPECT_EQ(ok.payload[0], 0);
  EXPECT_EQ(ok.payload.back(), 0);              // NUL-terminated
  EXPECT_EQ(One(0x09, {}).payload, Bytes{12});  // a PIN device always wants it
}

TEST_F(DeviceModelTest, UpdateLinesNeedAnAnnouncedBlockAndAWholeRecord) {
  EXPECT_EQ(One(0x91, {1, 0, 0, 0, 9}).payload, Bytes{2});  // no block announced
  EXPECT_EQ(One(0x90, {5}).payload, Bytes{0});
  EXPECT_EQ(One(0x91, {2, 0, 0, 0, 9}).payload, Bytes{2});  // LL says 2, carries 1
  EXPECT_EQ(One(0x91, {1, 0, 0, 0, 9}).payload, Bytes{0});
  // A record of length 0 ends the block, so 0xB0 follows the answer.
  auto out = model_.Handle(0x91, {0, 0, 0, 1}, 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].code, 0xB0);
  // Only the two accepted records are kept, joined in order of arrival.
  EXPECT_EQ(state_.Get("upd.5"), (Bytes{1, 0, 0, 0, 9, 0, 0, 0, 1}));
  // A music-on-hold block restarts the device for (size / 64 KiB + 1) x 2 + 6 s.
  EXPECT_EQ(model_.TakeRestartRequest(), 8000);
  EXPECT_EQ(model_.TakeRestartRequest(), DeviceModel::kNoRestart);
  EXPECT_EQ(One(0x90, {3}).payload, Bytes{0});
  EXPECT_EQ(model_.TakeRestartRequest(), -1);
  EXPECT_EQ(model_.TakeRestartRequest(), DeviceModel::kNoRestart);
}

TEST_F(DeviceModelTest, ExternalDiversionWithAnEmptyTargetRemovesTheForwarding) {
  Bytes rec(44, 0);
  rec[0] = 2;
  rec[2] = '1';
  rec[23] = '9';
  One(0x88, rec);
  // The answer plus one record; after the removal only the answer is left.
  EXPECT_EQ(model_.Handle(0x08, {}, 0).size(), 2u);
  rec[23] = 0;
  One(0x88, rec);
  EXPECT_EQ(model_.Handle(0x08, {}, 0).size(), 1u);
}

TEST_F(DeviceModelTest, ChargeScoreCountsUnitsPerPortAndMonth) {
  struct tm when {};
  // struct tm counts years from 1900 and months from 0, so 126 and 2 mean March 2026, read below
  // as 26 and 3.
  when.tm_year = 126;
  when.tm_mon = 2;
  model_.AddToChargeScore(0, 5, when);
  model_.AddToChargeScore(0, 7, when);
  model_.AddToChargeScore(1, 3, when);
  model_.AddToChargeScore(2, 100, when);  // only two ports are counted
  Bytes s = One(0x0B, {}).payload;
  ASSERT_EQ(s.size(), 227u);
  EXPECT_EQ(s[17], 12);
  EXPECT_EQ(s[21], 3);
  EXPECT_EQ(s[33], 26);
  EXPECT_EQ(s[34], 3);
  // March is the third four-byte counter of its port, at offset 2 x 4. The second port's counters
  // start 48 bytes later, at 83.
  EXPECT_EQ(s[35 + 8], 12);
  EXPECT_EQ(s[83 + 8], 3);
}

}  // namespace
}  // namespace sim
