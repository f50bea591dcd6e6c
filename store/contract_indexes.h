// The indexes that the blog file contract fixes, put back where a file lacks them.
//
// Files of earlier layouts, and files that went through a tool that copies tables
// only, can hold their tables without indexes. The unique ones are what keeps one row
// per option key and per page name, so a file is not left without them: every opening
// that upgrades a file, and every opening of a current file that lacks one, ends with
// each index of the contract present in its exact form (name, uniqueness, columns,
// collation, order).
//
// A file without a unique index may already hold rows that break it. Those rows are
// never deleted: for each key the row written last (the one loading has been using)
// stays, and the others are moved to a table "<table>_Duplicates" in the same file,
// and a note says so.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

#include "store/blog_schema.h"

namespace lark {

struct IndexedColumn {
  std::string name;
  std::string collation;  // as SQLite reports it: "BINARY", "NOCASE", ...
  bool descending = false;
  bool operator==(const IndexedColumn&) const = default;
};

struct IndexShape {
  std::string name;
  bool unique = false;
  bool partial = false;
  std::vector<IndexedColumn> columns;
  bool operator==(const IndexShape&) const = default;
};

// The indexes made by CREATE INDEX on a table, by name; SQLite's own automatic indexes
// are left out.
std::vector<IndexShape> ReadIndexShapes(SQLite::Database& db, const std::string& table);

// The shapes that CreateTable gives the table's indexes.
std::vector<IndexShape> ContractIndexShapes(const TableDef& table);

enum class MissingColumns { Fail, Skip };

// Gives every table of the contract that exists each of its contract indexes, dropping
// an index of a contract name whose form differs first. An index whose columns the table
// does not have yet is skipped with MissingColumns::Skip (a table an upgrade step is
// about to replace) and makes SQLite's error otherwise. Writes nothing when all are in
// place. The caller holds the transaction. Returns the notes on rows set aside.
std::vector<std::string> RestoreContractIndexes(SQLite::Database& db,
                                                MissingColumns missing = MissingColumns::Fail);

}  // namespace lark
