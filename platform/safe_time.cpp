/*
 * Turns moments into local calendar fields and back, and forces fields that are out of range into
 * shape. The conversions rest on localtime_r and mktime, so their results depend on TZ. CSafeTime
 * checks its fields with Normalize and then keeps a time built by mktime, together with a flag
 * that tells whether those fields stood unchanged.
 */
#include "platform/safe_time.h"

namespace platform {

bool ToSystemTime(std::time_t t, SystemTime& out) {
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return false;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day_of_week = tm.tm_wday;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.milliseconds = 0;
  return true;
}

}  // namespace platform

namespace {

// mktime of local fields; false when the system cannot represent them.
bool MakeLocal(int year, int month, int day, int hour, int minute, int second, int daylight,
               std::time_t& out) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = daylight;
  // A value that mktime does not produce: success overwrites it with 0 to 6, failure leaves it.
  tm.tm_wday = -1;
  out = mktime(&tm);
  // -1 is also a real moment; tm_wday tells the two apart.
  return !(out == static_cast<std::time_t>(-1) && tm.tm_wday == -1);
}

}  // namespace

// Failure also gives 0, the same value as the epoch itself.
std::time_t TimeFromSystemTime(const platform::SystemTime& st, int daylight) {
  if (st.year < 1900) return 0;
  std::time_t t = 0;
  if (!MakeLocal(st.year, st.month, st.day, st.hour, st.minute, st.second, daylight, t)) return 0;
  return t;
}

bool CSafeTime::Normalize(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  bool valid = true;
  auto set = [&valid](int& field, int value) {
    if (field != value) {
      field = value;
      valid = false;
    }
  };
  // Wide arithmetic: the fields may come straight from outside input.
  long long y = year;
  if (y > 2037) y = 2037;
  // Two-digit years: 5 gives 2005, 50 falls in the gap and gives 1970, 85 gives 1985.
  if (y < 100) y = y < 38 ? 2000 + y : (y < 70 ? 1970 : 1900 + y);
  long long m = month;
  if (m < 1) {
    // Month 0 borrows one year and becomes 12; month -12 borrows two and also becomes 12.
    const long long years = (12 - m) / 12;
    y -= years;
    m += 12 * years;
  } else if (m > 12) {
    // Subtracting 1 keeps December in its own year: month 24 carries one year and becomes 12,
    // month 25 carries two and becomes 1.
    const long long years = (m - 1) / 12;
    y += years;
    m -= 12 * years;
  }
  constexpr long long kLowestYear = -1000000;
  if (y < kLowestYear) y = kLowestYear;
  set(year, static_cast<int>(y));
  set(month, static_cast<int>(m));
  switch (month) {
    case 2: {
      // 30 February 2023 becomes 1 March here, while mktime would roll it to 2 March.
      const int last = year % 4 == 0 ? 29 : 28;
      if (day > last) {
        set(day, 1);
        set(month, 3);
      }
      break;
    }
    case 4:
    case 6:
    case 9:
    case 11:
      if (day > 30) {
        set(day, 1);
        set(month, month + 1);
      }
      break;
    default:
      if (day > 31) set(day, 31);
      break;
  }
  if (hour < 0) set(hour, 0);
  if (hour > 23) set(hour, 23);
  if (minute < 0) set(minute, 0);
  if (minute > 59) set(minute, 59);
  if (second < 0) set(second, 0);
  if (second > 59) set(second, 59);
  return valid;
}

CSafeTime::CSafeTime(std::time_t t) : m_time(t), m_bValid(false) {
  platform::SystemTime st;
  if (!platform::ToSystemTime(t, st)) return;
  m_bValid = Normalize(st.year, st.month, st.day, st.hour, st.minute, st.second);
  std::time_t rebuilt = 0;
  // Normalize changes the fields alone, so the time has to be built again from them.
  if (MakeLocal(st.year, st.month, st.day, st.hour, st.minute, st.second, -1, rebuilt)) {
    m_time = rebuilt;
  } else {
    m_bValid = false;
  }
}

CSafeTime::CSafeTime(int year, int month, int day, int hour, int minute, int second, int daylight) {
  std::time_t raw = 0;
  const bool raw_ok = MakeLocal(year, month, day, hour, minute, second, daylight, raw);
  int y = year, mo = month, d = day, h = hour, mi = minute, s = second;
  if (Normalize(y, mo, d, h, mi, s) && raw_ok) {
    m_time = raw;
    m_bValid = true;
    return;
  }
  if (raw_ok) {
    // mktime could roll the raw fields, so hour 25 becomes 01:00 of the next day, not the clamped
    // 23:00. The flag comes from the rolled fields: 31 April ends as a valid 1 May.
    Assign(CSafeTime(raw));
    return;
  }
  // The system cannot roll these fields: keep the clamped ones, marked changed.
  std::time_t clamped = 0;
  m_time = MakeLocal(y, mo, d, h, mi, s, -1, clamped) ? clamped : 0;
  m_bValid = false;
}
