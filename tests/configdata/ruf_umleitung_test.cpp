/*
 * Checks how CRufUmleitung turns raw diversion records into its table of external diversions, and
 * how it keeps port diversions and recent numbers. Served number, type and target of an external
 * diversion lie in three arrays that share one index, so they must be changed together. Most
 * records come from the class's own builder; one is filled by hand to leave its texts without an
 * end.
 */
#include "configdata/ruf_umleitung.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The builder gets no length, so size must cover the 44 bytes that RecordLayout hands it.
std::vector<uint8_t> Record(uint8_t kind, const char* served, const char* target, size_t size = 48) {
  std::vector<uint8_t> r(size, 0);
  CRufUmleitung::BuildExternalRecord(kind, served, target, r.data());
  return r;
}

// A port is idle at 255 but an external slot at 0, so one reset value cannot serve both arrays.
TEST(CRufUmleitungTest, Defaults) {
  CRufUmleitung r;
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(r.m_nDivertType[p], 255u);
    EXPECT_FALSE(r.IsPortDiverting(p));
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.m_nExtDivertType[i], 0u);
  r.m_nDivertType[1] = 3;
  EXPECT_TRUE(r.IsPortDiverting(1));
}

TEST(CRufUmleitungTest, RecordLayout) {
  // The buffer starts uninitialised, so the zeros expected at 1, 22 and 27 must come from the
  // builder.
  uint8_t out[44];
  CRufUmleitung::BuildExternalRecord(2, "12345678901234567890123", "0301", out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(std::memcmp(out + 2, "12345678901234567890", 20), 0);
  EXPECT_EQ(out[22], 0);
  EXPECT_EQ(std::memcmp(out + 23, "0301\0", 5), 0);
}

// On an idle slot kinds 0, 1 and 2 give types 1, 2 and 3. Type 2 with kind 2, or type 3 with kind
// 1, merges into 4, which kind 0 no longer lowers to 1. Kind 7 leaves the type at 0 but still
// stores the target.
TEST(CRufUmleitungTest, KindsCombineIntoTypes) {
  // old type, kind -> new type
  const struct {
    uint32_t old_type;
    uint8_t kind;
    uint32_t new_type;
  } cases[] = {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {0, 7, 0}, {2, 0, 1}, {2, 2, 4}, {2, 1, 2},
               {3, 0, 1}, {3, 1, 4}, {3, 2, 3}, {1, 2, 1}, {4, 0, 4}, {6, 1, 6}};
  for (const auto& c : cases) {
    CRufUmleitung r;
    r.m_strExtServedNumber[0] = "4711";
    r.m_nExtDivertType[0] = c.old_type;
    // The longer number ends in the stored 4711 and still hits slot 0, so extra leading digits do
    // not prevent a match.
    const auto rec = Record(c.kind, "0304711", "0172");
    EXPECT_TRUE(r.OnDiversionIndication(rec.data(), rec.size()));
    EXPECT_EQ(r.m_nExtDivertType[0], c.new_type) << c.old_type << "/" << int(c.kind);
    EXPECT_EQ(r.m_strExtDivertNumber[0], "0172");
  }
}

TEST(CRufUmleitungTest, BusyThenNoReplyThenImmediately) {
  CRufUmleitung r;
  r.m_strExtServedNumber[0] = "111";
  r.m_nExtDivertType[0] = 2;
  auto rec = Record(2, "111", "9");
  ASSERT_TRUE(r.OnDiversionIndication(rec.data(), rec.size()));
  EXPECT_EQ(r.m_nExtDivertType[0], 4u);
  rec = Record(0, "111", "9");
  ASSERT_TRUE(r.OnDiversionIndication(rec.data(), rec.size()));
  EXPECT_EQ(r.m_nExtDivertType[0], 4u);
}

// The entry moves from slot 5 to the free slot 3. It gets type 2 from kind 1 alone; merging with
// the old type 3 would have given 4.
TEST(CRufUmleitungTest, NewMsnTakesTheFirstFreeSlotAndClearsLaterCopies) {
  CRufUmleitung r;
  for (int i = 0; i < 3; ++i) r.m_strExtServedNumber[i] = "10" + std::to_string(i);
  r.m_strExtServedNumber[5] = "555";
  r.m_nExtDivertType[5] = 3;
  r.m_strExtDivertNumber[5] = "x";
  r.m_strExtServedNumber[6] = "556";
  const auto rec = Record(1, "555", "0172");
  EXPECT_TRUE(r.OnDiversionIndication(rec.data(), rec.size()));
  EXPECT_EQ(r.m_strExtServedNumber[3], "555");
  EXPECT_EQ(r.m_nExtDivertType[3], 2u);
  EXPECT_EQ(r.m_strExtDivertNumber[3], "0172");
  EXPECT_EQ(r.m_strExtServedNumber[5], "");
  EXPECT_EQ(r.m_nExtDivertType[5], 0u);
  EXPECT_EQ(r.m_strExtDivertNumber[5], "");
  EXPECT_EQ(r.m_strExtServedNumber[6], "556");
}

TEST(CRufUmleitungTest, FullOrShortRecordsChangeNothing) {
  CRufUmleitung r;
  for (int i = 0; i < 10; ++i) r.m_strExtServedNumber[i] = "20" + std::to_string(i);
  const CRufUmleitung before = r;
  auto rec = Record(0, "999", "1");
  EXPECT_FALSE(r.OnDiversionIndication(rec.data(), rec.size()));
  // Exactly 44 bytes: announced as 43 they are refused, announced as 44 they are accepted and
  // reach 201 in slot 1.
  rec = Record(0, "201", "1", 44);
  EXPECT_FALSE(r.OnDiversionIndication(rec.data(), 43));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(r.m_strExtServedNumber[i], before.m_strExtServedNumber[i]);
    EXPECT_EQ(r.m_nExtDivertType[i], 0u);
  }
  EXPECT_TRUE(r.OnDiversionIndication(rec.data(), 44));
  EXPECT_EQ(r.m_nExtDivertType[1], 1u);
}

TEST(CRufUmleitungTest, DeviceTextsAreBoundedTo20Characters) {
  std::vector<uint8_t> rec(48, '7');
  rec[0] = 0;
  CRufUmleitung r;
  EXPECT_TRUE(r.OnDiversionIndication(rec.data(), rec.size()));
  EXPECT_EQ(r.m_strExtServedNumber[0], std::string(20, '7'));
  EXPECT_EQ(r.m_strExtDivertNumber[0], std::string(20, '7'));
}

TEST(CRufUmleitungTest, RecentNumbers) {
  CRufUmleitung r;
  // Each new number goes to the front, so counting down from n7 leaves n0 first. A known number
  // returns its index without moving; a new one is trimmed and pushes n7 out of the eight places.
  for (int i = 7; i >= 0; --i) EXPECT_EQ(r.AddRecentNumber("n" + std::to_string(i)), 0);
  EXPECT_EQ(r.m_strRecentNumber[5], "n5");
  EXPECT_EQ(r.AddRecentNumber("n5"), 5);
  EXPECT_EQ(r.m_strRecentNumber[0], "n0");
  EXPECT_EQ(r.AddRecentNumber("  0301 "), 0);
  EXPECT_EQ(r.m_strRecentNumber[0], "0301");
  EXPECT_EQ(r.m_strRecentNumber[1], "n0");
  EXPECT_EQ(r.m_strRecentNumber[7], "n6");
}

TEST(CRufUmleitungTest, ClearExternalAndCopy) {
  CRufUmleitung r;
  r.m_nExtDivertType[4] = 3;
  r.m_strExtServedNumber[4] = "1";
  r.m_nDivertType[0] = 1;
  CRufUmleitung c;
  c.Copy(r);
  EXPECT_EQ(c.m_nExtDivertType[4], 3u);
  c.ClearExternal();
  EXPECT_EQ(c.m_nExtDivertType[4], 0u);
  EXPECT_EQ(c.m_strExtServedNumber[4], "");
  EXPECT_EQ(c.m_nDivertType[0], 1u);
}

}  // namespace
