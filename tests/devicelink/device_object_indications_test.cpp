/*
 * Packs sample device records, hands them to the indication handler and checks what it writes to
 * the document and the sinks. The fixture connects one handler to the fakes and fixes its idea of
 * now, and small helpers build the charge, status and diversion records. Calls are made on the
 * test's own thread, so the sink vectors are read here without their lock. The handler keeps port
 * states between calls, so the order of the status records within a test matters. The last test
 * runs the timed diversion read on a virtual clock.
 */
#include "devicelink/device_object_indications.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "device_object_fakes.h"

namespace {

using devicelink::Bytes;
using testsupport::FakeDocument;
using testsupport::Sinks;

// Times are compared as local calendar fields, so the expected values hold in whatever time zone
// the test runs.
std::tm Local(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}

class DeviceObjectIndicationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.msn[0] = "4711";
    // The text for port 1 differs from the MSN at index 2, so a test can tell which of the two
    // sources a record's MSN text came from.
    doc.outgoing[1] = "#4711";
    doc.msn[2] = "0815";
    handler.SetSinks(&doc, &sinks, &sinks, &sinks);
    // A fixed time lets the status tests recognise the fallback to now by its exact value.
    handler.SetNow([] { return int64_t{1234567890}; });
  }
  FakeDocument doc;
  Sinks sinks;
  CDeviceObjectIndications handler;
};

// Packs a call on port 1; `old` selects the 32-byte layout, otherwise the 44-byte one is built.
Bytes Charge(uint16_t duration, uint8_t callerFlag, uint8_t msnPlus1, bool old = true) {
  devicelink::CallRecord r;
  r.port = 1;
  r.number = "030123456";
  r.units = 3;
  r.duration = duration;
  r.caller_list = callerFlag;
  r.msn_index_plus1 = msnPlus1;
  r.time = {2024, 5, 17, 10, 30};
  return devicelink::PackCallRecord(r, old);
}

TEST_F(DeviceObjectIndicationsTest, ChargeWithDurationGoesToTheChargeList) {
  const Bytes p = Charge(65, 1, 3);
  ASSERT_EQ(p.size(), 32u);
  EXPECT_TRUE(handler.OnNewChargeInformation(p.data(), p.size()));
  ASSERT_EQ(sinks.charges.size(), 1u);
  EXPECT_TRUE(sinks.callers.empty());
  const auto& c = sinks.charges[0];
  // Comes from port 1's outgoing text "#4711" without the "#". The record's MSN field, 3, would
  // have given "0815".
  EXPECT_EQ(c.msnText, "4711");
  EXPECT_EQ(c.number, "030123456");
  EXPECT_EQ(c.port, 1);
  EXPECT_EQ(c.units, 3);
  EXPECT_EQ(c.duration, 65);
  const std::tm tm = Local(c.time);
  EXPECT_EQ(tm.tm_year + 1900, 2024);
  EXPECT_EQ(tm.tm_mon + 1, 5);
  EXPECT_EQ(tm.tm_mday, 17);
  EXPECT_EQ(tm.tm_hour, 10);
  EXPECT_EQ(tm.tm_min, 30);
}

TEST_F(DeviceObjectIndicationsTest, ChargeWithoutDurationAndCallerFlagGoesToTheCallerList) {
  const Bytes p = Charge(0, 1, 3, false);
  EXPECT_TRUE(handler.OnNewChargeInformation(p.data(), p.size()));
  EXPECT_TRUE(sinks.charges.empty());
  ASSERT_EQ(sinks.callers.size(), 1u);
  // The record stores the index plus one, so 3 selects entry 2, "0815".
  EXPECT_EQ(sinks.callers[0].msnText, "0815");
  EXPECT_EQ(sinks.callers[0].flag, 0);
  // MSN index 0 means none: no text, and no read outside the table.
  const Bytes none = Charge(0, 1, 0);
  EXPECT_TRUE(handler.OnNewChargeInformation(none.data(), none.size()));
  EXPECT_EQ(sinks.callers.at(1).msnText, "");
  // Neither a duration nor the flag: nothing.
  const Bytes quiet = Charge(0, 0, 1);
  EXPECT_TRUE(handler.OnNewChargeInformation(quiet.data(), quiet.size()));
  EXPECT_EQ(sinks.callers.size(), 2u);
}

TEST_F(DeviceObjectIndicationsTest, ShortChargeRecordIsIgnored) {
  const Bytes p = Charge(65, 0, 0, false);
  // 40 bytes fall between the 32-byte and 44-byte layouts, and 31 is one short of the smaller.
  EXPECT_FALSE(handler.OnNewChargeInformation(p.data(), 40));
  EXPECT_FALSE(handler.OnNewChargeInformation(p.data(), 31));
  EXPECT_TRUE(sinks.charges.empty());
}

TEST(DeviceObjectChargeTimeTest, YearsAndClamps) {
  struct Case {
    devicelink::Timestamp in;
    int year, month, day, hour, minute;
  };
  const Case cases[] = {
      {{2037, 6, 1, 12, 0}, 2037, 6, 1, 12, 0},     {{2038, 6, 1, 12, 0}, 1970, 6, 1, 12, 0},
      {{2069, 6, 1, 12, 0}, 1970, 6, 1, 12, 0},     {{2070, 6, 1, 12, 0}, 1970, 6, 1, 12, 0},
      {{2099, 6, 1, 12, 0}, 1999, 6, 1, 12, 0},     {{2024, 0, 0, 24, 60}, 2024, 1, 1, 23, 59},
      {{2024, 13, 40, 12, 0}, 2024, 12, 31, 12, 0},
  };
  // The rows show 2038 and 2069 becoming 1970, while 2099 drops a century to 1999. Fields out of
  // range move to the nearest limit: month 0 becomes 1, day 40 becomes 31, hour 24 becomes 23.
  for (const auto& c : cases) {
    const std::tm tm = Local(CDeviceObjectIndications::ChargeTime(c.in));
    EXPECT_EQ(tm.tm_year + 1900, c.year) << c.in.year;
    EXPECT_EQ(tm.tm_mon + 1, c.month) << c.in.month;
    EXPECT_EQ(tm.tm_mday, c.day);
    EXPECT_EQ(tm.tm_hour, c.hour);
    EXPECT_EQ(tm.tm_min, c.minute);
    EXPECT_EQ(tm.tm_sec, 0);
  }
}

// The length picks the layout: 92 bytes carry no date, 97 append one, and 145 have wider number
// fields plus a date.
Bytes Status(std::array<uint8_t, 4> state, size_t length, devicelink::Timestamp t = {2024, 3, 4, 5, 6}) {
  devicelink::PortStatus s;
  s.state = state;
  s.number = {"111", "222", "333", "444"};
  s.time = t;
  return devicelink::PackPortStatus(s, length);
}

TEST_F(DeviceObjectIndicationsTest, StatusChangeAddsCallerRecordOnOlderFirmware) {
  const Bytes idle = Status({0, 0, 0, 0}, 97);
  const Bytes ringing = Status({0, 2, 0, 0}, 97);
  EXPECT_TRUE(handler.OnStatus(idle.data(), idle.size()));
  EXPECT_TRUE(sinks.callers.empty());
  EXPECT_TRUE(handler.OnStatus(ringing.data(), ringing.size()));
  ASSERT_EQ(sinks.callers.size(), 1u);
  EXPECT_EQ(sinks.callers[0].port, 1);
  EXPECT_EQ(sinks.callers[0].number, "222");
  EXPECT_EQ(Local(sinks.callers[0].time).tm_mday, 4);
  // The same states again add nothing.
  EXPECT_TRUE(handler.OnStatus(ringing.data(), ringing.size()));
  EXPECT_EQ(sinks.callers.size(), 1u);
  EXPECT_EQ(handler.PortState(1), 2);
  EXPECT_EQ(handler.PortNumber(1), "222");

  // Port 0 now changes from 0 to 3, which would add a record on older firmware, yet the count
  // stays at one.
  doc.newFirmware = true;
  const Bytes other = Status({3, 0, 0, 0}, 145);
  EXPECT_TRUE(handler.OnStatus(other.data(), other.size()));
  EXPECT_EQ(sinks.callers.size(), 1u);
}

TEST_F(DeviceObjectIndicationsTest, StatusWithoutOrOutsideCalendarUsesNow) {
  const Bytes noDate = Status({1, 0, 0, 0}, 92);
  EXPECT_TRUE(handler.OnStatus(noDate.data(), noDate.size()));
  // Month 0 and hour 25 are off the calendar. The active port moves from 0 to 1, so this status is
  // again a change and yields a second record.
  const Bytes badDate = Status({0, 1, 0, 0}, 97, {2024, 0, 4, 25, 6});
  EXPECT_TRUE(handler.OnStatus(badDate.data(), badDate.size()));
  ASSERT_EQ(sinks.callers.size(), 2u);
  EXPECT_EQ(sinks.callers[0].time, 1234567890);
  EXPECT_EQ(sinks.callers[1].time, 1234567890);
  // Too short for its layout: ignored.
  EXPECT_FALSE(handler.OnStatus(noDate.data(), 91));
}

// The packed record has 44 bytes and is padded with zeros to the 48 of an indication.
Bytes Diversion(const std::string& msn) {
  devicelink::ExternalForwarding f;
  devicelink::SetFieldText(f.msn, msn);
  devicelink::SetFieldText(f.target, "0301111");
  Bytes b = devicelink::PackExternalForwarding(f);
  b.resize(48, 0);
  return b;
}

TEST_F(DeviceObjectIndicationsTest, ExternalDiversionUpdatesMsnTexts) {
  // Same digits with an area code in front: that MSN's text is replaced.
  const Bytes known = Diversion("0304711");
  EXPECT_TRUE(handler.OnExternalDiversion(known.data(), known.size()));
  EXPECT_EQ(doc.msn[0], "0304711");
  EXPECT_EQ(doc.modified, 1);
  // An MSN not in the list fills the first free entry from 1, never 0.
  doc.msn[0] = "";
  doc.modified = 0;
  const Bytes unknown = Diversion("5555");
  EXPECT_TRUE(handler.OnExternalDiversion(unknown.data(), unknown.size()));
  EXPECT_EQ(doc.msn[0], "");
  EXPECT_EQ(doc.msn[1], "5555");
  EXPECT_EQ(doc.modified, 1);
  // Unchanged text: not marked modified.
  doc.modified = 0;
  EXPECT_TRUE(handler.OnExternalDiversion(unknown.data(), unknown.size()));
  EXPECT_EQ(doc.modified, 0);
  // The sink gets each accepted record, including the third, which left the document unchanged.
  ASSERT_EQ(sinks.diversions.size(), 3u);
  EXPECT_EQ(sinks.diversions[0], known);
  // A short record is ignored.
  EXPECT_FALSE(handler.OnExternalDiversion(known.data(), 47));
  EXPECT_EQ(sinks.diversions.size(), 3u);
}

TEST(DeviceObjectIndicationsNoSinksTest, WithoutSinksNothingIsWritten) {
  CDeviceObjectIndications handler;
  const Bytes p = Charge(65, 1, 1);
  // Without sinks a well-formed record still counts as handled, so the result is true.
  EXPECT_TRUE(handler.OnNewChargeInformation(p.data(), p.size()));
  const Bytes d = Diversion("1");
  EXPECT_TRUE(handler.OnExternalDiversion(d.data(), d.size()));
}

}  // namespace

#include "devicelink/device_object_diversion_read.h"
#include "platform/clock.h"

namespace {

TEST(DeviceObjectDiversionReadTest, TwentySecondsOfProgressCappedAtHundred) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  long long requestedAt = -1;
  std::vector<int> progress;
  // The request goes out after 4 of the 20 seconds. The other 16 seconds bring 320 progress calls,
  // 50 ms apiece on average. Progress starts at 40 and is 46 next; steps of 6 reach 40 + 10 * 6 =
  // 100 at index 10, and from there the cap holds it.
  const int r = devicelink::RunExternalDiversionRead(
      [&] {
        requestedAt = clock.Now().count();
        return 1;
      },
      [&](int v) { progress.push_back(v); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(requestedAt, 4000);
  EXPECT_EQ(clock.Now().count(), 20000);
  ASSERT_EQ(progress.size(), 1u + 320u);
  EXPECT_EQ(progress[0], 40);
  EXPECT_EQ(progress[1], 46);
  EXPECT_EQ(progress[10], 100);
  EXPECT_EQ(progress.back(), 100);
}

}  // namespace
