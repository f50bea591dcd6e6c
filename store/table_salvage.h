// Copies the readable rows of one table of a damaged blog file into a fresh one.
//
// Design note. SQLite stores each table as a b-tree keyed by rowid, so a damaged page
// makes only the rows stored on it (or below it) unreadable. The table is read by
// rowid ranges; a range that fails is halved until the failing keys are alone, so a
// damaged page costs just its own rows. A key that can be found but has a field that
// cannot be read keeps its other fields, the field left empty. Rows keep their keys,
// and the key counter stays at least where it was, so no key of a lost row is reused.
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
