// The resized copies of a blog picture, as the generator makes them and as a picture's
// tag names them. What a copy is called, which widths the option gives and which
// pictures have copies are decided by the entry editor's picture tag (editors/picture_tag.h)
// and taken from there, so that a tag names exactly the copies the run makes.
//
// For a picture NAME.EXT, width W and format F the copy is NAME-Ww.F ("sunset.jpg",
// 480, WebP: "sunset-480w.webp"), in the output folder beside the picture. A picture has
// a copy at every width of the list below its own width, in each format the run makes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lark {

enum class PictureFormat { WebP, Avif };

// "webp", "avif": the copy's extension.
const char* PictureFormatExtension(PictureFormat format);
// "image/webp", "image/avif".
const char* PictureFormatMimeType(PictureFormat format);

std::string PictureVariantName(std::string_view pictureName, int width, PictureFormat format);

// The widths a copy can have: WebP stores at most 16383 pixels a side.
constexpr int kSmallestCopyWidth = 16;
constexpr int kLargestCopyWidth = 16383;

// The "Picture Widths" option: numbers separated by commas (spaces allowed), each a
// width in pixels. The widths come out ascending without repeats; what is not a width
// in the range above is left out and named in `refused`, as written.
struct PictureWidths {
  std::vector<int> widths;
  std::vector<std::string> refused;
};
PictureWidths ParsePictureWidths(std::string_view option);

// The widths of the list that a picture this wide gets copies at (those below its own).
std::vector<int> CopyWidthsFor(int pictureWidth, const std::vector<int>& widths);

// Whether the run makes copies of a picture of this name: photographs and drawings that
// libvips reads (JPEG, PNG, WebP, TIFF, HEIC and AVIF by their extension, letter case
// ignored; editors/picture_tag.h decides). GIF is left as it is (animations), as is every
// other file.
bool IsResizablePictureName(std::string_view pictureName);

// The attributes a picture's <img> tag gets when the blog makes copies, each with a
// space before it: ` srcset="sunset-480w.webp 480w, sunset-960w.webp 960w, sunset.jpg 2000w"
// sizes="auto, (max-width: 2000px) 100vw, 2000px" width="2000" height="1500" loading="lazy"
// decoding="async"`. sizes starts with "auto", so that a browser that can (a lazy picture's
// layout is known before it is fetched) picks the copy for the width the page shows it at.
// srcset lists the copies in `format` and the picture itself at its
// own width; with no copy (a picture narrower than every width) it is left out, as is
// sizes. width and height are the picture's, upright; unknown (0) they are left out.
std::string ResponsiveImageAttributes(std::string_view pictureName, int width, int height,
                                      const std::vector<int>& widths,
                                      PictureFormat format = PictureFormat::WebP);

// A <picture> element around such an <img>: a <source> with the AVIF copies first, so that
// a browser that reads AVIF takes them, then the <img> with the WebP copies. alt is put in
// as given (already HTML).
std::string ResponsivePictureElement(std::string_view pictureName, int width, int height,
                                     const std::vector<int>& widths, std::string_view alt);

}  // namespace lark
