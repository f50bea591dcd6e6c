/*
 * Writes bytes to disk through a temporary name beside the target, and reads a whole file into a
 * string. A write runs through open, write, close and rename in that order, and a failed call ends
 * in ThrowWriteError with that call's errno.
 */
#include "base/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/errors.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowWriteError(const fs::path& target, int error) {
  throw FileWriteError("Cannot write " + target.string() + ": " + std::strerror(error), error);
}

}  // namespace

void WriteFileAtomically(const fs::path& target, std::string_view bytes) {
  fs::path temp = target;
  temp += ".lark-tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowWriteError(target, errno);
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The error number is saved first, since close and unlink may overwrite errno.
      int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      ThrowWriteError(target, err);
    }
    // write may take fewer bytes than asked, so the loop goes on with the rest.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    ThrowWriteError(target, err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    ThrowWriteError(target, err);
  }
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LarkError("Cannot read " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw LarkError("Cannot read " + path.string());
  return bytes;
}

}  // namespace lark
