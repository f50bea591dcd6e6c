// "Preview with Blog": the blog's home page and newest article page made by the
// generator with the package being edited, on a copy that leaves the blog untouched.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "generator/blog_preview.h"
#include "store/blog_db.h"
#include "templates/package_format.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::Entry;
using test::ReadFileBytes;

std::vector<std::string> EditedPackage() {
  std::vector<std::string> lines = NewPackageLines();
  // Replaces the record of template 1 in an otherwise new package. The number comes first and the
  // slices follow in order, so the marker comment with the heading is slice 1 and the list item is
  // slice 4.
  lines[1] = JoinTemplateRecord({"1", "<!-- edited package --><h1>[%mainpage.title%]</h1>",
                                 "<h2>[%entry.title%]</h2>", "<ul>", "<li>[%entry.title%]</li>",
                                 "</ul>", "<!-- end -->", "", "", ""});
  // The file's content is given in hex: 41 is the single byte "A" that the test later reads from
  // edited.css.
  lines.push_back(AttachedFileRecord("edited.css", "41"));
  return lines;
}

TEST(BlogPreview, HomeAndNewestArticleWithTheEditedPackageLeaveTheBlogAlone) {
  test::TempDir dir;
  const fs::path home = dir / "program";
  const fs::path blogFile = home / "myblog.zdb";
  fs::create_directories(home);
  test::BlogBuilder(blogFile, home)
      .option(101, "Preview Blog")
      .entry(Entry("Old Article", kArticlePage).page("old").at(2008, 3, 1))
      .entry(Entry("New Article", kArticlePage).page("new").at(2008, 4, 1))
      .entry(Entry("A Post").at(2008, 4, 2))
      .picture("photo.gif", "GIF89a")
      .build();
  // Taken before the blog is opened, so opening, previewing and closing are all covered by the
  // comparison at the end.
  const std::string before = ReadFileBytes(blogFile);

  test::ScriptedPrompt prompt;
  test::RecordingLog log;
  test::RecordingStatus status;
  test::FixedClock clock;
  JobContext job{log, status, prompt, clock};
  BlogDb blog(home);
  blog.OpenBlogFile(blogFile, prompt);
  const fs::path preview = home / "HTML" / "TemplatePreview";
  fs::create_directories(preview);
  const BlogPreviewPages pages = BuildBlogPreview(blog, EditedPackage(), preview, job);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(prompt.errors.empty()) << prompt.errors.front();

  EXPECT_EQ(pages.home, preview / "blog-home.html");
  const std::string homePage = ReadFileBytes(pages.home);
  EXPECT_NE(homePage.find("<!-- edited package --><h1>Preview Blog</h1>"), std::string::npos) << homePage;
  EXPECT_NE(homePage.find("<li>A Post</li>"), std::string::npos) << homePage;
  EXPECT_EQ(pages.article, preview / "blog-article.html");
  const std::string article = ReadFileBytes(pages.article);
  // "New Article" wins over "Old Article" by date; "A Post" is a day newer but is not an article.
  EXPECT_NE(article.find("<h2>New Article</h2>"), std::string::npos) << article;
  EXPECT_EQ(ReadFileBytes(preview / "photo.gif"), "GIF89a");
  EXPECT_EQ(ReadFileBytes(preview / "edited.css"), "A");

  // The blog's own page table and output folder are not touched.
  EXPECT_EQ(SQLite::Database(blogFile.string()).execAndGet("SELECT count(*) FROM tblPages").getInt(), 0);
  EXPECT_FALSE(fs::exists(home / "HTML" / "myblog"));
  blog.CloseBlogFile();
  // Compared after closing, so that anything written while the blog closes would be noticed too.
  EXPECT_EQ(ReadFileBytes(blogFile), before);
}

}  // namespace
}  // namespace lark
