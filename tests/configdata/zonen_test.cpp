/*
 * Checks how CZonen::Reset builds the emergency numbers in list 0 and how EnsureEmergency repairs
 * that list. Entries from Emergency.ini in the program folder come first, followed by the built-in
 * numbers. Reset also fills a global table, which the static GetEmergency and IsEmergencyNumber
 * read without a CZonen object. The table is shorter than the list can get, so the two may differ.
 */
#include "configdata/zonen.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/testsupport/temp_home.h"

namespace {

class CZonenTest : public ::testing::Test {
 protected:
  // The table is global and outlives the fixture, so entries of an earlier test would otherwise
  // still be there.
  void SetUp() override {
    for (int i = 0; i < kEmergencyEntries; ++i) {
      gEmergencyNumber[i].clear();
      gEmergencyName[i].clear();
    }
    env_.strProgramFolder = (home_.root() / "prog").string();
  }
  void WriteIni(const std::string& text) {
    testsupport::WriteFileBytes(home_.root() / "prog" / "Emergency.ini", text);
  }
  std::vector<std::string> List0() const { return {z_.m_lstNumbers[0].begin(), z_.m_lstNumbers[0].end()}; }
  std::vector<std::string> Labels0() const { return {z_.m_lstLabels[0].begin(), z_.m_lstLabels[0].end()}; }

  testsupport::TempHome home_;
  SystemEnvironment env_;
  CZonen z_;
};

TEST_F(CZonenTest, BuiltInListWithoutAFile) {
  z_.m_nPortMask[7] = 5;
  z_.m_strName[10] = "keep";
  z_.m_lstNumbers[3].push_back("1");
  z_.Reset(env_);
  EXPECT_EQ(List0(), (std::vector<std::string>{"110", "112", "19222"}));
  EXPECT_EQ(Labels0(), (std::vector<std::string>{"Polizei", "Feuerwehr", "Rettungsdienst"}));
  EXPECT_EQ(z_.m_strName[0], "Notrufe");
  // The names are compared exactly: "frei 1" has a space and "frei9" has none.
  EXPECT_EQ(z_.m_strName[1], "frei 1");
  EXPECT_EQ(z_.m_strName[9], "frei9");
  EXPECT_EQ(z_.m_strName[10], "keep");
  EXPECT_TRUE(z_.m_lstNumbers[3].empty());
  EXPECT_EQ(z_.m_nPortMask[7], 0u);
  std::string number, label;
  ASSERT_TRUE(CZonen::GetEmergency(2, number, label));
  EXPECT_EQ(number, "19222");
  EXPECT_EQ(label, "Rettungsdienst");
  // Index 3 is an unused slot and index 5 lies beyond the table; both are refused.
  EXPECT_FALSE(CZonen::GetEmergency(3, number, label));
  EXPECT_FALSE(CZonen::GetEmergency(5, number, label));
}

TEST_F(CZonenTest, IsEmergencyNumberFiltersToDigits) {
  z_.Reset(env_);
  // Only digits count, so "11-2" matches 112, but the whole number must match, so "1122" does not.
  // "ab" is left empty and must not match an empty slot of the table.
  const struct {
    const char* number;
    bool emergency;
  } cases[] = {{"11-2", true},  {"110", true}, {"(19) 222", true},
               {"1122", false}, {"", false},   {"ab", false}};
  for (const auto& c : cases) EXPECT_EQ(CZonen::IsEmergencyNumber(c.number), c.emergency) << c.number;
}

TEST_F(CZonenTest, FileEntriesComeFirst) {
  // 110 is also built in and must appear only once. The second number loses its leading space and
  // its hyphen.
  WriteIni("[DEU]\r\nEmergency Call 1=Polizei,110\r\nEmergency Call 2=Giftnotruf, 030-19240\r\n");
  z_.Reset(env_);
  EXPECT_EQ(List0(), (std::vector<std::string>{"110", "03019240", "112", "19222"}));
  std::string number, label;
  ASSERT_TRUE(CZonen::GetEmergency(1, number, label));
  EXPECT_EQ(number, "03019240");
  EXPECT_EQ(label, "Giftnotruf");
}

TEST_F(CZonenTest, EmptySectionValueMeansTheCountry) {
  WriteIni("[AUT]\nEmergency Call 1=Bergrettung,140\n[Default]\nEmergency Call 1=X,999\n");
  env_.strEmergencySection.clear();
  env_.strCountryAbbrev = "AUT";
  z_.Reset(env_);
  EXPECT_EQ(List0().front(), "140");
  env_.strEmergencySection = "CHE";  // no such section: the "Default" one
  z_.Reset(env_);
  EXPECT_EQ(List0().front(), "999");
}

TEST_F(CZonenTest, TableHoldsFiveEntries) {
  // Three file entries and three built-in ones make six. List 0 keeps them all, while the table
  // ends with 112 at index 4 and drops 19222.
  WriteIni("[DEU]\nEmergency Call 1=a,1\nEmergency Call 2=b,2\nEmergency Call 3=c,3\n");
  z_.Reset(env_);
  EXPECT_EQ(List0(), (std::vector<std::string>{"1", "2", "3", "110", "112", "19222"}));
  std::string number, label;
  ASSERT_TRUE(CZonen::GetEmergency(4, number, label));
  EXPECT_EQ(number, "112");
  EXPECT_FALSE(CZonen::IsEmergencyNumber("19222"));
}

TEST_F(CZonenTest, EnsureEmergencyRestoresList0) {
  z_.Reset(env_);
  EXPECT_TRUE(z_.EnsureEmergency());
  z_.m_lstNumbers[0] = {"110", "19222"};
  z_.m_lstLabels[0] = {"Polizei", "Rettungsdienst"};
  // False means that something was missing and has been put back. The restored number goes to the
  // end, not to its old place, and its label moves with it.
  EXPECT_FALSE(z_.EnsureEmergency());
  EXPECT_EQ(List0(), (std::vector<std::string>{"110", "19222", "112"}));
  EXPECT_EQ(Labels0().back(), "Feuerwehr");
  EXPECT_TRUE(z_.EnsureEmergency());
}

}  // namespace
