#include "base/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "base/errors.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowWriteError(const fs::path& target, int error) {
  throw FileWriteError("Cannot write " + target.string() + ": " + std::strerror(error), error);
}

}  // namespace

namespace {

bool WriteAll(int fd, std::string_view bytes, int& error) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Closes the whole file written under `temp` and gives it the target's name; on a
// failure the temporary name goes and the target stays as it was.
void CloseAndRenameOver(int fd, const fs::path& temp, const fs::path& target) {
  int err = 0;
  if (::close(fd) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    ThrowWriteError(target, err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    ThrowWriteError(target, err);
  }
}

// The classic way: a temporary name beside the target, renamed over it.
void WriteThroughTemporaryName(const fs::path& target, std::string_view bytes) {
  fs::path temp = target;
  temp += ".lark-tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowWriteError(target, errno);
  int err = 0;
  if (!WriteAll(fd, bytes, err)) {
    ::close(fd);
    ::unlink(temp.c_str());
    ThrowWriteError(target, err);
  }
  CloseAndRenameOver(fd, temp, target);
}

std::atomic<long> gUnnamedWaiting{0};

enum class Unnamed { Linked, NotPossible };

// A file without a name in the target's folder (O_TMPFILE), given the target's name only
// once it is whole. A new file thus costs one entry in the folder instead of a temporary
// one, a rename and a removal, and a killed run leaves nothing behind, not even a
// temporary file. Folders whose file system cannot do it are written the classic way.
// -1 when that is so.
int OpenUnnamed(const fs::path& target, std::string_view bytes) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return -1;  // the classic way reports a real error again
  int err = 0;
  if (!WriteAll(fd, bytes, err)) {
    ::close(fd);  // the unnamed file goes with its descriptor
    if (err == EINVAL || err == EOPNOTSUPP) return -1;
    ThrowWriteError(target, err);
  }
  return fd;
}

// Names the unnamed file; closes fd unless the naming was not possible.
Unnamed LinkUnnamed(int fd, const fs::path& target) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  int err = 0;
  if (::linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    if (::close(fd) != 0) {
      // The target did not exist before: taking the name back restores that.
      err = errno;
      ::unlink(target.c_str());
      ThrowWriteError(target, err);
    }
    return Unnamed::Linked;
  }
  if (errno != EEXIST) return Unnamed::NotPossible;
  // An existing target is replaced by a rename over it, from a temporary name that the
  // whole file gets first. A temporary file left by a killed run of an older version
  // is taken over.
  fs::path temp = target;
  temp += ".lark-tmp";
  int linked = ::linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW);
  if (linked != 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
    linked = ::linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW);
  if (linked != 0) return Unnamed::NotPossible;
  CloseAndRenameOver(fd, temp, target);
  return Unnamed::Linked;
}

Unnamed WriteUnnamedThenLink(const fs::path& target, std::string_view bytes) {
  const int fd = OpenUnnamed(target, bytes);
  if (fd < 0) return Unnamed::NotPossible;
  const Unnamed linked = LinkUnnamed(fd, target);
  if (linked == Unnamed::NotPossible) ::close(fd);
  return linked;
}

}  // namespace

void WriteFileAtomically(const fs::path& target, std::string_view bytes) {
  if (WriteUnnamedThenLink(target, bytes) == Unnamed::Linked) return;
  WriteThroughTemporaryName(target, bytes);
}

std::unique_ptr<UnnamedFile> UnnamedFile::Write(const fs::path& target, std::string_view bytes) {
  const int fd = OpenUnnamed(target, bytes);
  if (fd < 0) return nullptr;
  std::unique_ptr<UnnamedFile> file(new UnnamedFile(fd, target));
  gUnnamedWaiting.fetch_add(1, std::memory_order_relaxed);
  return file;
}

UnnamedFile::~UnnamedFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  gUnnamedWaiting.fetch_sub(1, std::memory_order_relaxed);
}

long UnnamedFile::Waiting() { return gUnnamedWaiting.load(std::memory_order_relaxed); }

void UnnamedFile::name() const {
  if (fd_ < 0) throw LarkError("The file for " + target_.string() + " was named already");
  const int fd = std::exchange(fd_, -1);
  gUnnamedWaiting.fetch_sub(1, std::memory_order_relaxed);
  if (LinkUnnamed(fd, target_) == Unnamed::Linked) return;
  const int err = errno;
  ::close(fd);
  ThrowWriteError(target_, err);
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LarkError("Cannot read " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw LarkError("Cannot read " + path.string());
  return bytes;
}

}  // namespace lark
