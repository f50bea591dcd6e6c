// Backup of the open blog: a compacted copy into the backup folder, keeping a rotating
// set of numbered copies (travel.zdb -> travel.~1 newest, travel.~2, ... travel.~N).
//
// Invariants: a copy is kept only when the blog passes SQLite's quick check and the
// copy its integrity check; it is written under a name of its own in the backup folder
// (replacement_file.h) and the older copies move only once it is written and checked,
// so a failed backup leaves them all. The blog file itself is only read, and its lock
// (blog_lock.h) is held while it is closed. The blog is open again when the command
// ends, also after a failure.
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
// numbered 25 down to keep + 1 (when `keep` is 25 or less), then moves each copy k from
// keep - 1 down to 1 to k + 1. When copies 1 to `keep` all exist, copy `keep` is
// replaced by the move onto it (and copy 1, when one is kept, by the new copy); any
// other move whose target still exists, or that fails, is passed over, so a set with
// a gap loses nothing.
void RotateBackups(const std::filesystem::path& folder, const std::filesystem::path& blogFile,
                   int keep);

// The "Backup Blog" command on the open blog. Returns true when a copy was written.
// Expected refusals go through the prompt; an engine or file failure throws LarkError
// once the blog is open again. A set `stop` abandons the copy before the copies move up.
bool BackupBlog(BlogDb& blog, BackupQuestions& questions, Prompt& prompt, Status& status,
                const std::atomic<bool>* stop = nullptr);

}  // namespace lark
