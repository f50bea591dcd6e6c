// Files are written whole or not at all: into a temporary name beside the target,
// flushed, then renamed over it.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/errors.h"

namespace lark {

// A file that could not be written, with the system's error number, so that a caller can
// tell a problem of one name (too long, a folder in the way) from one of the whole medium
// (full, read-only).
class FileWriteError : public LarkError {
 public:
  FileWriteError(const std::string& message, int error) : LarkError(message), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// Throws FileWriteError naming the file when it cannot be written; the target is then
// unchanged and no temporary file is left behind.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// WriteFileAtomically in two halves, for threads that write many new files into one
// folder at once: the bytes go into a file without a name in the target's folder on any
// thread, and the name is given later on one thread. Naming takes the folder's lock,
// which several threads naming at once spend their time spinning on.
class UnnamedFile {
 public:
  // The whole file, not yet in the folder; none when the folder's file system cannot
  // hold a file without a name (WriteFileAtomically then). Throws FileWriteError naming
  // the target when the bytes cannot be written.
  static std::unique_ptr<UnnamedFile> Write(const std::filesystem::path& target,
                                            std::string_view bytes);
  // A file never named goes with its descriptor: nothing is left in the folder.
  ~UnnamedFile();
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;

  // Gives the file its target's name, replacing a file of that name whole. Throws
  // FileWriteError naming the target; the target is then unchanged. Once only.
  void name() const;

  // How many files without a name this process holds (each holds a descriptor).
  static long Waiting();

 private:
  UnnamedFile(int fd, std::filesystem::path target) : fd_(fd), target_(std::move(target)) {}
  mutable int fd_;  // -1 once named
  std::filesystem::path target_;
};
// Throws LarkError naming the file when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace lark
