#include "generator/picture_variants.h"

#include "base/text.h"
#include "editors/picture_tag.h"

namespace lark {

namespace {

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

// The names, the widths and which pictures have copies are the entry editor's picture tag's
// (editors/picture_tag.h), so that the tag names exactly the copies the run makes.
std::string PictureVariantName(std::string_view pictureName, int width, PictureFormat format) {
  return ResizedPictureName(pictureName, width, PictureFormatExtension(format));
}

PictureWidths ParsePictureWidths(std::string_view option) {
  PictureWidths out;
  out.widths = TagCopyWidths(option);
  while (true) {
    const std::size_t comma = option.find(',');
    const std::string_view piece = TrimView(option.substr(0, comma));
    if (!piece.empty() && TagCopyWidths(piece).empty()) out.refused.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    option.remove_prefix(comma + 1);
  }
  return out;
}

std::vector<int> CopyWidthsFor(int pictureWidth, const std::vector<int>& widths) {
  std::vector<int> out;
  for (int w : widths)
    if (w < pictureWidth) out.push_back(w);
  return out;
}

bool IsResizablePictureName(std::string_view pictureName) { return HasResizedCopies(pictureName); }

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
