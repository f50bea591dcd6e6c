// A local date and time of day, as stored in the blog file and shown in messages.
#pragma once
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace lark {

struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;

  auto operator<=>(const DateTime&) const = default;

  // "yyyy-mm-dd hh:nn:ss": the stored form and the form messages show.
  std::string toStorage() const;
  // "yyyymmddhhnnss": generated keys and page names.
  std::string toCompact() const;
  // Reads "yyyy-mm-dd[ hh[:nn[:ss]]]" as sscanf's "%d-%d-%d %d:%d:%d" does (white space
  // before each number, a sign, text after the last number ignored, the text ending at a
  // NUL); nullopt unless a real date and time of day.
  static std::optional<DateTime> fromStorage(std::string_view text);

  // Day of the week, Monday = 1 .. Sunday = 7.
  int isoWeekday() const;
  // Days since 1970-01-01 (proleptic Gregorian), for date arithmetic.
  long dayNumber() const;
  static DateTime fromDayNumber(long days);
  static bool isLeapYear(int year);
  static int daysInMonth(int year, int month);
};

}  // namespace lark
