/*
 * Turns blog tables into worksheets that a spreadsheet writer can walk. StreamSheet settles the
 * columns at once from the source's field list but only packs the row reading into a callback, so
 * reading, cleaning and logging happen when forEachRow runs, and again on a further walk.
 * ReadSheet runs that callback once and keeps the rows. A streamed sheet holds source, log and
 * status by address, so they must live until its last walk.
 */
#include "export/workbook.h"

#include "export/holdable_text.h"

namespace lark {

int DisplayWidth(const ExportField& field) {
  switch (field.type) {
    case FieldType::AutoInc:
    case FieldType::Integer: return 11;
    case FieldType::DateTime: return 19;
    // Without a positive size the width is 10, as both writers set no column width for 0 or less.
    case FieldType::String: return field.size > 0 ? field.size : 10;
    case FieldType::Memo:
    case FieldType::Blob: return 10;
  }
  return 0;
}

CellAlign FieldAlign(FieldType type) {
  return type == FieldType::AutoInc || type == FieldType::Integer ? CellAlign::Right : CellAlign::Left;
}

// Steps by lead byte, so the text must be well-formed UTF-8. With maxUnits 2, "a" and a 4-byte
// character count 1, then 1 + 2 > 2, so "a" alone comes back and cut is set.
std::string CutToUtf16Units(const std::string& text, std::size_t maxUnits, bool* cut) {
  if (cut) *cut = false;
  if (text.size() <= maxUnits) return text;  // every unit takes at least one byte
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t need = bytes == 4 ? 2 : 1;  // outside the BMP: a surrogate pair
    if (units + need > maxUnits) {
      if (cut) *cut = true;
      return text.substr(0, i);
    }
    units += need;
    i += bytes;
  }
  return text;
}

namespace {

// " (BlogKey 12, "Title")": the record as a person finds it again in the blog.
std::string RecordName(const std::vector<ExportValue>& row, const std::vector<ExportField>& fields) {
  std::string key, title;
  for (std::size_t c = 0; c < row.size() && c < fields.size(); ++c) {
    if (key.empty() && fields[c].type == FieldType::AutoInc)
      if (auto* n = std::get_if<int64_t>(&row[c])) key = fields[c].name + " " + std::to_string(*n);
    // The title gets its quotes here, so even an empty text makes it non-empty and the first match
    // stands.
    if (title.empty() && (fields[c].name == "BlogTitle" || fields[c].name == "CategoryTitle" ||
                          fields[c].name == "OptionName"))
      if (auto* t = std::get_if<std::string>(&row[c])) {
        bool ignored = false;
        title = "\"" + HoldableText(*t, &ignored) + "\"";
      }
  }
  if (key.empty() && title.empty()) return {};
  return " (" + key + (key.empty() || title.empty() ? "" : ", ") + title + ")";
}

}  // namespace

WorkbookSheet StreamSheet(ExportSource& source, ExportedTable table, const std::string& name,
                          std::size_t rowLimit, Log& log, Status* status, std::string startMessage) {
  WorkbookSheet sheet;
  sheet.name = name;
  const std::vector<ExportField> fields = source.Fields(table);
  for (const ExportField& f : fields)
    sheet.columns.push_back({f.name, f.type, DisplayWidth(f), FieldAlign(f.type)});
  sheet.stream = [&source, &log, table, name, rowLimit, fields, status,
                  startMessage](const WorkbookSheet::RowVisit& visit) {
    if (status && !startMessage.empty()) status->message(startMessage);
    std::size_t seen = 0;
    WorkbookSheet::Row kept;
    source.ForEachRow(table, [&](const std::vector<ExportValue>& row) {
      ++seen;
      // Counting goes on past the limit for the closing message: with a limit of 3 and 5 records,
      // 3 are visited and seen ends at 5.
      if (seen > rowLimit) return;
      // The next record overwrites this copy, so a visitor that keeps rows must copy them, as
      // ReadSheet does.
      kept = row;
      for (std::size_t c = 0; c < kept.size(); ++c) {
        auto* text = std::get_if<std::string>(&kept[c]);
        if (!text) continue;
        // Excel keeps a cell's line breaks as LF; a CR shows in other readers as "_x000D_".
        if (text->find('\r') != std::string::npos) *text = LineBreaksAsLf(*text);
        bool replaced = false;
        std::string held = HoldableText(*text, &replaced);
        if (replaced) {
          *text = std::move(held);
          // The sheet's row number: the header is row 1, so the first record (seen = 1) is
          // reported as row 2.
          log.red(name + ": row " + std::to_string(seen + 1) + RecordName(row, fields) + ", field " +
                  fields[c].name +
                  ": characters a spreadsheet cannot hold (control characters, U+FFFE, U+FFFF or "
                  "bytes that are not UTF-8) were replaced by U+FFFD.");
        }
        bool cut = false;
        // The cut comes last, as it relies on lead bytes and HoldableText has by now replaced what
        // is not UTF-8.
        std::string shorter = CutToUtf16Units(*text, kMaxCellChars, &cut);
        if (!cut) continue;
        *text = std::move(shorter);
        log.red(name + ": row " + std::to_string(seen + 1) + ", field " + fields[c].name +
                ": text cut to the " + std::to_string(kMaxCellChars) + " characters a cell holds.");
      }
      visit(kept);
    });
    if (seen > rowLimit)
      log.red(name + ": " + std::to_string(seen) + " records; only the first " +
              std::to_string(rowLimit) + " were written, the rows a worksheet of this file type holds.");
  };
  return sheet;
}

WorkbookSheet ReadSheet(ExportSource& source, ExportedTable table, const std::string& name,
                        std::size_t rowLimit, Log& log) {
  WorkbookSheet sheet = StreamSheet(source, table, name, rowLimit, log);
  std::vector<WorkbookSheet::Row> rows;
  sheet.forEachRow([&](const WorkbookSheet::Row& row) { rows.push_back(row); });
  sheet.rows = std::move(rows);
  // forEachRow prefers stream to rows, so leaving it set would read the source again.
  sheet.stream = nullptr;
  return sheet;
}

}  // namespace lark
