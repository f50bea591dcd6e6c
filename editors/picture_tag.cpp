/*
 * Writes the text that puts a picture into an entry, in one of three forms.
 * ResponsiveTagSettingsOf reads the switch and the copy widths from the blog's options;
 * PictureTagText takes them and chooses the responsive tag, the classic tag or a Markdown image.
 * The responsive tag names its narrower copies through ResizedPictureName, so it relies on files
 * of those names being there. Input marked Typed has its name and alternative text trimmed in each
 * form, and the selection follows the picture.
 */
#include "editors/picture_tag.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/text.h"
#include "editors/markdown_insert.h"
#include "store/blog_options_rec.h"
#include "store/option_defs.h"

namespace lark {

namespace {

constexpr int kResponsivePicturesKey = 801;
constexpr int kPictureWidthsKey = 802;
constexpr std::string_view kDefaultWidths = "480,960,1600";
// WebP stores at most 16383 pixels a side; narrower than 16 no copy is worth making.
constexpr int kSmallestCopyWidth = 16;
constexpr int kLargestCopyWidth = 16383;
// The format of the copies the tag lists: every browser of today decodes WebP, while
// an img lists one kind only (a browser that cannot decode a listed copy shows nothing).
constexpr std::string_view kListedFormat = "webp";

// Zero or a number outside the table gives an empty word, and the callers then leave the attribute
// out.
std::string_view AlignWordOf(int align) {
  static constexpr std::string_view words[] = {"", "LEFT", "RIGHT", "TOP", "MIDDLE", "BOTTOM"};
  return align >= 1 && align <= 5 ? words[align] : std::string_view();
}

// Begins with a space so that attributes can simply be strung together. The value is not escaped
// here.
std::string Quoted(std::string_view name, std::string_view value) {
  std::string r = " ";
  r.append(name).append("=\"").append(value).append("\"");
  return r;
}

std::string Unquoted(std::string_view name, std::string_view value) {
  std::string r = " ";
  r.append(name).append("=").append(value);
  return r;
}

// The classic tags, as the two callers always wrote them.
std::string ClassicTag(const PictureTagInput& in, std::string_view selection) {
  const bool typed = in.source == PictureTagSource::Typed;
  const std::string name = typed ? Trim(in.name) : in.name;
  const std::string alt = typed ? Trim(in.alt) : in.alt;
  std::string tag = "<IMG" + Quoted("SRC", name);
  if (!alt.empty()) tag += Quoted("ALT", alt);
  if (std::string_view word = AlignWordOf(in.align); !word.empty())
    tag += typed ? Quoted("ALIGN", word) : Unquoted("ALIGN", word);
  if (!typed) {
    // A size typed wins; else the stored one, when it is known.
    const int height = in.height > 0 ? in.height : in.ownHeight;
    const int width = in.width > 0 ? in.width : in.ownWidth;
    if (height > 0) tag += Unquoted("HEIGHT", std::to_string(height));
    if (width > 0) tag += Unquoted("WIDTH", std::to_string(width));
  }
  if (in.hSpace != 0) tag += Quoted("HSPACE", std::to_string(in.hSpace));
  if (in.vSpace != 0) tag += Quoted("VSPACE", std::to_string(in.vSpace));
  return tag + ">" + std::string(selection);
}

// A name as an address inside an attribute and a srcset: the characters that would end
// the attribute or split a srcset entry are escaped, the rest is left as stored.
std::string AddressOf(std::string_view name) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string r;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // The '%' is escaped too, so that decoding gives the stored name back: "50%, new.png" becomes
    // "50%25%2C%20new.png". Names must therefore arrive unescaped. The unsigned copy matters, as a
    // signed char of a UTF-8 sequence would compare below the space.
    if (u <= ' ' || c == '"' || c == ',' || c == '%' || c == '<' || c == '>' || u == 0x7F) {
      r += '%';
      r += hex[u >> 4];
      r += hex[u & 15];
    } else {
      r += c;
    }
  }
  return r;
}

// The result stands between double quotes, so only that character could end it early; an entity
// already in the text stays as written.
std::string AttributeText(std::string_view text) {
  std::string r;
  for (char c : text) {
    if (c == '"')
      r += "&quot;";
    else
      r += c;
  }
  return r;
}

// Adding half the divisor rounds to the nearest whole: 300 * 602 / 800 is 225.75 and gives 226.
// The wide type keeps the product from overflowing an int.
long long Scaled(long long value, long long to, long long from) {
  return from > 0 ? (value * to + from / 2) / from : 0;
}

std::string ResponsiveTag(const PictureTagInput& in, const ResponsiveTagSettings& responsive,
                          std::string_view selection) {
  const bool typed = in.source == PictureTagSource::Typed;
  const std::string name = typed ? Trim(in.name) : in.name;
  const std::string alt = typed ? Trim(in.alt) : in.alt;
  const std::string address = AddressOf(name);
  // Both own sides are needed for keeping the proportion and for the srcset. Without them, a
  // single typed side gives no size attributes at all, since those are written only as a pair.
  const bool ownKnown = in.ownWidth > 0 && in.ownHeight > 0;

  // The shown size: what was typed, the other side kept in proportion; else the own one.
  long long width = in.width > 0 ? in.width : 0;
  long long height = in.height > 0 ? in.height : 0;
  if (ownKnown) {
    if (width == 0 && height == 0) {
      width = in.ownWidth;
      height = in.ownHeight;
    } else if (height == 0) {
      // For a picture of 800 by 600, a typed width of 400 gives a height of 300. The lower bound
      // of 1 keeps a very flat picture from rounding to 0, which would drop both size attributes.
      height = std::max(1LL, Scaled(width, in.ownHeight, in.ownWidth));
    } else if (width == 0) {
      width = std::max(1LL, Scaled(height, in.ownWidth, in.ownHeight));
    }
  }

  std::string tag = "<img" + Quoted("src", address);
  if (ownKnown && HasResizedCopies(name)) {
    std::string srcset;
    for (int w : responsive.widths) {
      // With widths 480, 960 and 1600 and a picture 1600 wide, the copies of 480 and 960 are
      // listed.
      if (w >= in.ownWidth) continue;  // only narrower copies are made
      srcset += AddressOf(ResizedPictureName(name, w, kListedFormat)) + " " + std::to_string(w) + "w, ";
    }
    // Empty when the picture is no wider than the narrowest width; the plain src then does alone.
    // Otherwise the picture itself closes the list as its widest entry, and as each copy ends in a
    // comma, none is left over.
    if (!srcset.empty()) {
      srcset += address + " " + std::to_string(in.ownWidth) + "w";
      const long long shown = width > 0 ? width : in.ownWidth;
      const std::string px = std::to_string(shown) + "px";
      tag += Quoted("srcset", srcset);
      // Tells the browser the shown width before layout, so it can choose an entry: the full
      // window while that is at most the shown width, else the shown width itself.
      tag += Quoted("sizes", "(max-width: " + px + ") 100vw, " + px);
    }
  }
  if (width > 0 && height > 0) {
    tag += Quoted("width", std::to_string(width));
    tag += Quoted("height", std::to_string(height));
  }
  tag += Quoted("alt", AttributeText(alt));
  if (std::string_view word = AlignWordOf(in.align); !word.empty())
    tag += Quoted("align", AsciiLower(std::string(word)));
  if (in.hSpace != 0) tag += Quoted("hspace", std::to_string(in.hSpace));
  if (in.vSpace != 0) tag += Quoted("vspace", std::to_string(in.vSpace));
  tag += Quoted("loading", "lazy") + Quoted("decoding", "async");
  return tag + ">" + std::string(selection);
}

}  // namespace

// "cat.jpg" at 480 in webp gives "cat-480w.webp". Whatever makes the copies must use the same
// pattern, or the srcset points at files that do not exist.
std::string ResizedPictureName(std::string_view pictureName, int width, std::string_view format) {
  std::string_view stem = pictureName;
  // A leading dot starts a name rather than an extension (".hidden" has none).
  if (std::size_t dot = stem.rfind('.'); dot != std::string_view::npos && dot > 0)
    stem = stem.substr(0, dot);
  std::string r(stem);
  r.append("-").append(std::to_string(width)).append("w.").append(format);
  return r;
}

// Goes by the extension alone, in any letter case. Other kinds, such as gif, and names without an
// extension get no srcset.
bool HasResizedCopies(std::string_view pictureName) {
  const std::size_t dot = pictureName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string ext = AsciiLower(std::string(pictureName.substr(dot + 1)));
  for (std::string_view known : {"jpg", "jpeg", "png", "webp", "tif", "tiff", "heic", "avif"})
    if (ext == known) return true;
  return false;
}

// Unusable parts are dropped one by one without failing the list: "960, 480, 480px, 8" gives 480
// and 960, since "480px" is not read to its end and 8 is below the smallest width.
std::vector<int> TagCopyWidths(std::string_view text) {
  std::vector<int> widths;
  std::size_t i = 0;
  while (i < text.size()) {
    // Without a further comma, find returns the largest size_t, so the minimum is the end of the
    // text.
    const std::size_t end = std::min(text.find(',', i), text.size());
    const std::string_view part = TrimView(text.substr(i, end - i));
    int value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (!part.empty() && ec == std::errc() && ptr == part.data() + part.size() &&
        value >= kSmallestCopyWidth && value <= kLargestCopyWidth)
      widths.push_back(value);
    i = end + 1;
  }
  // Sorted first, because std::unique removes only neighbouring duplicates; the srcset also lists
  // its copies in this order.
  std::sort(widths.begin(), widths.end());
  widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
  return widths;
}

ResponsiveTagSettings ResponsiveTagSettingsOf(const BlogOptionsRec& options) {
  ResponsiveTagSettings r;
  if (const OptionDef* on = FindOptionDef(kResponsivePicturesKey))
    r.on = Trim(OptionValueText(options, *on)) == "1";
  const OptionDef* widths = FindOptionDef(kPictureWidthsKey);
  // The built-in widths stand in only when the option has no definition. A defined option whose
  // text holds no usable width gives an empty list, and so tags without a srcset.
  r.widths = TagCopyWidths(widths ? OptionValueText(options, *widths) : std::string(kDefaultWidths));
  return r;
}

std::string PictureTagText(const PictureTagInput& in, const ResponsiveTagSettings& responsive,
                           bool markdown, std::string_view selection) {
  // Comes before the Markdown test, so with the setting on a Markdown entry gets the HTML tag too.
  // The Markdown form below carries neither size, alignment nor spacing.
  if (responsive.on) return ResponsiveTag(in, responsive, selection);
  if (!markdown) return ClassicTag(in, selection);
  const bool typed = in.source == PictureTagSource::Typed;
  return MarkdownImage(typed ? Trim(in.name) : in.name, typed ? Trim(in.alt) : in.alt, selection);
}

}  // namespace lark
