#include "preview/served_path.h"

#include <string>
#include <system_error>

namespace lark {

namespace fs = std::filesystem;

namespace {

// A segment that a file system or a browser could read as something else than one name
// inside its folder.
bool PlainSegment(std::string_view segment) {
  if (segment == "..") return false;
  for (char c : segment)
    if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
  // A "%" left after the one decoding is a second layer of encoding ("%252e%252e"):
  // harmless to the file system, but no page of a site is named so.
  return segment.find('%') == std::string_view::npos;
}

bool Inside(const fs::path& root, const fs::path& file) {
  auto r = root.begin(), f = file.begin();
  for (; r != root.end(); ++r, ++f)
    if (f == file.end() || *r != *f) return false;
  return true;
}

}  // namespace

std::optional<fs::path> ResolveServedFile(const fs::path& root, std::string_view decodedPath) {
  if (decodedPath.empty() || decodedPath.front() != '/') return std::nullopt;
  fs::path relative;
  std::size_t start = 1;
  while (start <= decodedPath.size()) {
    std::size_t end = decodedPath.find('/', start);
    if (end == std::string_view::npos) end = decodedPath.size();
    const std::string_view segment = decodedPath.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      if (!PlainSegment(segment)) return std::nullopt;
      relative /= std::string(segment);
    }
    start = end + 1;
  }
  std::error_code ec;
  const fs::path realRoot = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  fs::path candidate = realRoot / relative;
  if (fs::is_directory(candidate, ec)) candidate /= "index.html";
  // Links are followed, then the end of the path must still lie inside the root.
  const fs::path real = fs::canonical(candidate, ec);
  if (ec || !Inside(realRoot, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

}  // namespace lark
