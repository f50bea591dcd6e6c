// Copies the readable rows of one table of a damaged blog file into a fresh one.
//
// Design note. SQLite stores each table as a b-tree keyed by rowid, so a damaged page
// makes only the rows stored on it (or below it) unreadable. A damaged tree can also
// hide rows without any error: a search by key trusts the order of the keys, and a key
// out of order ends a range read early or sends a look-up past its row. So no single
// way of reading is trusted:
//   1. the table is walked from its first page to its last, which follows the pages
//      and never compares keys;
//   2. when that walk stops on an error, the table is read by rowid ranges, a failing
//      range halved until the failing keys are alone, so a damaged page costs just its
//      own rows;
//   3. the keys that the walk and every index of the table name are the rows the file
//      claims; each one not copied yet is looked up by itself, and when anything was
//      amiss, so is every key up to the highest one known.
// A claimed key that none of these could read is reported as lost, by key. A key that
// can be found but has a field that cannot be read keeps its other fields, the field
// left empty. Rows keep their keys, and the key counter stays at least where it was,
// so no key of a lost row is reused.
#pragma once
#include <SQLiteCpp/Database.h>

#include <functional>
#include <string>
#include <vector>

#include "store/blog_schema.h"

namespace lark {

// Copies the rows of `def` from `src` into the same table of `dst` (which the caller
// created and holds a transaction on), reading the given columns; the rest stay empty.
// Appends one line per finding to `log`; `progress` gets the share done (0 to 1).
// Returns false when a row or a field was lost.
bool SalvageTable(SQLite::Database& src, SQLite::Database& dst, const TableDef& def,
                  std::vector<std::string> columns, std::string& log,
                  const std::function<void(double)>& progress);

}  // namespace lark
