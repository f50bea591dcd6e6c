// The archive periods of a date: its month, its week (Monday to Sunday, belonging to the
// month that holds its Thursday) and its day, each as a page number and a label.
#pragma once
#include <cstdint>
#include <string>

#include "base/date_time.h"
#include "generator/locale_names.h"

namespace lark {

enum class PeriodKind { Month, Week, Day };

struct Period {
  int32_t number = 0;  // 0: no period
  std::string label;
  bool operator==(const Period&) const = default;
};

// yyyymm, e.g. 200805.
int32_t MonthNumber(const DateTime& when);
// year * 1000 + month * 10 + week of the month, year and month being those of the week's
// Thursday: Monday 12 May 2008 is 2008053, Sunday 1 June 2008 is 2008055.
int32_t WeekNumber(const DateTime& when);
// yyyymmdd.
int32_t DayNumber(const DateTime& when);

// "May 2008" with the locale's month name.
Period MonthPeriod(const DateTime& when, const LocaleNames& names);
// "2008-05-12 to 2008-05-18": the week's Monday and Sunday.
Period WeekPeriod(const DateTime& when);
// "2008-05-12".
Period DayPeriod(const DateTime& when);
Period PeriodOf(PeriodKind kind, const DateTime& when, const LocaleNames& names);

}  // namespace lark
