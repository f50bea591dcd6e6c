// import: the report printed, exit 1 when something was left out, 2 on wrong usage, and
// a refused source leaves the blog file as it was.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// One item only, so the count in the report is fixed at 1 entry. The test imports these same bytes
// twice, and the second time the item must be recognised.
constexpr const char* kFeed =
    "<rss version=\"2.0\"><channel><item><title>One</title><guid>g1</guid>"
    "<pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate><description>text</description></item>"
    "</channel></rss>";

// Two posts that differ in status. "Live" is published and has a date and a body; "Draft" has
// neither, so it can come in only when drafts are asked for.
std::string WxrWithDraft() {
  return "<rss version=\"2.0\" xmlns:wp=\"http://wordpress.org/export/1.2/\" "
         "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"><channel>"
         "<wp:wxr_version>1.2</wp:wxr_version>"
         "<item><title>Live</title><guid>p1</guid><wp:post_id>1</wp:post_id><wp:post_type>post</wp:post_type>"
         "<wp:status>publish</wp:status><wp:post_date>2020-01-01 10:00:00</wp:post_date>"
         "<content:encoded>live text</content:encoded></item>"
         "<item><title>Draft</title><guid>p2</guid><wp:post_id>2</wp:post_id><wp:post_type>post</wp:post_type>"
         "<wp:status>draft</wp:status></item></channel></rss>";
}

// All four runs share one blog, and each expects what the run before it stored, so their order
// matters.
TEST(CliImport, ReportAndExitStatus) {
  test::TempDir home;
  const std::string blog = test::BlogBuilder(home / "b.zdb").build().string();
  test::WriteFileBytes(home / "feed.xml", kFeed);
  test::WriteFileBytes(home / "wp.xml", WxrWithDraft());

  test::CliResult feed = test::RunCliIn(home.path(), {"import", blog, "--from", "feed", (home / "feed.xml").string()});
  EXPECT_EQ(feed.rc, 0) << feed.out << feed.err;
  EXPECT_NE(feed.out.find("Imported 1 entry, 0 new categories, 0 pictures and 0 files."), std::string::npos) << feed.out;

  // An entry passed over because it is already there does not count as left out, so the status
  // stays 0.
  test::CliResult again = test::RunCliIn(home.path(), {"import", blog, "--from", "feed", (home / "feed.xml").string()});
  EXPECT_EQ(again.rc, 0);
  EXPECT_NE(again.out.find("1 entry was imported before and passed over."), std::string::npos) << again.out;

  test::CliResult wxr = test::RunCliIn(home.path(), {"import", blog, "--from", "wxr", (home / "wp.xml").string()});
  EXPECT_EQ(wxr.rc, 1) << wxr.out << wxr.err;
  EXPECT_NE(wxr.out.find("Left out (1):\n  \"Draft\" (draft; import drafts to bring it in)"), std::string::npos)
      << wxr.out;

  // The same file again, now with drafts. The count is 1 and not 2 because "Live" came in with the
  // run before.
  test::CliResult drafts =
      test::RunCliIn(home.path(), {"import", blog, "--from", "wxr", (home / "wp.xml").string(), "--drafts"});
  EXPECT_EQ(drafts.rc, 0) << drafts.out;
  EXPECT_NE(drafts.out.find("Imported 1 entry"), std::string::npos) << drafts.out;
}

TEST(CliImport, RefusedSourceAndWrongUsage) {
  test::TempDir home;
  const std::string blog = test::BlogBuilder(home / "b.zdb").build().string();
  test::WriteFileBytes(home / "bad.xml", "<rss><channel><item><title>x</channel></rss>");
  test::CliResult bad = test::RunCliIn(home.path(), {"import", blog, "--from", "feed", (home / "bad.xml").string()});
  EXPECT_EQ(bad.rc, 1);
  EXPECT_NE(bad.err.find("bad.xml\", line 1"), std::string::npos) << bad.err;
  {
    // Read-only, so the check itself cannot add anything to the file. The blog was built without
    // entries, hence the count of 0, and a refused import must not leave its source table behind
    // either.
    SQLite::Database db(blog, SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM tblBlog").getInt(), 0);
    EXPECT_FALSE(db.tableExists("tblEntrySource"));
  }

  // In order: no --from, an unknown source kind, no source file, and --media together with a feed.
  const std::vector<std::vector<std::string>> usages = {
      {"import", blog, (home / "bad.xml").string()},
      {"import", blog, "--from", "csv", (home / "bad.xml").string()},
      {"import", blog, "--from", "feed"},
      {"import", blog, "--from", "feed", (home / "bad.xml").string(), "--media", home.path().string()},
  };
  // The malformed bad.xml alone would give 1, so a 2 shows that the arguments were judged first.
  // The sizes 3, 5, 4 and 7 differ, so the printed one tells which line failed.
  for (const auto& args : usages) EXPECT_EQ(test::RunCliIn(home.path(), args).rc, 2) << args.size();
}

}  // namespace
}  // namespace lark
