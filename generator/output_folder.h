// Where a blog's site is generated: program folder / "HTML" / blog file name without
// its extension. Generation and publishing both read it from here.
#pragma once
#include <filesystem>

namespace lark {

std::filesystem::path OutputFolder(const std::filesystem::path& programFolder,
                                   const std::filesystem::path& blogFile);

}  // namespace lark
