// Where a blog's site is generated: program folder / "HTML" / blog file name without
// its extension. Generation, publishing and viewing a picture all read it from here.
#pragma once
#include <filesystem>

namespace lark {

// Throws LarkError, before anything is made or written, when the blog file's name
// without its extension is not a plain file name (IsSafeLeafName): "...zdb" would
// otherwise put the site into the program folder itself, "..zdb" into HTML/.
std::filesystem::path OutputFolder(const std::filesystem::path& programFolder,
                                   const std::filesystem::path& blogFile);

}  // namespace lark
