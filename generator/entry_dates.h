// The two date forms of an entry (short and in words) by the blog's "Entry Date Format".
#pragma once
#include <string>

#include "base/date_time.h"
#include "generator/locale_names.h"

namespace lark {

struct EntryDates {
  std::string date;       // short form
  std::string dateWords;  // long form
};

// Formats 0 to 7; any other value is taken as 0.
EntryDates FormatEntryDates(const DateTime& when, int format, const LocaleNames& names);

// One date pattern. Letters: yyyy, mmmm, mm, dd, d, hh, h, nn, am/pm; ':' is the
// locale's time separator; everything else is copied. "h" is the 12-hour clock when the
// pattern holds "am/pm".
std::string FormatDatePattern(const std::string& pattern, const DateTime& when,
                              const LocaleNames& names);

}  // namespace lark
