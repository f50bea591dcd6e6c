// "View Picture": a stored picture written into the blog's output folder, where the
// desktop opens it with the system's viewer.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "store/blog_db.h"

namespace lark {

// Makes the output folder when needed and writes the picture of that key into it under
// its stored name, whole or not at all. Returns the file written; nothing when there is
// no such picture. Throws LarkError when the folder cannot be made, when the stored name
// is not a plain file name ("The picture name "..." is not a plain file name.") or when
// the file cannot be written.
std::optional<std::filesystem::path> WritePictureForViewing(
    BlogDb& blog, const std::filesystem::path& programFolder, int32_t key);

}  // namespace lark
