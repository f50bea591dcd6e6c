// Files are written whole or not at all: into a temporary name beside the target,
// flushed, then renamed over it.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace lark {

// Throws LarkError naming the file when it cannot be written; the target is then
// unchanged and no temporary file is left behind.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);
// Throws LarkError naming the file when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace lark
