// The history of the entries: every save keeps the version it replaces, and removing an
// entry keeps it as it was, in tblEntryVersions. Its columns after the version's own
// four are those of tblBlog, holding the stored values as they were (long texts
// compressed as tblBlog keeps them), so a version reads back as the entry did.
//
// A blog that never kept a version has no such table: it is made by the first save that
// keeps one, and every reader takes its absence as no history.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "base/date_time.h"
#include "store/blog_options_rec.h"
#include "store/blog_rec.h"
#include "store/blog_schema.h"
#include "store/store_handle.h"

namespace lark {

struct EntryVersion {
  int64_t key = 0;          // VersionKey
  int32_t entryKey = 0;     // the entry it belonged to
  DateTime replacedAt;      // when the save or the removal replaced it
  bool removed = false;     // the entry as it was when it was removed
  BlogRec entry;            // its fields then (BlogKey is entryKey)
};

// The layout of tblEntryVersions (for the repair, which copies it when a blog has it).
const TableDef& VersionsTableDef();

// How long versions are kept: the options "Versions Kept per Entry" and "Days Versions
// Are Kept" (0: no limit of that kind).
struct VersionLimits {
  int32_t perEntry = 50;
  int32_t days = 0;
};
VersionLimits VersionLimitsOf(const BlogOptionsRec& options);

// Keeps the stored row of `entryKey` as a version replaced at `now`, unless the row is
// already the same as `next` (a save that changed nothing keeps nothing). `next` null: the
// entry is being removed. Then trims that entry's versions to the limits. Part of the
// caller's transaction. Returns whether a version was kept.
bool KeepEntryVersion(StoreHandle db, int32_t entryKey, const BlogRec* next, const DateTime& now,
                      const VersionLimits& limits);

// The versions of one entry, newest first, each with its fields.
std::vector<EntryVersion> ListEntryVersions(StoreHandle db, int32_t entryKey);
std::optional<EntryVersion> ReadEntryVersion(StoreHandle db, int64_t versionKey);

// The entries that were removed and can still be brought back: the last version of each
// entry that is no longer in tblBlog, newest removal first.
std::vector<EntryVersion> RemovedEntries(StoreHandle db);

// Puts a removed entry back as it was in the version (under its old key when that is
// free, else a new one) and returns its key. Part of the caller's transaction.
int32_t RestoreRemovedEntry(StoreHandle db, const EntryVersion& version);

// Restores a version as a save would store it: an entry still there keeps what it holds
// now as a version and takes the version's fields; a removed one comes back
// (RestoreRemovedEntry). Its own transaction; the entry's key, or nothing when there is
// no such version.
std::optional<int32_t> RestoreEntryVersion(StoreHandle db, int64_t versionKey, const DateTime& now,
                                           const VersionLimits& limits);

// Drops versions older than the limits allow, for every entry (removed ones too).
void TrimAllEntryVersions(StoreHandle db, const DateTime& now, const VersionLimits& limits);

}  // namespace lark
