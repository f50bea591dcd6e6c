/*
 * Describes the blog file as data and turns that description into SQL. Each table definition is
 * built once and shared, and CreateTable derives both the columns and the indexes from it, so the
 * two cannot drift apart. TableExists and TableColumns look the other way, at what a given
 * database really holds, so that it can be compared with the definitions. Names go into the SQL
 * unquoted, so the definitions must use plain identifiers.
 */
#include "store/blog_schema.h"

#include <SQLiteCpp/Statement.h>

#include "base/errors.h"

namespace lark {

namespace {
using F = FieldType;

// BlogKey is the primary key and needs no index entry here. The index on the date runs newest
// first and is not unique, so two entries may carry the same time.
TableDef MakeBlog() {
  return {"tblBlog",
          {{"BlogKey", F::AutoInc},
           {"BlogDateTime", F::DateTime},
           {"BlogTitle", F::String, 250},
           {"BlogText", F::Memo},
           {"BlogCategory", F::Integer},
           {"BlogCoolURL", F::String, 250},
           {"BlogPageType", F::Integer},
           {"BlogPageName", F::String, 120},
           {"BlogKeywords", F::String, 250},
           {"BlogTeaser", F::Memo},
           {"BlogSidebar", F::Memo},
           {"BlogExtra1", F::Memo},
           {"BlogExtra2", F::Memo},
           {"BlogTitle1", F::String, 250},
           {"BlogTitle2", F::String, 250},
           {"BlogMetaDesc", F::String, 250},
           {"BlogCategory2", F::Integer},
           {"BlogCategory3", F::Integer}},
          {{"tblBlog_DisplayKey", "BlogDateTime DESC", false}}};
}

// The name index ignores the case of ASCII letters but is not unique: "News" and "news" sort
// together and may both exist.
TableDef MakeCategory() {
  return {"tblCategory",
          {{"CategoryKey", F::AutoInc},
           {"CategoryTitle", F::String, 250},
           {"CategoryName", F::String, 120},
           {"CategoryText", F::Memo},
           {"CategoryKeywords", F::String, 250},
           {"CategoryTeaser", F::Memo},
           {"CategorySidebar", F::Memo},
           {"CategoryExtra1", F::Memo},
           {"CategoryExtra2", F::Memo},
           {"CategoryTitle1", F::String, 250},
           {"CategoryTitle2", F::String, 250},
           {"CategoryMetaDesc", F::String, 250}},
          {{"tblCategory_DisplayKey", "CategoryKey", true},
           {"tblCategory_NameKey", "CategoryName COLLATE NOCASE", false}}};
}

// The picture bytes are stored in the row itself. Names may repeat, as the index on them is not
// unique; BlogPictureKey is what identifies a row.
TableDef MakePictures() {
  return {"tblPictures",
          {{"BlogPictureKey", F::AutoInc},
           {"BlogPictureName", F::String, 120},
           {"BlogPicture", F::Blob},
           {"BlogPictureCRC", F::Integer},
           {"BlogPictureDate", F::DateTime},
           {"BlogPictureSize", F::Integer},
           {"BlogPictureHeight", F::Integer},
           {"BlogPictureWidth", F::Integer},
           {"BlogPictureType", F::String, 3},
           {"BlogPictureCategory", F::Integer}},
          {{"tblPictures_DisplayKey", "BlogPictureName COLLATE NOCASE", false}}};
}

// Built like the pictures table: content in the row, identity in the key, and a name index that
// ignores ASCII case and permits repeated names.
TableDef MakeFiles() {
  return {"tblFiles",
          {{"BlogFileKey", F::AutoInc},
           {"BlogFileName", F::String, 120},
           {"BlogFile", F::Blob},
           {"BlogFileCRC", F::Integer},
           {"BlogFileSize", F::Integer},
           {"BlogFileDate", F::DateTime},
           {"BlogFileCategory", F::Integer}},
          {{"tblFiles_DisplayKey", "BlogFileName COLLATE NOCASE", false}}};
}

// OptionKey is a plain integer that the writer supplies, not a primary key. Only the unique index
// keeps a key to one row, so a table without that index can hold several.
TableDef MakeOptions() {
  return {"tblOptions",
          {{"OptionKey", F::Integer},
           {"OptionName", F::String, 120},
           {"OptionValue", F::String, 250},
           {"OptionInteger", F::Integer},
           {"OptionMemo", F::Memo}},
          {{"tblOptions_DisplayKey", "OptionKey", true}}};
}

// The key is text under SQLite's default collation, which compares exactly: "Index.html" and
// "index.html" are two different pages.
TableDef MakePages() {
  return {"tblPages",
          {{"PageKey", F::String, 120},
           {"PageCRCExisting", F::Integer},
           {"PageCRCNew", F::Integer},
           {"PageCRCLocal", F::Integer}},
          {{"tblPages_DisplayKey", "PageKey", true}}};
}

}  // namespace

// Each definition is built at the first call and lives until the program ends, so callers may keep
// the reference, and AllTableDefs can return plain pointers that nobody has to free.
const TableDef& BlogTableDef() { static const TableDef t = MakeBlog(); return t; }
const TableDef& CategoryTableDef() { static const TableDef t = MakeCategory(); return t; }
const TableDef& PicturesTableDef() { static const TableDef t = MakePictures(); return t; }
const TableDef& FilesTableDef() { static const TableDef t = MakeFiles(); return t; }
const TableDef& OptionsTableDef() { static const TableDef t = MakeOptions(); return t; }
const TableDef& PagesTableDef() { static const TableDef t = MakePages(); return t; }

std::vector<const TableDef*> AllTableDefs() {
  return {&BlogTableDef(), &PicturesTableDef(), &FilesTableDef(),
          &OptionsTableDef(), &CategoryTableDef(), &PagesTableDef()};
}

// The size of a String field does not appear in the SQL: BlogTitle with size 250 becomes
// "BlogTitle TEXT". Code that writes such a field has to cut the text itself.
std::string ColumnSql(const FieldDef& field) {
  switch (field.type) {
    // INTEGER PRIMARY KEY makes the column the rowid itself, and AUTOINCREMENT keeps the key of a
    // deleted row from being given out again.
    case F::AutoInc: return field.name + " INTEGER PRIMARY KEY AUTOINCREMENT";
    case F::Integer: return field.name + " INTEGER";
    case F::String:
    case F::DateTime:
    case F::Memo: return field.name + " TEXT";
    case F::Blob: return field.name + " BLOB";
  }
  return field.name;
}

// The name must match in case as well, and a view of that name does not count.
bool TableExists(SQLite::Database& db, const std::string& table) {
  SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
  q.bind(1, table);
  return q.executeStep();
}

std::vector<std::string> TableColumns(SQLite::Database& db, const std::string& table) {
  std::vector<std::string> columns;
  SQLite::Statement q(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
  q.bind(1, table);
  while (q.executeStep()) columns.push_back(q.getColumn(0).getString());
  return columns;
}

// Table and indexes are separate statements, so without the caller's transaction a failure in
// between would leave a table that lacks indexes.
void CreateTable(SQLite::Database& db, const TableDef& table) {
  std::string sql = "CREATE TABLE " + table.name + " (";
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    if (i) sql += ", ";
    sql += ColumnSql(table.fields[i]);
  }
  sql += ")";
  db.exec(sql);
  for (const IndexDef& index : table.indexes) db.exec(CreateIndexSql(table, index));
}

// The date index of tblBlog, for example, gives "CREATE INDEX tblBlog_DisplayKey ON tblBlog
// (BlogDateTime DESC)".
std::string CreateIndexSql(const TableDef& table, const IndexDef& index) {
  return std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " + index.name +
         " ON " + table.name + " (" + index.columns + ")";
}

// A missing table is no error here. SQLite drops the table's indexes along with it.
void DropTable(SQLite::Database& db, const std::string& table) {
  db.exec("DROP TABLE IF EXISTS " + table);
}

// An unknown field name also gives 0, so 0 cannot tell a misspelled name from a field without a
// limit.
int StringFieldSize(const TableDef& table, const std::string& field) {
  for (const FieldDef& f : table.fields)
    if (f.name == field) return f.type == F::String ? f.size : 0;
  return 0;
}

}  // namespace lark
