// Calendar times and the normalised time value used for times that come from
// the device or from table rows. Local time follows TZ. Thread-safe: the
// functions use only their arguments (localtime_r/mktime).
#pragma once

#include <ctime>

namespace platform {

// Calendar fields of one moment, month 1-12, day of week 0 = Sunday.
struct SystemTime {
  int year = 0;
  int month = 0;
  int day_of_week = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

// Local calendar fields of `t`; false when `t` cannot be represented.
bool ToSystemTime(std::time_t t, SystemTime& out);

}  // namespace platform

// The local time of the given fields (fields out of range roll over); the
// daylight flag is 1 (summer time), 0 (standard time) or -1 (the system
// decides). A year below 1900 gives time 0.
std::time_t TimeFromSystemTime(const platform::SystemTime& st, int daylight = -1);

// A local time whose fields have been normalised (see Normalize).
class CSafeTime {
 public:
  CSafeTime() = default;
  // Normalises the local fields of `t` and rebuilds the time from them.
  explicit CSafeTime(std::time_t t);
  // Builds the time from raw fields; when they needed normalising, the time the
  // system rolls them to is normalised again (31 April gives 1 May).
  CSafeTime(int year, int month, int day, int hour, int minute, int second, int daylight = -1);
  virtual ~CSafeTime() = default;

  void Assign(const CSafeTime& other) {
    m_time = other.m_time;
    m_bValid = other.m_bValid;
  }
  std::time_t GetTime() const { return m_time; }
  // True when normalising changed nothing.
  bool IsValid() const { return m_bValid; }

  // Clamps the fields into the ranges the system handles: years up to 2037 and
  // two-digit years, months 1-12 carried into the year, days past the end of
  // April/June/September/November/February to the 1st of the next month, other
  // days to 31, hours 0-23, minutes and seconds 0-59. False when any changed.
  static bool Normalize(int& year, int& month, int& day, int& hour, int& minute, int& second);

 private:
  std::time_t m_time = 0;
  bool m_bValid = true;
};
