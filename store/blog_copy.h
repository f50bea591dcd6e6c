// What a preview of the blog with another template package reads from the open blog:
// a consistent copy of the whole file to generate from (so that the blog's own page
// table is never touched) and its newest article.
#pragma once
#include <filesystem>
#include <optional>

#include "store/blog_db.h"
#include "store/blog_rec.h"

namespace lark {

// Writes a copy of the open blog file to `target` (replaced when it exists). Throws
// LarkError when it cannot be written.
void WriteBlogCopy(BlogDb& blog, const std::filesystem::path& target);

// The newest article page (by date, then key), or nullopt when the blog has none.
std::optional<BlogRec> NewestArticle(BlogDb& blog);

}  // namespace lark
