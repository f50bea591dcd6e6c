// Opening blog files of earlier layouts brings them to the current one.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "store/blog_db.h"
#include "store/blog_schema.h"
#include "store/entries.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark {
namespace {

// Writes a blog file as a given earlier version wrote it. version 0: no version row.
void MakeEarlierBlog(const std::filesystem::path& path, int version) {
  // The connection is local, so it closes when the function returns and the code under test opens
  // a file that nothing else holds.
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  std::string blogColumns =
      "BlogKey INTEGER PRIMARY KEY AUTOINCREMENT, BlogDateTime TEXT, BlogTitle TEXT, BlogText "
      "TEXT, BlogCategory INTEGER, BlogCoolURL TEXT, BlogPageType INTEGER, BlogPageName TEXT, "
      "BlogKeywords TEXT, BlogTeaser TEXT, BlogSidebar TEXT, BlogExtra1 TEXT, BlogExtra2 TEXT";
  // Version 0 takes the layout of the oldest files: v becomes 1, so each "v >=" test below fails
  // and the "v < 75" and "v <= 80" ones hold. The tests on version itself still tell it apart from
  // 74.
  int v = version == 0 ? 1 : version;
  if (v >= 79) blogColumns += ", BlogTitle1 TEXT, BlogTitle2 TEXT";
  if (v >= 80) blogColumns += ", BlogMetaDesc TEXT";
  if (v >= 85) blogColumns += ", BlogCategory2 INTEGER, BlogCategory3 INTEGER";
  db.exec("CREATE TABLE tblBlog (" + blogColumns + ")");
  // This index is made for each version; StripIndexes takes it away again where a case wants none.
  db.exec("CREATE INDEX tblBlog_DisplayKey ON tblBlog (BlogDateTime DESC)");
  // The two entries lie a day apart, so their order after reading can be checked. Only this first
  // one has a category, key 1, which matches the category row written further down.
  db.exec(
      "INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogText, BlogCategory, BlogPageType, "
      "BlogPageName) VALUES ('2007-03-04 05:06:07', 'Old entry', 'Old text', 1, 1, 'old')");
  db.exec(
      "INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogText, BlogPageType) VALUES "
      "('2007-03-05 05:06:07', 'Second', 'More', 0)");

  for (const TableDef* t : {&PicturesTableDef(), &FilesTableDef(), &OptionsTableDef()})
    CreateTable(db, *t);
  if (v >= 78) {
    CreateTable(db, PagesTableDef());
  } else {
    // Before 78 the table has no PageCRCLocal column, so the upgrade has a column to add and a row
    // to carry over.
    db.exec("CREATE TABLE tblPages (PageKey TEXT, PageCRCExisting INTEGER, PageCRCNew INTEGER)");
    db.exec("CREATE UNIQUE INDEX tblPages_DisplayKey ON tblPages (PageKey)");
  }
  db.exec("INSERT INTO tblPages (PageKey, PageCRCExisting, PageCRCNew) VALUES ('index.html', 5, 5)");

  // The category table has four shapes: the current one from 81, one with separate texts before
  // and after from 75 to 80, two bare columns at 74, and no table at all for version 0.
  if (v >= 81) {
    CreateTable(db, CategoryTableDef());
    db.exec("INSERT INTO tblCategory (CategoryKey, CategoryTitle, CategoryName, CategoryText) "
            "VALUES (1, 'Travel', 'travel', 'Trips')");
  } else if (v >= 75) {
    std::string cat =
        "CategoryKey INTEGER PRIMARY KEY AUTOINCREMENT, CategoryTitle TEXT, CategoryName TEXT, "
        "CategoryTextPre TEXT, CategoryTextPost TEXT, CategoryKeywords TEXT, CategoryTeaser "
        "TEXT, CategorySidebar TEXT, CategoryExtra1 TEXT, CategoryExtra2 TEXT";
    if (v >= 79) cat += ", CategoryTitle1 TEXT, CategoryTitle2 TEXT";
    if (v >= 80) cat += ", CategoryMetaDesc TEXT";
    db.exec("CREATE TABLE tblCategory (" + cat + ")");
    db.exec("CREATE INDEX tblCategory_DisplayKey ON tblCategory (CategoryName COLLATE NOCASE)");
    // The second text starts with a space, so joining the two must give "Trips abroad" without
    // adding or losing a blank.
    db.exec("INSERT INTO tblCategory (CategoryKey, CategoryTitle, CategoryName, CategoryTextPre, "
            "CategoryTextPost, CategoryKeywords) VALUES (1, 'Travel', 'travel', 'Trips', ' "
            "abroad', 'kw')");
  } else if (version == 74) {
    db.exec("CREATE TABLE tblCategory (CategoryKey INTEGER PRIMARY KEY, CategoryTitle TEXT)");
    db.exec("INSERT INTO tblCategory VALUES (1, 'Travel')");
  }

  if (version != 0) {
    // The version is stored twice in its row, as text and as an integer, and both must agree.
    db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue, OptionInteger) VALUES "
            "(999, 'Internal File Version', '" + std::to_string(version) + "', " +
            std::to_string(version) + ")");
  }
  // Options as the earlier versions kept them.
  db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue) VALUES "
          "(101, 'Blog Title', 'Old Blog')");
  // Below 75 the two page names sit under keys 211 and 212. Version74MovesOptionKeys checks where
  // they go.
  if (v < 75) {
    db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue) VALUES "
            "(211, 'Home Page', 'start')");
    db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue) VALUES "
            "(212, 'Archive Page', 'past')");
  }
  if (v <= 80)
    db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue) VALUES "
            "(613, 'Custom Tag 3', 'tag three')");
  // Key 300 belongs to no option, so the row shows whether an upgrade leaves unknown rows alone.
  // The doubled quote is SQL's way of writing one apostrophe.
  db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue) VALUES "
          "(300, 'Someone else''s row', 'kept')");
  // The value 2 differs from the 0 that the step for files below 83 sets, so a test can see
  // whether that step ran.
  db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionInteger, OptionValue) VALUES "
          "(268, 'Article List Style', 2, 'Unnumber List <UL>')");
  // Stored as 1 for the same reason: the step for files below 82 turns it to 0.
  db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionInteger) VALUES "
          "(249, 'Include Recent Entries in NavBar', 1)");
}

// A file whose tables came through without their indexes (a copy of the tables alone).
void StripIndexes(const std::filesystem::path& path) {
  // Without OPEN_CREATE a wrong path throws here instead of leaving a new empty file behind.
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
  std::vector<std::string> names;
  // Indexes that SQLite makes by itself for a key or UNIQUE constraint have no SQL text and cannot
  // be dropped, so they are left out.
  SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL");
  while (q.executeStep()) names.push_back(q.getColumn(0).getString());
  // The names are collected first because SQLite refuses to drop an index while a select on the
  // same connection is still running.
  for (const std::string& n : names) db.exec("DROP INDEX \"" + n + "\"");
}

// Every index of a file, one line each: its table, name, uniqueness, whether it is
// partial, and its key columns with collation and order, as SQLite reports them.
std::vector<std::string> IndexLines(const std::filesystem::path& path) {
  SQLite::Database db(path.string(), SQLite::OPEN_READONLY);
  std::vector<std::string> lines;
  SQLite::Statement indexes(db,
                            "SELECT m.tbl_name, m.name, l.\"unique\", l.partial FROM sqlite_master m "
                            "JOIN pragma_index_list(m.tbl_name) l ON l.name = m.name "
                            "WHERE m.type = 'index' ORDER BY m.tbl_name, m.name");
  while (indexes.executeStep()) {
    std::string line = indexes.getColumn(0).getString() + " " + indexes.getColumn(1).getString() +
                       (indexes.getColumn(2).getInt() ? " unique" : "") +
                       (indexes.getColumn(3).getInt() ? " partial" : "") + " (";
    SQLite::Statement columns(db,
                              "SELECT name, coll, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 "
                              "ORDER BY seqno");
    columns.bind(1, indexes.getColumn(1).getString());
    // A key part that is an expression has no column name and is written as <expr>. The entry
    // index made above gives "tblBlog tblBlog_DisplayKey (BlogDateTime BINARY DESC)".
    for (int n = 0; columns.executeStep(); ++n)
      line += std::string(n ? ", " : "") +
              (columns.getColumn(0).isNull() ? std::string("<expr>") : columns.getColumn(0).getString()) +
              " " + columns.getColumn(1).getString() + (columns.getColumn(2).getInt() ? " DESC" : " ASC");
    lines.push_back(line + ")");
  }
  return lines;
}

// Keeps the order of the definition, so comparing the result with TableColumns checks the order of
// the columns as well as their names.
std::vector<std::string> Names(const TableDef& t) {
  std::vector<std::string> n;
  for (const FieldDef& f : t.fields) n.push_back(f.name);
  return n;
}

// The exists flag tells a missing row from one whose values are empty.
struct OptionRow {
  bool exists;
  std::string name, value;
  int integer;
};

// Reads the table directly, past the options record that BlogDb holds, so a test sees what the
// file contains. A NULL column comes back as an empty string or 0.
OptionRow ReadOption(SQLite::Database& db, int key) {
  SQLite::Statement q(db, "SELECT OptionName, OptionValue, OptionInteger FROM tblOptions WHERE OptionKey = ?");
  q.bind(1, key);
  if (!q.executeStep()) return {false, {}, {}, 0};
  return {true, q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getInt()};
}

// The parameter is the version the file is written with. The fixture's folder outlives the BlogDb
// in the test body, which is destroyed first.
class UpgradeTest : public ::testing::TestWithParam<int> {
 protected:
  test::TempDir dir;
  test::ScriptedPrompt prompt;
};

TEST_P(UpgradeTest, EndsInTheCurrentLayoutWithEntriesKept) {
  const int version = GetParam();
  MakeEarlierBlog(dir / "old.zdb", version);
  BlogDb blog(dir.path());
  blog.OpenBlogFile(dir / "old.zdb", prompt);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(prompt.informations.empty()) << prompt.informations.front();
  SQLite::Database& db = RawDb(blog);

  EXPECT_EQ(blog.FileVersion(), 85);
  OptionRow versionRow = ReadOption(db, 999);
  EXPECT_EQ(versionRow.name, "Internal File Version");
  EXPECT_EQ(versionRow.value, "85");
  // Compares whole column lists, so a column that is left over, missing or in the wrong place
  // fails the test.
  for (const TableDef* t : AllTableDefs())
    EXPECT_EQ(TableColumns(db, t->name), Names(*t)) << t->name << " from version " << version;

  auto entries = ReadAllEntries(db);
  // Has to be an ASSERT, since the next line indexes into the list.
  ASSERT_EQ(entries.size(), 2u);
  // Entries come newest first: "Second" of 5 March is at 0 and "Old entry" of 4 March at 1.
  const BlogRec& old = entries[1];
  EXPECT_EQ(old.BlogTitle, "Old entry");
  EXPECT_EQ(old.BlogText, "Old text");
  EXPECT_EQ(old.BlogPageName, "old");
  EXPECT_EQ(old.BlogCategory, 1);
  // No version's row sets the second category, whether the column was there or had to be added.
  // Either way it must read as -1, and the description below as empty.
  EXPECT_EQ(old.BlogCategory2, -1);
  EXPECT_EQ(old.BlogMetaDesc, "");

  // Rows of keys that are no option survive.
  EXPECT_EQ(ReadOption(db, 300).value, "kept");
  EXPECT_EQ(blog.options().BlogTitle, "Old Blog");

  // Every later step's option changes are made.
  if (version < 82) {
    // The file stored 1 for the navigation bar; the step for versions below 82 turns that off and
    // the home page list on.
    EXPECT_EQ(blog.options().RecentEntriesPageName, "recent");
    EXPECT_EQ(blog.options().RecentEntriesInNavBar, 0);
    EXPECT_EQ(blog.options().RecentEntriesOnHomePage, 1);
  }
  if (version < 83) {
    // For the versions below 83 the stored 2 must become 0. A file of 84 keeps its 2, and 86 is
    // not checked here.
    EXPECT_EQ(blog.options().ArticleListStyle, 0);
  } else if (version != 86) {
    EXPECT_EQ(blog.options().ArticleListStyle, 2);
  }
  if (version <= 80) {
    EXPECT_EQ(blog.options().ArchiveByCategory, 3);
    // "Custom Tag 3" is the third tag, so it lands at index 2 of an array that counts from 0.
    EXPECT_EQ(blog.options().CustomTags[2], "tag three");
  }
  // Of the versions run here, 78, 79 and 80 have the split category texts and enter this block.
  if (version >= 75 && version <= 80) {
    SQLite::Statement q(db, "SELECT CategoryKey, CategoryTitle, CategoryName, CategoryText, CategoryKeywords FROM tblCategory");
    ASSERT_TRUE(q.executeStep());
    // The key must survive the change of the table, because entries refer to their category by it.
    EXPECT_EQ(q.getColumn(0).getInt(), 1);
    EXPECT_EQ(q.getColumn(1).getString(), "Travel");
    EXPECT_EQ(q.getColumn(2).getString(), "travel");
    EXPECT_EQ(q.getColumn(3).getString(), "Trips abroad");
    EXPECT_EQ(q.getColumn(4).getString(), "kw");
  }
  // The page table keeps its rows where it could be extended.
  {
    SQLite::Statement pages(db, "SELECT PageCRCNew, PageCRCLocal FROM tblPages WHERE PageKey='index.html'");
    ASSERT_TRUE(pages.executeStep());
    EXPECT_EQ(pages.getColumn(0).getInt(), 5);
    // No row written by MakeEarlierBlog has a value for this column, so it stays NULL and is not
    // filled with 0.
    EXPECT_TRUE(pages.getColumn(1).isNull());
  }

  // A second opening finds nothing left to do.
  blog.CloseBlogFile();
  // Both reads come after CloseBlogFile, when the connection has nothing left to write. Comparing
  // bytes also catches a second opening that rewrites a row with the same value.
  std::string after = test::ReadFileBytes(dir / "old.zdb");
  blog.OpenBlogFile(dir / "old.zdb", prompt);
  blog.CloseBlogFile();
  EXPECT_EQ(test::ReadFileBytes(dir / "old.zdb"), after);
}

// 0 and 74 have the oldest shapes, 78 to 84 lie around the steps between them, and 86 is above the
// current 85.
INSTANTIATE_TEST_SUITE_P(FromVersion, UpgradeTest,
                         ::testing::Values(0, 74, 78, 79, 80, 82, 84, 86));

// The indexes of a blog that "Start a New Blog" made, read once for all cases.
const std::vector<std::string>& NewBlogIndexLines() {
  // A function's static is set up once, at the first call, so the parametrised cases share one new
  // blog. The strings stay valid after its temporary folder is gone.
  static const std::vector<std::string> lines = [] {
    test::TempDir dir;
    {
      // The inner block ends the BlogDb before IndexLines opens the same file.
      BlogDb fresh(dir.path());
      test::ScriptedPrompt answers;
      answers.setDefault(Answer::No);
      // An empty list stands for a failed creation. The ASSERT_FALSE in the test catches it, so
      // two empty lists cannot pass as equal.
      if (!fresh.CreateBlogFile(dir / "new.zdb", answers, test::FixedClock())) return std::vector<std::string>{};
    }
    return IndexLines(dir / "new.zdb");
  }();
  return lines;
}

// Each earlier layout, made with the indexes of its time or without any.
class UpgradeIndexTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  test::TempDir dir;
  test::ScriptedPrompt prompt;
};

TEST_P(UpgradeIndexTest, EndsWithTheIndexesOfANewBlog) {
  const auto [version, keepIndexes] = GetParam();
  MakeEarlierBlog(dir / "old.zdb", version);
  if (!keepIndexes) StripIndexes(dir / "old.zdb");
  {
    // The block destroys the BlogDb, so the indexes are read from the file as it was left behind.
    BlogDb blog(dir.path());
    blog.OpenBlogFile(dir / "old.zdb", prompt);
  }
  const std::vector<std::string>& expected = NewBlogIndexLines();
  ASSERT_FALSE(expected.empty());
  // One comparison covers names, tables, uniqueness, collation and order, and an index too many
  // fails it too.
  EXPECT_EQ(IndexLines(dir / "old.zdb"), expected);
  EXPECT_TRUE(prompt.informations.empty()) << prompt.informations.front();

  // The unique ones hold: a second row of a key that is taken is refused.
  SQLite::Database db((dir / "old.zdb").string(), SQLite::OPEN_READWRITE);
  // Key 101 and 'index.html' were both written by MakeEarlierBlog, so each insert repeats a key
  // that is taken.
  EXPECT_THROW(db.exec("INSERT INTO tblOptions (OptionKey) VALUES (101)"), SQLite::Exception);
  EXPECT_THROW(db.exec("INSERT INTO tblPages (PageKey) VALUES ('index.html')"), SQLite::Exception);
}

// Ten versions, each with and without indexes, make twenty cases.
INSTANTIATE_TEST_SUITE_P(FromLayout, UpgradeIndexTest,
                         ::testing::Combine(::testing::Values(0, 74, 77, 78, 79, 80, 82, 84, 85, 86),
                                            ::testing::Bool()));

// Returns the first column of each row as text, so an integer 7 compares as "7". The order is that
// of the query, so a query that may give several rows needs an ORDER BY.
std::vector<std::string> Column(SQLite::Database& db, const std::string& sql) {
  std::vector<std::string> values;
  SQLite::Statement q(db, sql);
  while (q.executeStep()) values.push_back(q.getColumn(0).getString());
  return values;
}

// A file without its unique indexes may hold two rows of one key. None is lost: the
// row written last stays, the others move to "<table>_Duplicates", and the user is told.
TEST(Upgrade, RowsThatWouldBreakAUniqueIndexAreSetAsideNotLost) {
  // 74 goes through the upgrade steps and 85 is already current, so the rows must be set aside
  // even when no version step is due.
  for (int version : {74, 85}) {
    SCOPED_TRACE("version " + std::to_string(version));
    test::TempDir dir;
    test::ScriptedPrompt prompt;
    MakeEarlierBlog(dir / "old.zdb", version);
    // Must come before the inserts below: with the unique indexes in place they would be refused.
    StripIndexes(dir / "old.zdb");
    {
      SQLite::Database db((dir / "old.zdb").string(), SQLite::OPEN_READWRITE);
      // MakeEarlierBlog already wrote "Old Blog" under key 101, so this is the later of two rows
      // and the one that has to stay.
      db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue) VALUES "
              "(101, 'Blog Title', 'Newer title')");
      db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue) VALUES "
              "(300, 'Someone else''s row', 'second')");
      db.exec("INSERT INTO tblPages (PageKey, PageCRCExisting, PageCRCNew) VALUES ('index.html', 7, 7)");
    }
    BlogDb blog(dir.path());
    blog.OpenBlogFile(dir / "old.zdb", prompt);
    SQLite::Database& db = RawDb(blog);

    EXPECT_EQ(blog.options().BlogTitle, "Newer title");
    EXPECT_EQ(Column(db, "SELECT OptionValue FROM tblOptions WHERE OptionKey = 300"),
              std::vector<std::string>{"second"});
    // Sorted by key, 101 gives "Old Blog" and 300 gives "kept": the earlier row of each pair.
    EXPECT_EQ(Column(db, "SELECT OptionValue FROM tblOptions_Duplicates ORDER BY OptionKey"),
              (std::vector<std::string>{"Old Blog", "kept"}));
    // The same rule for a text key: the later row with 7 stays and the earlier one with 5 moves.
    EXPECT_EQ(Column(db, "SELECT PageCRCNew FROM tblPages WHERE PageKey = 'index.html'"),
              std::vector<std::string>{"7"});
    EXPECT_EQ(Column(db, "SELECT PageCRCNew FROM tblPages_Duplicates WHERE PageKey = 'index.html'"),
              std::vector<std::string>{"5"});

    // One message for each table, not for each row: three rows were moved, but two tables were
    // affected.
    ASSERT_EQ(prompt.informations.size(), 2u);
    EXPECT_NE(prompt.informations[0].find("tblOptions_Duplicates"), std::string::npos)
        << prompt.informations[0];
    EXPECT_NE(prompt.informations[1].find("tblPages_Duplicates"), std::string::npos)
        << prompt.informations[1];

    // Once set aside, the next opening has nothing to say and changes nothing.
    blog.CloseBlogFile();
    const std::string after = test::ReadFileBytes(dir / "old.zdb");
    blog.OpenBlogFile(dir / "old.zdb", prompt);
    blog.CloseBlogFile();
    // The prompt keeps its messages across both openings, so an unchanged count means that nothing
    // new was said.
    EXPECT_EQ(prompt.informations.size(), 2u);
    EXPECT_EQ(test::ReadFileBytes(dir / "old.zdb"), after);
  }
}

// The old home page value moves from key 211 to 241 and takes that option's name. The archive page
// name from 212 has to reach the options record too, and neither old key may remain.
TEST(Upgrade, Version74MovesOptionKeys) {
  test::TempDir dir;
  test::ScriptedPrompt prompt;
  MakeEarlierBlog(dir / "old.zdb", 74);
  BlogDb blog(dir.path());
  blog.OpenBlogFile(dir / "old.zdb", prompt);
  OptionRow home = ReadOption(RawDb(blog), 241);
  EXPECT_EQ(home.value, "start");
  EXPECT_EQ(home.name, "Index Page Name");
  EXPECT_FALSE(ReadOption(RawDb(blog), 211).exists);
  EXPECT_FALSE(ReadOption(RawDb(blog), 212).exists);
  EXPECT_EQ(blog.options().IndexPageName, "start");
  EXPECT_EQ(blog.options().ArchiveIndexPageName, "past");
}

// 90 passes each "v >=" test in MakeEarlierBlog, so the file has the newest layout and differs
// only in its version row.
TEST(Upgrade, AboveCurrentRunsNoStepButRewritesTheVersionRow) {
  test::TempDir dir;
  test::ScriptedPrompt prompt;
  MakeEarlierBlog(dir / "new.zdb", 90);
  BlogDb blog(dir.path());
  blog.OpenBlogFile(dir / "new.zdb", prompt);
  EXPECT_EQ(blog.FileVersion(), 85);
  // The step for files before 82 did not run: the stored navigation bar choice stays.
  EXPECT_EQ(blog.options().RecentEntriesInNavBar, 1);
  // Stays at the stored 2, where a file below 83 would end with 0.
  EXPECT_EQ(blog.options().ArticleListStyle, 2);
}

// Uses 77 because that layout still lacks PageCRCLocal, so the upgrade has to try to add it.
TEST(Upgrade, AFailedPageTableExtensionRecreatesIt) {
  test::TempDir dir;
  test::ScriptedPrompt prompt;
  MakeEarlierBlog(dir / "old.zdb", 77);
  {
    // A column of the same name in other letters makes SQLite refuse the new field.
    SQLite::Database db((dir / "old.zdb").string(), SQLite::OPEN_READWRITE);
    // Dropping the table takes its index along, so the table made next has none.
    db.exec("DROP TABLE tblPages");
    db.exec("CREATE TABLE tblPages (PageKey TEXT, PageCRCExisting INTEGER, PageCRCNew INTEGER, "
            "pagecrclocal INTEGER)");
    db.exec("INSERT INTO tblPages (PageKey) VALUES ('a.html')");
  }
  BlogDb blog(dir.path());
  blog.OpenBlogFile(dir / "old.zdb", prompt);
  ASSERT_EQ(prompt.informations.size(), 1u);
  // rfind with position 0 can match only at the very start, which makes this a test for a prefix.
  EXPECT_EQ(prompt.informations[0].rfind("Error upgrading tblPages: ", 0), 0u);
  EXPECT_NE(prompt.informations[0].find("\n\nRecreating..."), std::string::npos);
  EXPECT_EQ(TableColumns(RawDb(blog), "tblPages"), Names(PagesTableDef()));
  SQLite::Statement q(RawDb(blog), "SELECT count(*) FROM tblPages");
  ASSERT_TRUE(q.executeStep());
  // The recreated table is empty: the 'a.html' row is given up, not copied over.
  EXPECT_EQ(q.getColumn(0).getInt(), 0);
}

}  // namespace
}  // namespace lark
