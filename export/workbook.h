// A workbook as both spreadsheet writers take it: three worksheets, each a header row of
// field names and one row per record, read from a closed blog file. The rules every
// spreadsheet format shares live here: which tables, in which order, how wide a column
// is, how a field is aligned, and what is cut to the formats' limits.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "base/log.h"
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
  std::string name;
  std::vector<SheetColumn> columns;
  std::vector<std::vector<ExportValue>> rows;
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

// Reads one table into a worksheet of that name. Rows past rowLimit are left out and
// texts past kMaxCellChars are cut, each said in a red log line.
WorkbookSheet ReadSheet(ExportSource& source, ExportedTable table, const std::string& name,
                        std::size_t rowLimit, Log& log);

}  // namespace lark
