/*
 * Reads tblCategory into CategoryRow values, either the whole table or one key. Both functions
 * append their own ending to one shared SELECT and pass the result to one reader, so every caller
 * gets the same fields.
 */
#include "store/category_rows.h"

#include <SQLiteCpp/Statement.h>

#include "store/field_codec.h"

namespace lark {

namespace {

// ReadRow picks the columns by position, so a column added or moved here needs the same change
// there.
const char* const kCategorySelect =
    "SELECT CategoryKey, CategoryTitle, CategoryName, CategoryText, CategoryKeywords, "
    "CategoryTeaser, CategorySidebar, CategoryExtra1, CategoryExtra2, CategoryTitle1, "
    "CategoryTitle2, CategoryMetaDesc FROM tblCategory";

// The statement must stand on a row, that is, executeStep has just returned true.
CategoryRow ReadRow(SQLite::Statement& q) {
  CategoryRow c;
  c.CategoryKey = ReadInt(q.getColumn(0));
  c.CategoryTitle = ReadText(q.getColumn(1));
  c.CategoryName = ReadText(q.getColumn(2));
  c.CategoryText = ReadMemo(q.getColumn(3));
  c.CategoryKeywords = ReadText(q.getColumn(4));
  c.CategoryTeaser = ReadMemo(q.getColumn(5));
  c.CategorySidebar = ReadMemo(q.getColumn(6));
  c.CategoryExtra1 = ReadMemo(q.getColumn(7));
  c.CategoryExtra2 = ReadMemo(q.getColumn(8));
  c.CategoryTitle1 = ReadText(q.getColumn(9));
  c.CategoryTitle2 = ReadText(q.getColumn(10));
  c.CategoryMetaDesc = ReadText(q.getColumn(11));
  return c;
}

}  // namespace

std::vector<CategoryRow> ReadCategoryRows(StoreHandle db) {
  std::vector<CategoryRow> rows;
  SQLite::Statement q(db, std::string(kCategorySelect) + " ORDER BY CategoryKey");
  while (q.executeStep()) rows.push_back(ReadRow(q));
  return rows;
}

// The key is the primary key, so at most one row matches; an unknown key gives nullopt.
std::optional<CategoryRow> ReadCategoryRow(StoreHandle db, int32_t key) {
  SQLite::Statement q(db, std::string(kCategorySelect) + " WHERE CategoryKey = ?");
  q.bind(1, key);
  if (!q.executeStep()) return std::nullopt;
  return ReadRow(q);
}

}  // namespace lark
