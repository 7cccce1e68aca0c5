/*
 * Checks lookups in a small value table in both directions, including what a miss returns.
 */
#include "platform/value_string.h"

#include <gtest/gtest.h>

namespace {

constexpr platform::ValueString kColours[] = {{0, "red"}, {3, "green"}, {-1, "none"}};

TEST(ValueStringTest, NamesAndValuesBothWays) {
  EXPECT_STREQ(platform::ValueName(kColours, 3), "green");
  EXPECT_STREQ(platform::ValueName(kColours, -1), "none");
  EXPECT_STREQ(platform::ValueName(kColours, 7), "?");
  EXPECT_STREQ(platform::ValueName(kColours, 7, "unknown"), "unknown");
  EXPECT_EQ(platform::ValueByName(kColours, "red"), 0);
  // -1 is a real value in this table, so a miss must be nullopt and not a special number.
  EXPECT_EQ(platform::ValueByName(kColours, "none"), -1);
  EXPECT_EQ(platform::ValueByName(kColours, "Red"), std::nullopt);
  static_assert(platform::ValueName(kColours, 0)[0] == 'r');
}

}  // namespace
