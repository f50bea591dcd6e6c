// The one writer of picture tags: the classic tags as the image dialog and the picker
// always wrote them, the responsive tag (srcset of the narrower copies, sizes, the
// shown size, lazy loading, alt always), the Markdown form, the names of the copies and
// the widths option; and the addresses of the pictures an entry's text shows.
#include <gtest/gtest.h>

#include "editors/picture_refs.h"
#include "editors/picture_tag.h"
#include "store/blog_options_rec.h"
#include "store/option_defs.h"

namespace lark {
namespace {

PictureTagInput Stored(std::string name, int ownWidth, int ownHeight, std::string alt = "A view") {
  PictureTagInput in;
  in.source = PictureTagSource::Stored;
  in.name = std::move(name);
  in.alt = std::move(alt);
  in.ownWidth = ownWidth;
  in.ownHeight = ownHeight;
  return in;
}

TEST(ResizedPictureName, NameWidthAndFormat) {
  const struct {
    const char* name;
    int width;
    const char* format;
    const char* expected;
  } cases[] = {
      {"sunset.jpg", 480, "webp", "sunset-480w.webp"},
      {"sunset.jpg", 1600, "avif", "sunset-1600w.avif"},
      {"my.holiday.PNG", 960, "webp", "my.holiday-960w.webp"},
      {"noextension", 480, "webp", "noextension-480w.webp"},
      {".hidden", 480, "webp", ".hidden-480w.webp"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResizedPictureName(c.name, c.width, c.format), c.expected) << c.name;
}

TEST(HasResizedCopies, PhotographsAndDrawingsButNotGifs) {
  for (const char* name : {"a.jpg", "a.JPEG", "a.png", "a.webp", "a.tif", "a.TIFF", "a.heic", "a.avif"})
    EXPECT_TRUE(HasResizedCopies(name)) << name;
  for (const char* name : {"a.gif", "a.bmp", "a.svg", "jpg", ".png", "a.jpg.txt"})
    EXPECT_FALSE(HasResizedCopies(name)) << name;
}

TEST(TagCopyWidths, PositiveWholeNumbersInRisingOrderOnce) {
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"480,960,1600", {480, 960, 1600}},
      {" 1600 , 480,960 ", {480, 960, 1600}},
      {"960,480,960", {480, 960}},
      {"0,-5,abc,12px,,700", {700}},
      {"15,16,16383,16384", {16, 16383}},
      {"", {}},
  };
  for (const auto& [text, widths] : cases) EXPECT_EQ(TagCopyWidths(text), widths) << text;
}

TEST(PictureTagText, ClassicTagsWithResponsivePicturesOff) {
  PictureTagInput typed;
  typed.source = PictureTagSource::Typed;
  typed.name = "  cat.jpg ";
  typed.alt = " A cat ";
  typed.align = 2;
  typed.hSpace = -5;
  PictureTagInput stored = Stored("cat.jpg", 640, 480, "A cat");
  stored.align = 1;
  PictureTagInput typedSize = stored;
  typedSize.height = 100;
  PictureTagInput noAlt = Stored("cat.jpg", -1, -1, "");
  const struct {
    PictureTagInput in;
    bool markdown;
    const char* expected;
  } cases[] = {
      {typed, false, "<IMG SRC=\"cat.jpg\" ALT=\"A cat\" ALIGN=\"RIGHT\" HSPACE=\"-5\">XY"},
      {stored, false, "<IMG SRC=\"cat.jpg\" ALT=\"A cat\" ALIGN=LEFT HEIGHT=480 WIDTH=640>XY"},
      {typedSize, false, "<IMG SRC=\"cat.jpg\" ALT=\"A cat\" ALIGN=LEFT HEIGHT=100 WIDTH=640>XY"},
      {noAlt, false, "<IMG SRC=\"cat.jpg\">XY"},
      {typed, true, "![A cat](cat.jpg)XY"},
      {stored, true, "![A cat](cat.jpg)XY"},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureTagText(c.in, {}, c.markdown, "XY"), c.expected) << c.expected;
}

TEST(PictureTagText, ResponsiveTags) {
  const ResponsiveTagSettings on{true, {480, 960, 1600}};
  PictureTagInput typedWidth = Stored("wide.jpg", 4000, 3000);
  typedWidth.width = 800;
  PictureTagInput aligned = Stored("cat.jpg", 640, 480, "A \"cat\"");
  aligned.align = 2;
  aligned.vSpace = 4;
  PictureTagInput typed;
  typed.source = PictureTagSource::Typed;
  typed.name = " https://example.org/a.png ";
  typed.alt = " Far ";
  const struct {
    PictureTagInput in;
    bool markdown;
    const char* expected;
  } cases[] = {
      // A photograph wider than every width: all three copies, then itself.
      {Stored("sunset.jpg", 4000, 3000), false,
       "<img src=\"sunset.jpg\" srcset=\"sunset-480w.webp 480w, sunset-960w.webp 960w, "
       "sunset-1600w.webp 1600w, sunset.jpg 4000w\" sizes=\"(max-width: 4000px) 100vw, 4000px\" "
       "width=\"4000\" height=\"3000\" alt=\"A view\" loading=\"lazy\" decoding=\"async\">XY"},
      // Only the narrower copies exist; as wide as a width is not narrower.
      {Stored("mid.png", 960, 600), false,
       "<img src=\"mid.png\" srcset=\"mid-480w.webp 480w, mid.png 960w\" "
       "sizes=\"(max-width: 960px) 100vw, 960px\" width=\"960\" height=\"600\" alt=\"A view\" "
       "loading=\"lazy\" decoding=\"async\">XY"},
      // Narrower than every width: no copies to choose from.
      {Stored("icon.gif", 300, 200, ""), false,
       "<img src=\"icon.gif\" width=\"300\" height=\"200\" alt=\"\" loading=\"lazy\" decoding=\"async\">XY"},
      // A GIF keeps its animation: no copies are made of it, so none are listed.
      {Stored("moving.GIF", 2000, 1000, ""), false,
       "<img src=\"moving.GIF\" width=\"2000\" height=\"1000\" alt=\"\" loading=\"lazy\" decoding=\"async\">XY"},
      {Stored("scan.TIFF", 1000, 500, ""), false,
       "<img src=\"scan.TIFF\" srcset=\"scan-480w.webp 480w, scan-960w.webp 960w, scan.TIFF 1000w\" "
       "sizes=\"(max-width: 1000px) 100vw, 1000px\" width=\"1000\" height=\"500\" alt=\"\" "
       "loading=\"lazy\" decoding=\"async\">XY"},
      // A width typed: the height kept in proportion, sizes at the shown width.
      {typedWidth, false,
       "<img src=\"wide.jpg\" srcset=\"wide-480w.webp 480w, wide-960w.webp 960w, wide-1600w.webp 1600w, "
       "wide.jpg 4000w\" sizes=\"(max-width: 800px) 100vw, 800px\" width=\"800\" height=\"600\" "
       "alt=\"A view\" loading=\"lazy\" decoding=\"async\">XY"},
      // The Markdown blog gets the HTML tag, since Markdown cannot say srcset.
      {Stored("icon.gif", 300, 200, "x"), true,
       "<img src=\"icon.gif\" width=\"300\" height=\"200\" alt=\"x\" loading=\"lazy\" decoding=\"async\">XY"},
      // Quotes in the alt text and blanks in the name cannot end the attribute or the entry.
      {Stored("my photo.jpg", 1000, 500), false,
       "<img src=\"my%20photo.jpg\" srcset=\"my%20photo-480w.webp 480w, my%20photo-960w.webp 960w, "
       "my%20photo.jpg 1000w\" sizes=\"(max-width: 1000px) 100vw, 1000px\" width=\"1000\" "
       "height=\"500\" alt=\"A view\" loading=\"lazy\" decoding=\"async\">XY"},
      {aligned, false,
       "<img src=\"cat.jpg\" srcset=\"cat-480w.webp 480w, cat.jpg 640w\" sizes=\"(max-width: 640px) "
       "100vw, 640px\" width=\"640\" height=\"480\" alt=\"A &quot;cat&quot;\" align=\"right\" "
       "vspace=\"4\" loading=\"lazy\" decoding=\"async\">XY"},
      // Not a blog picture: no size to tell, nothing to list.
      {typed, false,
       "<img src=\"https://example.org/a.png\" alt=\"Far\" loading=\"lazy\" decoding=\"async\">XY"},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureTagText(c.in, on, c.markdown, "XY"), c.expected) << c.expected;
}

TEST(ResponsiveTagSettingsOf, ReadsTheBlogsOptionsByKey) {
  BlogOptionsRec options;
  const OptionDef* on = FindOptionDef(801);
  const OptionDef* widths = FindOptionDef(802);
  if (!on || !widths) {
    // A blog file that knows neither option: off, with the widths the copies default to.
    const ResponsiveTagSettings r = ResponsiveTagSettingsOf(options);
    EXPECT_FALSE(r.on);
    EXPECT_EQ(r.widths, (std::vector<int>{480, 960, 1600}));
    return;
  }
  ASSERT_TRUE(SetOptionFromText(options, *on, "1"));
  ASSERT_TRUE(SetOptionFromText(options, *widths, "320,1200"));
  ResponsiveTagSettings r = ResponsiveTagSettingsOf(options);
  EXPECT_TRUE(r.on);
  EXPECT_EQ(r.widths, (std::vector<int>{320, 1200}));
  ASSERT_TRUE(SetOptionFromText(options, *on, "0"));
  EXPECT_FALSE(ResponsiveTagSettingsOf(options).on);
}

TEST(PictureRefsIn, ImgSourcesAndMarkdownImagesOnceInOrder) {
  const std::string text =
      "<p>Look: <IMG SRC=\"cat.jpg\" ALT=\"x\"> and <img alt='y' src='my%20dog.png'>\r\n"
      "![Sea](sea.webp \"title\") <img src=bare.gif> <imgs src=\"no.jpg\"> <img data-src=\"no2.jpg\">\r\n"
      "again <img src=\"CAT.JPG\"> ![far](https://example.org/far.jpg) ![](<with space.jpg>)";
  const std::vector<PictureRef> refs = PictureRefsIn(text);
  std::vector<std::string> names;
  for (const PictureRef& r : refs) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"cat.jpg", "my dog.png", "sea.webp", "bare.gif",
                                             "https://example.org/far.jpg", "with space.jpg"}));
  for (const PictureRef& r : refs)
    EXPECT_EQ(r.plainName, r.name.find(':') == std::string::npos) << r.name;
  // Each place points at the address as written.
  EXPECT_EQ(text.substr(refs[0].offset, refs[0].length), "cat.jpg");
  EXPECT_EQ(text.substr(refs[1].offset, refs[1].length), "my%20dog.png");
  EXPECT_EQ(text.substr(refs[2].offset, refs[2].length), "sea.webp");
}

TEST(PictureRefsIn, UnfinishedTagsAndMarksFindNothing) {
  for (const char* text : {"<img src=\"never-closed.jpg", "![alt](", "![alt", "<img src=", "src=\"a.jpg\""})
    EXPECT_TRUE(PictureRefsIn(text).empty()) << text;
}

}  // namespace
}  // namespace lark
