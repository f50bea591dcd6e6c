// The layout of the blog file: six tables, their fields in order, their indexes.
// Other tools read blog files directly, so names, order and types are fixed.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace lark {

enum class FieldType { AutoInc, Integer, String, DateTime, Memo, Blob };

struct FieldDef {
  std::string name;
  FieldType type;
  int size = 0;  // characters, for String
};

struct IndexDef {
  std::string name;     // the engine-wide name, "<table>_<index>"
  std::string columns;  // SQL column list with collation and order
  bool unique = false;
};

struct TableDef {
  std::string name;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
};

const TableDef& BlogTableDef();
const TableDef& CategoryTableDef();
const TableDef& PicturesTableDef();
const TableDef& FilesTableDef();
const TableDef& OptionsTableDef();
const TableDef& PagesTableDef();

// The six tables in the order the blog file is opened and closed.
std::vector<const TableDef*> AllTableDefs();

std::string ColumnSql(const FieldDef& field);
bool TableExists(SQLite::Database& db, const std::string& table);
std::vector<std::string> TableColumns(SQLite::Database& db, const std::string& table);
// Creates the table with its fields and indexes; the caller holds the transaction.
void CreateTable(SQLite::Database& db, const TableDef& table);
std::string CreateIndexSql(const TableDef& table, const IndexDef& index);
void DropTable(SQLite::Database& db, const std::string& table);
// Size of a STRING field, 0 for other fields.
int StringFieldSize(const TableDef& table, const std::string& field);

}  // namespace lark
