/*
 * Brings the indexes of an existing blog file in line with the table definitions. The wanted
 * shapes come from creating each table in a memory database and reading its indexes back with the
 * query also used on the file, so both sides are in SQLite's own terms and compare directly. An
 * index that differs is dropped and created again. Before a unique one is created, colliding rows
 * move to a side table, and the returned notes tell the user about them.
 */
#include "store/contract_indexes.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cctype>

namespace lark {

namespace {

// A quote inside the name is doubled, so a"b becomes "a""b" and stays one identifier.
std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool SameName(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal would otherwise read past the end of a shorter
  // b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool HasColumns(const std::vector<std::string>& present, const IndexShape& shape) {
  return std::all_of(shape.columns.begin(), shape.columns.end(), [&](const IndexedColumn& c) {
    return std::any_of(present.begin(), present.end(),
                       [&](const std::string& p) { return SameName(p, c.name); });
  });
}

// The pointer leads into the given vector and holds only while that vector lives unchanged; null
// means no such index.
const IndexShape* Find(const std::vector<IndexShape>& shapes, const std::string& name) {
  for (const IndexShape& s : shapes)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

// Moves the rows that would break the unique index to "<table>_Duplicates", keeping for
// each key the row written last. Rows with an empty key part do not collide.
std::vector<std::string> SetAsideDuplicates(SQLite::Database& db, const std::string& table,
                                            const IndexShape& shape) {
  std::string keys, notNull, names;
  for (const IndexedColumn& c : shape.columns) {
    if (!keys.empty()) {
      keys += ", ";
      notNull += " AND ";
      names += ", ";
    }
    // Grouping uses the collation of the index, so rows count as equal here exactly when the index
    // would see them collide. Under NOCASE, "News" and "news" fall into one group.
    keys += Quoted(c.name) + " COLLATE " + c.collation;
    // A unique index treats NULLs as different from each other, so a row with a NULL key part can
    // stay.
    notNull += Quoted(c.name) + " IS NOT NULL";
    names += c.name;
  }
  const std::string t = Quoted(table);
  // If rowids 3, 5 and 9 share a key, max(rowid) is 9, and rows 3 and 5 are surplus.
  const std::string surplus = notNull + " AND rowid NOT IN (SELECT max(rowid) FROM " + t +
                              " WHERE " + notNull + " GROUP BY " + keys + ")";
  SQLite::Statement count(db, "SELECT count(*) FROM " + t + " WHERE " + surplus);
  count.executeStep();
  const int64_t n = count.getColumn(0).getInt64();
  if (n == 0) return {};

  const std::string aside = table + "_Duplicates";
  const std::vector<std::string> columns = TableColumns(db, table);
  if (!TableExists(db, aside)) {
    // WHERE 0 copies the columns but no rows. A table made this way has no primary key or unique
    // rule, so repeated keys from several runs fit into it.
    db.exec("CREATE TABLE " + Quoted(aside) + " AS SELECT * FROM " + t + " WHERE 0");
  } else {
    // Set aside once before, from a table of fewer columns.
    const std::vector<std::string> had = TableColumns(db, aside);
    for (const std::string& c : columns)
      if (std::none_of(had.begin(), had.end(), [&](const std::string& h) { return SameName(h, c); }))
        db.exec("ALTER TABLE " + Quoted(aside) + " ADD COLUMN " + Quoted(c));
  }
  std::string list;
  // Columns are listed by name because a side table that was extended later can have them in
  // another order.
  for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + Quoted(c);
  // The copy comes before the delete, and both use the same condition on a table that has not
  // changed in between, so the rows removed are the rows copied.
  db.exec("INSERT INTO " + Quoted(aside) + " (" + list + ") SELECT " + list + " FROM " + t +
          " WHERE " + surplus);
  db.exec("DELETE FROM " + t + " WHERE " + surplus);
  return {table + " held " + std::to_string(n) + (n == 1 ? " row" : " rows") + " whose " +
          names + " another row also had. The row written last of each was kept; the " +
          (n == 1 ? "other was" : "others were") + " moved, unchanged, to the table " + aside +
          " of the blog file."};
}

}  // namespace

std::vector<IndexShape> ReadIndexShapes(SQLite::Database& db, const std::string& table) {
  std::vector<IndexShape> shapes;
  // Origin 'c' selects indexes made by CREATE INDEX and leaves out those SQLite makes itself for
  // constraints.
  SQLite::Statement list(db,
                         "SELECT name, \"unique\", partial FROM pragma_index_list(?) "
                         "WHERE origin = 'c'");
  list.bind(1, table);
  while (list.executeStep()) {
    IndexShape shape;
    shape.name = list.getColumn(0).getString();
    shape.unique = list.getColumn(1).getInt() != 0;
    shape.partial = list.getColumn(2).getInt() != 0;
    SQLite::Statement info(db,
                           "SELECT name, coll, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 "
                           "ORDER BY seqno");
    info.bind(1, shape.name);
    while (info.executeStep()) {
      IndexedColumn c;
      // An expression has no column name; it never matches a contract column.
      c.name = info.getColumn(0).isNull() ? "(expression)" : info.getColumn(0).getString();
      c.collation = info.getColumn(1).getString();
      c.descending = info.getColumn(2).getInt() != 0;
      shape.columns.push_back(std::move(c));
    }
    shapes.push_back(std::move(shape));
  }
  std::sort(shapes.begin(), shapes.end(),
            [](const IndexShape& a, const IndexShape& b) { return a.name < b.name; });
  return shapes;
}

std::vector<IndexShape> ContractIndexShapes(const TableDef& table) {
  // The reference database exists only in memory and vanishes when the function returns.
  SQLite::Database reference(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  CreateTable(reference, table);
  return ReadIndexShapes(reference, table.name);
}

std::vector<std::string> RestoreContractIndexes(SQLite::Database& db, MissingColumns missing) {
  std::vector<std::string> notes;
  for (const TableDef* def : AllTableDefs()) {
    if (!TableExists(db, def->name)) continue;
    const std::vector<IndexShape> wanted = ContractIndexShapes(*def);
    const std::vector<IndexShape> present = ReadIndexShapes(db, def->name);
    const std::vector<std::string> columns = TableColumns(db, def->name);
    for (const IndexDef& index : def->indexes) {
      const IndexShape* shape = Find(wanted, index.name);
      const IndexShape* have = Find(present, index.name);
      // A matching index is left alone, so a file already in order is not changed.
      if (shape && have && *have == *shape) continue;
      // Creating an index over a column the table lacks would fail. With Skip, the file's own
      // index of that name, if there is one, also stays as it is.
      if (shape && missing == MissingColumns::Skip && !HasColumns(columns, *shape)) continue;
      // Index names are global: one of this name on another table goes too.
      db.exec("DROP INDEX IF EXISTS " + Quoted(index.name));
      // This has to happen before the index is created, because SQLite refuses a unique index over
      // rows that collide.
      if (index.unique && shape) {
        std::vector<std::string> set = SetAsideDuplicates(db, def->name, *shape);
        notes.insert(notes.end(), set.begin(), set.end());
      }
      db.exec(CreateIndexSql(*def, index));
    }
  }
  return notes;
}

}  // namespace lark
