// Help topics as plain text: what a terminal shows for the HTML the help is written in.
#include <gtest/gtest.h>

#include "help/html_text.h"

namespace lark::help {
namespace {

TEST(HtmlToText, LaysOutBlocks) {
  struct Case {
    const char* name;
    const char* html;
    const char* text;
  };
  const Case cases[] = {
      {"paragraphs apart, white space collapsed", "<p>One\n   two</p><p>Three</p>", "One two\n\nThree\n"},
      {"head and title are not text", "<html><head><title>T</title><style>p{}</style></head><body><p>Body</p></body></html>",
       "Body\n"},
      {"headings underlined", "<h1>Open Blog</h1><h2>Questions</h2><p>x</p>",
       "Open Blog\n=========\n\nQuestions\n---------\n\nx\n"},
      {"bullet list tight, apart from paragraphs", "<p>Before</p><ul><li>one</li><li>two</li></ul><p>After</p>",
       "Before\n\n  - one\n  - two\n\nAfter\n"},
      {"numbered list", "<ol><li>first</li><li>second</li></ol>", " 1. first\n 2. second\n"},
      {"inline marks and links keep their text", "<p>Click <b>Save</b> or see <a href=\"topic:OptionsFTP\">FTP Options</a>.</p>",
       "Click Save or see FTP Options.\n"},
      {"entities", "<p>a &amp; b &lt;tag&gt; &quot;q&quot; &#65;&#x42; &mdash; &bogus; & x</p>",
       "a & b <tag> \"q\" AB \u2014 &bogus; & x\n"},
      {"line break", "<p>line one<br>line two</p>", "line one\nline two\n"},
      {"table rows as cells", "<table><tr><th>Button</th><th>Does</th></tr><tr><td>Save</td><td>keeps it</td></tr></table>",
       "  Button | Does\n  Save | keeps it\n"},
      {"comments dropped", "<p>a<!-- hidden <b> -->b</p>", "ab\n"},
      {"empty document", "", ""},
      {"text outside any block", "plain words", "plain words\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlToText(c.html), c.text) << c.name;
}

TEST(HtmlToText, WrapsAtTheWidthAndIndentsListItems) {
  std::string words;
  for (int i = 0; i < 12; ++i) words += "word" + std::to_string(i) + " ";
  EXPECT_EQ(HtmlToText("<p>" + words + "</p>", 30),
            "word0 word1 word2 word3 word4\nword5 word6 word7 word8 word9\nword10 word11\n");
  EXPECT_EQ(HtmlToText("<ul><li>" + words + "</li></ul>", 30),
            "  - word0 word1 word2 word3\n    word4 word5 word6 word7\n    word8 word9 word10 word11\n");
  // A word longer than the line stands alone rather than being cut.
  EXPECT_EQ(HtmlToText("<p>a " + std::string(40, 'x') + " b</p>", 30), "a\n" + std::string(40, 'x') + "\nb\n");
  // A no-break space holds two words on one line and prints as a space.
  EXPECT_EQ(HtmlToText("<p>aaaa bbbb cccc dddd eeee ffff&nbsp;gggg</p>", 28),
            "aaaa bbbb cccc dddd eeee\nffff gggg\n");
}

TEST(HtmlToText, WidthCountsCharactersNotBytes) {
  // Ten two-byte letters make a word of ten characters: three of them fit in 32 columns.
  std::string w;
  for (int i = 0; i < 10; ++i) w += "\u00e9";
  EXPECT_EQ(HtmlToText("<p>" + w + " " + w + " " + w + " " + w + "</p>", 32),
            w + " " + w + " " + w + "\n" + w + "\n");
}

TEST(HtmlTitle, ReadsTheTitle) {
  EXPECT_EQ(HtmlTitle("<html><head><TITLE> FTP &amp; more </TITLE></head></html>"), "FTP & more");
  EXPECT_EQ(HtmlTitle("<p>no title</p>"), "");
}

}  // namespace
}  // namespace lark::help
