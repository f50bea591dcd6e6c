// The settings file's text: what a line means when read, and that what is written
// reads back as the same keys and values.
#include "base/ini_text.h"

#include <gtest/gtest.h>

namespace lark {
namespace {

// Expected keys have the form section, slash, key. A key outside any section stands without a
// slash.
struct ReadCase {
  const char* what;
  std::string text;
  IniValues expected;
};

TEST(IniText, ReadsSectionsKeysAndPlainValues) {
  // Some rules are easy to miss in the table. Escapes are decoded inside quotes, while the
  // unquoted @Variant line keeps its backslashes. A hexadecimal escape names a character and comes
  // back as UTF-8, so \x263a gives the three bytes E2 98 BA. An empty section header leads back to
  // keys without a section.
  const ReadCase cases[] = {
      {"as written", "[Form]\nTop=20\nLeft=30\n\n[Options]\noptionFontForm=Arial,0,255,11,1\n",
       {{"Form/Top", "20"}, {"Form/Left", "30"}, {"Options/optionFontForm", "Arial,0,255,11,1"}}},
      {"CR LF, lone CR, a byte-order mark, blanks around everything",
       "\xEF\xBB\xBF[ Form ]\r\n  Top = 5 \r\tLeft\t=\t6\n",
       {{"Form/Top", "5"}, {"Form/Left", "6"}}},
      {"comments, lines without '=', nothing before '=', the first of two equal keys",
       "; note\n# note\n[Form]\nstray line\n=7\nTop=1\nTop=2\n", {{"Form/Top", "1"}}},
      {"keys before any section, and after an empty one", "a=1\n[S]\nb=2\n[]\nc=3\n",
       {{"a", "1"}, {"S/b", "2"}, {"c", "3"}}},
      {"a section line without its bracket", "[Form\nTop=3\n", {{"Form/Top", "3"}}},
      // What Qt's format wrote for such values: quotes, escapes, a doubled "@".
      {"quoted values and their escapes",
       "[O]\nf=\"DejaVu Sans,1,-16777208,9,0\"\ng=\"Tab\\there \\\"q\\\" back\\\\slash\"\n"
       "h=\" lead \"\nk=\"\\x1\\x263a!\"\nm=\"unclosed\n",
       {{"O/f", "DejaVu Sans,1,-16777208,9,0"},
        {"O/g", "Tab\there \"q\" back\\slash"},
        {"O/h", " lead "},
        {"O/k", "\x01\xE2\x98\xBA!"},
        {"O/m", "unclosed"}}},
      {"@@ stands for one @", "[O]\na=@@at\nb=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n",
       {{"O/a", "@at"}, {"O/b", "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)"}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseIniText(c.text), c.expected);
  }
}

TEST(IniText, WhatIsWrittenReadsBackTheSame) {
  // Most of these values would be misread if written bare: outer blanks, quotes, a leading "@",
  // line breaks. The one with control characters needs its length of 24, as the zero byte inside
  // would otherwise end it.
  const IniValues values = {
      {"bare", "outside any section"},
      {"Form/Top", "20"},
      {"Options/optionFontForm", "Noto Sans CJK \xE6\x96\x87,1,-16777208,9,0"},
      {"Options/blanks", "  around  "},
      {"Options/quotes", "\"quoted\" and back\\slash"},
      {"Options/at", "@Variant(x)"},
      {"Options/doubled", "@@"},
      {"Options/controls", std::string("line\nbreak\rtab\tnul\0bell\x07", 24)},
      {"Options/empty", ""},
      {"Deep/Section/Key", "x"},
  };
  const std::string text = FormatIniText(values);
  EXPECT_EQ(ParseIniText(text), values) << text;
  // Formatting what was read gives the same text again, so loading and saving repeatedly does not
  // change the file.
  EXPECT_EQ(FormatIniText(ParseIniText(text)), text);
}

// A key without a section has to be written before the first header, or it would be read as part
// of the section above it. A/z therefore moves up to A/x, and "bare" moves to the front.
TEST(IniText, KeysOutsideSectionsComeFirstAndEachSectionsKeysTogether) {
  const IniValues values = {{"A/x", "1"}, {"B/y", "2"}, {"A/z", "3"}, {"bare", "4"}};
  EXPECT_EQ(ParseIniText(FormatIniText(values)),
            (IniValues{{"bare", "4"}, {"A/x", "1"}, {"A/z", "3"}, {"B/y", "2"}}));
}

// Written out, each of these would be lost or read as something else: ";x" as a comment, "[x" as a
// section header, " x" without its blank, and the name with a newline as two lines. Leaving them
// out also protects the good key, which must come back alone.
TEST(IniText, KeysNoFileCouldHoldAreLeftOut) {
  const IniValues values = {{"", "a"},        {"Form/", "b"},   {"/Top", "c"},
                            {"Form/a=b", "d"}, {"F]/x", "e"},    {"Form/ x", "f"},
                            {"Form/;x", "g"},  {"Form/[x", "h"}, {"Fo\nrm/x", "i"},
                            {"Form/Top", "kept"}};
  EXPECT_EQ(ParseIniText(FormatIniText(values)), (IniValues{{"Form/Top", "kept"}}));
}

}  // namespace
}  // namespace lark
