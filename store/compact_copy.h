// A compacted copy of a blog file, written by SQLite itself (VACUUM INTO) under the
// status window's "Compacting Blog File" lines. Backup and in-place compaction both
// build on it.
#pragma once
#include <atomic>
#include <filesystem>

#include "base/status.h"

namespace lark {

// Writes a compacted copy of `source` to `target`, which must not exist or be empty. The source is
// read through a connection of its own, so the caller closes its connection first.
// Shows "Compacting Blog File ", then the percent done, then "... complete", and closes
// the status window also on failure. Throws LarkError with SQLite's reason; a partial
// target is removed. The copy is on the disk when this returns. A set `stop` ends the
// copy at SQLite's next look at it: LarkError kCompactionStopped, no target.
void WriteCompactedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                        Status& status, const std::atomic<bool>* stop = nullptr);

inline constexpr const char* kCompactionStopped = "The copy was stopped before it was complete.";

// The line of the status window for a percent done.
std::string CompactProgressText(int percent);

}  // namespace lark
