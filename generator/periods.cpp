/*
 * Turns a date into the number and label of the month, week or day that holds it. The numbers pack
 * decimal fields, largest unit first, so within one kind a later period has a larger number.
 * PeriodOf serves callers whose kind is a run-time value.
 */
#include "generator/periods.h"

#include <cstdio>

namespace lark {

namespace {

DateTime AddDays(const DateTime& when, long days) {
  return DateTime::fromDayNumber(when.dayNumber() + days);
}

std::string IsoDate(const DateTime& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

}  // namespace

int32_t MonthNumber(const DateTime& when) { return when.year * 100 + when.month; }

int32_t WeekNumber(const DateTime& when) {
  // Sunday 1 June 2008 has weekday 7, so it moves back three days to Thursday 29 May; (29 - 1) / 7
  // + 1 then makes it week 5.
  DateTime thursday = AddDays(when, 4 - when.isoWeekday());
  return thursday.year * 1000 + thursday.month * 10 + (thursday.day - 1) / 7 + 1;
}

int32_t DayNumber(const DateTime& when) {
  return when.year * 10000 + when.month * 100 + when.day;
}

Period MonthPeriod(const DateTime& when, const LocaleNames& names) {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", when.year);
  return {MonthNumber(when), names.monthName(when.month) + " " + year};
}

Period WeekPeriod(const DateTime& when) {
  DateTime monday = AddDays(when, 1 - when.isoWeekday());
  return {WeekNumber(when), IsoDate(monday) + " to " + IsoDate(AddDays(monday, 6))};
}

Period DayPeriod(const DateTime& when) { return {DayNumber(when), IsoDate(when)}; }

Period PeriodOf(PeriodKind kind, const DateTime& when, const LocaleNames& names) {
  switch (kind) {
    case PeriodKind::Week: return WeekPeriod(when);
    case PeriodKind::Day: return DayPeriod(when);
    case PeriodKind::Month: break;
  }
  return MonthPeriod(when, names);
}

}  // namespace lark
