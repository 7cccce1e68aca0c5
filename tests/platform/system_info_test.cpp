/*
 * Pins the values and texts that CSystemInfo derives from a locale name, mostly for German, with
 * non-ASCII characters as Windows-1252 bytes. Locale values can be read right after construction,
 * while the tests for version, program folder and system kind call Init first. The duration format
 * is state of the object: FormatDuration uses the one set last.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kGerman = "de_DE.UTF-8";

TEST(SystemInfoTest, GermanLocaleValues) {
  CSystemInfo info(kGerman);
  EXPECT_EQ(info.GetCountryCode(), 49);
  EXPECT_EQ(info.GetCountryCodeText(), "49");
  EXPECT_EQ(info.GetCountryAbbrev(), "DEU");
  EXPECT_EQ(info.GetMoneyDecimalSep(), ',');
  EXPECT_EQ(info.GetCurrencySymbol(), "\x80");  // the euro sign in Windows-1252
  EXPECT_EQ(info.GetMonthAbbrev(0), "Jan");
  // The byte E4 is the a-umlaut in Windows-1252. The escape ends before the r, which is no hex
  // digit.
  EXPECT_EQ(info.GetMonthAbbrev(2), "M\xE4r");
  EXPECT_EQ(info.GetMonthAbbrev(11), "Dez");
  // Months count from 0 to 11 here; an index on either side of that range gives an empty text.
  EXPECT_EQ(info.GetMonthAbbrev(12), "");
  EXPECT_EQ(info.GetMonthAbbrev(-1), "");
}

TEST(SystemInfoTest, UnknownLocaleLeavesValuesEmpty) {
  CSystemInfo info("xx_NOWHERE.UTF-8");
  EXPECT_EQ(info.GetCountryCode(), 0);
  EXPECT_EQ(info.GetCountryCodeText(), "");
  EXPECT_EQ(info.GetCountryAbbrev(), "");
  EXPECT_EQ(info.GetCurrencySymbol(), "");
  EXPECT_EQ(info.FormatMoney(1.0), "");
}

TEST(SystemInfoTest, GermanFormatters) {
  CSystemInfo info(kGerman);
  platform::SystemTime st;
  st.year = 2004;
  // In SystemTime months count from 1, unlike in GetMonthAbbrev: 2 is printed as 02, February.
  st.month = 2;
  st.day = 1;
  st.hour = 9;
  st.minute = 5;
  st.second = 7;
  EXPECT_EQ(info.FormatDateTime(st, true), "01.02.2004 09:05:07");
  EXPECT_EQ(info.FormatDateTime(st, false), "01.02.2004 09:05");

  struct Money {
    double value;
    const char* text;
  };
  // Half a cent, 0.005, rounds up to 0,01; 1234.5 gets a dot between the thousands; the minus
  // stands directly before the digits.
  for (const Money& m : {Money{0.5, "0,50 \x80"}, Money{0.005, "0,01 \x80"}, Money{1234.5, "1.234,50 \x80"},
                         Money{-2.25, "-2,25 \x80"}, Money{0.0, "0,00 \x80"}}) {
    EXPECT_EQ(info.FormatMoney(m.value), m.text) << m.value;
  }
}

TEST(SystemInfoTest, FormatTimeOfTimeValues) {
  CSystemInfo info(kGerman);  // TZ=Europe/Berlin from the test main
  // Midnight UTC is 01:00 in Berlin, one hour ahead in winter. The next value is 09:00 UTC and
  // shows 11:00, two hours ahead.
  EXPECT_EQ(info.FormatTime(0, true), "01.01.1970 01:00:00");
  EXPECT_EQ(info.FormatTime(1088586000, false), "30.06.2004 11:00");  // summer time
  // -1 is what mktime returns on failure, so it gives an empty text and not a date in 1969.
  EXPECT_EQ(info.FormatTime(-1, true), "");
}

TEST(SystemInfoTest, DurationFormat) {
  CSystemInfo info(kGerman);
  info.SetDurationFormat(CSystemInfo::kDurationFormat);
  EXPECT_EQ(info.GetDurationFormat(), "%01ld:%02ld:%02ld");
  EXPECT_EQ(info.FormatDuration(0, 5, 7), "0:05:07");
  EXPECT_EQ(info.FormatDuration(12, 0, 59), "12:00:59");
  // The three %ld take hours, minutes and seconds in order. %s takes no value and stays as text,
  // and %% becomes a single percent sign.
  info.SetDurationFormat("%ld h %ld min %ld s %s%%");
  EXPECT_EQ(info.FormatDuration(1, 2, 3), "1 h 2 min 3 s %s%");
  info.SetDurationFormat("%ld:%ld:%ld:%ld");  // a fourth conversion has no value
  EXPECT_EQ(info.FormatDuration(1, 2, 3), "1:2:3:%ld");
}

TEST(SystemInfoTest, VersionAndProgramFolder) {
  EXPECT_EQ(CSystemInfo::FormatVersionText(5, 1, 2), "5.01.02");
  CSystemInfo info(kGerman);
  info.Init();
  EXPECT_EQ(info.GetVersionText(), "5.01.02");
  EXPECT_EQ(info.GetAppTitle(), "Praxel");
  ASSERT_FALSE(info.GetProgramDir().empty());
  EXPECT_EQ(info.GetProgramDir().front(), '/');
  // The closing slash lets a file name be appended directly.
  EXPECT_EQ(info.GetProgramDir().back(), '/');
}

TEST(SystemInfoTest, LinuxCountsAsNewerSystem) {
  CSystemInfo info(kGerman);
  info.Init();
  EXPECT_FALSE(info.IsWin9x());
  EXPECT_FALSE(info.IsWinMe());
  EXPECT_FALSE(info.IsWin9xOrMe());
  EXPECT_FALSE(info.IsNtFamily());
  EXPECT_FALSE(info.IsNt5());
  EXPECT_FALSE(info.IsXpWorkstation());
  EXPECT_TRUE(info.GetAdminFlag());
}

}  // namespace
