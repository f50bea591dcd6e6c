/*
 * Writes the worksheets as an .xlsx file through libxlsxwriter. The workbook is built under a
 * temporary name beside the target and renamed only after it has closed without error, so a failed
 * export leaves an existing target as it was. The formats are made once per workbook and shared by
 * its sheets, which are written one after the other, header first and then the rows as forEachRow
 * delivers them. Library errors become LarkError through Check.
 */
#include "export/xlsx_writer.h"

#include <xlsxwriter.h>

#include <system_error>

#include "base/errors.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// The workbook owns these formats: they are valid until workbook_close and are not freed here.
struct Formats {
  lxw_format* header;
  lxw_format* text;
  lxw_format* number;
  lxw_format* date;
  lxw_format* dateTime;
};

lxw_format* Arial10(lxw_workbook* book, uint8_t align) {
  lxw_format* f = workbook_add_format(book);
  format_set_font_name(f, "Arial");
  format_set_font_size(f, 10);
  format_set_align(f, align);
  return f;
}

Formats MakeFormats(lxw_workbook* book, const SheetDateFormats& dates) {
  Formats f{};
  f.header = Arial10(book, LXW_ALIGN_CENTER);
  // The library keeps vertical alignment apart from horizontal, so the centring set by Arial10
  // stays.
  format_set_align(f.header, LXW_ALIGN_VERTICAL_CENTER);
  format_set_bold(f.header);
  f.text = Arial10(book, LXW_ALIGN_LEFT);
  f.number = Arial10(book, LXW_ALIGN_RIGHT);
  f.date = Arial10(book, LXW_ALIGN_LEFT);
  format_set_num_format(f.date, dates.date.c_str());
  f.dateTime = Arial10(book, LXW_ALIGN_LEFT);
  format_set_num_format(f.dateTime, dates.dateTime.c_str());
  return f;
}

void Check(lxw_error error, const fs::path& target) {
  if (error != LXW_NO_ERROR)
    throw LarkError("Cannot write " + target.string() + ": " + lxw_strerror(error) + ".");
}

void WriteSheet(lxw_workbook* book, const Formats& f, const WorkbookSheet& sheet, const fs::path& target) {
  lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
  if (!ws) throw LarkError("Cannot write " + target.string() + ": worksheet " + sheet.name + ".");
  for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
    const auto col = static_cast<lxw_col_t>(c);
    if (sheet.columns[c].width > 0) Check(worksheet_set_column(ws, col, col, sheet.columns[c].width, nullptr), target);
    Check(worksheet_write_string(ws, 0, col, sheet.columns[c].name.c_str(), f.header), target);
  }
  lxw_row_t row = 0;
  sheet.forEachRow([&](const WorkbookSheet::Row& values) {
    // The header has row 0, so records start at 1. With kXlsxRowsPerSheet records the last index
    // is 1048575, the highest the library takes; one more makes Check throw.
    ++row;
    for (std::size_t c = 0; c < sheet.columns.size() && c < values.size(); ++c) {
      const auto col = static_cast<lxw_col_t>(c);
      const ExportValue& v = values[c];
      if (auto* n = std::get_if<int64_t>(&v)) {
        Check(worksheet_write_number(ws, row, col, static_cast<double>(*n), f.number), target);
      } else if (auto* t = std::get_if<DateTime>(&v)) {
        lxw_datetime d{t->year, t->month, t->day, t->hour, t->minute, static_cast<double>(t->second)};
        // A time of exactly midnight counts as no time, so such a value shows as a date alone.
        const bool timeOfDay = t->hour || t->minute || t->second;
        Check(worksheet_write_datetime(ws, row, col, &d, timeOfDay ? f.dateTime : f.date), target);
      } else if (auto* text = std::get_if<std::string>(&v)) {
        lxw_format* format = sheet.columns[c].align == CellAlign::Right ? f.number : f.text;
        Check(worksheet_write_string(ws, row, col, CutToUtf16Units(*text, kMaxCellChars).c_str(), format),
              target);
      }
    }
  });
}

}  // namespace

void WriteXlsxFile(const fs::path& target, const std::vector<WorkbookSheet>& sheets,
                   const SheetDateFormats& dates, const std::function<void()>& saving) {
  fs::path temporary = target;
  temporary += ".tmp";
  // Rows go to the file as they are written and texts inline, so a large blog is never
  // held twice; the rows are written in order, which that mode needs.
  const std::string tmpdir = target.parent_path().string();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // A bare file name has no parent path; null then lets the library choose its own temporary
  // directory.
  options.tmpdir = tmpdir.empty() ? nullptr : const_cast<char*>(tmpdir.c_str());
  lxw_workbook* book = workbook_new_opt(temporary.string().c_str(), &options);
  if (!book) throw LarkError("Cannot write " + target.string() + ".");
  std::error_code ec;
  try {
    const Formats formats = MakeFormats(book, dates);
    for (const WorkbookSheet& sheet : sheets) WriteSheet(book, formats, sheet, target);
    if (saving) saving();
  } catch (...) {
    // Closing is what frees the workbook, but it also writes the file, so the removal has to
    // follow it. Its result is dropped so that the first error is the one passed on.
    workbook_close(book);
    fs::remove(temporary, ec);
    throw;
  }
  // Kept outside the try block, as the handler there would close the already freed workbook again.
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR) {
    fs::remove(temporary, ec);
    Check(closed, target);
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    // Taken before the removal, which overwrites ec.
    const std::string why = ec.message();
    fs::remove(temporary, ec);
    throw LarkError("Cannot write " + target.string() + ": " + why + ".");
  }
}

}  // namespace lark
