// Font descriptions: what each part of "name,charset,colour,size,style" does to a font
// and how a font is written back.
#include <gtest/gtest.h>

#include <QFont>
#include <QWidget>

#include "widgets/font_description.h"

namespace lark::desk {
namespace {

DisplayFont Designed() {
  DisplayFont f;
  f.font = QFont("DejaVu Sans", 9);
  f.charset = 1;
  f.color = DisplayFont::kWindowTextColor;
  return f;
}

struct FontCase {
  const char* description;
  const char* family;
  int charset;
  qint64 color;
  int size;
  bool bold, italic, underline, strike;
};

TEST(FontDescription, AppliesOnlyThePartsItCanRead) {
  const FontCase cases[] = {
      // Name and size only; the empty parts leave the rest.
      {"Arial,,,12,", "Arial", 1, DisplayFont::kWindowTextColor, 12, false, false, false, false},
      // A bare name without commas changes nothing.
      {"Arial", "DejaVu Sans", 1, DisplayFont::kWindowTextColor, 9, false, false, false, false},
      // An unreadable colour keeps the colour; the other parts still apply.
      {"Arial,0,red,14,3", "Arial", 0, DisplayFont::kWindowTextColor, 14, true, true, false, false},
      {",,,,", "DejaVu Sans", 1, DisplayFont::kWindowTextColor, 9, false, false, false, false},
      {"Tahoma,0,-16777208,9,1", "Tahoma", 0, -16777208, 9, true, false, false, false},
      {" Courier New , 2 , 255 , 11 , 12 ", "Courier New", 2, 255, 11, false, false, true, true},
      // Stops at the first part without a comma after it: only name and charset.
      {"Arial,0,255", "Arial", 0, DisplayFont::kWindowTextColor, 9, false, false, false, false},
      // A size of nothing or a word leaves the size.
      {"Arial,,,big,", "Arial", 1, DisplayFont::kWindowTextColor, 9, false, false, false, false},
      {"Arial,,,,15", "Arial", 1, DisplayFont::kWindowTextColor, 9, true, true, true, true},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.description);
    DisplayFont f = Designed();
    FontDescription::Parse(c.description).applyTo(f);
    EXPECT_EQ(f.font.family(), c.family);
    EXPECT_EQ(f.charset, c.charset);
    EXPECT_EQ(f.color, c.color);
    EXPECT_EQ(f.font.pointSize(), c.size);
    EXPECT_EQ(f.font.bold(), c.bold);
    EXPECT_EQ(f.font.italic(), c.italic);
    EXPECT_EQ(f.font.underline(), c.underline);
    EXPECT_EQ(f.font.strikeOut(), c.strike);
  }
}

TEST(FontDescription, IsWrittenAsFiveDecimalPartsAndReadsBackTheSame) {
  DisplayFont f = Designed();
  f.font.setFamily("Tahoma");
  f.font.setPointSize(9);
  f.font.setBold(true);
  f.charset = 0;
  EXPECT_EQ(FontDescription::Of(f).text(), "Tahoma,0,-16777208,9,1");

  f.font.setItalic(true);
  f.font.setStrikeOut(true);
  f.color = 0x0000FF;  // red in the stored numbering
  const QString text = FontDescription::Of(f).text();
  EXPECT_EQ(text, "Tahoma,0,255,9,11");
  DisplayFont back = Designed();
  FontDescription::Parse(text).applyTo(back);
  EXPECT_EQ(FontDescription::Of(back).text(), text);
}

TEST(FontDescription, AnyStoredTextGoesBackByteForByte) {
  for (const char* text : {",,,,", "", "Arial", "Arial,0,255", " Courier New , 2 , 255 , 11 , 12 ",
                           "Arial,,,big,", "a,b,c,d,e,f,g", "Tahoma,0,-16777208,9,1", ",,,,,"}) {
    EXPECT_EQ(FontDescription::Parse(text).text(), text);
  }
  EXPECT_EQ(FontDescription().text(), ",,,,");
  // Extra commas belong to the style, which then cannot be read.
  DisplayFont f = Designed();
  FontDescription::Parse("Arial,0,255,12,1,2").applyTo(f);
  EXPECT_EQ(f.font.pointSize(), 12);
  EXPECT_FALSE(f.font.bold());
  EXPECT_TRUE(FontDescription::Parse("ARIAL,,,12,").sameAs(FontDescription::Parse("arial,,,12,")));
  EXPECT_FALSE(FontDescription::Parse("Arial,,,12,").sameAs(FontDescription::Parse("Arial,,,13,")));
}

TEST(FontDescription, StoredColoursMapToTheirColours) {
  QPalette palette;
  EXPECT_EQ(ColorFromNumber(0x0000FF, palette), QColor(255, 0, 0));
  EXPECT_EQ(ColorFromNumber(0xFF8000, palette), QColor(0, 128, 255));
  EXPECT_EQ(ColorFromNumber(DisplayFont::kWindowTextColor, palette),
            palette.color(QPalette::WindowText));
  EXPECT_EQ(NumberFromColor(QColor(0, 128, 255)), 0xFF8000);
}

TEST(FontDescription, ApplyingGivesTheWidgetFontAndTextColour) {
  QWidget w;
  DisplayFont f = Designed();
  FontDescription::Parse("Arial,0,255,13,2").applyTo(f);
  ApplyDisplayFont(&w, f);
  EXPECT_EQ(w.font().family(), "Arial");
  EXPECT_EQ(w.font().pointSize(), 13);
  EXPECT_TRUE(w.font().italic());
  EXPECT_EQ(w.palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(w.palette().color(QPalette::Text), QColor(255, 0, 0));
}

}  // namespace
}  // namespace lark::desk
