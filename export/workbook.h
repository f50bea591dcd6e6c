// A workbook as both spreadsheet writers take it: three worksheets, each a header row of
// field names and one row per record, read from a closed blog file. The rules every
// spreadsheet format shares live here: which tables, in which order, how wide a column
// is, how a field is aligned, and what is cut to the formats' limits.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/status.h"
#include "store/export_source.h"

namespace lark {

enum class CellAlign { Left, Right };

struct SheetColumn {
  std::string name;  // the header cell: the field's name
  FieldType type = FieldType::Memo;
  int width = 0;     // characters; 0 leaves the format's default
  CellAlign align = CellAlign::Left;
};

struct WorkbookSheet {
  using Row = std::vector<ExportValue>;
  using RowVisit = std::function<void(const Row&)>;
  std::string name;
  std::vector<SheetColumn> columns;
  std::vector<Row> rows;
  // When set, the rows are not held but read as the writer asks for them, one at a time,
  // so that a large blog is never in memory whole; `rows` is then empty.
  std::function<void(const RowVisit&)> stream;

  void forEachRow(const RowVisit& visit) const {
    if (stream)
      stream(visit);
    else
      for (const Row& r : rows) visit(r);
  }
};

// Excel's limit for one cell, in UTF-16 units, for .xls and .xlsx alike.
constexpr std::size_t kMaxCellChars = 32767;
// Records per worksheet of an .xls file: with the header row, the format's 65,536 rows.
constexpr std::size_t kXlsRowsPerSheet = 65535;
// Records per worksheet of an .xlsx file: with the header row, its 1,048,576 rows.
constexpr std::size_t kXlsxRowsPerSheet = 1048575;

// A field's display width in characters: a text field its size, numbers 11, dates 19
// (the width of "yyyy-mm-dd hh:mm:ss"), long texts 10.
int DisplayWidth(const ExportField& field);
// Numbers right, everything else left.
CellAlign FieldAlign(FieldType type);
// UTF-8 text cut to at most maxUnits UTF-16 units, never inside a character.
std::string CutToUtf16Units(const std::string& text, std::size_t maxUnits, bool* cut = nullptr);

// One table as a worksheet of that name whose rows are read from source while a writer
// walks them (source must outlive the sheet); the status says startMessage when they
// begin. Line breaks become LF; what a spreadsheet cannot hold is replaced
// (export/holdable_text.h); rows past rowLimit are left out and texts past
// kMaxCellChars are cut; each is said in a red log line.
WorkbookSheet StreamSheet(ExportSource& source, ExportedTable table, const std::string& name,
                          std::size_t rowLimit, Log& log, Status* status = nullptr,
                          std::string startMessage = {});
// The same with every row read at once and held.
WorkbookSheet ReadSheet(ExportSource& source, ExportedTable table, const std::string& name,
                        std::size_t rowLimit, Log& log);

}  // namespace lark
