// "Compact Blog": the open blog file compacted in place. The blog is never left
// damaged: the compacted copy is checked before it replaces the file by a rename.
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

#include "base/prompt.h"
#include "base/status.h"

namespace lark {

class BlogDb;

// Compacts into a file of this run's own beside the blog (replacement_file.h), checks
// the copy (PRAGMA integrity_check) and renames it over the file the blog's name leads
// to (links followed), with that file's mode and owner, holding the blog's lock
// (blog_lock.h) from before the blog is closed until it is open again. The blog is open
// again afterwards, also after a failure. On failure the copy is removed, the blog file
// is unchanged and LarkError carries "Operation CompactDatabase failed: <reason>"; a
// blog that another command holds, or that is read-only, is refused so before it is
// closed.
// A set `stop` abandons the copy: the blog file is as it was, and LarkError says so.
void CompactBlog(BlogDb& blog, Prompt& prompt, Status& status, const std::atomic<bool>* stop = nullptr);

// The findings of PRAGMA integrity_check on `file`, joined by "; "; empty when sound.
std::string IntegrityFindings(const std::filesystem::path& file);
// The same for another of SQLite's checks ("quick_check(5)").
std::string CheckFindings(const std::filesystem::path& file, const std::string& pragma);

}  // namespace lark
