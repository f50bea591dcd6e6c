// A temporary folder that is removed with everything in it when the test ends.
#pragma once
#include <filesystem>
#include <string>

namespace lark::test {

class TempDir {
 public:
  // In the system's temporary folder, or in `parent` when given.
  explicit TempDir(const std::filesystem::path& parent = {});
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace lark::test
