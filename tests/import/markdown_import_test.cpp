// Folders of Markdown files as Hugo and Jekyll keep them.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "tests/import/import_fixture.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::ImportFixture;
using test::WriteFileBytes;

// Lays out a folder of Markdown files, imports it as a whole and checks the entries, the report
// and the blog's HtmlFormatting option. SetUp opens the blog through the fixture first and then
// creates the posts, bundle and _posts folders, which the tests fill with files of their own. One
// test covers the accepted forms of front matter, the other shows that a single bad file keeps the
// rest out as well.
class MarkdownImport : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    site = dir / "content";
    fs::create_directories(site / "posts" / "bundle");
    fs::create_directories(site / "_posts");
  }
  fs::path site;
};

TEST_F(MarkdownImport, YamlTomlAndJekyllNames) {
  WriteFileBytes(site / "posts" / "first.md",
                 "---\ntitle: \"Erster Beitrag: ä\"\ndate: 2024-01-31T10:20:30+01:00\n"
                 "categories: [News, Life]\ntags:\n  - one\n  - two\nslug: erster\n"
                 "summary: Kurz\nauthor: me\n---\n# Heading\n\nBody *text*\n");
  WriteFileBytes(site / "posts" / "bundle" / "index.md",
                 "+++\ntitle = 'Bundled'\ndate = 2023-05-06T07:08:09Z\ncategories = ['News']\n"
                 "draft = false\n+++\nBundle body");
  WriteFileBytes(site / "_posts" / "2022-03-04-jekyll-post.markdown",
                 "---\ntitle: Jekyll\n---\nJ body");
  WriteFileBytes(site / "posts" / "draft.md", "---\ntitle: Later\ndraft: true\n---\nnot yet");
  WriteFileBytes(site / "posts" / "bare.md", "No front matter at all");
  WriteFileBytes(site / "posts" / "notes.txt", "not Markdown");

  const ImportReport report = run(ImportFormat::Markdown, site);
  // Six files were written. The draft is held back and the .txt file is not Markdown, which leaves
  // the first, bundled, Jekyll and bare files.
  EXPECT_EQ(report.entries, 4);
  // A successful import switches the blog's option to 2; the test below checks that a failed one
  // leaves it alone.
  EXPECT_EQ(blog->options().HtmlFormatting, 2);

  const auto first = entryTitled("Erster Beitrag: ä");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->BlogText, "# Heading\n\nBody *text*\n");
  // 10:20:30 at +01:00 is 09:20:30 in UTC.
  EXPECT_EQ(first->BlogDateTime, (DateTime{2024, 1, 31, 9, 20, 30}));
  EXPECT_EQ(first->BlogPageName, "erster");
  EXPECT_EQ(first->BlogTeaser, "Kurz");
  EXPECT_EQ(categoryTitle(first->BlogCategory), "News");
  EXPECT_EQ(categoryTitle(first->BlogCategory2), "Life");
  // Categories and tags share the three category fields, categories first: News, Life, then the
  // tag "one". The tag "two" finds no field left and has to appear in the report.
  EXPECT_EQ(categoryTitle(first->BlogCategory3), "one");

  const auto bundled = entryTitled("Bundled");
  ASSERT_TRUE(bundled);
  EXPECT_EQ(bundled->BlogText, "Bundle body");
  EXPECT_EQ(bundled->BlogDateTime, (DateTime{2023, 5, 6, 7, 8, 9}));
  // Both files name News, and both entries must refer to the same category row.
  EXPECT_EQ(bundled->BlogCategory, first->BlogCategory);

  const auto jekyll = entryTitled("Jekyll");
  ASSERT_TRUE(jekyll);
  // The front matter has no date, so the file name supplies it: 2022-03-04 becomes midnight of
  // that day, and the rest of the name becomes the page name.
  EXPECT_EQ(jekyll->BlogDateTime, (DateTime{2022, 3, 4, 0, 0, 0}));
  EXPECT_EQ(jekyll->BlogPageName, "jekyll-post");

  // Without front matter the title comes from the file name without its extension.
  EXPECT_TRUE(entryTitled("bare"));
  EXPECT_FALSE(entryTitled("Later"));
  for (const char* fragment : {"posts/draft.md (a draft", "\"author\" of posts/first.md",
                               "the categories or tags \"two\"", "front matter of posts/bare.md"})
    EXPECT_TRUE(Reports(report, fragment)) << fragment;

  EXPECT_EQ(run(ImportFormat::Markdown, site).alreadyImported, 4);
  // The four entries are already there, so asking for drafts adds only the one held back before.
  EXPECT_EQ(run(ImportFormat::Markdown, site, {}, /*drafts=*/true).entries, 1);
}

TEST_F(MarkdownImport, BadFrontMatterStopsTheWholeImport) {
  // The name sorts before z-bad.md. An import that stored files one by one in that order would
  // have written this entry before it met the bad file.
  WriteFileBytes(site / "posts" / "a-good.md", "---\ntitle: Good\n---\nfine");
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"---\ntitle: [unclosed\n---\nx", "YAML front matter cannot be read"},
      {"+++\ntitle = \n+++\nx", "TOML front matter cannot be read"},
      {"---\ntitle: open\nno end", "never closed"},
      {"---\n- a list\n---\nx", "not a list of keys and values"},
      {"---\ndraft: perhaps\n---\nx", "wrong kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFileBytes(site / "posts" / "z-bad.md", c.text);
    try {
      run(ImportFormat::Markdown, site);
      ADD_FAILURE() << "accepted";
    } catch (const LarkError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      // The message must name the file with its folder, relative to the imported folder, so that
      // the user can find it among many.
      EXPECT_NE(std::string(e.what()).find("posts/z-bad.md"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(entries().empty());
    EXPECT_NE(blog->options().HtmlFormatting, 2);
  }
  EXPECT_THROW(run(ImportFormat::Markdown, dir / "no-such-folder"), LarkError);
}

}  // namespace
}  // namespace lark
