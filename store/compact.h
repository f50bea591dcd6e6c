// "Compact Blog": the open blog file compacted in place. The blog is never left
// damaged: the compacted copy is checked before it replaces the file by a rename.
#pragma once
#include <atomic>

#include "base/prompt.h"
#include "base/status.h"

namespace lark {

class BlogDb;

// Compacts into "<blog>.tmp", checks the copy (PRAGMA integrity_check) and renames it
// over the blog; the blog is open again afterwards, also after a failure. On failure
// the copy is removed, the blog file is unchanged and LarkError carries
// "Operation CompactDatabase failed: <reason>". A set `stop` abandons the copy: the blog
// file is as it was, and LarkError says so.
void CompactBlog(BlogDb& blog, Prompt& prompt, Status& status,
                 const std::atomic<bool>* stop = nullptr);

}  // namespace lark
