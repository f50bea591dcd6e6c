// The locale's date and time patterns as spreadsheet number formats.
#include <gtest/gtest.h>

#include "export/sheet_date_formats.h"

namespace lark {
namespace {

TEST(SheetDateFormats, StrftimePatternsAsNumberFormats) {
  struct Case {
    const char* pattern;
    const char* format;
  } cases[] = {
      {"%m/%d/%y", "mm/dd/yy"},                          // C, en_US
      {"%d.%m.%Y", "dd.mm.yyyy"},                        // de_DE
      {"%Y-%m-%d", "yyyy\\-mm\\-dd"},                    // sv_SE
      {"%d/%m/%Y", "dd/mm/yyyy"},                        // en_GB
      {"%Y年%m月%d日", "yyyy\"年\"mm\"月\"dd\"日\""},    // ja_JP
      {"%e %B %Y", "d mmmm yyyy"},
      {"%H:%M:%S", "hh:mm:ss"},
      {"%I:%M:%S %p", "hh:mm:ss AM/PM"},                 // en_US
      {"%r", "hh:mm:ss AM/PM"},
      {"%T %Z", "hh:mm:ss "},                            // a zone has no cell form
      {"%Ey", "yy"},
      {"100%%", "\\1\\0\\0\\%"},
  };
  for (const Case& c : cases) EXPECT_EQ(SpreadsheetFormatOf(c.pattern), c.format) << c.pattern;
}

TEST(SheetDateFormats, DateTimeIsDateThenTime) {
  const SheetDateFormats f = SheetDateFormatsFor("%d.%m.%Y", "%H:%M:%S");
  EXPECT_EQ(f.date, "dd.mm.yyyy");
  EXPECT_EQ(f.dateTime, "dd.mm.yyyy hh:mm:ss");
  // A locale without patterns keeps the cells readable as dates.
  const SheetDateFormats empty = SheetDateFormatsFor("", "");
  EXPECT_EQ(empty.date, "yyyy\\-mm\\-dd");
  EXPECT_EQ(empty.dateTime, "yyyy\\-mm\\-dd hh:mm:ss");
}

}  // namespace
}  // namespace lark
