/*
 * Walks a folder tree and turns each entry into text with its kind and, except for links, its
 * mode, so two trees compare as plain maps.
 */
#include "tests/support/mode_snapshot.h"

#include <sys/stat.h>

#include <cstdio>

#include "tests/support/temp_dir.h"

namespace lark::test {

namespace fs = std::filesystem;

namespace {

std::string Octal(unsigned mode) {
  char text[8];
  // The mask drops the file type bits: 0100755 becomes "0755".
  std::snprintf(text, sizeof text, "%04o", mode & 07777);
  return text;
}

}  // namespace

std::string FileWithMode(unsigned mode, const std::string& bytes) { return "<" + Octal(mode) + "> " + bytes; }

ModeSnapshot SnapshotWithModes(const fs::path& root) {
  ModeSnapshot tree;
  std::error_code error;
  // An error ends the walk without throwing; what was gathered so far is returned.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    struct stat st {};
    // lstat describes a link itself, not its target.
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    const std::string name = it->path().lexically_relative(root).string();
    if (S_ISDIR(st.st_mode))
      tree[name + "/"] = "<folder " + Octal(st.st_mode) + ">";
    else if (S_ISLNK(st.st_mode))
      tree[name] = "<link> " + fs::read_symlink(it->path()).string();
    else
      tree[name] = FileWithMode(st.st_mode, ReadFileBytes(it->path()));
  }
  return tree;
}

}  // namespace lark::test
