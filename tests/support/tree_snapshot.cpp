/*
 * Flattens a folder tree into a sorted map of strings, then compares two such maps entry by entry.
 * Keys are relative to the root.
 */
#include "tests/support/tree_snapshot.h"

#include "tests/support/temp_dir.h"

namespace lark::test {

namespace fs = std::filesystem;

TreeSnapshot SnapshotTree(const fs::path& root) {
  TreeSnapshot tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = it->path().lexically_relative(root).string();
    // Links come first because is_directory follows them: a link to a folder would otherwise be
    // recorded as a folder.
    if (it->is_symlink())
      tree[rel] = "<link> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      tree[rel + "/"] = "<folder>";
    else
      tree[rel] = ReadFileBytes(it->path());
  }
  return tree;
}

std::vector<std::string> ChangedPaths(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [path, content] : before) {
    auto found = after.find(path);
    if (found == after.end() || found->second != content) changed.push_back(path);
  }
  // Only paths new in after are added here, so none is listed twice.
  for (const auto& [path, content] : after)
    if (!before.count(path)) changed.push_back(path);
  return changed;
}

}  // namespace lark::test
