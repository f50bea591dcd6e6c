/*
 * Feeds lists in two steps: ReadListKeys gives a table's keys in display order, and ReadListRows
 * then fetches chosen columns for a block of those keys. The second step returns rows in whatever
 * order SQLite finds them, so the caller places them by key. SourceOf supplies the table, key
 * column and order that both build their SQL from.
 */
#include "store/list_queries.h"

#include <SQLiteCpp/Statement.h>

#include "base/errors.h"
#include "store/display_order.h"

namespace lark {

namespace {

// These strings are pasted into SQL unquoted, so they must be fixed program text.
struct ListSource {
  const char* table;
  const char* key;
  const char* order;
};

// The entries are static, so the returned reference stays valid after the call.
const ListSource& SourceOf(ListedTable table) {
  static const ListSource kEntries{"tblBlog", "BlogKey", kEntryDisplayOrder};
  static const ListSource kCategories{"tblCategory", "CategoryKey", "CategoryKey"};
  static const ListSource kPictures{"tblPictures", "BlogPictureKey", "BlogPictureName COLLATE NOCASE"};
  static const ListSource kFiles{"tblFiles", "BlogFileKey", "BlogFileName COLLATE NOCASE"};
  static const ListSource kOptions{"tblOptions", "OptionKey", "OptionKey"};
  switch (table) {
    case ListedTable::Entries: return kEntries;
    case ListedTable::Categories: return kCategories;
    case ListedTable::Pictures: return kPictures;
    case ListedTable::Files: return kFiles;
    case ListedTable::Options: return kOptions;
  }
  throw LarkError("Unknown list");
}

ListCell ReadCell(const SQLite::Column& c) {
  if (c.isNull()) return {};
  if (c.isInteger()) return ListCell(std::in_place_type<int64_t>, c.getInt64());
  if (c.isFloat()) return ListCell(std::in_place_type<double>, c.getDouble());
  // Text and bytes are both copied by length, so a zero byte inside does not end the value. SQLite
  // gives a null pointer for a zero-length blob, which becomes an empty string.
  const char* text = static_cast<const char*>(c.getBlob());
  return std::string(text ? text : "", text ? static_cast<std::size_t>(c.getBytes()) : 0);
}

}  // namespace

std::vector<int64_t> ReadListKeys(StoreHandle db, ListedTable table) {
  const ListSource& s = SourceOf(table);
  // The keys alone, walked along the display index: cheap even for large tables.
  SQLite::Statement q(db, std::string("SELECT ") + s.key + " FROM " + s.table + " ORDER BY " +
                              s.order);
  std::vector<int64_t> keys;
  while (q.executeStep()) keys.push_back(q.getColumn(0).getInt64());
  return keys;
}

std::vector<ListRow> ReadListRows(StoreHandle db, ListedTable table,
                                  const std::vector<std::string>& fields,
                                  const std::vector<int64_t>& keys) {
  std::vector<ListRow> rows;
  // No keys means no rows, so no statement is prepared.
  if (keys.empty()) return rows;
  const ListSource& s = SourceOf(table);
  std::string sql = std::string("SELECT ") + s.key;
  for (const std::string& f : fields) sql += ", " + f;
  sql += std::string(" FROM ") + s.table + " WHERE " + s.key + " IN (";
  // One placeholder per key: three keys give IN (?,?,?). A key listed twice still yields one row.
  for (std::size_t i = 0; i < keys.size(); ++i) sql += i == 0 ? "?" : ",?";
  sql += ")";
  SQLite::Statement q(db, sql);
  // SQLite numbers parameters from 1, but columns from 0.
  for (std::size_t i = 0; i < keys.size(); ++i) q.bind(static_cast<int>(i + 1), keys[i]);
  while (q.executeStep()) {
    ListRow row;
    row.key = q.getColumn(0).getInt64();
    row.cells.reserve(fields.size());
    // Column 0 is the key, so field c is found at c + 1.
    for (std::size_t c = 0; c < fields.size(); ++c)
      row.cells.push_back(ReadCell(q.getColumn(static_cast<int>(c + 1))));
    rows.push_back(std::move(row));
  }
  return rows;
}

// A NULL title reads as an empty string, so the category still has its place in the map.
std::unordered_map<int64_t, std::string> ReadCategoryTitles(StoreHandle db) {
  std::unordered_map<int64_t, std::string> titles;
  SQLite::Statement q(db, "SELECT CategoryKey, CategoryTitle FROM tblCategory");
  while (q.executeStep()) titles[q.getColumn(0).getInt64()] = q.getColumn(1).getText("");
  return titles;
}

}  // namespace lark
