/*
 * Makes page names and local file paths out of the slugs, titles and addresses in an import
 * source, undoing percent escapes on the way. Nothing here looks at the disk or at names already
 * in use, so whether a file exists or a name is taken is left to the caller.
 */
#include "import/source_names.h"

#include <cctype>

namespace lark {

namespace fs = std::filesystem;

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string PageNameFrom(std::string_view text) {
  const std::string decoded = PercentDecoded(text);
  std::string out;
  bool dash = false;
  for (unsigned char c : decoded) {
    // Bytes from 0x80 up are parts of UTF-8 characters and must pass untouched, or the character
    // would be broken.
    const bool keep = c >= 0x80 || std::isalnum(c) || c == '_' || c == '-';
    if (keep) {
      // The dash waits for the next kept character, so a run collapses and none leads: "Hello,
      // World!" gives "hello-world".
      if (dash && !out.empty()) out += '-';
      dash = false;
      out += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    } else {
      dash = true;
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

std::optional<fs::path> LocalCopyOf(const std::string& address, const fs::path& folder) {
  std::string path = address;
  if (const auto q = path.find_first_of("?#"); q != std::string::npos) path.resize(q);
  std::string relative;
  if (const auto at = path.find("/uploads/"); at != std::string::npos)
    relative = path.substr(at + 9);
  else if (const auto slash = path.rfind('/'); slash != std::string::npos)
    relative = path.substr(slash + 1);
  else
    relative = path;
  // Decoded before the parts are checked, so that an escaped ".." or "/" is judged like a plain
  // one.
  relative = PercentDecoded(relative);
  if (relative.empty()) return std::nullopt;
  fs::path result = folder;
  for (const auto& part : fs::path(relative)) {
    const std::string p = part.string();
    // Appending "/" would replace the whole path, folder included.
    if (p.empty() || p == "/" ) continue;
    if (p == "." || p == ".." || p.find('\\') != std::string::npos) return std::nullopt;
    result /= part;
  }
  return result;
}

}  // namespace lark
