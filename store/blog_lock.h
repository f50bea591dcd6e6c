// The lock a command holds on a blog file while it replaces the file or closes and
// reopens it (repair, compact, backup), so that two such commands, in one process or
// in two, never work on one blog at the same time.
//
// It is an flock() on the file that the blog's name leads to (links followed), apart
// from SQLite's own byte-range locks. A command that replaces the file renames a new
// file over that name, so a waiting command could end up holding a lock on the file
// that was replaced; the lock is therefore taken again until the name and the locked
// file agree.
#pragma once
#include <filesystem>

namespace lark {

class BlogLock {
 public:
  // Throws LarkError with InUseText() when another command holds the lock, and with
  // the system's reason when the file cannot be opened.
  explicit BlogLock(const std::filesystem::path& blogFile);
  ~BlogLock();
  BlogLock(const BlogLock&) = delete;
  BlogLock& operator=(const BlogLock&) = delete;

  // The file itself: the blog's name with every link resolved.
  const std::filesystem::path& target() const { return target_; }

  static std::string InUseText(const std::filesystem::path& blogFile);

 private:
  std::filesystem::path target_;
  int fd_ = -1;
};

}  // namespace lark
