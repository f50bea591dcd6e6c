// Backup of the open blog: a compacted copy into the backup folder, keeping a rotating
// set of numbered copies (travel.zdb -> travel.~1 newest, travel.~2, ... travel.~N).
//
// Invariants: a copy numbered 1 is always whole (written under a temporary name in the
// backup folder and renamed), the blog file itself is only read, and the blog is open
// again when the command ends, also after a failure.
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

#include "base/prompt.h"
#include "base/status.h"
#include "store/backup_questions.h"

namespace lark {

class BlogDb;

inline constexpr int kMostBackupsToKeep = 25;

// The folder plus the blog file's name with its extension replaced by ".~<number>".
std::filesystem::path BackupCopyPath(const std::filesystem::path& folder,
                                     const std::filesystem::path& blogFile, int number);

// Makes room for a new copy 1 with `keep` as the number of copies: deletes the copies
// numbered 25 down to `keep` (when `keep` is 25 or less), then moves each copy k from
// keep - 1 down to 1 to k + 1. A move whose target still exists, or that fails, is
// passed over.
void RotateBackups(const std::filesystem::path& folder, const std::filesystem::path& blogFile,
                   int keep);

// The "Backup Blog" command on the open blog. Returns true when a copy was written.
// Expected refusals go through the prompt; an engine or file failure throws LarkError
// once the blog is open again. A set `stop` abandons the copy before the copies move up.
bool BackupBlog(BlogDb& blog, BackupQuestions& questions, Prompt& prompt, Status& status,
                const std::atomic<bool>* stop = nullptr);

}  // namespace lark
