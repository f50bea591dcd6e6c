// Every file, folder and link under a folder with its bytes, so that a test can tell
// exactly what a run wrote, changed or deleted, wherever that was.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lark::test {

// Relative path -> content: a file's bytes, "<folder>" for a folder (its path ends in
// '/'), "<link> target" for a symbolic link.
using TreeSnapshot = std::map<std::string, std::string>;

TreeSnapshot SnapshotTree(const std::filesystem::path& root);

// The relative paths that were added, removed or changed between two snapshots.
std::vector<std::string> ChangedPaths(const TreeSnapshot& before, const TreeSnapshot& after);

}  // namespace lark::test
