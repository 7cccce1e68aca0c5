/*
 * Checks how phone numbers are reduced to the characters a mode allows, how a plus is replaced,
 * and how two numbers compare from their ends. The replacement text comes from a shared source
 * pointer, so the fixture sets it before a test and clears it before its own section object is
 * destroyed.
 */
#include "configdata/number_filter.h"

#include <gtest/gtest.h>

#include "configdata/general_section.h"

namespace {

class NumberFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPlusMapperSource(&general_); }
  void TearDown() override { SetPlusMapperSource(nullptr); }
  CGeneralSection general_;
};

TEST_F(NumberFilterTest, ModesKeepTheirCharacters) {
  general_.m_strPlusMapper.clear();
  // With the mapper cleared, a plus becomes 00 in modes 2 and 3. Mode 2 replaces both in +1+2,
  // while mode 3 replaces the first and drops the second.
  const struct {
    const char* text;
    int mode;
    const char* out;
  } cases[] = {
      {"+49 (30) 123-45#", 3, "00493012345#"},
      {"+49 (30) 123-45#", 0, "493012345"},
      {"+49 (30) 123-45#", 1, "493012345#"},
      {"+49 (30) 123-45#", 4, "+493012345"},
      {"+1+2", 2, "001002"},
      {"*31#+1+2", 3, "*31#0012"},
      {"12+*#ab", 0, "12"},
      {"", 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FilterNumber(c.text, c.mode), c.out) << c.text << " " << c.mode;
}

TEST_F(NumberFilterTest, PlusMapperComesFromTheGeneralPart) {
  general_.m_strPlusMapper = "+00";
  EXPECT_EQ(GetPlusMapper(), "+00");
  // The plus inside the replacement text is not replaced again.
  EXPECT_EQ(FilterNumber("+49", 2), "+0049");
  general_.m_strPlusMapper.clear();
  EXPECT_EQ(GetPlusMapper(), "00");
  SetPlusMapperSource(nullptr);
  EXPECT_EQ(GetPlusMapper(), "00");
}

TEST(CompareNumberTailTest, ComparesFromTheEnd) {
  // The first difference from the right decides, so 213 sorts below 123 because 1 < 2 in the
  // middle. A number that runs out first counts as equal, unless it is empty and the other is not.
  const struct {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"", "", 0},          {"", "1", -1},     {"1", "", 1},       {"123", "0123", 0},
      {"030123", "123", 0}, {"124", "123", 1}, {"123", "124", -1}, {"213", "123", -1},
      {"5", "15", 0},       {"\x80", "1", -1},  // characters compare signed
  };
  for (const auto& c : cases) EXPECT_EQ(CompareNumberTail(c.a, c.b), c.result) << c.a << " / " << c.b;
}

}  // namespace
