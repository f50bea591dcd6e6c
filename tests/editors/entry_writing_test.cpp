// The writing aids of the entry editor that need no window: page names from titles,
// Markdown put in by the HTML bar (read back by the generator's own Markdown reader),
// and the check for paragraphs that own HTML would run together.
#include <gtest/gtest.h>

#include <set>

#include "editors/markdown_insert.h"
#include "editors/page_name_slug.h"
#include "editors/paragraph_check.h"
#include "generator/entry_text.h"
#include "store/blog_db.h"
#include "store/page_names.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

// In these cases accented letters are folded to plain ones (ß gives ss, Ł gives l), an apostrophe
// vanishes without splitting its word, and a run of other characters becomes one hyphen, with none
// left at either end. A title that leaves nothing gets the name page, so the result is not empty.
TEST(PageNameFromTitle, ReadableLowerCaseHyphenatedNames) {
  // Non-ASCII titles are spelled as UTF-8 bytes. Some literals are broken before an e because a
  // hex escape takes in every hex digit that follows: unbroken, the e would become part of \xA9.
  const std::pair<const char*, const char*> cases[] = {
      {"Hello World", "hello-world"},
      {"  A  day -- at the   sea!  ", "a-day-at-the-sea"},
      {"Don't Panic", "dont-panic"},
      {"Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", "cafe-creme-brulee"},
      {"Stra\xC3\x9F" "e in \xC5\x81\xC3\xB3\x64\xC5\xBA", "strasse-in-lodz"},
      {"2024: Year in Review", "2024-year-in-review"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "page"},                // no letter it can spell
      {"", "page"},
      {"?!", "page"},
      {"a/b\\c..d", "a-b-c-d"},                            // never a path
      {"\xC3(broken \xE2\x82 utf8", "broken-utf8"},        // broken sequences separate words
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(PageNameFromTitle(title), name) << title;
}

TEST(PageNameFromTitle, LongTitlesAreCutBetweenWords) {
  const std::string title(40, 'a');
  // 40 letters, a space and 30 letters make 71 characters. The expected name holds only while
  // kLongestSlug lies between 40 and 70; the second word then goes entirely, along with its
  // hyphen.
  const std::string longTitle = title + " " + std::string(30, 'b');
  EXPECT_EQ(PageNameFromTitle(longTitle), title);
  // One word longer than the limit is cut inside it.
  EXPECT_EQ(PageNameFromTitle(std::string(100, 'x')), std::string(kLongestSlug, 'x'));
  // The patterns put word ends at different distances from the cut, so it can land inside a word
  // or beside a hyphen. The title of hyphens alone has no word to keep.
  for (const char* t : {"word ", "-", "x y "}) {
    std::string many;
    while (many.size() < 200) many += t;
    const std::string slug = PageNameFromTitle(many);
    EXPECT_LE(slug.size(), kLongestSlug) << t;
    // back() needs a non-empty string, so this also relies on the fallback name for the title of
    // hyphens.
    EXPECT_NE(slug.back(), '-') << t;
  }
}

TEST(UniquePageName, NumbersTheNameUntilItIsFree) {
  // With trip, trip-2 and trip-3 gone, the first free name is trip-4; a name that is free from the
  // start, such as walk, gets no number.
  std::set<std::string> taken = {"trip", "trip-2", "trip-3"};
  auto isTaken = [&](const std::string& n) { return taken.count(n) > 0; };
  EXPECT_EQ(UniquePageName("walk", isTaken), "walk");
  EXPECT_EQ(UniquePageName("trip", isTaken), "trip-4");
}

TEST(PageNameInUse, LooksAtEntriesAndCategoriesButNotTheRecordItself) {
  test::TempDir dir;
  test::BlogBuilder b(dir / "blog.zdb");
  b.entry(test::Entry("Trip", kArticlePage).page("Trip"));
  b.category("Walks", "walks");
  b.build();
  // The keys are read back from the builder, so the cases below do not depend on how it numbers
  // records.
  const int32_t entry = b.entryKeys().back();
  const int32_t category = b.categoryKeys().back();
  test::ScriptedPrompt prompt;
  BlogDb blog(dir.path());
  blog.OpenBlogFile(dir / "blog.zdb", prompt);
  struct Case {
    const char* name;
    // The record being edited, whose own name must not count as a clash; -1 excludes nothing.
    int32_t ownEntry, ownCategory;
    bool inUse;
  };
  // The entry's page is stored as Trip, yet trip and TRIP both clash, so case is ignored. An empty
  // name clashes with nothing.
  const Case cases[] = {
      {"trip", -1, -1, true},  {"TRIP", -1, -1, true},  {"trip", entry, -1, false},
      {"walks", -1, -1, true}, {"walks", entry, category, false}, {"trip-2", -1, -1, false},
      {"", -1, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageNameInUse(blog, c.name, c.ownEntry, c.ownCategory), c.inUse) << c.name << " " << c.ownEntry;
  blog.CloseBlogFile();
}

TEST(MarkdownWrap, MarksTheSelectionOrPutsTheCaretBetween) {
  struct Case {
    MarkdownMark mark;
    const char* selection;
    bool atLineStart;
    const char* text;
    // Offset into text, not into the whole entry, with CR and LF counted separately: the
    // three-item list is 6 + 2 + 6 + 2 + 8 = 24.
    std::size_t caret;
  };
  // Only lists care about atLineStart: away from a line start they bring their own line break,
  // which moves the caret from 3 to 5 for an empty ordered list. Bold and italic stay inline.
  const Case cases[] = {
      {MarkdownMark::Bold, "XY", true, "**XY**", 6},
      {MarkdownMark::Bold, "", false, "****", 2},
      {MarkdownMark::Italic, "XY", false, "*XY*", 4},
      {MarkdownMark::Italic, "", true, "**", 1},
      {MarkdownMark::OrderedList, "one\r\ntwo\r\nthree", true, "1. one\r\n2. two\r\n3. three", 24},
      {MarkdownMark::OrderedList, "", false, "\r\n1. ", 5},
      {MarkdownMark::UnorderedList, "a\r\nb", true, "- a\r\n- b", 8},
      {MarkdownMark::ListItem, "", true, "- ", 2},
  };
  for (const Case& c : cases) {
    const Insertion i = MarkdownWrap(c.mark, c.selection, c.atLineStart);
    EXPECT_EQ(i.text, c.text) << c.selection;
    EXPECT_EQ(i.caret, c.caret) << c.text;
  }
}

// What the bar puts in is what the generator's Markdown reader makes into the element.
TEST(MarkdownInsert, RendersAsTheElementItStandsFor) {
  // Text standing directly before the insertion. Lists and tables are appended without a space or
  // line break, so they must supply the separation themselves.
  const std::string para = "Some text";
  struct Case {
    std::string typed;
    const char* html;
  };
  // The expected HTML is a fragment to be found anywhere in the output. For the link without a
  // text it starts at the closing bracket of the tag, which checks the visible text and not the
  // href.
  const Case cases[] = {
      {para + " " + MarkdownWrap(MarkdownMark::Bold, "strong", false).text, "<strong>strong</strong>"},
      {para + " " + MarkdownWrap(MarkdownMark::Italic, "soft", false).text, "<em>soft</em>"},
      {para + MarkdownWrap(MarkdownMark::OrderedList, "one\r\ntwo", false).text, "<ol>\n<li>one</li>\n<li>two</li>"},
      {para + MarkdownWrap(MarkdownMark::UnorderedList, "one", false).text, "<ul>\n<li>one</li>"},
      {para + " " + MarkdownLink("x.html", "there"), "<a href=\"x.html\">there</a>"},
      {para + " " + MarkdownLink("http://example.com/", ""), ">http://example.com/</a>"},
      {para + " " + MarkdownImage("cat.jpg", "A cat", ""), "<img src=\"cat.jpg\" alt=\"A cat\""},
      {para + MarkdownTable(3, 2, "after"), "<table>"},
  };
  for (const Case& c : cases) {
    const std::string html = FormatEntryText(c.typed, EntryFormat::Markdown);
    EXPECT_NE(html.find(c.html), std::string::npos) << c.typed << "\n->\n" << html;
  }
  const std::string table = FormatEntryText(para + MarkdownTable(3, 2, "after"), EntryFormat::Markdown);
  EXPECT_NE(table.find("<p>Some text</p>"), std::string::npos) << table;
  // Three rows: the header and two in the body, two cells each.
  auto count = [&](const std::string& s) {
    std::size_t n = 0;
    // Whole tags are counted, closing bracket included, so <thead> is not taken for <th>.
    for (std::size_t at = table.find(s); at != std::string::npos; at = table.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<tr>"), 3u);
  EXPECT_EQ(count("<th>"), 2u);
  EXPECT_EQ(count("<td>"), 4u);
  // The text after the table must come out as its own paragraph, not as a further row.
  EXPECT_NE(table.find("<p>after</p>"), std::string::npos) << table;
}

TEST(LooksUnformatted, BlankLinesWithoutParagraphTags) {
  // One block tag or line break tag anywhere, in either case, is enough for false, even if the
  // other paragraphs have none. A line holding only spaces counts as blank, and it needs text on
  // both sides.
  const std::pair<const char*, bool> cases[] = {
      {"First paragraph.\r\n\r\nSecond paragraph.", true},
      {"First.\r\n   \r\nSecond.", true},
      {"First.\n\nSecond.", true},
      {"One line only.", false},
      {"Line one\r\nline two", false},                     // no blank line between
      {"\r\n\r\nText after blank lines", false},           // nothing before the blank
      {"Text before blank lines\r\n\r\n", false},          // nothing after it
      {"<p>First.</p>\r\n\r\n<p>Second.</p>", false},
      {"<P>First.\r\n\r\n<P>Second.", false},
      {"First.<br>\r\n\r\nSecond.", false},
      {"First.<BR/>\r\n\r\nSecond.", false},
      {"<div>First.</div>\r\n\r\n<div>Second.</div>", false},
      {"<h2>Title</h2>\r\n\r\nText.", false},
      {"<b>bold</b> and <pre-wrap>\r\n\r\nsecond", true},  // only block tags count
      {"a <pa> tag\r\n\r\nsecond", true},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(LooksUnformatted(text), expected) << text;
}

}  // namespace
}  // namespace lark
