// What the fuzz targets share: a check that stops the run on a broken invariant (so
// libFuzzer keeps the input as a crash), splitting one input into parts, and a private
// scratch folder for the readers that only take a path.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace lark::fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

#define LARK_FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::lark::fuzz::Broken(#condition, __FILE__, __LINE__))

inline std::string_view AsText(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The parts of `bytes` between separators; always at least one (possibly empty) part.
inline std::vector<std::string_view> SplitAt(std::string_view bytes, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = bytes.find(separator);
    parts.push_back(bytes.substr(0, at));
    if (at == std::string_view::npos) return parts;
    bytes.remove_prefix(at + 1);
  }
}

// A folder of this process's own, removed when the process ends normally. A crash
// leaves it behind, which is what one wants when looking at the crash.
class ScratchFolder {
 public:
  static const std::filesystem::path& path() {
    static ScratchFolder folder;
    return folder.path_;
  }

 private:
  ScratchFolder() {
    // Memory-backed when the system has it: a disk file system flushes a file that is
    // cut and written again, which made every input cost milliseconds.
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        ::access(shm.c_str(), W_OK) == 0 ? shm : std::filesystem::temp_directory_path();
    std::string pattern = (base / "lark-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path path_;
};

// Puts the bytes in a file of the scratch folder, replacing what it held.
inline void WriteScratchFile(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

}  // namespace lark::fuzz
