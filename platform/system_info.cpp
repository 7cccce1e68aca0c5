/*
 * Collects facts about the locale, the program and the user, and formats dates, money and
 * durations. The constructor opens a locale object of its own, which the date, month and money
 * calls pass on, so the process-wide locale stays untouched; without that object they return empty
 * text. Locale text goes through FromLocaleText and comes out as Windows-1252. Init sets the title
 * that CheckSingleInstance takes as the lock name, so it belongs before that call.
 */
#include "platform/system_info.h"

#include <iconv.h>
#include <langinfo.h>
#include <monetary.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <charconv>
#include <cmath>

#include "platform/codepage.h"

#ifndef PRAXEL_VERSION_MAJOR
// Used when the build gives no version; the version text is then "0.00.00".
#define PRAXEL_VERSION_MAJOR 0
#define PRAXEL_VERSION_MINOR 0
#define PRAXEL_VERSION_PATCH 0
#endif

namespace {

// Text in the locale's own character set to UTF-8.
std::string ToUtf8(const char* text, const char* codeset) {
  std::string in(text);
  iconv_t cd = iconv_open("UTF-8", codeset);
  // With an unknown character set the bytes are passed on unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  // iconv does not grow its output, so there is room for four bytes, the longest UTF-8 sequence,
  // per input byte.
  std::string out(in.size() * 4 + 4, '\0');
  char* src = in.data();
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  // Text that does not convert gives an empty result rather than half of one.
  if (r == static_cast<size_t>(-1)) return std::string();
  out.resize(out.size() - dst_left);
  return out;
}

// The time format of the locale without its seconds field and the separator
// before it ("%H:%M:%S" gives "%H:%M").
std::string WithoutSeconds(std::string fmt) {
  for (size_t i = 0; i + 1 < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    // Steps over an escaped percent sign, so the S in "%%S" is not taken for a field.
    if (fmt[i + 1] == '%') {
      ++i;
      continue;
    }
    if (fmt[i + 1] == 'S') {
      size_t from = i;
      // In "%H:%M:%S" the field starts at 6 and the colon at 5 goes with it. A space stays, and so
      // does a letter that ends another field, as the M in "%M%S".
      if (from > 0 && fmt[from - 1] != ' ' && (from < 2 || fmt[from - 2] != '%')) --from;
      fmt.erase(from, i + 2 - from);
      break;
    }
  }
  return fmt;
}

// %T and %r spelled out, so their seconds can be dropped.
std::string ExpandTimeFormat(std::string fmt, const std::string& ampm) {
  std::string out;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size()) {
      const char c = fmt[i + 1];
      if (c == 'T') {
        out += "%H:%M:%S";
      } else if (c == 'r' && !ampm.empty()) {
        // Inserted as it stands, without a second expansion. When the locale has no 12-hour
        // format, the last branch copies %r unchanged.
        out += ampm;
      } else {
        out += fmt.substr(i, 2);
      }
      ++i;
    } else {
      out += fmt[i];
    }
  }
  return out;
}

}  // namespace

CSystemInfo* gpSystemInfo = nullptr;

CSystemInfo::CSystemInfo(const std::string& locale_name) {
  ProbeOsVersion();
  m_locale = newlocale(LC_ALL_MASK, locale_name.c_str(), static_cast<locale_t>(0));
  if (!m_locale) return;  // values stay empty
  // Must come before the first FromLocaleText call, which picks its conversion by this flag.
  m_bUtf8 = strcmp(nl_langinfo_l(CODESET, m_locale), "UTF-8") == 0;
  // The numeric country code is the international telephone prefix (49).
  m_strCountryCode = FromLocaleText(nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, m_locale));
  // Windows-1252 has one byte per character, so cutting by bytes does not split one.
  if (m_strCountryCode.size() > 5) m_strCountryCode.resize(5);
  m_strCountryAbbrev = FromLocaleText(nl_langinfo_l(_NL_ADDRESS_COUNTRY_AB3, m_locale));
  if (m_strCountryAbbrev.size() > 5) m_strCountryAbbrev.resize(5);
  m_nCountryCode = atoi(m_strCountryCode.c_str());
  const std::string sep = FromLocaleText(nl_langinfo_l(MON_DECIMAL_POINT, m_locale));
  m_cMoneyDecimalSep = sep.empty() ? 0 : sep[0];
  m_strCurrency = FromLocaleText(nl_langinfo_l(CURRENCY_SYMBOL, m_locale));
  if (m_strCurrency.size() > 7) m_strCurrency.resize(7);
}

CSystemInfo::~CSystemInfo() {
  // Joins the listener thread first, so the bring-to-front callback cannot run while the members
  // are torn down.
  m_instance.reset();
  if (m_locale) freelocale(m_locale);
}

void CSystemInfo::ProbeOsVersion() {
  // No member of the old system families: every flag stays false.
  m_bWin9x = m_bWinMe = m_bNt4 = m_bNt5 = m_bXpWorkstation = false;
}

std::string CSystemInfo::FromLocaleText(const char* text) const {
  if (!text) return std::string();
  if (m_bUtf8) return platform::Utf8ToCp1252(text);
  return platform::Utf8ToCp1252(ToUtf8(text, nl_langinfo_l(CODESET, m_locale)));
}

void CSystemInfo::Init(const std::string& app_title) {
  ReadVersionResource();
  m_bAdmin = IsNtFamily() ? IsAdmin(kAdministratorsAlias) : true;
  m_strAppTitle = app_title;
}

void CSystemInfo::ReadVersionResource() {
  m_strVersionText = FormatVersionText(PRAXEL_VERSION_MAJOR, PRAXEL_VERSION_MINOR, PRAXEL_VERSION_PATCH);
  m_strProgramDir.clear();
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink adds no terminator and cuts long paths without an error, so a full buffer counts as
  // possibly cut and leaves the folder empty.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return;
  buf.resize(static_cast<size_t>(n));
  const auto slash = buf.find_last_of('/');
  // Keeps the slash: "/opt/x/prog" gives "/opt/x/".
  if (slash != std::string::npos) m_strProgramDir = buf.substr(0, slash + 1);
}

// Minor and patch get at least two digits: 3, 7 and 12 give "3.07.12".
std::string CSystemInfo::FormatVersionText(long major, long minor, long patch) {
  char buf[64];
  snprintf(buf, sizeof buf, "%ld.%02ld.%02ld", major, minor, patch);
  return buf;
}

bool CSystemInfo::IsAdmin(unsigned alias_id) {
  return alias_id == kAdministratorsAlias && geteuid() == 0;
}

std::string CSystemInfo::GetMonthAbbrev(int index) const {
  if (!m_locale || index < 0 || index > 11) return std::string();
  // Relies on the twelve month items having consecutive values; index 0 is January.
  std::string name = FromLocaleText(nl_langinfo_l(static_cast<nl_item>(ABMON_1 + index), m_locale));
  if (name.size() > 29) name.resize(29);
  return name;
}

std::string CSystemInfo::FormatDateTime(const platform::SystemTime& st, bool with_seconds) const {
  if (!m_locale) return std::string();
  struct tm tm {};
  tm.tm_year = st.year - 1900;
  tm.tm_mon = st.month - 1;
  tm.tm_mday = st.day;
  tm.tm_wday = st.day_of_week;
  tm.tm_hour = st.hour;
  tm.tm_min = st.minute;
  tm.tm_sec = st.second;
  tm.tm_isdst = -1;
  std::string time_fmt =
      ExpandTimeFormat(nl_langinfo_l(T_FMT, m_locale), nl_langinfo_l(T_FMT_AMPM, m_locale));
  if (!with_seconds) time_fmt = WithoutSeconds(time_fmt);
  char date[80] = {};
  char time[80] = {};
  // On a return of 0 the buffer's contents are undefined, so it is made empty; the other part is
  // still returned.
  if (strftime_l(date, sizeof date, nl_langinfo_l(D_FMT, m_locale), &tm, m_locale) == 0) date[0] = 0;
  if (strftime_l(time, sizeof time, time_fmt.c_str(), &tm, m_locale) == 0) time[0] = 0;
  return FromLocaleText(date) + " " + FromLocaleText(time);
}

std::string CSystemInfo::FormatTime(std::time_t t, bool with_seconds) const {
  platform::SystemTime st;
  // Negative times give empty text, while time 0 is formatted.
  if (t < 0 || !platform::ToSystemTime(t, st)) return std::string();
  return FormatDateTime(st, with_seconds);
}

std::string CSystemInfo::FormatMoney(double value) const {
  if (!m_locale || !std::isfinite(value)) return std::string();
  // Two decimals first, so the currency format rounds exactly as the text does.
  char fixed[64];
  // 2.675 is stored slightly below its decimal form and gives "2.67", and strfmon_l then gets 2.67
  // itself. A number too long for the buffer gives empty text.
  const auto res = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed, 2);
  if (res.ec != std::errc()) return std::string();
  double rounded = 0;
  std::from_chars(fixed, res.ptr, rounded);
  char buf[128] = {};
  if (strfmon_l(buf, sizeof buf, m_locale, "%n", rounded) < 0) return std::string();
  return FromLocaleText(buf);
}

// Fills the %ld fields of m_strDurationFormat in order: "%ld:%02ld:%02ld" with 1, 5 and 9 gives
// "1:05:09". The format is parsed by hand, so a fourth field or another conversion stays as plain
// text instead of reading an argument that is not there.
std::string CSystemInfo::FormatDuration(long hours, long minutes, long seconds) const {
  const long values[3] = {hours, minutes, seconds};
  int next = 0;
  std::string out;
  const std::string& fmt = m_strDurationFormat;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    size_t j = i + 1;
    if (j < fmt.size() && fmt[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    bool zero = false;
    if (j < fmt.size() && fmt[j] == '0') {
      zero = true;
      ++j;
    }
    int width = 0;
    // Stops once the width reaches 100, so it is 999 at most; snprintf cuts the number to the
    // buffer.
    while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && width < 100)
      width = width * 10 + (fmt[j++] - '0');
    if (j + 1 < fmt.size() && fmt[j] == 'l' && fmt[j + 1] == 'd' && next < 3) {
      char num[160];
      if (zero)
        snprintf(num, sizeof num, "%0*ld", width, values[next++]);
      else
        snprintf(num, sizeof num, "%*ld", width, values[next++]);
      out += num;
      i = j + 1;
    } else {
      // Not a number field: the percent sign and the digits read so far are copied and the loop
      // resumes right after them, so "%5x" comes out as it went in.
      out += fmt.substr(i, j - i);
      i = j - 1;
    }
  }
  return out;
}

bool CSystemInfo::CheckSingleInstance(bool show_message) {
  m_bShowAlreadyStarted = false;
  // The lock name is the title; no global prefix, since IsNt5() is false.
  std::string name = m_strAppTitle.empty() ? std::string(kAppTitle) : m_strAppTitle;
  if (show_message && IsNt5()) name = "Global-" + name;
  auto instance = std::make_unique<platform::SingleInstance>(name);
  switch (instance->Acquire(m_bringToFront)) {
    case platform::SingleInstance::Result::kFirst:
      // Keeping the object keeps the lock and the listener; in the other cases it is destroyed on
      // return. A second call would meet this lock as if another process held it, since flock goes
      // by open file and not by process.
      m_instance = std::move(instance);
      return true;
    case platform::SingleInstance::Result::kOtherRaised:
      return false;
    case platform::SingleInstance::Result::kOtherUnreachable:
      // Recorded for the caller, as nothing is shown here. An instance that was raised needs no
      // message.
      m_bShowAlreadyStarted = show_message && m_bShowMessages;
      return false;
  }
  return false;
}
