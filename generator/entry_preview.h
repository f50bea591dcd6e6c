// "Preview" in the entry editor: the page of the entry being written, made with the
// blog's own template package and options, before it is saved. The generation runs on
// a copy of the blog file that holds the entry as typed, so the blog, its page table
// and its output folder stay as they were; the site made from the copy goes into the
// output folder's "~preview" folder, which no row names and so is never published.
#pragma once
#include <filesystem>

#include "base/job_context.h"
#include "store/blog_db.h"
#include "store/blog_rec.h"

namespace lark {

// The folder of the preview: "~preview" inside the blog's output folder.
std::filesystem::path EntryPreviewFolder(const BlogDb& blog);

// Makes the site with `entry` in place of the stored entry of its key (or added, when
// its key is 0 or names no entry) and returns the file of the entry's page in the
// preview folder. Throws LarkError with the reason when the copy or the page cannot be
// made.
std::filesystem::path BuildEntryPreview(BlogDb& blog, const BlogRec& entry, JobContext& job);

}  // namespace lark
