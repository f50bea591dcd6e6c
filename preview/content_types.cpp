/*
 * Looks up a file's lower-cased extension in a fixed table and answers the page question from the
 * same result, so the two cannot disagree.
 */
#include "preview/content_types.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace lark {

namespace {

// Keys are lower case and keep their dot, as LowerExtension() returns them. The count must equal
// the rows: a larger one leaves empty pairs at the end, and a file without an extension would
// match one.
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> kTypes{{
    {".html", "text/html"},
    {".htm", "text/html"},
    {".shtml", "text/html"},
    {".php", "text/html"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".xml", "application/xml"},
    {".rss", "application/rss+xml"},
    {".atom", "application/atom+xml"},
    {".txt", "text/plain; charset=utf-8"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".avif", "image/avif"},
    {".svg", "image/svg+xml"},
    {".ico", "image/vnd.microsoft.icon"},
    {".bmp", "image/bmp"},
    {".pdf", "application/pdf"},
    {".zip", "application/zip"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".mp3", "audio/mpeg"},
    {".mp4", "video/mp4"},
    {".webm", "video/webm"},
}};

std::string LowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // Shifts A to Z only, whatever the locale: "PHOTO.JPG" gives ".jpg".
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return ext;
}

}  // namespace

std::string_view ContentTypeFor(const std::filesystem::path& file) {
  const std::string ext = LowerExtension(file);
  for (const auto& [suffix, type] : kTypes)
    if (ext == suffix) return type;
  return "application/octet-stream";
}

bool IsPage(const std::filesystem::path& file) {
  // Compares the whole value, so a page type given a charset in the table would no longer count as
  // a page.
  return ContentTypeFor(file) == "text/html";
}

}  // namespace lark
