// The blog file's note that a generation run began writing into the output folder and
// has not reached its end. While it is set, the page table's PageCRCLocal may claim
// versions that the folder does not hold (a killed run writes files before it saves
// their rows), so the next run checks the files themselves.
//
// Kept in the database header's user version (PRAGMA user_version): no table of the
// blog file contract and no other reader of the file uses it, so every documented table
// and row keeps its meaning, the file stays one file, and setting or clearing it is an
// ordinary transaction of the file. 0 means no run is unfinished; any other value is the
// time (seconds since 1970, UTC, read as an unsigned 32-bit number) at which the first
// of the unfinished runs began writing.
#pragma once
#include "store/store_handle.h"
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>

namespace lark {

// When the unfinished run began writing; nothing when the last run ended.
std::optional<int64_t> UnfinishedGenerationSince(StoreHandle db);
// Committed before the call returns, so that it holds before the first file is written.
void MarkGenerationUnfinished(StoreHandle db, int64_t since);
void ClearUnfinishedGeneration(StoreHandle db);

}  // namespace lark
