// Which entries came from another program, under the identifier that program gave them,
// so that bringing the same export in again finds them instead of adding them twice.
//
// The table tblEntrySource (BlogKey INTEGER PRIMARY KEY, SourceId TEXT, unique index
// tblEntrySource_SourceId) is created by the first import; a blog that never imported
// has none and opens as before. A row whose entry has been removed since counts as not
// imported, so the entry can be brought back.
#pragma once
#include "store/store_handle.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lark {

void EnsureEntrySourceTable(StoreHandle db);
// The entry imported under that identifier, when it is still in the blog. Reads nothing
// but answers "none" when the table does not exist.
std::optional<int32_t> FindImportedEntry(StoreHandle db, const std::string& sourceId);
// Records (or moves) the identifier onto the entry.
void RecordEntrySource(StoreHandle db, int32_t blogKey, const std::string& sourceId);
// The identifier an entry was imported under, if any.
std::optional<std::string> EntrySourceId(StoreHandle db, int32_t blogKey);

}  // namespace lark
