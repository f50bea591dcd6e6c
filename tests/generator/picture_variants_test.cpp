// The names of the pictures' copies, the widths option, and the tags that place them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/picture_variants.h"

namespace lark {
namespace {

// The width goes between the picture's name and the new extension, and the format alone picks that
// extension. Only the last dot ends the name, so Holiday.Photo.PNG gives Holiday.Photo-960w.webp,
// while a dot in first place belongs to the name, as in .hidden.
TEST(PictureVariants, CopyNamesComeFromThePicturesNameAndTheWidth) {
  struct Case {
    std::string picture;
    int width;
    PictureFormat format;
    std::string name;
  };
  for (const Case& c : std::vector<Case>{
           {"sunset.jpg", 480, PictureFormat::WebP, "sunset-480w.webp"},
           {"sunset.jpg", 1600, PictureFormat::Avif, "sunset-1600w.avif"},
           {"Holiday.Photo.PNG", 960, PictureFormat::WebP, "Holiday.Photo-960w.webp"},
           {"noextension", 480, PictureFormat::Avif, "noextension-480w.avif"},
           {".hidden", 480, PictureFormat::WebP, ".hidden-480w.webp"},
       })
    EXPECT_EQ(PictureVariantName(c.picture, c.width, c.format), c.name) << c.picture;
}

// Widths from 16 to 16383 are valid, both ends included. Blanks around a piece are dropped, a
// repeated width counts once, and an empty piece is skipped without being refused. A piece must be
// a number as a whole, so 480px is refused and not read as 480.
TEST(PictureVariants, TheWidthsOptionGivesSortedWidthsAndNamesWhatIsNone) {
  struct Case {
    std::string option;
    std::vector<int> widths;
    std::vector<std::string> refused;
  };
  for (const Case& c : std::vector<Case>{
           {"480,960,1600", {480, 960, 1600}, {}},
           {" 1600 , 480,480,960 ", {480, 960, 1600}, {}},
           {"", {}, {}},
           {",,", {}, {}},
           {"15,16,16383,16384", {16, 16383}, {"15", "16384"}},
           {"480px, -5, 7e2, 300", {300}, {"480px", "-5", "7e2"}},
       }) {
    const PictureWidths parsed = ParsePictureWidths(c.option);
    EXPECT_EQ(parsed.widths, c.widths) << c.option;
    EXPECT_EQ(parsed.refused, c.refused) << c.option;
  }
}

// The comparison is strict: a picture 960 wide gets no 960 copy, which would be no smaller than
// the picture itself, and keeps only 480.
TEST(PictureVariants, APictureHasCopiesOnlyBelowItsOwnWidth) {
  const std::vector<int> widths{480, 960, 1600};
  EXPECT_EQ(CopyWidthsFor(4000, widths), widths);
  EXPECT_EQ(CopyWidthsFor(960, widths), std::vector<int>{480});
  EXPECT_EQ(CopyWidthsFor(480, widths), std::vector<int>{});
}

// The last extension decides, in upper or lower case, and it needs a name before it: jpg, .png and
// a.jpg.zip all fail.
TEST(PictureVariants, OnlyPhotographsAndDrawingsAreResized) {
  for (const char* yes : {"a.jpg", "b.JPEG", "c.png", "d.webp", "e.tif", "f.heic", "g.AVIF"})
    EXPECT_TRUE(IsResizablePictureName(yes)) << yes;
  for (const char* no : {"anim.gif", "logo.svg", "notes.txt", "jpg", ".png", "a.jpg.zip"})
    EXPECT_FALSE(IsResizablePictureName(no)) << no;
}

TEST(PictureVariants, TheTagNamesTheCopiesTheSizeAndLazyLoading) {
  // The picture itself closes the srcset at its own width, so the full size stays on offer beside
  // the copies.
  EXPECT_EQ(ResponsiveImageAttributes("sunset.jpg", 2000, 1500, {480, 960, 1600}),
            " srcset=\"sunset-480w.webp 480w, sunset-960w.webp 960w, sunset-1600w.webp 1600w, "
            "sunset.jpg 2000w\" sizes=\"auto, (max-width: 2000px) 100vw, 2000px\" width=\"2000\" "
            "height=\"1500\" loading=\"lazy\" decoding=\"async\"");
  // Narrower than every width: no copies to offer.
  EXPECT_EQ(ResponsiveImageAttributes("tiny.png", 300, 200, {480}),
            " width=\"300\" height=\"200\" loading=\"lazy\" decoding=\"async\"");
  // Size unknown.
  EXPECT_EQ(ResponsiveImageAttributes("x.jpg", 0, 0, {480}), " loading=\"lazy\" decoding=\"async\"");
  // A browser takes the first source it can show, so AVIF stands in the source and WebP in the img
  // that other browsers fall back to.
  EXPECT_EQ(ResponsivePictureElement("p.jpg", 1000, 500, {480}, "A lake"),
            "<picture><source type=\"image/avif\" srcset=\"p-480w.avif 480w, p.jpg 1000w\" "
            "sizes=\"auto, (max-width: 1000px) 100vw, 1000px\"><img src=\"p.jpg\" alt=\"A lake\" "
            "srcset=\"p-480w.webp 480w, p.jpg 1000w\" sizes=\"auto, (max-width: 1000px) 100vw, "
            "1000px\" width=\"1000\" height=\"500\" loading=\"lazy\" decoding=\"async\"></picture>");
}

}  // namespace
}  // namespace lark
