// The XML document: its exact lines, the escaping, categories by title, display order.
#include <gtest/gtest.h>

#include <cstdio>

#include "export/export_blog.h"
#include "export/xml_export.h"
#include "store/export_source.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

using test::BlogBuilder;
using test::Entry;
using test::TempDir;

// Splits at each CR LF and drops it, so a document ending in CR LF gives no empty last line. A
// tail without CR LF is kept with a marker appended: "a\r\nb" gives "a" and "b<no CR LF>", which
// makes a missing line end fail the comparison instead of passing unnoticed.
std::vector<std::string> SplitCrLf(const std::string& document) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < document.size()) {
    std::size_t end = document.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(document.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(document.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Builds the document in memory, without an output file. Log lines are dropped here, while the
// caller's status object keeps the progress messages for its own checks.
std::string Export(const std::filesystem::path& blog, test::RecordingStatus& status) {
  ExportSource source(blog);
  NullLog log;
  return BuildXmlDocument(source, status, log);
}

TEST(XmlExport, EmptyBlogIsExactlyTwoLines) {
  TempDir dir;
  BlogBuilder(dir / "blog.zdb").build();
  test::RecordingStatus status;
  EXPECT_EQ(Export(dir / "blog.zdb", status), "<LarkpageFile>\r\n</LarkpageFile>\r\n");
  EXPECT_TRUE(status.messages.empty());
}

TEST(XmlExport, EscapingTable) {
  // Line breaks vanish without a space in their place, whether CR LF or a lone CR or LF. "&amp;"
  // is escaped once more, so that a reader undoing the escaping once gets back exactly what was
  // stored.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Cats & <Dogs>", "Cats &amp; &lt;Dogs&gt;"},
      {"say \"hi\" it's", "say &quot;hi&quot; it&apos;s"},
      {"first para\r\nsecond para", "first parasecond para"},
      {"a\nb\rc", "abc"},
      {"&amp;", "&amp;amp;"},
      {"\tTab stays", "\tTab stays"},
      {"Grüße €", "Grüße €"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeXmlText(c.in), c.out) << c.in;
}

TEST(XmlExport, EntryLinesInOrderWithCategoryTitles) {
  TempDir dir;
  BlogBuilder b(dir / "blog.zdb");
  b.category("Travel & Food", "travel").category("Gone", "gone");
  const int32_t travel = b.categoryKeys()[0];
  const int32_t gone = b.categoryKeys()[1];
  Entry e("Cats & <Dogs>");
  // The three category slots take different paths: a key with a title, -1 for none, and a key
  // whose category is deleted below. The CR LF between the paragraphs must disappear, or BlogText
  // would split into two lines in the comparison.
  e.at(2008, 4, 1, 9, 5, 7).text("<p>One</p>\r\n<p>Two</p>").category(travel, -1, gone);
  e.BlogKeywords = "k";
  e.BlogMetaDesc = "it's";
  e.BlogPageName = "cats";
  e.BlogPageType = 1;
  b.entry(e);
  // Deleted only after the entry holds the key, which leaves BlogCategory3 pointing at no category
  // row. The export must then write an empty element, not fail or print the number.
  b.db().exec("DELETE FROM tblCategory WHERE CategoryKey = " + std::to_string(gone));
  b.build();

  test::RecordingStatus status;
  const auto lines = SplitCrLf(Export(dir / "blog.zdb", status));
  // Comparing whole vectors fixes the order of the elements and their tabs as well as their
  // values. Fields without a value still appear, as an empty pair of tags.
  const std::vector<std::string> expected = {
      "<LarkpageFile>",
      "\t<BlogEntry>",
      "\t\t<BlogKey>" + std::to_string(b.entryKeys()[0]) + "</BlogKey>",
      "\t\t<BlogDateTime>2008/04/01 09:05:07</BlogDateTime>",
      "\t\t<BlogTitle>Cats &amp; &lt;Dogs&gt;</BlogTitle>",
      "\t\t<BlogText>&lt;p&gt;One&lt;/p&gt;&lt;p&gt;Two&lt;/p&gt;</BlogText>",
      "\t\t<BlogCategory>Travel &amp; Food</BlogCategory>",
      "\t\t<BlogCategory2></BlogCategory2>",
      "\t\t<BlogCategory3></BlogCategory3>",
      "\t\t<BlogCoolURL></BlogCoolURL>",
      "\t\t<BlogPageType>1</BlogPageType>",
      "\t\t<BlogPageName>cats</BlogPageName>",
      "\t\t<BlogTeaser></BlogTeaser>",
      "\t\t<BlogKeywords>k</BlogKeywords>",
      "\t\t<BlogSidebar></BlogSidebar>",
      "\t\t<BlogExtra1></BlogExtra1>",
      "\t\t<BlogExtra2></BlogExtra2>",
      "\t\t<BlogTitle1></BlogTitle1>",
      "\t\t<BlogTitle2></BlogTitle2>",
      "\t\t<BlogMetaDesc>it&apos;s</BlogMetaDesc>",
      "\t</BlogEntry>",
      "</LarkpageFile>",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(status.messages, (std::vector<std::string>{"Exporting Record  1"}));
}

TEST(XmlExport, CategoriesMinusOneZeroAndDeletedAreEmpty) {
  TempDir dir;
  BlogBuilder b(dir / "blog.zdb");
  b.category("Doomed", "doomed");
  const int32_t doomed = b.categoryKeys()[0];
  b.entry(Entry("x"));
  // Stored as the older program wrote them: -1, 0 and a key without a category.
  b.db().exec("UPDATE tblBlog SET BlogCategory = -1, BlogCategory2 = 0, BlogCategory3 = " +
              std::to_string(doomed));
  // Runs after the update, so the key in BlogCategory3 refers to a category that did exist when it
  // was stored.
  b.db().exec("DELETE FROM tblCategory");
  b.build();
  test::RecordingStatus status;
  const std::string doc = Export(dir / "blog.zdb", status);
  for (const char* element : {"BlogCategory", "BlogCategory2", "BlogCategory3"}) {
    // The closing bracket of the opening tag is part of the search, so looking for BlogCategory
    // cannot be satisfied by BlogCategory2 or BlogCategory3.
    const std::string empty = std::string("<") + element + "></" + element + ">";
    EXPECT_NE(doc.find(empty), std::string::npos) << element;
  }
}

TEST(XmlExport, EntriesInDisplayOrderCountedInTheStatus) {
  TempDir dir;
  BlogBuilder b(dir / "blog.zdb");
  // The order of adding is neither the expected order (newer, middle, older) nor its reverse, so a
  // document that follows the keys in either direction fails.
  b.entry(Entry("older").at(2001, 1, 1)).entry(Entry("newer").at(2002, 1, 1)).entry(Entry("middle").at(2001, 6, 1));
  b.build();
  test::RecordingStatus status;
  const std::string doc = Export(dir / "blog.zdb", status);
  const auto newer = doc.find(">newer<"), middle = doc.find(">middle<"), older = doc.find(">older<");
  // This one check covers all three titles: npos is the largest value, so if newer or middle were
  // missing, one of the two comparisons below would fail.
  ASSERT_NE(older, std::string::npos);
  EXPECT_LT(newer, middle);
  EXPECT_LT(middle, older);
  EXPECT_EQ(status.messages, (std::vector<std::string>{"Exporting Record  1", "Exporting Record  2",
                                                       "Exporting Record  3"}));
}

// A NUL, control characters, U+FFFF and bytes that are not UTF-8 would make the file
// one no XML reader opens: xmllint reads the export, U+FFFD stands in their place, and
// a red line names the entry and each field.
TEST(XmlExport, UnholdableCharactersReplacedAndNamed) {
  TempDir dir;
  BlogBuilder b(dir / "blog.zdb");
  b.category(std::string("Cat\x02", 4), "cat");
  // The explicit length carries the text past its NUL, where a plain literal would end after "x".
  // The 8 bytes are x, NUL, y, the three bytes of U+FFFF, z and 0xFF, so three replacements are
  // due in this field.
  b.entry(Entry("T\x1Fitle").text(std::string("x\0y\xEF\xBF\xBFz\xFF", 8)).category(b.categoryKeys()[0]));
  // The valid non-ASCII letter here must not be reported: the count of three red lines below
  // leaves no room for this entry.
  b.entry(Entry("Clean").text("fine ä"));
  b.build();
  test::RecordingLog log;
  test::RecordingStatus status;
  test::ScriptedPrompt prompt;
  test::FixedClock clock;
  JobContext job{log, status, prompt, clock};
  const auto file = ExportBlog({dir / "blog.zdb", ExportType::Xml, dir.path(), "doc"}, job);
  ASSERT_TRUE(file);
  std::string output;
  // Error output is merged in and the exit code printed last, so the single comparison with
  // "rc=0\n" demands both success and no message at all.
  FILE* pipe = popen(("xmllint --noout '" + file->string() + "' 2>&1; echo rc=$?").c_str(), "r");
  ASSERT_TRUE(pipe);
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  pclose(pipe);
  EXPECT_EQ(output, "rc=0\n");
  const std::string document = test::ReadFileBytes(*file);
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_NE(document.find("<BlogText>x" + r + "y" + r + "z" + r + "</BlogText>"), std::string::npos) << document;
  EXPECT_NE(document.find("<BlogCategory>Cat" + r + "</BlogCategory>"), std::string::npos);
  const auto red = log.texts(LogColor::Red);
  // An ASSERT, because the lines below index red[0] to red[2].
  ASSERT_EQ(red.size(), 3u) << log.joined();
  // rfind with position 0 matches only at the very start, so this tests a prefix and leaves the
  // rest of the message open. The title quoted in the message has its own control character
  // replaced too.
  EXPECT_EQ(red[0].rfind("Entry 1 \"T" + r + "itle\", BlogTitle: characters an XML file cannot hold", 0), 0u) << red[0];
  EXPECT_EQ(red[1].rfind("Entry 1 \"T" + r + "itle\", BlogText:", 0), 0u) << red[1];
  EXPECT_EQ(red[2].rfind("Entry 1 \"T" + r + "itle\", BlogCategory:", 0), 0u) << red[2];
}

}  // namespace
}  // namespace lark
