// Files are written whole or not at all: into a temporary name beside the target,
// flushed, then renamed over it.
#pragma once
#include <filesystem>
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
// Throws LarkError naming the file when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace lark
