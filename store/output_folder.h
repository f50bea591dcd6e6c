// Where a blog's site is generated: program folder / "HTML" / blog file name without
// its extension. Generation, publishing and viewing a picture all take it from here, so
// the site they write, send and show is the same folder.
#pragma once
#include <filesystem>

namespace lark {

class BlogDb;

// Throws LarkError, before anything is made or written, when the blog file's name
// without its extension is not a plain file name (IsSafeLeafName): "...zdb" would
// otherwise put the site into the program folder itself, "..zdb" into HTML/.
std::filesystem::path OutputFolder(const std::filesystem::path& programFolder,
                                   const std::filesystem::path& blogFile);

// The open blog's output folder, in the program folder the blog was opened with.
std::filesystem::path OutputFolder(const BlogDb& blog);

}  // namespace lark
