/*
 * Turns regional settings into ready patterns and formats currency, dates, times and durations
 * with them. The settings come from a source function or the system locale; Init translates them
 * once, and the formatting methods call EnsureInit first, so the work happens at the first use
 * after construction or Reset. Dates and times go through strftime, while currency and durations
 * are put together from strings. Independent helpers for numbers, icons, paths and error texts
 * follow at the end.
 */
#include "btconfig/international.h"

#include <dlfcn.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace r7 {

CInternational gInternational;

namespace {

// A setting text inside a strftime pattern: '%' stands for itself.
std::string Literal(const std::string& text) {
  // Doubles each percent sign, so "5%" becomes "5%%" and strftime prints it as one sign again.
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// Returns whether something was replaced; callers use this to try a shorter field only when the
// longer one is absent.
bool ReplaceFirst(std::string& text, const std::string& what, const std::string& with) {
  auto pos = text.find(what);
  if (pos == std::string::npos) return false;
  text.replace(pos, what.size(), with);
  return true;
}

// Replaces the picture letters at their first occurrence, in the order the
// date patterns need; everything else is literal.
std::string DateCommon(const std::string& picture) {
  // Pieces of literal text and fields, so that a literal '%' or a letter
  // inserted by a replacement is never taken for a field.
  std::string text = Literal(picture);
  // Fields are marked with \x01 + letter until all replacements are done.
  const char mark = '\x01';
  auto field = [&](char letter) { return std::string{mark, letter}; };
  // Longer fields go first, otherwise "dd" would match inside "dddd". The weekday is replaced
  // before the day, so "dddd, d" gives a weekday name and a day number.
  ReplaceFirst(text, "dddd", field('A'));
  ReplaceFirst(text, "ddd", field('a'));
  // The single "d" is tried only if "dd" was absent, because the inserted day field itself
  // contains a "d" that would be matched again.
  if (!ReplaceFirst(text, "dd", field('d'))) ReplaceFirst(text, "d", field('d'));
  ReplaceFirst(text, "MMMM", field('B'));
  ReplaceFirst(text, "MMM", field('b'));
  ReplaceFirst(text, "MM", field('m'));
  ReplaceFirst(text, "M", field('m'));
  return text;
}

// Runs last, when no more letters are searched for, and turns the marks into the percent signs of
// strftime.
std::string Unmark(std::string text) {
  for (char& c : text) {
    if (c == '\x01') c = '%';
  }
  return text;
}

std::string Strftime(const std::string& pattern, std::time_t time) {
  // Times before 1970 give an empty text.
  if (time < 0) return {};
  std::tm tm{};
  if (localtime_r(&time, &tm) == nullptr) return {};
  char buffer[256];
  // The pattern is built here from fixed fields; setting texts in it have
  // every '%' doubled.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::size_t n = std::strftime(buffer, sizeof(buffer), pattern.c_str(), &tm);
#pragma GCC diagnostic pop
  // strftime returns 0 when the result does not fit or the pattern is empty; the text is then
  // empty and the buffer content is ignored.
  return std::string(buffer, n);
}

std::string ToStd(const QString& s) {
  return s.toStdString();
}

}  // namespace

// Derives the settings from the locale's short formats and from sample amounts. Where the locale
// offers no value, the default of IntlSettings stays.
IntlSettings IntlSettingsFromLocale(const QLocale& locale) {
  IntlSettings s;
  const QString time = locale.timeFormat(QLocale::ShortFormat);
  s.iTime = time.contains(u'H') ? 1 : 0;
  if (!locale.amText().isEmpty()) s.s1159 = ToStd(locale.amText());
  if (!locale.pmText().isEmpty()) s.s2359 = ToStd(locale.pmText());
  // The separator: the first text between the hour and the minutes field.
  qsizetype h = time.indexOf(QRegularExpression(QStringLiteral("[hH]")));
  // For "HH:mm" the hour field ends at index 2 and the minutes start at 3, so the separator is
  // ":". Without a minutes field the default separator stays.
  if (h >= 0) {
    qsizetype i = h;
    while (i < time.size() && (time[i] == u'h' || time[i] == u'H')) ++i;
    qsizetype j = i;
    while (j < time.size() && time[j] != u'm') ++j;
    if (j > i && j < time.size()) s.sTime = ToStd(time.mid(i, j - i));
  }
  const QString date = locale.dateFormat(QLocale::ShortFormat);
  if (!date.isEmpty()) s.sShortDate = ToStd(date);
  // The first character that is not a letter counts as the date separator, a "." for "dd.MM.yy".
  for (QChar c : date) {
    if (!c.isLetter()) {
      s.sDate = ToStd(QString(c));
      break;
    }
  }
  // 0 is month first, 1 day first and 2 anything else, such as year first.
  s.iDate = date.startsWith(u'M') ? 0 : date.startsWith(u'd') ? 1 : 2;
  s.sDecimal = ToStd(locale.decimalPoint());
  const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
  if (!symbol.isEmpty()) s.sCurrency = ToStd(symbol);
  // Formatting 1 and -1 shows where the locale puts the symbol, a blank and the sign.
  const QString positive = locale.toCurrencyString(1.0);
  const QString negative = locale.toCurrencyString(-1.0);
  // An empty symbol also counts as a prefix, since every text starts with the empty text.
  const bool prefix = positive.startsWith(symbol);
  // Locales may separate the symbol with a no-break space, so both kinds are checked besides the
  // plain one.
  const bool blank =
      positive.contains(u' ') || positive.contains(QChar(0xA0)) || positive.contains(QChar(0x202F));
  // The numbers chosen here and below are the cases of FormatCurrencyDouble: 0 is symbol then
  // amount, 1 the reverse, 2 and 3 the same with a blank.
  s.iCurrency = prefix ? (blank ? 2 : 0) : (blank ? 3 : 1);
  if (negative.startsWith(u'(')) {
    s.iNegCurr = prefix ? 0 : 4;
  } else if (prefix) {
    s.iNegCurr = negative.startsWith(u'-') ? 1 : 2;
  } else {
    s.iNegCurr = negative.endsWith(u'-') ? 7 : (blank ? 8 : 5);
  }
  s.iCurrDigits = 2;
  return s;
}

CInternational::CInternational(Source source) : m_Source(std::move(source)) {}

void CInternational::SetSource(Source source) {
  m_Source = std::move(source);
  // Drops the patterns of the former source; the next formatting call runs Init with the new one.
  Reset();
}

void CInternational::Init() {
  IntlSettings s = m_Source ? m_Source() : IntlSettingsFromLocale(QLocale::system());
  // Text settings are read with at most 80 characters.
  for (std::string* text :
       {&s.s1159, &s.s2359, &s.sTime, &s.sDate, &s.sDecimal, &s.sCurrency, &s.sShortDate}) {
    if (text->size() > 80) text->resize(80);
  }
  // The country doubles as the "initialized" flag of EnsureInit. A setting of 0 is therefore
  // stored as 1, or each call would build everything again.
  m_nCountry = s.iCountry != 0 ? s.iCountry : 1;
  m_b24Hour = s.iTime == 1;
  m_strAm = s.s1159;
  m_strPm = s.s2359;
  m_strTimeSep = s.sTime;
  m_nDateOrder = s.iDate;
  m_strDateSep = s.sDate;
  m_nCurrency = s.iCurrency;
  // Limited to 0 to 9 decimals, which also bounds the text that Amount has to hold.
  m_nCurrDigits = s.iCurrDigits < 0 ? 0 : (s.iCurrDigits > 9 ? 9 : s.iCurrDigits);
  m_nNegCurr = s.iNegCurr;
  m_strDecimal = s.sDecimal;
  m_strCurrency = s.sCurrency;

  const std::string common = DateCommon(s.sShortDate);
  // Three copies of one pattern differ only in the year. "M/d/yy" becomes "%m/%d/%y" for kind 1
  // and "%m/%d/%Y" for kind 2; for kind 0 the year field is taken out.
  std::string without = common, two = common, four = common;
  if (!ReplaceFirst(without, "yyyy", "")) ReplaceFirst(without, "yy", "");
  if (!ReplaceFirst(two, "yyyy", "\x01y")) ReplaceFirst(two, "yy", "\x01y");
  if (!ReplaceFirst(four, "yyyy", "\x01Y")) ReplaceFirst(four, "yy", "\x01Y");
  m_strDate[0] = Unmark(without);
  m_strDate[1] = Unmark(two);
  m_strDate[2] = Unmark(four);

  // The 12-hour field is %I; the marker that belongs to it is kept apart in the suffixes.
  const std::string hour = m_b24Hour ? "%H" : "%I";
  // The separator becomes part of a strftime pattern and needs its percent signs doubled. The
  // suffixes do not, as FormatTime appends them after strftime has run.
  const std::string sep = Literal(m_strTimeSep);
  m_strTimeNoSec = hour + sep + "%M";
  m_strTimeSec = m_strTimeNoSec + sep + "%S";
  m_strAmSuffix = m_b24Hour ? "" : " " + m_strAm;
  m_strPmSuffix = m_b24Hour ? "" : " " + m_strPm;
}

void CInternational::Reset() {
  // Zero makes the next EnsureInit call Init, which also overwrites the numeric settings not
  // cleared here.
  m_nCountry = 0;
  m_strAm.clear();
  m_strPm.clear();
  m_strTimeSep.clear();
  m_strDateSep.clear();
  m_strDecimal.clear();
  m_strCurrency.clear();
  for (auto& d : m_strDate) d.clear();
  m_strTimeSec.clear();
  m_strTimeNoSec.clear();
  m_strAmSuffix.clear();
  m_strPmSuffix.clear();
}

std::string CInternational::Amount(double value) const {
  // Independent of the C library's locale: the decimal sign is the setting's.
  char buffer[400];
  // The largest double has 309 digits before the point; with the point and 9 decimals it still
  // fits into 400 characters.
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, m_nCurrDigits);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  // With no decimals there is no point to replace and the text stays as it is.
  ReplaceFirst(text, ".", m_strDecimal);
  return text;
}

// Picks a layout by the sign and the matching setting. With "$" and two decimals, -5.5 gives
// "-$5.50" for layout 1 and "($5.50)" for 0 or an unknown number.
int CInternational::FormatCurrencyDouble(std::string& text, double amount) {
  EnsureInit();
  const std::string& s = m_strCurrency;
  if (amount < 0) {
    // Formatted without its sign, because the layout alone places the minus or the brackets.
    const std::string a = Amount(std::fabs(amount));
    switch (m_nNegCurr) {
      case 1:
      case 9:
        text = "-" + s + a;
        break;
      case 2:
        text = s + "-" + a;
        break;
      case 3:
        text = s + a + "-";
        break;
      case 4:
        text = "(" + a + s + ")";
        break;
      case 5:
        text = "-" + a + s;
        break;
      case 6:
        text = a + "-" + s;
        break;
      case 7:
        text = a + s + "-";
        break;
      case 8:
        text = "-" + a + " " + s;
        break;
      default:
        text = "(" + s + a + ")";
        break;
    }
  } else {
    const std::string a = Amount(amount);
    switch (m_nCurrency) {
      case 1:
        text = a + s;
        break;
      case 2:
        text = s + " " + a;
        break;
      case 3:
        text = a + " " + s;
        break;
      default:
        text = s + a;
        break;
    }
  }
  return static_cast<int>(text.size());
}

int CInternational::FormatCurrency(std::string& text, long amount) {
  return FormatCurrencyDouble(text, static_cast<double>(amount));
}

std::string CInternational::GetCurrencySymbol() {
  EnsureInit();
  return m_strCurrency;
}

// A kind outside 0 to 2 has an empty pattern and yields an empty text and the length 0.
int CInternational::FormatDate(std::string& text, std::time_t time, int kind) {
  EnsureInit();
  text = Strftime(DatePattern(kind), time);
  return static_cast<int>(text.size());
}

int CInternational::FormatTime(std::string& text, std::time_t time, int withSeconds) {
  EnsureInit();
  text = Strftime(withSeconds == 1 ? m_strTimeSec : m_strTimeNoSec, time);
  // A failed conversion returns before the suffix, so no lone AM or PM marker appears.
  if (text.empty()) return 0;
  std::tm tm{};
  localtime_r(&time, &tm);
  // Noon to midnight is afternoon: 12:30 takes the PM marker.
  text += tm.tm_hour < 12 ? m_strAmSuffix : m_strPmSuffix;
  return static_cast<int>(text.size());
}

// Hours are not wrapped at 24. For 3725 seconds it is 1 hour, 62 - 60 = 2 minutes and 5 seconds,
// so "1:02:05" with ":" as separator.
int CInternational::FormatDuration(std::string& text, unsigned long seconds, int withSeconds) {
  EnsureInit();
  const unsigned long hours = seconds / 3600;
  const unsigned long minutes = seconds / 60 - hours * 60;
  char two[8];
  std::snprintf(two, sizeof(two), "%02lu", minutes);
  text = std::to_string(hours) + m_strTimeSep + two;
  if (withSeconds == 1) {
    std::snprintf(two, sizeof(two), "%02lu", seconds % 60);
    text += m_strTimeSep + two;
  }
  if (text.size() > 20) text.resize(20);
  return static_cast<int>(text.size());
}

// The reference points into this object, and its text changes with the next Reset or Init.
const std::string& CInternational::DatePattern(int kind) {
  EnsureInit();
  static const std::string empty;
  return kind >= 0 && kind <= 2 ? m_strDate[kind] : empty;
}

const std::string& CInternational::TimePattern(bool withSeconds) {
  EnsureInit();
  return withSeconds ? m_strTimeSec : m_strTimeNoSec;
}

std::string FormatGroupedNumber(unsigned long value) {
  std::string digits = std::to_string(value);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // For 1450000 the 7 digits get a point where 6 and 3 digits remain, at i = 1 and i = 4.
    if (i > 0 && (n - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string FormatFirmwareVersion(unsigned word) {
  char buffer[16];
  // Two digits are the minimum width: 0x010A gives "03.01.10", and a byte above 99 takes three.
  std::snprintf(buffer, sizeof(buffer), "03.%02u.%02u", (word >> 8) & 0xFF, word & 0xFF);
  return buffer;
}

QIcon LoadSmallIcon(const QIcon& icon) {
  QIcon small;
  if (!icon.isNull()) small.addPixmap(icon.pixmap(16, 16));
  return small;
}

std::string GetDirectoryPart(const std::string& path) {
  // "a/b/c.txt" gives "a/b" and "C:c.txt" gives "C:", while a bare "c.txt" gives ".".
  auto sep = path.find_last_of("/\\");
  if (sep != std::string::npos) return path.substr(0, sep);
  auto colon = path.find(':');
  if (colon != std::string::npos) return path.substr(0, colon + 1);
  return ".";
}

std::string CombinePath(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string GetLastErrorText() {
  // dlerror hands out a message once and clears it, so a second call falls through to errno.
  const char* loader = dlerror();
  if (loader != nullptr && *loader != '\0') return loader;
  const int error = errno;
  std::string text = error != 0 ? std::strerror(error) : "Unbekannter Fehler";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace r7
