/*
 * Reads the system's local time into DateTime fields, and finds the UTC offset by turning a local
 * time into an instant and back.
 */
#include "base/clock.h"

#include <ctime>

namespace lark {

DateTime SystemClock::now() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  DateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  return d;
}

int SystemClock::utcOffsetMinutes(const DateTime& local) const {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // -1 makes mktime work out whether summer time applies at that date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  std::tm back{};
  localtime_r(&t, &back);
  return static_cast<int>(back.tm_gmtoff / 60);
}

}  // namespace lark
