// What the desktop's lists read: the keys of a table in its display order, then the
// list columns of a block of those keys, and the category titles the entry list shows.
// Never the long texts or the stored bytes.
#pragma once
#include "store/store_handle.h"
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace lark {

// One table as a list walks it: the key column and the display order.
enum class ListedTable { Entries, Categories, Pictures, Files, Options };

// A cell as stored: nothing, a whole number, a real number or text (bytes as stored).
using ListCell = std::variant<std::monostate, int64_t, double, std::string>;

struct ListRow {
  int64_t key = 0;
  std::vector<ListCell> cells;  // one per field asked for, in that order
};

// Every key of the table in display order.
std::vector<int64_t> ReadListKeys(StoreHandle db, ListedTable table);
// The named columns of the rows with these keys, in no particular order; keys without a
// row are left out. The fields are column names of the table, written by the program.
std::vector<ListRow> ReadListRows(StoreHandle db, ListedTable table,
                                  const std::vector<std::string>& fields,
                                  const std::vector<int64_t>& keys);

// Every category's title by key.
std::unordered_map<int64_t, std::string> ReadCategoryTitles(StoreHandle db);

}  // namespace lark
