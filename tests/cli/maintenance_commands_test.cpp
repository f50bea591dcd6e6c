// backup, compact, repair from the command line: flags, messages, exit codes.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

std::string Option(const fs::path& blog, int key) {
  SQLite::Database db(blog.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT OptionValue FROM tblOptions WHERE OptionKey = ?");
  q.bind(1, key);
  return q.executeStep() ? q.getColumn(0).getString() : "<none>";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// gtest makes a new fixture for each test, so every test has its own folder and blog, and the page
// overwritten in the repair test cannot reach another one.
class CliMaintenance : public ::testing::Test {
 protected:
  void SetUp() override {
    test::BlogBuilder b(blog);
    // 40 texts of over 900 bytes make about 36 KB, which spreads the table over several pages at
    // the usual 4096 bytes. The number at the end keeps texts apart that share a letter: entries 0
    // and 26 both use 'a' but end in 0 and 205894.
    for (int i = 0; i < 40; ++i) b.entry(test::Entry("Entry " + std::to_string(i)).text(std::string(900, static_cast<char>('a' + i % 26)) + std::to_string(i * 7919)));
    b.build();
  }
  test::TempDir home;
  fs::path blog = home / "b.zdb";
};

TEST_F(CliMaintenance, BackupTakesFolderAndNumberAndRotates) {
  // Neither "copies" nor "new" exists yet, so the command has to create both levels.
  const fs::path folder = home / "copies" / "new";
  test::CliResult first = test::RunCliIn(home.path(), {"backup", blog.string(), "--dir", folder.string(), "--keep", "3"});
  ASSERT_EQ(first.rc, 0) << first.out << first.err;
  EXPECT_TRUE(Contains(first.out, "Compacting Blog File complete\n")) << first.out;
  EXPECT_TRUE(Contains(first.out, "File backup was successfully.\n")) << first.out;
  EXPECT_TRUE(fs::exists(folder / "b.~1"));
  // The flags are also saved in the blog, the folder as option 190 and the number as 191. The
  // second run depends on this.
  EXPECT_EQ(Option(blog, 190), folder.string());
  EXPECT_EQ(Option(blog, 191), "3");

  // The saved folder and number are used when the flags are left out.
  test::CliResult second = test::RunCliIn(home.path(), {"backup", blog.string()});
  ASSERT_EQ(second.rc, 0) << second.out << second.err;
  EXPECT_TRUE(fs::exists(folder / "b.~2"));
}

TEST_F(CliMaintenance, BackupRefusesWhatTheDialogWouldNotOffer) {
  // "3x" shows that a number followed by other characters is refused, not read as 3. The last
  // three lines have a missing blog or one argument too many.
  const std::vector<std::vector<std::string>> wrong = {
      {"backup", blog.string(), "--keep", "0"},
      {"backup", blog.string(), "--keep", "26"},
      {"backup", blog.string(), "--keep", "3x"},
      {"backup"},
      {"compact"},
      {"repair", blog.string(), "extra"},
  };
  for (const auto& args : wrong) {
    test::CliResult r = test::RunCliIn(home.path(), args);
    EXPECT_EQ(r.rc, 2) << args.size() << " " << r.out;
  }
  // A refused number must not be saved: the value is still the one the blog was built with.
  EXPECT_EQ(Option(blog, 191), "5");
}

TEST_F(CliMaintenance, BackupIntoAFolderThatCannotBeMadeFails) {
  // A regular file stands where the parent folder should be, so creation fails whatever rights the
  // user has.
  test::WriteFileBytes(home / "plain", "x");
  test::CliResult r = test::RunCliIn(home.path(), {"backup", blog.string(), "--dir", (home / "plain" / "d").string()});
  EXPECT_EQ(r.rc, 1);
  // The folder is printed with a slash at the end, though the argument had none.
  EXPECT_TRUE(Contains(r.out, "File backup cancelled. Unable to create directory: " + (home / "plain" / "d").string() + "/\n")) << r.out;
}

TEST_F(CliMaintenance, CompactSaysSoAndKeepsTheBlog) {
  test::CliResult r = test::RunCliIn(home.path(), {"compact", blog.string()});
  ASSERT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, "File compress was successfully.\n")) << r.out;
  SQLite::Database db(blog.string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM tblBlog").getInt(), 40);

  // A blog that does not exist is a failed run, status 1, and not wrong usage, since the command
  // line itself is well formed.
  test::CliResult missing = test::RunCliIn(home.path(), {"compact", (home / "none.zdb").string()});
  EXPECT_EQ(missing.rc, 1);
}

TEST_F(CliMaintenance, RepairPrintsTheLogAndFailsWhenRowsAreLost) {
  test::CliResult healthy = test::RunCliIn(home.path(), {"repair", blog.string()});
  EXPECT_EQ(healthy.rc, 0) << healthy.out << healthy.err;
  EXPECT_TRUE(Contains(healthy.out, "tblBlog: 40 rows recovered.\n")) << healthy.out;
  EXPECT_TRUE(Contains(healthy.out, "All data repaired successfully.\n")) << healthy.out;
  EXPECT_TRUE(fs::exists(home / "b.old"));

  // Garbage over the table's last page.
  int64_t pageSize = 0, lastLeaf = 0;
  {
    SQLite::Database db(blog.string(), SQLite::OPEN_READONLY);
    pageSize = db.execAndGet("PRAGMA page_size").getInt64();
    // Leaf pages are the ones that hold a table's rows, so overwriting one is sure to lose some.
    // The query needs an SQLite built with the dbstat table.
    lastLeaf = db.execAndGet("SELECT max(pageno) FROM dbstat WHERE name = 'tblBlog' AND pagetype = 'leaf'").getInt64();
  }
  {
    // Opened for reading as well as writing, because out alone would truncate the file. The block
    // above has closed the database by now.
    std::fstream f(blog, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so page 3 of 4096 bytes starts at 2 * 4096 = 8192.
    f.seekp((lastLeaf - 1) * pageSize);
    const std::string garbage(static_cast<size_t>(pageSize), '\x5A');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  test::CliResult damaged = test::RunCliIn(home.path(), {"repair", blog.string()});
  EXPECT_EQ(damaged.rc, 1);
  EXPECT_TRUE(Contains(damaged.out, "Some problems could not be repaired. See repair log:Repair of ")) << damaged.out;
  EXPECT_TRUE(Contains(damaged.out, "could not be read; those that existed are lost.")) << damaged.out;

  test::CliResult refused = test::RunCliIn(home.path(), {"repair", (home / "b.bak").string()});
  EXPECT_EQ(refused.rc, 1);
  EXPECT_TRUE(Contains(refused.out, "File selected is not a version 2 Larkpage file.\n")) << refused.out;
}

}  // namespace
}  // namespace lark
