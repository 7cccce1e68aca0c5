// Locale formats and the small formatters.
#include "btconfig/international.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/safe_time.h"

namespace {

using r7::CInternational;
using r7::IntlSettings;

// Base settings for the German cases: a 24-hour clock, a decimal comma, and the symbol after the
// amount with a blank, as in "12,50 DM" and "-12,50 DM".
IntlSettings German() {
  IntlSettings s;
  s.iCountry = 49;
  s.iTime = 1;
  s.sTime = ":";
  s.sShortDate = "dd.MM.yyyy";
  s.sDecimal = ",";
  s.sCurrency = "DM";
  s.iCurrency = 3;
  s.iNegCurr = 8;
  return s;
}

// Makes a time_t from calendar fields, so that the expected texts can be read directly from the
// arguments.
std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
  platform::SystemTime st;
  st.year = year;
  st.month = month;
  st.day = day;
  st.hour = hour;
  st.minute = minute;
  st.second = second;
  return TimeFromSystemTime(st);
}

// 86400 + 3661 seconds are 25 hours, 1 minute and 1 second. Hours have no leading zero, minutes
// and seconds have two digits. Without seconds the rest is cut off, not rounded: 59 gives "0:00".
// The return value is the length of the text.
TEST(InternationalTest, DurationsWithGermanSettings) {
  CInternational intl([] { return German(); });
  struct Case {
    unsigned long seconds;
    int withSeconds;
    const char* text;
  } cases[] = {
      {125, 1, "0:02:05"}, {125, 0, "0:02"},
      {0, 1, "0:00:00"},   {86400 + 3661, 1, "25:01:01"},  // a day and more: hours are not wrapped
      {59, 2, "0:00"},                                     // only 1 asks for seconds
  };
  for (const Case& c : cases) {
    std::string text;
    int n = intl.FormatDuration(text, c.seconds, c.withSeconds);
    EXPECT_EQ(text, c.text) << c.seconds;
    EXPECT_EQ(n, static_cast<int>(text.size()));
  }
}

// Settings left as constructed must give US forms: the dollar sign in front, the month first, and
// a 12-hour clock, hence the "AM" behind a time formatted without seconds.
TEST(InternationalTest, MissingSettingsGiveTheDefaults) {
  CInternational intl([] { return IntlSettings{}; });
  EXPECT_EQ(intl.GetCurrencySymbol(), "$");
  EXPECT_EQ(intl.DatePattern(1), "%m/%d/%y");
  EXPECT_EQ(intl.TimePattern(true), "%I:%M:%S");
  std::string text;
  intl.FormatCurrencyDouble(text, 1.5);
  EXPECT_EQ(text, "$1.50");
  intl.FormatTime(text, Local(2024, 3, 1, 9, 5, 0), 0);
  EXPECT_EQ(text, "09:05 AM");
}

// Kind 0 leaves out the year, kind 1 writes two digits and kind 2 four, whatever the picture has.
// Order and separators come from the picture, but d and dd both become %d. Without the year a
// separator beside it stays, as in "%d.%m." and "-%m-%d".
TEST(InternationalTest, DatePatternsFromTheShortDate) {
  struct Case {
    const char* picture;
    const char* kind0;
    const char* kind1;
    const char* kind2;
  } cases[] = {
      {"dd.MM.yyyy", "%d.%m.", "%d.%m.%y", "%d.%m.%Y"},
      {"M/d/yy", "%m/%d/", "%m/%d/%y", "%m/%d/%Y"},
      {"dddd, d. MMMM yyyy", "%A, %d. %B ", "%A, %d. %B %y", "%A, %d. %B %Y"},
      {"yyyy-MM-dd", "-%m-%d", "%y-%m-%d", "%Y-%m-%d"},
      // A literal '%' in the setting stays literal.
      {"d%M%yy", "%d%%%m%%", "%d%%%m%%%y", "%d%%%m%%%Y"},
  };
  for (const Case& c : cases) {
    IntlSettings s;
    s.sShortDate = c.picture;
    CInternational intl([s] { return s; });
    EXPECT_EQ(intl.DatePattern(0), c.kind0) << c.picture;
    EXPECT_EQ(intl.DatePattern(1), c.kind1) << c.picture;
    EXPECT_EQ(intl.DatePattern(2), c.kind2) << c.picture;
  }
  CInternational intl([] { return German(); });
  std::string text;
  EXPECT_EQ(intl.FormatDate(text, Local(2024, 3, 7, 12, 0, 0), 2), 10);
  EXPECT_EQ(text, "07.03.2024");
  // -1 is the value the C library's time functions return on failure. The date left in `text` by
  // the call above must be cleared as well.
  EXPECT_EQ(intl.FormatDate(text, -1, 2), 0);
  EXPECT_EQ(text, "");
}

// For positive amounts iCurrency puts the symbol before (0), after (1), before with a blank (2) or
// after with a blank (3). For negative ones iNegCurr decides alone: with iCurrency 0 the pattern 4
// still gives "(1,00DM)", symbol last. 9 and 12 are expected to give the same texts as 1 and 0.
TEST(InternationalTest, CurrencyPatterns) {
  struct Case {
    int iCurrency;
    int iNegCurr;
    double amount;
    const char* text;
  } cases[] = {
      {3, 8, 12.5, "12,50 DM"}, {3, 8, -12.5, "-12,50 DM"}, {0, 0, 12.5, "DM12,50"}, {1, 0, 12.5, "12,50DM"},
      {2, 0, 12.5, "DM 12,50"}, {0, 0, -12.5, "(DM12,50)"}, {0, 12, -1, "(DM1,00)"}, {0, 1, -1, "-DM1,00"},
      {0, 9, -1, "-DM1,00"},    {0, 2, -1, "DM-1,00"},      {0, 3, -1, "DM1,00-"},   {0, 4, -1, "(1,00DM)"},
      {0, 5, -1, "-1,00DM"},    {0, 6, -1, "1,00-DM"},      {0, 7, -1, "1,00DM-"},
  };
  for (const Case& c : cases) {
    IntlSettings s = German();
    s.iCurrency = c.iCurrency;
    s.iNegCurr = c.iNegCurr;
    CInternational intl([s] { return s; });
    std::string text;
    intl.FormatCurrencyDouble(text, c.amount);
    EXPECT_EQ(text, c.text) << c.iCurrency << "/" << c.iNegCurr << " " << c.amount;
  }
}

// Percent sequences in the settings must come out as they are. Passed on as part of a printf or
// strftime format, "%s" would read an argument that was not given and "%n" could turn into a line
// break. 14:07:09 becomes 02 with the s2359 text behind it.
TEST(InternationalTest, SettingTextsAreNeverFormats) {
  IntlSettings s;
  s.sCurrency = "%s%n";
  s.sTime = "%n";
  s.s2359 = "%s";
  CInternational intl([s] { return s; });
  std::string text;
  intl.FormatCurrencyDouble(text, 2);
  EXPECT_EQ(text, "%s%n2.00");
  intl.FormatDuration(text, 125, 1);
  EXPECT_EQ(text, "0%n02%n05");
  intl.FormatTime(text, Local(2024, 3, 1, 14, 7, 9), 1);
  EXPECT_EQ(text, "02%n07%n09 %s");
}

// On the 12-hour clock hour 0 is shown as 12 AM and hour 12 as 12 PM, so neither a plain modulo 12
// nor a test for more than 12 will do. With the German 24-hour setting no suffix follows.
TEST(InternationalTest, NoonIsAfternoon) {
  CInternational intl([] { return IntlSettings{}; });
  struct Case {
    int hour;
    int minute;
    const char* text;
  } cases[] = {{0, 10, "12:10 AM"}, {11, 59, "11:59 AM"}, {12, 30, "12:30 PM"}, {23, 0, "11:00 PM"}};
  for (const Case& c : cases) {
    std::string text;
    intl.FormatTime(text, Local(2024, 3, 1, c.hour, c.minute, 0), 0);
    EXPECT_EQ(text, c.text) << c.hour;
  }
  CInternational h24([] { return German(); });
  std::string text;
  h24.FormatTime(text, Local(2024, 3, 1, 12, 30, 15), 1);
  EXPECT_EQ(text, "12:30:15");
}

// The source captures `s` by reference, so the change is visible to it at once. The old symbol
// must still be returned until Reset, which shows that the settings are read once and kept.
TEST(InternationalTest, ResetReadsTheSettingsAgain) {
  IntlSettings s;
  CInternational intl([&s] { return s; });
  EXPECT_EQ(intl.GetCurrencySymbol(), "$");
  s.sCurrency = "EUR";
  EXPECT_EQ(intl.GetCurrencySymbol(), "$");
  intl.Reset();
  EXPECT_EQ(intl.GetCurrencySymbol(), "EUR");
}

// Checks the conversion from Qt's locale data, including the short date, which has to lead to the
// same pattern as the hand-written German settings.
TEST(InternationalTest, GermanLocaleGivesGermanSettings) {
  IntlSettings s = r7::IntlSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(s.iTime, 1);
  EXPECT_EQ(s.sTime, ":");
  EXPECT_EQ(s.sDecimal, ",");
  EXPECT_EQ(s.sCurrency, "€");
  EXPECT_EQ(s.iCurrency, 3);
  CInternational intl([s] { return s; });
  EXPECT_EQ(intl.DatePattern(2), "%d.%m.%Y");
  IntlSettings us = r7::IntlSettingsFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(us.iTime, 0);
  EXPECT_EQ(us.s2359, "PM");
}

// The function takes just the number, so the dot does not depend on the settings above. 999 and
// 1000 lie on both sides of the first separator; the last value is the largest of 32 bits.
TEST(FormattersTest, GroupedNumbers) {
  struct Case {
    unsigned long value;
    const char* text;
  } cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1.000"}, {1450000, "1.450.000"}, {4294967295ul, "4.294.967.295"}};
  for (const Case& c : cases) EXPECT_EQ(r7::FormatGroupedNumber(c.value), c.text);
}

// The two bytes are printed in decimal: 0x1128 is 0x11 = 17 and 0x28 = 40. The leading 03 is not
// part of the value passed.
TEST(FormattersTest, FirmwareVersion) {
  EXPECT_EQ(r7::FormatFirmwareVersion(0x0102), "03.01.02");
  EXPECT_EQ(r7::FormatFirmwareVersion(0x1128), "03.17.40");
}

// The last separator of either kind ends the directory, so "a/b\c" gives "a/b". A drive keeps its
// colon, and a bare name gives ".", which still works as a folder.
TEST(FormattersTest, Paths) {
  struct Case {
    const char* path;
    const char* directory;
  } cases[] = {{"/usr/share/r7/r7.hlp", "/usr/share/r7"},
               {"C:\\Prog\\R7\\r7.hlp", "C:\\Prog\\R7"},
               {"a/b\\c", "a/b"},
               {"a\\b/c", "a\\b"},
               {"C:r7.hlp", "C:"},
               {"r7.hlp", "."}};
  for (const Case& c : cases) EXPECT_EQ(r7::GetDirectoryPart(c.path), c.directory) << c.path;
  // A slash is added when the folder does not end in one. An empty folder adds none, which would
  // otherwise turn a relative name into an absolute path.
  EXPECT_EQ(r7::CombinePath("/usr/share", "index.html"), "/usr/share/index.html");
  EXPECT_EQ(r7::CombinePath("/usr/share/", "index.html"), "/usr/share/index.html");
  EXPECT_EQ(r7::CombinePath("", "index.html"), "index.html");
}

}  // namespace
