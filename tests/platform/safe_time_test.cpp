/*
 * Checks CSafeTime, which turns date parts into a time value and corrects those out of range, and
 * the conversion from SystemTime. Normalize is tested first with plain numbers, then the
 * constructor, whose result is turned back into local fields for comparison. The conversion test
 * expects the local time zone to be that of Berlin.
 */
#include "platform/safe_time.h"

#include <gtest/gtest.h>

namespace {

struct Fields {
  int year, month, day, hour, minute, second;
};

// Converts back through the local time zone, the one the parts were given in, so the table of
// expected values holds in any zone that has these times.
Fields LocalFields(std::time_t t) {
  platform::SystemTime st;
  EXPECT_TRUE(platform::ToSystemTime(t, st));
  return {st.year, st.month, st.day, st.hour, st.minute, st.second};
}

TEST(SafeTimeTest, NormalizeTable) {
  struct Case {
    Fields in;
    Fields out;
    bool valid;
  };
  // In these rows valid is false exactly when a field was changed. Two-digit years get a century,
  // 99 giving 1999 and 37 giving 2037, and 50 ends at the lower bound 1970. Months carry into the
  // year: month 14 of 2003 is February 2004. A day past the month's end becomes the first of the
  // next month, but December 32 stops at the 31st. In the last row the smallest int is written as
  // a difference because its digits alone do not fit an int; its month is -8 plus whole years,
  // hence 4.
  const Case cases[] = {
      {{2004, 4, 30, 10, 0, 0}, {2004, 4, 30, 10, 0, 0}, true},
      {{2004, 4, 31, 10, 0, 0}, {2004, 5, 1, 10, 0, 0}, false},
      {{2040, 1, 1, 0, 0, 0}, {2037, 1, 1, 0, 0, 0}, false},
      {{99, 1, 1, 0, 0, 0}, {1999, 1, 1, 0, 0, 0}, false},
      {{37, 1, 1, 0, 0, 0}, {2037, 1, 1, 0, 0, 0}, false},
      {{50, 1, 1, 0, 0, 0}, {1970, 1, 1, 0, 0, 0}, false},
      {{70, 1, 1, 0, 0, 0}, {1970, 1, 1, 0, 0, 0}, false},
      {{2003, 14, 1, 0, 0, 0}, {2004, 2, 1, 0, 0, 0}, false},
      {{2004, 0, 1, 0, 0, 0}, {2003, 12, 1, 0, 0, 0}, false},
      {{2004, -12, 1, 0, 0, 0}, {2002, 12, 1, 0, 0, 0}, false},
      {{2004, 25, 1, 0, 0, 0}, {2006, 1, 1, 0, 0, 0}, false},
      {{2004, 2, 29, 0, 0, 0}, {2004, 2, 29, 0, 0, 0}, true},
      {{2003, 2, 29, 0, 0, 0}, {2003, 3, 1, 0, 0, 0}, false},
      {{2004, 2, 30, 0, 0, 0}, {2004, 3, 1, 0, 0, 0}, false},
      {{2004, 11, 31, 0, 0, 0}, {2004, 12, 1, 0, 0, 0}, false},
      {{2004, 12, 32, 0, 0, 0}, {2004, 12, 31, 0, 0, 0}, false},
      {{2004, 1, 0, 0, 0, 0}, {2004, 1, 0, 0, 0, 0}, true},  // days below 1 are left alone
      {{2004, 1, 1, 24, 60, 61}, {2004, 1, 1, 23, 59, 59}, false},
      {{2004, 1, 1, -1, -1, -1}, {2004, 1, 1, 0, 0, 0}, false},
      {{-2147483647 - 1, -2147483647 - 1, 1, 0, 0, 0}, {-1000000, 4, 1, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    // Normalize corrects its arguments in place, so it gets a copy and the row stays intact for
    // the trace message.
    Fields f = c.in;
    const bool valid = CSafeTime::Normalize(f.year, f.month, f.day, f.hour, f.minute, f.second);
    SCOPED_TRACE(::testing::Message()
                 << c.in.year << "-" << c.in.month << "-" << c.in.day << " " << c.in.hour);
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(f.year, c.out.year);
    EXPECT_EQ(f.month, c.out.month);
    EXPECT_EQ(f.day, c.out.day);
    EXPECT_EQ(f.hour, c.out.hour);
    EXPECT_EQ(f.minute, c.out.minute);
    EXPECT_EQ(f.second, c.out.second);
  }
}

TEST(SafeTimeTest, FromPartsRollsAndRenormalises) {
  struct Case {
    Fields in;
    Fields out;
    bool valid;
  };
  // Here the result is valid even when day or month rolled over, as April 31 becoming May 1 shows.
  // It is invalid for the rows whose year had to be corrected, 2040 and 99.
  const Case cases[] = {
      {{2004, 4, 30, 10, 0, 0}, {2004, 4, 30, 10, 0, 0}, true},
      {{2004, 4, 31, 10, 0, 0}, {2004, 5, 1, 10, 0, 0}, true},  // the system rolls the day
      {{2003, 14, 1, 12, 0, 0}, {2004, 2, 1, 12, 0, 0}, true},
      {{2004, 0, 15, 12, 0, 0}, {2003, 12, 15, 12, 0, 0}, true},
      {{2040, 1, 1, 12, 0, 0}, {2037, 1, 1, 12, 0, 0}, false},
      {{99, 6, 1, 12, 0, 0}, {1999, 6, 1, 12, 0, 0}, false},
      {{2004, 7, 1, 10, 30, 0}, {2004, 7, 1, 10, 30, 0}, true},  // summer time left to the system
  };
  for (const Case& c : cases) {
    CSafeTime t(c.in.year, c.in.month, c.in.day, c.in.hour, c.in.minute, c.in.second);
    SCOPED_TRACE(::testing::Message() << c.in.year << "-" << c.in.month << "-" << c.in.day);
    EXPECT_EQ(t.IsValid(), c.valid);
    const Fields f = LocalFields(t.GetTime());
    EXPECT_EQ(f.year, c.out.year);
    EXPECT_EQ(f.month, c.out.month);
    EXPECT_EQ(f.day, c.out.day);
    EXPECT_EQ(f.hour, c.out.hour);
    EXPECT_EQ(f.minute, c.out.minute);
  }
}

TEST(SafeTimeTest, FromTimeAndAssign) {
  const CSafeTime t(2004, 4, 30, 10, 0, 0);
  const CSafeTime same(t.GetTime());
  EXPECT_TRUE(same.IsValid());
  EXPECT_EQ(same.GetTime(), t.GetTime());
  CSafeTime copy;
  // Assign takes over the invalid mark along with the corrected time, so a copy does not look
  // valid.
  copy.Assign(CSafeTime(2040, 1, 1, 0, 0, 0));
  EXPECT_FALSE(copy.IsValid());
  EXPECT_EQ(LocalFields(copy.GetTime()).year, 2037);
}

TEST(SafeTimeTest, TimeFromSystemTime) {
  platform::SystemTime st;
  st.year = 1899;
  st.month = 12;
  st.day = 31;
  // Dates before 1970 give 0 instead of a negative time.
  EXPECT_EQ(TimeFromSystemTime(st), 0);
  st.year = 1970;
  st.month = 1;
  st.day = 1;
  st.hour = 1;
  EXPECT_EQ(TimeFromSystemTime(st), 0);  // midnight UTC in Berlin
  st.year = 2004;
  st.month = 6;
  st.day = 30;
  st.hour = 11;
  // June 30, 11:00 is summer time in Berlin, two hours ahead of UTC, so this is 09:00 UTC.
  EXPECT_EQ(TimeFromSystemTime(st), 1088586000);
  // With 0 as second argument the same clock time counts as one hour ahead of UTC, thus 10:00 UTC,
  // 3600 seconds later.
  EXPECT_EQ(TimeFromSystemTime(st, 0), 1088586000 + 3600);  // read as standard time
}

}  // namespace
