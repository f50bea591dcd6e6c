// "Preview" of the entry being written: its page made with the blog's own template and
// options into the output folder's ~preview folder, the blog and its site untouched.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "generator/entry_preview.h"
#include "generator/html_gen.h"
#include "store/blog_db.h"
#include "store/entries.h"
#include "templates/builtin_package.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::Entry;
using test::ReadFileBytes;

class EntryPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home);
    ASSERT_TRUE(EnsureDefaultTemplateFile(home));
    test::BlogBuilder b(blogFile, home);
    b.option(101, "Marsh Notes").option(102, "https://example.com/");
    b.entry(Entry("Herons").at(2026, 11, 3).text("<p>Two herons.</p>"));
    b.entry(Entry("A Walk", kArticlePage).page("walk").at(2026, 10, 1).text("<p>Stored walk.</p>"));
    b.build();
    blog.OpenBlogFile(blogFile, prompt);
    // The blog's own site, as a run of "Generate Pages" left it.
    GeneratePages(blog, job);
    site = test::SnapshotTree(home / "HTML" / "blog");
    rows = PageRows();
  }

  std::string PageRows() {
    std::string all;
    SQLite::Database db(blogFile.string());
    SQLite::Statement q(db, "SELECT PageKey, PageCRCNew, PageCRCExisting FROM tblPages ORDER BY PageKey");
    while (q.executeStep())
      all += q.getColumn(0).getString() + " " + q.getColumn(1).getString() + " " +
             q.getColumn(2).getString() + "\n";
    return all;
  }

  // Nothing of the blog changed: its entries, its page rows and its generated site.
  void ExpectBlogUntouched(const std::vector<BlogRec>& entries) {
    EXPECT_EQ(ReadAllEntries(blog), entries);
    EXPECT_EQ(PageRows(), rows);
    test::TreeSnapshot now = test::SnapshotTree(home / "HTML" / "blog");
    std::erase_if(now, [](const auto& f) { return f.first.rfind("~preview", 0) == 0; });
    EXPECT_EQ(now, site);
  }

  test::TempDir dir;
  const fs::path home = dir / "program";
  const fs::path blogFile = home / "blog.zdb";
  test::ScriptedPrompt prompt;
  test::RecordingLog log;
  test::RecordingStatus status;
  test::FixedClock clock;
  JobContext job{log, status, prompt, clock};
  BlogDb blog{home};
  test::TreeSnapshot site;
  std::string rows;
};

TEST_F(EntryPreviewTest, AnEditedArticleShowsAsTypedWhileTheBlogStaysAsStored) {
  const std::vector<BlogRec> before = ReadAllEntries(blog);
  BlogRec article = before[1];
  ASSERT_EQ(article.BlogTitle, "A Walk");
  article.BlogText = "<p>Typed, not yet saved.</p>";
  const fs::path page = BuildEntryPreview(blog, article, job);

  EXPECT_EQ(page, home / "HTML" / "blog" / "~preview" / "walk.html");
  const std::string shown = ReadFileBytes(page);
  EXPECT_NE(shown.find("Typed, not yet saved."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Stored walk."), std::string::npos);
  // The page's style sheet and pictures are beside it; the blog copy is not.
  EXPECT_TRUE(fs::exists(page.parent_path() / "default.css"));
  for (const auto& e : fs::recursive_directory_iterator(page.parent_path()))
    EXPECT_NE(e.path().extension(), ".zdb") << e.path();
  ExpectBlogUntouched(before);

  // The blog's next run neither takes the preview in nor takes it away.
  GeneratePages(blog, job);
  EXPECT_EQ(PageRows(), rows);
  EXPECT_TRUE(fs::exists(page));
}

TEST_F(EntryPreviewTest, ANewBlogEntryIsShownOnItsArchivePage) {
  const std::vector<BlogRec> before = ReadAllEntries(blog);
  BlogRec fresh = Entry("Bittern").at(2026, 12, 15).text("<p>A bittern booming.</p>");
  const fs::path page = BuildEntryPreview(blog, fresh, job);
  EXPECT_EQ(page.filename(), "202612.html");
  EXPECT_NE(ReadFileBytes(page).find("A bittern booming."), std::string::npos);
  ExpectBlogUntouched(before);

  // A second preview replaces the first.
  fresh.BlogText = "<p>Quiet now.</p>";
  const std::string again = ReadFileBytes(BuildEntryPreview(blog, fresh, job));
  EXPECT_NE(again.find("Quiet now."), std::string::npos);
  EXPECT_EQ(again.find("booming"), std::string::npos);
  ExpectBlogUntouched(before);
}

}  // namespace
}  // namespace lark
