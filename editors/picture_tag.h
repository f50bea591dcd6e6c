// The one place that writes the tag of a picture put into an entry: by the image
// dialog (a name typed), by the picture picker and by a picture dropped onto the text.
//
// With responsive pictures off the tag is the classic upper-case IMG of each caller,
// byte for byte as it always was. With them on it is a lower-case img that lets the
// browser choose among the resized WebP copies the generator makes beside the picture
// (srcset and sizes), keeps the page from jumping while it loads (width and height),
// loads late and decodes off the page's thread, and always carries alt (empty marks a
// picture as decoration). Markdown has no syntax for those attributes, so a Markdown
// blog gets the same HTML tag then (Markdown passes HTML through).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lark {

struct BlogOptionsRec;

// The name of a resized copy: "sunset.jpg", 480, "webp" gives "sunset-480w.webp".
std::string ResizedPictureName(std::string_view pictureName, int width, std::string_view format);

// Whether the generator makes copies of a picture of this name: photographs and
// drawings by their extension (JPEG, PNG, WebP, TIFF, HEIC, AVIF; letter case ignored).
// GIF keeps its animation and gets none, nor does any other file.
bool HasResizedCopies(std::string_view pictureName);

// The widths of the copies from their option's text ("480,960,1600"): the whole numbers
// in it that a copy can be wide (16 to 16383 pixels), in rising order, each once;
// anything else is passed over.
std::vector<int> TagCopyWidths(std::string_view text);

struct ResponsiveTagSettings {
  bool on = false;
  std::vector<int> widths;
};
// The blog's choice, read from its options by key ("Responsive Pictures", "Picture
// Widths"); off with the default widths where a blog file knows neither.
ResponsiveTagSettings ResponsiveTagSettingsOf(const BlogOptionsRec& options);

enum class PictureTagSource {
  Typed,   // the image dialog: name and alt trimmed, ALIGN quoted, no size
  Stored,  // a blog picture (picker, drop): as stored, ALIGN unquoted, with its size
};

struct PictureTagInput {
  PictureTagSource source = PictureTagSource::Stored;
  std::string name;
  std::string alt;
  int align = 0;                // 0 none, 1..5 LEFT, RIGHT, TOP, MIDDLE, BOTTOM
  int height = -1, width = -1;  // typed by the person; not above 0: not typed
  int hSpace = 0, vSpace = 0;
  // The picture's own size in pixels; not above 0 when unknown (a name that is not a
  // blog picture, a picture that could not be measured).
  int ownWidth = -1, ownHeight = -1;
};

// The text that goes in place of the selection: the tag, then the selection.
std::string PictureTagText(const PictureTagInput& in, const ResponsiveTagSettings& responsive,
                           bool markdown, std::string_view selection);

// The question before a picture goes in without an alternative text; Yes inserts it so.
inline constexpr std::string_view kNoAltTextQuestion =
    "The picture has no Alt Text: readers who cannot see it, and search engines, will "
    "learn nothing about it.\n\nInsert the picture without Alt Text?";

}  // namespace lark
