// Locale formats of R7 (durations, and currency, dates and times) and a few
// small formatters. The settings come from the user's locale; each pattern
// is built once and kept until Reset. Setting texts are never used as format
// strings: currency and duration texts are composed, and the strftime
// patterns carry setting texts with every '%' doubled.
//
// gInternational is used on the UI thread only.
#pragma once

#include <QIcon>
#include <QLocale>
#include <QRegularExpression>
#include <ctime>
#include <functional>
#include <string>

namespace r7 {

// The regional settings the formats are built from, with the defaults that
// stand for a missing value.
struct IntlSettings {
  int iCountry = 1;
  int iTime = 0;  // 1: 24-hour clock
  std::string s1159 = "AM";
  std::string s2359 = "PM";
  std::string sTime = ":";
  int iDate = 0;
  std::string sDate = "/";
  int iCurrency = 0;
  int iCurrDigits = 2;
  int iNegCurr = 0;
  std::string sDecimal = ".";
  std::string sCurrency = "$";
  std::string sShortDate = "M/d/yy";
};

// The settings of a locale (the user's: QLocale::system()).
IntlSettings IntlSettingsFromLocale(const QLocale& locale);

class CInternational {
 public:
  using Source = std::function<IntlSettings()>;
  // `source` gives the settings at each Init; empty: the user's locale.
  explicit CInternational(Source source = {});
  virtual ~CInternational() = default;

  virtual void Init();
  virtual void Reset();
  virtual int FormatCurrencyDouble(std::string& text, double amount);
  virtual int FormatCurrency(std::string& text, long amount);
  virtual std::string GetCurrencySymbol();
  // kind 0: without year, 1: two-digit year, 2: four-digit year.
  virtual int FormatDate(std::string& text, std::time_t time, int kind);
  virtual int FormatDuration(std::string& text, unsigned long seconds, int withSeconds);
  virtual int FormatTime(std::string& text, std::time_t time, int withSeconds);

  // The strftime patterns, for inspection.
  const std::string& DatePattern(int kind);
  const std::string& TimePattern(bool withSeconds);
  void SetSource(Source source);

 private:
  void EnsureInit() {
    if (m_nCountry == 0) Init();
  }
  std::string Amount(double value) const;

  Source m_Source;
  int m_nCountry = 0;
  bool m_b24Hour = false;
  std::string m_strAm, m_strPm, m_strTimeSep;
  int m_nDateOrder = 0;
  std::string m_strDateSep;
  int m_nCurrency = 0, m_nCurrDigits = 2, m_nNegCurr = 0;
  std::string m_strDecimal, m_strCurrency;
  std::string m_strDate[3];
  std::string m_strTimeSec, m_strTimeNoSec;
  std::string m_strAmSuffix, m_strPmSuffix;
};

extern CInternational gInternational;

// "1.450.000": a '.' before every group of three digits from the right.
std::string FormatGroupedNumber(unsigned long value);
// "03.HH.LL" from the high and low byte of the word, two decimal digits each.
std::string FormatFirmwareVersion(unsigned word);
// The icon as a 16 x 16 image.
QIcon LoadSmallIcon(const QIcon& icon);
// The text before the last '/' or '\'; with neither but a ':', the text up to
// and including it; otherwise ".".
std::string GetDirectoryPart(const std::string& path);
// directory + "/" + name, without a second separator.
std::string CombinePath(const std::string& directory, const std::string& name);
// The text of the last dynamic-loader error, else of errno; never empty.
std::string GetLastErrorText();

}  // namespace r7
