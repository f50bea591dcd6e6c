// The default package built into the programs: a complete layout whose pages expand to
// clean HTML5, whose style sheet defines every class the styled variables emit, and
// whose pictures are what the pages say they are.
#include <gtest/gtest.h>

#include <map>

#include "store/image_size.h"
#include "templates/builtin_package.h"
#include "templates/expand.h"
#include "templates/hex.h"
#include "templates/package.h"
#include "templates/package_format.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

// Keyed by file name, so two records with one name would count once, the later one winning.
std::map<std::string, std::string> AttachedFiles(const TemplatePackage& pkg) {
  std::map<std::string, std::string> files;
  for (const std::string& line : pkg.lines)
    if (auto f = ParseAttachedFileRecord(line)) files[f->name] = HexToBytes(f->hex);
  return files;
}

// The slice tables are built from the loaded package, so loading has to come first.
TemplatePackage BuiltIn() {
  TemplatePackage pkg;
  LoadBuiltInTemplatePackage(pkg);
  BuildSliceTables(pkg);
  return pkg;
}

TEST(DefaultPackage, RecordsAreLaidOutAsTheFormatWants) {
  TemplatePackage pkg = BuiltIn();
  ASSERT_EQ(pkg.lines.size(), 15u);
  EXPECT_TRUE(CheckPackageLines(pkg.lines).good());
  EXPECT_NE(DescriptionText(pkg.lines[0]).find("\r\n\r\n"), std::string::npos)
      << "two paragraphs";
  for (int n = 2; n <= 6; ++n)
    EXPECT_EQ(pkg.lines[n], std::to_string(n) + std::string(10, '\x01')) << n;
  for (int n = 7; n <= 9; ++n) EXPECT_EQ(pkg.lines[n], std::to_string(n) + "\x01") << n;
  // Every page kind uses the Default Layout.
  for (int t = 2; t <= 6; ++t) EXPECT_EQ(pkg.tables[t - 1], pkg.tables[0]) << t;
  // Without this name the package itself brings nothing into a page that changes with the random
  // number.
  for (const std::string& line : pkg.lines)
    EXPECT_EQ(line.find("[%RANDOM%]"), std::string::npos);
}

TEST(DefaultPackage, AttachedFilesAreThePicturesAndTheStyleSheet) {
  TemplatePackage pkg = BuiltIn();
  auto files = AttachedFiles(pkg);
  ASSERT_EQ(files.size(), 5u);
  test::TempDir dir;
  // The size readers take a path, so the bytes are written to a temporary folder first.
  for (const auto& [name, bytes] : files) test::WriteFileBytes(dir / name, bytes);
  EXPECT_EQ(GetGifSize(dir / "clear.gif"), (ImageSize{1, 1}));
  EXPECT_EQ(GetGifSize(dir / "xml.gif"), (ImageSize{36, 14}));
  EXPECT_EQ(GetGifSize(dir / "tag.gif"), (ImageSize{15, 15}));
  // Only a readable, non-empty size is asked of this picture, while the GIFs above must match
  // exactly.
  ImageSize side = GetJpegSize(dir / "leftside.jpg");
  EXPECT_GT(side.width, 0);
  EXPECT_GT(side.height, 0);

  // A missing style sheet would give an empty string here, and each search below would then fail
  // by name.
  const std::string& css = files["default.css"];
  for (const char* cls : {".entrytitle", ".entrydate", ".entrytext", "a.entrylink:link",
                          "a.entrylink:visited", "a.entrylink:hover", "a.navbtn", "a.menulink:link",
                          "a.menulink:visited", "a.menulink:hover", ".pagetitle", ".mainabout",
                          ".maintitle", ".mainurl", "url(leftside.jpg)", "@media"})
    EXPECT_NE(css.find(cls), std::string::npos) << cls;
}

TEST(DefaultPackage, PagesExpandToCompleteHtml5) {
  // The variables are filled with distinct texts, so that each one can be recognised in the
  // finished pages.
  TemplatePackage pkg = BuiltIn();
  templateEntryVars e;
  e.id = "42";
  e.title = "Hello";
  e.dateWords = "May 5, 2008 14:07";
  e.text = "Body text";
  e.sidebar = "A note";
  e.permalinkHref = "200805.html#e42";
  templatePageVars p;
  p.title = "May 2008";
  p.priorLink = "<A HREF=\"200804.html\" class=\"menulink\">April 2008</A>";
  p.priorHref = "200804.html";
  templateGlobalVars g;
  g.blogTitle = "My Blog";
  g.about = "All about it";
  g.navbarColumn = "<A HREF=\"index.html\" class=\"navbtn\">Blog Home</A>";
  g.indexHref = "index.html";
  g.rss20Href = "rss.xml";

  // Follows the order of real expansion: entry variables slice by slice, then page variables over
  // the joined text, then commands. It sets the shared p.pageKind, so each call decides the kind
  // for its own page only.
  auto page = [&](int kind, std::initializer_list<int> slices) {
    std::string text;
    for (int s : slices) AppendSlice(text, pkg, kDefaultLayout, s, e);
    p.pageKind = kind;
    return ResolveCommandsWith(SubstitutePageVariables(text, p, g), 1);
  };
  // Slice 4 is given twice, as for a list of two entries; the archive page has one, and the
  // article uses slice 2 in place of 3, 4 and 5.
  std::string home = page(kPageKindHome, {1, 3, 4, 4, 5, 6});
  std::string archive = page(kPageKindEntry, {1, 3, 4, 5, 6});
  std::string article = page(kPageKindArticle, {1, 2, 6});
  for (const std::string* html : {&home, &archive, &article}) {
    // rfind with position 0 can match only at the start, so nothing, not even a blank line, may
    // come before the doctype.
    EXPECT_EQ(html->rfind("<!DOCTYPE html>", 0), 0u);
    for (const char* part : {"<meta charset=\"utf-8\">", "name=\"viewport\"",
                             "<meta name=\"generator\" content=\"Larkpage\">",
                             "<link rel=\"stylesheet\" href=\"default.css\">",
                             "<title>May 2008</title>", "clear.gif", "Blog Home", "</html>"})
      EXPECT_NE(html->find(part), std::string::npos) << part;
    // Every name was replaced or removed.
    EXPECT_EQ(html->find("[%"), std::string::npos);
    // A closing mark alone would be left by a command that was only partly resolved.
    EXPECT_EQ(html->find("%]"), std::string::npos);
  }
  // The feed badge and the About block show on the home page only.
  EXPECT_NE(home.find("xml.gif"), std::string::npos);
  // Home and archive use the same slice numbers and the same variables, so the page kind is what
  // makes this text appear or vanish.
  EXPECT_NE(home.find("All about it"), std::string::npos);
  EXPECT_EQ(archive.find("xml.gif"), std::string::npos);
  EXPECT_EQ(archive.find("All about it"), std::string::npos);
  // Entries in lists carry the tag picture and their permanent address.
  EXPECT_NE(archive.find("tag.gif"), std::string::npos);
  // The value set in e.permalinkHref has to arrive unchanged, fragment included.
  EXPECT_NE(archive.find("href=\"200805.html#e42\""), std::string::npos);
  // This text comes only from p.priorLink, so it shows that the link to the earlier month is
  // placed on the page.
  EXPECT_NE(archive.find("April 2008"), std::string::npos);
  // An article page shows the word instead of the page title as its heading.
  EXPECT_NE(article.find("<span class=\"pagetitle\">Article</span>"), std::string::npos);
  // The entry's own title still has to appear, in its own class, beside the fixed heading.
  EXPECT_NE(article.find("<span class=\"entrytitle\">Hello</span>"), std::string::npos);
  // The sidebar text is set on the entry, so this shows that the article layout makes room for it.
  EXPECT_NE(article.find("A note"), std::string::npos);
}

}  // namespace
}  // namespace lark
