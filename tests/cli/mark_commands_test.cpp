// mark-all-new and mark-all-published: the command answers its own question and says so.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <string>

#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

// Gives one line for each page: its name, the published checksum and the newly generated one.
// Sorting by name makes the text comparable whatever order the rows were stored in.
std::string PageRows(const std::filesystem::path& blog) {
  SQLite::Database db(blog.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT PageKey, PageCRCExisting, PageCRCNew FROM tblPages ORDER BY PageKey");
  std::string rows;
  while (q.executeStep())
    rows += q.getColumn(0).getString() + " " + std::to_string(q.getColumn(1).getInt()) + " " +
            std::to_string(q.getColumn(2).getInt()) + "\n";
  return rows;
}

TEST(CliMarks, MarkAllNewThenPublishedAnswerYesAndChangeTheRows) {
  test::TempDir home;
  test::BlogBuilder b(home / "b.zdb");
  // index.html is published as 11 and now generated as 12. gone.html was published as 5 and is no
  // longer generated, so its new checksum is 0.
  b.page("index.html", 11, 12, 12).page("gone.html", 5, 0, 5);
  const std::string blog = b.build().string();

  test::CliResult fresh = test::RunCliIn(home.path(), {"mark-all-new", blog});
  EXPECT_EQ(fresh.rc, 0) << fresh.err;
  EXPECT_NE(fresh.out.find("Mark all Blog Pages as NOT Published?\n-> Yes\n"), std::string::npos)
      << fresh.out;
  // The pages are named in alphabetical order, although index.html was added first.
  EXPECT_NE(fresh.out.find("Marking all Blog Pages as NOT Published\nMarking gone.html\n"
                           "Marking index.html\nMarking all Blog Pages as NOT Published complete\n"),
            std::string::npos)
      << fresh.out;
  // Marking as new clears only the published checksum: 11 becomes 0 while the generated 12 stays.
  EXPECT_EQ(PageRows(blog), "gone.html 0 0\nindex.html 0 12\n");

  test::CliResult published = test::RunCliIn(home.path(), {"mark-all-published", blog});
  EXPECT_EQ(published.rc, 0) << published.err;
  EXPECT_NE(published.out.find("Mark all Blog Pages as Published?\n-> Yes\n"), std::string::npos)
      << published.out;
  EXPECT_NE(published.out.find("Marking all Blog Pages as Published complete\n"), std::string::npos);
  // Marking as published copies the generated checksum over, so index.html gets 12 and 12. The row
  // of gone.html, which has no generated page behind it, is removed.
  EXPECT_EQ(PageRows(blog), "index.html 12 12\n");
}

TEST(CliMarks, UsageAndMissingBlog) {
  test::TempDir home;
  EXPECT_EQ(test::RunCliIn(home.path(), {"mark-all-new"}).rc, 2);
  // Neither file exists, yet the code is 2 and not 1: the argument count is judged before a blog
  // is opened.
  EXPECT_EQ(test::RunCliIn(home.path(), {"mark-all-published", "a.zdb", "b.zdb"}).rc, 2);
  test::CliResult missing =
      test::RunCliIn(home.path(), {"mark-all-new", (home / "none.zdb").string()});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_FALSE(std::filesystem::exists(home / "none.zdb"));
}

}  // namespace
}  // namespace lark
