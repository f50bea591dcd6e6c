// The number formats of the spreadsheets' date cells: the system's short date format,
// and for a value with a time of day that format followed by the long time format, as
// the locale of LC_TIME (LC_ALL, LANG) gives them.
#pragma once
#include <string>
#include <string_view>

namespace lark {

struct SheetDateFormats {
  std::string date;      // e.g. "mm/dd/yy"
  std::string dateTime;  // e.g. "mm/dd/yy hh:mm:ss"
};

// A strftime pattern (nl_langinfo's D_FMT, T_FMT) as a spreadsheet number format;
// literal characters are escaped so that they print as they are.
std::string SpreadsheetFormatOf(std::string_view strftimePattern);
SheetDateFormats SheetDateFormatsFor(std::string_view shortDate, std::string_view longTime);
// From the locale the environment names; the C locale's when it names none that exists.
SheetDateFormats SystemSheetDateFormats();

}  // namespace lark
