/*
 * Reads a closed blog file for export through one read-only connection, which the constructor
 * opens and checks and the other methods share. Since the file may have an older layout,
 * ForEachEntry and ForEachRow first ask SQLite which columns it has and build their SELECT from
 * the answer. Rows then go one at a time to the caller's callback, with the stop flag looked at
 * before each call. ForEachEntry gives typed entries, while ForEachRow gives a table's columns as
 * they stand, with value types chosen by Fields and applied by ReadValue.
 */
#include "store/export_source.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <system_error>

#include "base/errors.h"
#include "base/job_stopped.h"
#include "store/entries.h"
#include "store/field_codec.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

const char* TableName(ExportedTable table) {
  switch (table) {
    case ExportedTable::Entries: return "tblBlog";
    case ExportedTable::Categories: return "tblCategory";
    case ExportedTable::Options: return "tblOptions";
  }
  // Reached just by a value outside the enum; the cases above return for all three tables.
  throw LarkError("Unknown table");
}

const TableDef& LayoutOf(ExportedTable table) {
  switch (table) {
    case ExportedTable::Entries: return BlogTableDef();
    case ExportedTable::Categories: return CategoryTableDef();
    case ExportedTable::Options: return OptionsTableDef();
  }
  throw LarkError("Unknown table");
}

bool Has(const std::vector<std::string>& columns, const std::string& name) {
  return std::find(columns.begin(), columns.end(), name) != columns.end();
}

// The display order of a table as this file's layout has it. Category tables before
// the present layout (they carry CategoryTextPre instead of CategoryText) were shown
// by name; the present one by key. The rowid last keeps rows of equal keys in a fixed
// order.
std::string DisplayOrder(ExportedTable table, const std::vector<std::string>& columns) {
  // A column goes into the order only after it was found in the file, because ORDER BY on a
  // missing column would make the whole statement fail. The rowid is the fallback that needs no
  // column.
  switch (table) {
    case ExportedTable::Entries:
      return Has(columns, "BlogDateTime") ? "BlogDateTime DESC, rowid DESC" : "rowid DESC";
    case ExportedTable::Categories:
      if (!Has(columns, "CategoryText") && Has(columns, "CategoryTextPre") && Has(columns, "CategoryName"))
        return "CategoryName COLLATE NOCASE, rowid";
      return Has(columns, "CategoryKey") ? "CategoryKey, rowid" : "rowid";
    case ExportedTable::Options:
      return Has(columns, "OptionKey") ? "OptionKey, rowid" : "rowid";
  }
  return "rowid";
}

// Looks for a part of the declared type in any letter case, so "bigint" and "INTEGER" both give
// Integer. Everything else, such as "VARCHAR(50)" or an empty declaration, becomes Memo, whose
// reader takes plain text and compressed bytes alike.
FieldType DeclaredType(const std::string& declared) {
  std::string upper = declared;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper.find("INT") != std::string::npos) return FieldType::Integer;
  if (upper.find("BLOB") != std::string::npos) return FieldType::Blob;
  return FieldType::Memo;
}

// Column names come from the file and may hold spaces or quotes, so each goes into the SQL as a
// quoted identifier with inner quotes doubled: a"b becomes "a""b".
std::string Quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// The field's type picks the reader, but SQLite lets a column hold values of another kind, so
// numbers and dates fall back to the stored text instead of failing.
ExportValue ReadValue(const SQLite::Column& c, const ExportField& field) {
  if (c.isNull()) return {};
  switch (field.type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
      // A real number is cut to its whole part, so 3.7 reads as 3. Naming the variant's type
      // outright leaves no choice of alternative to conversion rules.
      if (c.isInteger() || c.isFloat()) return ExportValue(std::in_place_type<int64_t>, c.getInt64());
      return c.getString();  // what is stored, when it is not a number
    case FieldType::DateTime: {
      std::string text = c.getString();
      if (auto t = DateTime::fromStorage(text)) return *t;
      return text;
    }
    // Short strings are taken as stored; the two long kinds below go through ReadMemo, which
    // inflates a value held as bytes and throws LarkError when its stream is damaged.
    case FieldType::String: return ReadText(c);
    case FieldType::Memo:
    case FieldType::Blob: return ReadMemo(c);
  }
  return {};
}

}  // namespace

ExportSource::ExportSource(const fs::path& blogFile) {
  std::error_code ec;
  // With the error code given, a path that cannot be examined counts as missing and gets the
  // message below, not a filesystem exception.
  if (!fs::is_regular_file(blogFile, ec))
    throw LarkError("Cannot open " + blogFile.string() + ": the file does not exist.");
  try {
    db_ = std::make_unique<SQLite::Database>(blogFile.string(), SQLite::OPEN_READONLY);
    // Waits up to 5000 ms for a lock held by another connection before a read fails.
    db_->setBusyTimeout(5000);
    // SQLite reads the header lazily: this first read tells a database from other files.
    db_->exec("SELECT count(*) FROM sqlite_master");
  } catch (const SQLite::Exception& e) {
    db_.reset();
    throw LarkError("Cannot open " + blogFile.string() + ": it is not a Larkpage blog file (" +
                    e.what() + ").");
  }
  // Any SQLite database passes the read above, so these two tables tell a blog file from the rest.
  // The category, picture and file tables are not required here; their readers take a missing one
  // as empty.
  if (!TableExists(*db_, "tblBlog") || !TableExists(*db_, "tblOptions")) {
    db_.reset();
    throw LarkError("Cannot open " + blogFile.string() +
                    ": it is not a Larkpage blog file (it has no blog tables).");
  }
}

// Defined here because the header only forward-declares SQLite::Database, and the unique_ptr needs
// the full type to delete it.
ExportSource::~ExportSource() = default;

void ExportSource::stopIfAsked() const { StopIfAsked(stop_, kExportStopped); }

void ExportSource::ForEachEntry(const std::function<void(const BlogRec&)>& visit) {
  const std::vector<std::string> present = TableColumns(*db_, "tblBlog");
  // Every field of the present layout, in order; those the file lacks as NULL, so that
  // one row reader serves every layout.
  std::string select;
  for (const FieldDef& f : BlogTableDef().fields) {
    if (!select.empty()) select += ", ";
    // A file without BlogCategory3 gets "NULL AS BlogCategory3" here, which keeps the number and
    // order of the columns the same for ReadEntryRow.
    select += Has(present, f.name) ? f.name : "NULL AS " + f.name;
  }
  const bool hasCategory2 = Has(present, "BlogCategory2");
  const bool hasCategory3 = Has(present, "BlogCategory3");
  SQLite::Statement q(*db_, "SELECT " + select + " FROM tblBlog ORDER BY " +
                                DisplayOrder(ExportedTable::Entries, present));
  while (q.executeStep()) {
    BlogRec e = ReadEntryRow(q);
    // Applies only to a column the file lacks; a NULL stored in an existing column stays as
    // ReadEntryRow returned it.
    if (!hasCategory2) e.BlogCategory2 = 0;
    if (!hasCategory3) e.BlogCategory3 = 0;
    // Checked after the row is read and before it is handed on, so a stop seen here keeps the row
    // from the caller.
    stopIfAsked();
    visit(e);
  }
}

std::unordered_map<int32_t, std::string> ExportSource::CategoryTitles() {
  std::unordered_map<int32_t, std::string> titles;
  if (!TableExists(*db_, "tblCategory")) return titles;
  const std::vector<std::string> present = TableColumns(*db_, "tblCategory");
  if (!Has(present, "CategoryKey") || !Has(present, "CategoryTitle")) return titles;
  // Rows without a key are left out, since a NULL key would be read as 0 and pass for a real
  // category. If a key occurs twice, the row read last gives the title.
  SQLite::Statement q(*db_, "SELECT CategoryKey, CategoryTitle FROM tblCategory WHERE CategoryKey IS NOT NULL");
  while (q.executeStep()) titles[q.getColumn(0).getInt()] = ReadText(q.getColumn(1));
  return titles;
}

void ExportSource::ForEachStored(bool pictures,
                                 const std::function<void(const std::string&, const std::string&)>& visit) {
  const char* table = pictures ? "tblPictures" : "tblFiles";
  if (!TableExists(*db_, table)) return;
  // The key settles the order of names that are equal when case is ignored.
  SQLite::Statement q(*db_, pictures ? "SELECT BlogPictureName, BlogPicture FROM tblPictures "
                                       "ORDER BY BlogPictureName COLLATE NOCASE, BlogPictureKey"
                                     : "SELECT BlogFileName, BlogFile FROM tblFiles "
                                       "ORDER BY BlogFileName COLLATE NOCASE, BlogFileKey");
  while (q.executeStep()) {
    stopIfAsked();
    visit(ReadText(q.getColumn(0)), ReadBlob(q.getColumn(1)));
  }
}

std::vector<ExportField> ExportSource::Fields(ExportedTable table) {
  std::vector<ExportField> fields;
  const std::string name = TableName(table);
  if (!TableExists(*db_, name)) return fields;
  const TableDef& layout = LayoutOf(table);
  SQLite::Statement q(*db_, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
  q.bind(1, name);
  while (q.executeStep()) {
    ExportField f;
    f.name = q.getColumn(0).getString();
    auto known = std::find_if(layout.fields.begin(), layout.fields.end(),
                              [&](const FieldDef& d) { return d.name == f.name; });
    // The layout's type wins over the declared one, as it can tell dates and short strings apart
    // from other text. For an unknown column the size stays 0.
    if (known != layout.fields.end()) {
      f.type = known->type;
      f.size = known->size;
    } else {
      f.type = DeclaredType(q.getColumn(1).getString());
    }
    fields.push_back(std::move(f));
  }
  return fields;
}

void ExportSource::ForEachRow(ExportedTable table,
                              const std::function<void(const std::vector<ExportValue>&)>& visit) {
  const std::vector<ExportField> fields = Fields(table);
  // Empty when the table is missing, and a SELECT without columns would not be valid.
  if (fields.empty()) return;
  std::vector<std::string> names;
  std::string select;
  for (const ExportField& f : fields) {
    names.push_back(f.name);
    if (!select.empty()) select += ", ";
    select += Quoted(f.name);
  }
  SQLite::Statement q(*db_, "SELECT " + select + " FROM " + TableName(table) + " ORDER BY " +
                                DisplayOrder(table, names));
  // The FTP password row keeps its caption but never its value: a file that was never
  // upgraded may still hold the password as plain text, and an export is for reading.
  int keyColumn = -1;
  // Stays -1 for the other tables and for an options table without OptionKey, which turns the
  // blanking below off.
  if (table == ExportedTable::Options) {
    auto key = std::find(names.begin(), names.end(), "OptionKey");
    if (key != names.end()) keyColumn = static_cast<int>(key - names.begin());
  }
  // One vector serves all rows and is overwritten by the next, so a visitor must copy what it
  // wants to keep.
  std::vector<ExportValue> row(fields.size());
  while (q.executeStep()) {
    for (std::size_t i = 0; i < fields.size(); ++i)
      row[i] = ReadValue(q.getColumn(static_cast<int>(i)), fields[i]);
    // The key is taken from the column itself, not from the row, so one stored as the text "505"
    // matches too. Both value columns are emptied before the visitor sees the row.
    if (keyColumn >= 0 && q.getColumn(keyColumn).getInt64() == kFtpPasswordOptionKey)
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (names[i] == "OptionValue" || names[i] == "OptionMemo") row[i] = ExportValue();
    stopIfAsked();
    visit(row);
  }
}

}  // namespace lark
