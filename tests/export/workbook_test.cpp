// What every spreadsheet format shares: widths, alignment, and the limits of a cell and
// of a worksheet, each cut said in the log.
#include <gtest/gtest.h>

#include "export/workbook.h"
#include "export/xls_writer.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

using test::BlogBuilder;
using test::Entry;

// Limits are counted in UTF-16 units although the text is UTF-8. With a limit of 2, "a" takes one
// unit and the emoji would need two more, so the result stops at "a", one unit short of the limit.
// Text that fits exactly is not reported as cut.
TEST(Workbook, CutToUtf16UnitsNeverSplitsACharacter) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string kept;
    bool cut;
  } cases[] = {
      {"abc", 3, "abc", false},
      {"abcd", 3, "abc", true},
      {"äöü", 2, "äö", true},           // two bytes each, one unit each
      {"a😀b", 2, "a", true},           // the emoji is a surrogate pair: two units
      {"a😀b", 3, "a😀", true},
      {"€€", 2, "€€", false},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that a true left by an earlier case cannot pass for this one.
    bool cut = false;
    EXPECT_EQ(CutToUtf16Units(c.text, c.max, &cut), c.kept) << c.text;
    EXPECT_EQ(cut, c.cut) << c.text;
  }
}

// Only the String case takes its width from the field's size; the others carry size 0 and get a
// width fixed by their type.
TEST(Workbook, WidthsAndAlignmentByFieldType) {
  struct Case {
    ExportField field;
    int width;
    CellAlign align;
  } cases[] = {
      {{"BlogKey", FieldType::AutoInc, 0}, 11, CellAlign::Right},
      {{"BlogPageType", FieldType::Integer, 0}, 11, CellAlign::Right},
      {{"BlogDateTime", FieldType::DateTime, 0}, 19, CellAlign::Left},
      {{"BlogPageName", FieldType::String, 120}, 120, CellAlign::Left},
      {{"BlogText", FieldType::Memo, 0}, 10, CellAlign::Left},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayWidth(c.field), c.width) << c.field.name;
    EXPECT_EQ(FieldAlign(c.field.type), c.align) << c.field.name;
  }
}

// Entries come newest first, so the long text of 2001 lands in rows[2]. The log calls it row 4
// because it counts from 1 and the header is row 1.
TEST(Workbook, RowsPastTheLimitAndLongTextsAreCutAndLogged) {
  test::TempDir dir;
  BlogBuilder b(dir / "blog.zdb");
  b.entry(Entry("a").at(2001, 1, 1).text(std::string(kMaxCellChars + 5, 'x')))
      .entry(Entry("b").at(2002, 1, 1))
      .entry(Entry("c").at(2003, 1, 1));
  b.build();
  ExportSource source(dir / "blog.zdb");
  test::RecordingLog log;
  WorkbookSheet all = ReadSheet(source, ExportedTable::Entries, "Blog Entries", 3, log);
  ASSERT_EQ(all.rows.size(), 3u);
  // size() counts bytes, which equals characters here only because the text is plain ASCII.
  EXPECT_EQ(std::get<std::string>(all.rows[2][3]).size(), kMaxCellChars);
  EXPECT_EQ(log.texts(LogColor::Red),
            std::vector<std::string>{"Blog Entries: row 4, field BlogText: text cut to the 32767 characters a cell holds."});

  test::RecordingLog cutLog;
  // The entry with the long text now falls past the limit, so the log holds the line about records
  // and none about a cut text.
  WorkbookSheet two = ReadSheet(source, ExportedTable::Entries, "Blog Entries", 2, cutLog);
  ASSERT_EQ(two.rows.size(), 2u);
  EXPECT_EQ(std::get<std::string>(two.rows[1][2]), "b");  // newest first; the oldest is left out
  EXPECT_EQ(cutLog.texts(LogColor::Red),
            std::vector<std::string>{"Blog Entries: 3 records; only the first 2 were written, the rows a worksheet of "
                                     "this file type holds."});
}

// Whole days count from 30 December 1899 and the time is a fraction of a day: 12:00 adds 12/24 =
// 0.5, 06:00 adds 0.25.
TEST(Workbook, ExcelSerialOfDates) {
  struct Case {
    DateTime t;
    double serial;
  } cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0.0},
      {{1900, 3, 1, 0, 0, 0}, 61.0},
      {{2008, 4, 1, 12, 0, 0}, 39539.5},
      {{2008, 4, 1, 6, 0, 0}, 39539.25},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ExcelSerial(c.t), c.serial) << c.t.toStorage();
}

}  // namespace
}  // namespace lark
