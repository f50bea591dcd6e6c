// Reading and writing rows of tblBlog as BlogRec values.
#pragma once
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <vector>

#include "store/blog_rec.h"

namespace lark {

// The column list in table order, for SELECTs that ReadEntryRow understands.
extern const char* const kEntryColumns;

BlogRec ReadEntryRow(SQLite::Statement& row);
std::optional<BlogRec> ReadEntry(SQLite::Database& db, int32_t key);
// Inserts the entry (BlogKey is assigned) and returns the new key.
int32_t InsertEntry(SQLite::Database& db, const BlogRec& entry);
void UpdateEntry(SQLite::Database& db, const BlogRec& entry);
void DeleteEntry(SQLite::Database& db, int32_t key);
// All entries in display order (newest first).
std::vector<BlogRec> ReadAllEntries(SQLite::Database& db);

}  // namespace lark
