#include "configdata/msn_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void FillTen(CMsnTable& t) {
  for (int k = 0; k < 10; ++k) t.SetMsn("10" + std::to_string(k), k);
}

TEST(CMsnTableTest, AssignNumberFollowsItsAlgorithm) {
  CMsnTable t;
  EXPECT_EQ(t.AssignNumber(0, 0, "123#"), 0);
  EXPECT_EQ(t.GetMsn(0), "123");
  EXPECT_EQ(t.GetAssign(0, 0), -1);
  // "123" is not the end of "1234567": the number gets a slot of its own.
  EXPECT_EQ(t.AssignNumber(1, 0, "1234567"), 0);
  EXPECT_EQ(t.GetMsn(0), "123");
  EXPECT_EQ(t.GetMsn(1), "1234567");
  EXPECT_EQ(t.GetAssign(1, 0), 2);
  // A number whose end is an MSN replaces that MSN's text.
  EXPECT_EQ(t.AssignNumber(2, 3, "0301234567"), 0);
  EXPECT_EQ(t.GetMsn(1), "0301234567");
  EXPECT_EQ(t.GetAssign(2, 3), 2);
  EXPECT_EQ(t.CountMsns(), 2);
  // List only: added, no slot changes.
  const auto before = t.GetDeviceBlock();
  EXPECT_EQ(t.AssignNumber(4, 10, "777"), 1);
  EXPECT_EQ(t.FindMsn("777"), 2);
  auto after = t.GetDeviceBlock();
  std::memcpy(after.data() + 1 + 2 * 21, before.data() + 1 + 2 * 21, 21);
  EXPECT_EQ(after, before);
  // No text frees the slot.
  EXPECT_EQ(t.AssignNumber(2, 3, ""), 0);
  EXPECT_EQ(t.GetAssign(2, 3), 0);
  EXPECT_EQ(t.AssignNumber(4, 10, ""), 1);
}

TEST(CMsnTableTest, AssignNumberReusesAnUnreferencedMsn) {
  CMsnTable t;
  FillTen(t);
  t.SetAssign(0, 0, 1);   // MSN 0 rings port 0
  t.SetAssign(1, 0, ~1);  // MSN 1 is port 1's outgoing MSN
  // Without an empty MSN the last one that no other slot refers to is taken.
  EXPECT_EQ(t.AssignNumber(3, 4, "555#"), 0);
  EXPECT_EQ(t.GetMsn(9), "555");
  EXPECT_EQ(t.GetAssign(3, 4), ~9);
  EXPECT_EQ(t.GetMsn(2), "102");
  // The slot's own reference does not block its MSN; an empty MSN after a
  // free non-empty one is preferred.
  t.SetMsn("", 5);
  EXPECT_EQ(t.AssignNumber(0, 0, "666"), 0);
  EXPECT_EQ(t.GetMsn(5), "666");
  EXPECT_EQ(t.GetAssign(0, 0), 6);
  EXPECT_EQ(t.GetMsn(0), "100");
}

TEST(CMsnTableTest, AssignNumberRejectsBadPairsAndAFullList) {
  CMsnTable t;
  EXPECT_EQ(t.AssignNumber(5, 0, "1"), -1);
  EXPECT_EQ(t.AssignNumber(-1, 0, "1"), -1);
  EXPECT_EQ(t.AssignNumber(0, 11, "1"), -2);
  EXPECT_EQ(t.AssignNumber(4, 3, "1"), -1);  // port 4 only with slot 10
  EXPECT_EQ(t.AssignNumber(2, 10, "1"), -2);
  EXPECT_EQ(t.CountMsns(), 0);
  FillTen(t);
  for (int p = 0; p < 4; ++p) {
    for (int s = 0; s < 10; ++s) t.SetAssign(p, s, static_cast<int8_t>(s + 1));
  }
  EXPECT_EQ(t.AssignNumber(4, 10, "999"), -1);
}

TEST(CMsnTableTest, AddMsnKeepsAssignmentsOnTheirNumbers) {
  CMsnTable t;
  EXPECT_EQ(t.AddMsn(""), -3);
  EXPECT_EQ(t.AddMsn("\xFF"
                     "12"),
            -2);
  EXPECT_EQ(t.AddMsn("4711"), 0);
  EXPECT_EQ(t.AddMsn("0304711"), 0);  // equal by its end: nothing changes
  EXPECT_EQ(t.GetMsn(0), "4711");
  EXPECT_EQ(t.AddMsn("815"), 1);
  FillTen(t);
  t.SetAssign(0, 0, 1);   // MSN 0 "100" rings port 0
  t.SetAssign(0, 1, ~4);  // MSN 4 "104" is port 0's outgoing MSN
  t.SetAssign(1, 0, 10);  // MSN 9 "109", about to be dropped
  EXPECT_EQ(t.AddMsn("222"), 0);
  EXPECT_EQ(t.GetMsn(0), "222");
  EXPECT_EQ(t.GetMsn(1), "100");
  EXPECT_EQ(t.GetMsn(9), "108");
  EXPECT_EQ(t.FindMsn("109"), -1);
  EXPECT_EQ(t.GetMsn(t.GetAssignedMsn(0, 0)), "100");
  EXPECT_EQ(t.GetOutgoingMsn(0), 5);
  EXPECT_EQ(t.GetMsn(5), "104");
  EXPECT_EQ(t.GetAssign(1, 0), 0);
}

TEST(CMsnTableTest, OutgoingAndNames) {
  CMsnTable t;
  std::string text = "x";
  EXPECT_EQ(t.GetOutgoingMsnText(0, text, true), -1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(t.GetOutgoingMsn(0), -1);
  t.SetMsn("55#", 3);
  t.SetAssign(0, 0, ~3);
  EXPECT_EQ(t.GetOutgoingMsnText(0, text, true), 3);
  EXPECT_EQ(text, "55");
  EXPECT_EQ(t.GetOutgoingMsnText(0, text, false), 3);
  EXPECT_EQ(text, "55#");
  t.SetAssign(1, 0, 4);
  t.SetAssign(1, 5, ~7);
  EXPECT_EQ(t.GetOutgoingMsn(1), 7);
  EXPECT_EQ(t.GetOutgoingMsnText(1, text, true), 3);
  EXPECT_TRUE(t.IsAssigned(1, 7));
  EXPECT_FALSE(t.IsRinging(1, 7));
  EXPECT_TRUE(t.IsRinging(1, 3));
  t.SetAssign(2, 0, 42);  // out of range from a device block
  EXPECT_EQ(t.GetOutgoingMsnText(2, text, true), -1);
  EXPECT_EQ(t.GetAssignedMsn(2, 0), -1);
  EXPECT_EQ(t.GetMsnName(12), "SIP 2");
  EXPECT_EQ(t.GetMsnName(-1), "");
  EXPECT_EQ(t.GetMsnName(3), "55#");
}

TEST(CMsnTableTest, DeviceBlockRoundTripIsBounded) {
  std::vector<uint8_t> block(CMsnTable::kBlockSize, 0);
  block[0] = 0;
  std::memset(block.data() + 1, '7', 21);  // MSN 0 without terminator
  std::memcpy(block.data() + 22, "0815", 4);
  block[211] = 1;
  block[211 + 10 * 3 + 9] = static_cast<uint8_t>(-2);
  CMsnTable t;
  EXPECT_FALSE(t.LoadDeviceBlock(block.data(), 250));
  EXPECT_TRUE(t.LoadDeviceBlock(block.data(), block.size()));
  EXPECT_EQ(t.GetMsn(0), std::string(20, '7'));
  EXPECT_EQ(t.GetMsn(1), "0815");
  EXPECT_EQ(t.GetAssign(3, 9), -2);
  const auto out = t.GetDeviceBlock();
  EXPECT_EQ(out[21], 0);  // the 21st byte of an MSN is its terminator
  block[21] = 0;
  EXPECT_TRUE(std::equal(out.begin(), out.end(), block.begin()));
}

TEST(CMsnTableTest, PortFormRebuildsBothWays) {
  CMsnTable t;
  t.SetPortNumber(0, 0, "111#");
  t.SetPortNumber(0, 1, "222");
  t.SetPortNumber(1, 0, "0222");
  t.SetPortNumber(2, 5, "333");  // n >= 3 counts as 0
  uint8_t header255[CMsnTable::kBlockSize] = {255};
  EXPECT_TRUE(t.LoadDeviceBlock(header255, 1));
  EXPECT_EQ(t.GetMsn(0), "111");
  EXPECT_EQ(t.GetAssign(0, 0), -1);
  EXPECT_EQ(t.GetMsn(1), "0222");  // "0222" matched "222" by its end and replaced it
  EXPECT_EQ(t.GetAssign(0, 1), 2);
  EXPECT_EQ(t.GetAssign(1, 0), 2);
  EXPECT_EQ(t.GetAssign(2, 0), 3);
  t.RebuildPortNumbers();
  EXPECT_EQ(t.GetPortNumber(0, 0), "111#");
  EXPECT_EQ(t.GetPortNumber(0, 1), "0222");
  EXPECT_EQ(t.GetPortNumber(2, 0), "333");
  uint8_t raw[240];
  t.CopyPortNumbers(raw);
  EXPECT_EQ(std::memcmp(raw + 60 * 2, "333", 4), 0);
  // A 20-character MSN and its '#' are cut to the 20 characters of a slot.
  t.SetMsn(std::string(20, '9'), 5);
  t.SetAssign(3, 0, ~5);
  t.RebuildPortNumbers();
  EXPECT_EQ(t.GetPortNumber(3, 0), std::string(20, '9'));
  EXPECT_FALSE(t.LoadPortNumbers(raw, 239));
}

TEST(CMsnSettingsTest, ResetClearsTableAndNames) {
  CMsnSettings s;
  s.m_Table.AssignNumber(0, 0, "1");
  s.m_strNamePair[9][1] = "n";
  s.Reset();
  EXPECT_EQ(s.m_Table.CountMsns(), 0);
  EXPECT_EQ(s.m_Table.GetAssign(0, 0), 0);
  EXPECT_EQ(s.m_strNamePair[9][1], "");
  EXPECT_STREQ(s.m_pszSection, " MSN");
}

}  // namespace
