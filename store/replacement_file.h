// A new file that is to take the place of another (a compacted or repaired blog, a
// backup copy): created under a name of its own beside the place it is to take, so that
// two runs never share it and the final rename never crosses file systems, and removed
// (with SQLite's journal of it) unless it took that place.
//
// Names: "." + the name of the file it replaces + "." + the purpose + "-XXXXXX". The
// run that owns one holds an flock() on it, so a later run tells a leftover of a run
// that was killed from one still at work, and removes only the former.
#pragma once
#include <filesystem>
#include <string>

namespace lark {

class ReplacementFile {
 public:
  // Creates the empty file beside `place` (exclusively; SQLite takes an empty file as
  // a new database). Throws LarkError when it cannot.
  ReplacementFile(const std::filesystem::path& place, const std::string& purpose);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Gives the file the mode (and owner) of `model`, puts it on the disk, renames it
  // over `place` and puts the folder's entry on the disk too. Throws LarkError; the
  // file is then still under its own name, and `place` untouched.
  void replace(const std::filesystem::path& place, const std::filesystem::path& model);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool placed_ = false;
};

// Removes what runs that were killed left beside `place` (files of every purpose
// named after it whose owner no longer holds them, and journals without their file).
void RemoveLeftoverReplacements(const std::filesystem::path& place);

// Throws LarkError with a clear reason when `blogFile` may not be replaced: it has no
// write permission for anyone, or this process may not write it or its folder.
void RefuseReadOnlyBlog(const std::filesystem::path& blogFile);

// Writes the folder's entries to the disk, so that a rename done in it survives a
// power cut.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace lark
