#include "generator/picture_variants.h"

#include <algorithm>
#include <charconv>

#include "base/text.h"

namespace lark {

namespace {

std::string_view Stem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // ".htaccess" has no stem to speak of: the whole name is kept.
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string SrcSet(std::string_view pictureName, int width, const std::vector<int>& copies,
                   PictureFormat format) {
  std::string set;
  for (int w : copies) {
    if (!set.empty()) set += ", ";
    set += PictureVariantName(pictureName, w, format) + " " + std::to_string(w) + "w";
  }
  set += ", " + std::string(pictureName) + " " + std::to_string(width) + "w";
  return set;
}

// "auto" first: a browser that knows it (the tag is always lazy) takes the width the page
// lays the picture out at; the others take the viewport's width up to the picture's own.
std::string Sizes(int width) {
  const std::string px = std::to_string(width) + "px";
  return "auto, (max-width: " + px + ") 100vw, " + px;
}

}  // namespace

const char* PictureFormatExtension(PictureFormat format) {
  return format == PictureFormat::WebP ? "webp" : "avif";
}

const char* PictureFormatMimeType(PictureFormat format) {
  return format == PictureFormat::WebP ? "image/webp" : "image/avif";
}

std::string PictureVariantName(std::string_view pictureName, int width, PictureFormat format) {
  return std::string(Stem(pictureName)) + "-" + std::to_string(width) + "w." +
         PictureFormatExtension(format);
}

PictureWidths ParsePictureWidths(std::string_view option) {
  PictureWidths out;
  while (true) {
    const std::size_t comma = option.find(',');
    const std::string_view piece = Trimmed(option.substr(0, comma));
    if (!piece.empty()) {
      int w = 0;
      auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), w);
      if (ec == std::errc() && end == piece.data() + piece.size() && w >= kSmallestCopyWidth &&
          w <= kLargestCopyWidth)
        out.widths.push_back(w);
      else
        out.refused.emplace_back(piece);
    }
    if (comma == std::string_view::npos) break;
    option.remove_prefix(comma + 1);
  }
  std::sort(out.widths.begin(), out.widths.end());
  out.widths.erase(std::unique(out.widths.begin(), out.widths.end()), out.widths.end());
  return out;
}

std::vector<int> CopyWidthsFor(int pictureWidth, const std::vector<int>& widths) {
  std::vector<int> out;
  for (int w : widths)
    if (w < pictureWidth) out.push_back(w);
  return out;
}

bool IsResizablePictureName(std::string_view pictureName) {
  const std::size_t dot = pictureName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string ext = AsciiLower(std::string(pictureName.substr(dot + 1)));
  for (const char* known : {"jpg", "jpeg", "jpe", "png", "webp", "tif", "tiff", "heic", "heif", "avif"})
    if (ext == known) return true;
  return false;
}

std::string ResponsiveImageAttributes(std::string_view pictureName, int width, int height,
                                      const std::vector<int>& widths, PictureFormat format) {
  std::string attrs;
  const std::vector<int> copies = CopyWidthsFor(width, widths);
  if (!copies.empty()) {
    attrs += " srcset=\"" + SrcSet(pictureName, width, copies, format) + "\"";
    attrs += " sizes=\"" + Sizes(width) + "\"";
  }
  if (width > 0 && height > 0)
    attrs += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
  attrs += " loading=\"lazy\" decoding=\"async\"";
  return attrs;
}

std::string ResponsivePictureElement(std::string_view pictureName, int width, int height,
                                     const std::vector<int>& widths, std::string_view alt) {
  std::string html = "<picture>";
  const std::vector<int> copies = CopyWidthsFor(width, widths);
  if (!copies.empty())
    html += "<source type=\"image/avif\" srcset=\"" +
            SrcSet(pictureName, width, copies, PictureFormat::Avif) + "\" sizes=\"" +
            Sizes(width) + "\">";
  html += "<img src=\"" + std::string(pictureName) + "\" alt=\"" + std::string(alt) + "\"" +
          ResponsiveImageAttributes(pictureName, width, height, widths) + "></picture>";
  return html;
}

}  // namespace lark
