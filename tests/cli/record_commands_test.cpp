// add-picture and add-file on the command line: the replacement question is printed
// with its answer, --yes answers OK.
#include <gtest/gtest.h>

#include "store/blog_db.h"
#include "store/stored_files.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark {
namespace {

// Each call opens the blog file anew, so it sees what a finished command left on disk and not an
// earlier list. Picture rows are turned into StoredFileRow, which lets one set of checks serve
// both commands.
std::vector<StoredFileRow> Files(const std::filesystem::path& blogPath, bool pictures) {
  BlogDb blog(blogPath.parent_path());
  test::ScriptedPrompt prompt;
  blog.OpenBlogFile(blogPath, prompt);
  if (!pictures) return ReadFileList(RawDb(blog));
  std::vector<StoredFileRow> rows;
  for (const PictureRow& p : ReadPictureList(RawDb(blog)))
    rows.push_back({p.key, p.name, p.date, p.crc, p.size});
  return rows;
}

TEST(CliRecords, AddAndReplaceOnlyWithYes) {
  // Both commands must pass the same steps. Each round has its own temporary folder and blog, so
  // the second round starts with an empty list again.
  for (bool pictures : {true, false}) {
    SCOPED_TRACE(pictures);
    test::TempDir home;
    std::string command = pictures ? "add-picture" : "add-file";
    std::string noun = pictures ? "Blog Picture" : "Blog File";
    test::BlogBuilder builder(home / "b.zdb");
    std::string blog = builder.build().string();
    std::string first = (home / "pic.png").string();
    test::WriteFileBytes(first, "first");

    test::CliResult added = test::RunCliIn(home.path(), {command, blog, first});
    EXPECT_EQ(added.rc, 0) << added.err;
    ASSERT_EQ(Files(blog, pictures).size(), 1u);
    // The date is read back from the row because the replacement question quotes it and the test
    // cannot know it beforehand.
    std::string date = Files(blog, pictures)[0].date;

    std::filesystem::create_directories(home / "sub");
    // The name differs from pic.png in case alone and still has to meet the record already there.
    // The subfolder lets both files exist even where the file system ignores case.
    std::string second = (home / "sub" / "PIC.png").string();
    test::WriteFileBytes(second, "second!");
    test::CliResult refused = test::RunCliIn(home.path(), {command, blog, second});
    // A refused replacement is an answer and not an error, so the exit code stays 0 while the old
    // record keeps its name.
    EXPECT_EQ(refused.rc, 0);
    EXPECT_NE(refused.out.find("Replace " + noun + "? \n\nPIC.png\n\n ( Added " + date +
                               ").\n-> Cancel"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(Files(blog, pictures)[0].name, "pic.png");

    test::CliResult replaced = test::RunCliIn(home.path(), {command, blog, second, "--yes"});
    EXPECT_EQ(replaced.rc, 0);
    EXPECT_NE(replaced.out.find("\n-> OK"), std::string::npos);
    ASSERT_EQ(Files(blog, pictures).size(), 1u);
    EXPECT_EQ(Files(blog, pictures)[0].name, "PIC.png");
    // The new file has 7 bytes and the old one 5, so the size shows that the contents were
    // replaced along with the name.
    EXPECT_EQ(Files(blog, pictures)[0].size, 7);
  }
}

TEST(CliRecords, FailuresAndWrongUsage) {
  test::TempDir home;
  test::BlogBuilder builder(home / "b.zdb");
  std::string blog = builder.build().string();
  // The path was never created. A file that cannot be added gives exit code 1 and leaves the list
  // empty, while missing arguments below give 2.
  test::CliResult missing = test::RunCliIn(home.path(), {"add-file", blog, (home / "none").string()});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_NE(missing.err.find("not added"), std::string::npos);
  EXPECT_TRUE(Files(blog, false).empty());
  EXPECT_EQ(test::RunCliIn(home.path(), {"add-picture", blog}).rc, 2);
  EXPECT_EQ(test::RunCliIn(home.path(), {"add-file"}).rc, 2);
}

}  // namespace
}  // namespace lark
