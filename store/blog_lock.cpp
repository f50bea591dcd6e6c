/*
 * Takes an exclusive flock without waiting and keeps its descriptor open for the object's life.
 * The constructor repeats open, lock and compare until the locked file is the one the name leads
 * to; closing the descriptor in the destructor releases the lock.
 */
#include "store/blog_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"

namespace lark {

namespace fs = std::filesystem;

std::string BlogLock::InUseText(const fs::path& blogFile) {
  return "The blog file " + blogFile.string() +
         " is in use by another Larkpage command (backup, compact or repair). Try again when it has finished.";
}

BlogLock::BlogLock(const fs::path& blogFile) {
  std::error_code ec;
  target_ = fs::canonical(blogFile, ec);
  if (ec) throw LarkError("Cannot open " + blogFile.string() + ": " + ec.message());
  // A handful of rounds: each one that fails means another command replaced the file
  // in the meantime, which it does once per run.
  for (int round = 0; round < 100; ++round) {
    const int fd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw LarkError("Cannot open " + blogFile.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) throw LarkError(InUseText(blogFile));
      throw LarkError("Cannot lock " + blogFile.string() + ": " + std::strerror(err));
    }
    struct stat held {}, named {};
    // Device and inode together identify a file. If a rename put inode 11 under the name after
    // inode 10 was opened, the two differ, and the next round opens 11.
    if (::fstat(fd, &held) == 0 && ::stat(target_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
  throw LarkError(InUseText(blogFile));
}

BlogLock::~BlogLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace lark
