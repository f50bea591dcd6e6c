// Reading a closed blog file for export: display order, older layouts as they stand,
// and a file that is never changed by being read.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "store/export_source.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

using test::BlogBuilder;
using test::Entry;
using test::TempDir;

// Collects titles in the order the callback receives them, so the result shows the order of
// ForEachEntry itself.
std::vector<std::string> Titles(ExportSource& source) {
  std::vector<std::string> titles;
  source.ForEachEntry([&](const BlogRec& e) { titles.push_back(e.BlogTitle); });
  return titles;
}

std::vector<std::string> Names(const std::vector<ExportField>& fields) {
  std::vector<std::string> names;
  for (const ExportField& f : fields) names.push_back(f.name);
  return names;
}

// Covers both ways of reading: ForEachEntry hands over whole records, ForEachRow hands over values
// by column, lined up with the list from Fields.
TEST(ExportSource, EntriesComeNewestFirstAndLongTextsUnpacked) {
  TempDir dir;
  const std::string longText(5000, 'x');  // stored compressed: far smaller packed
  BlogBuilder b(dir / "blog.zdb");
  // Added neither in rising nor in falling order of date, so insertion order, forwards or
  // backwards, cannot pass for newest first.
  b.entry(Entry("middle").at(2008, 2, 1))
      .entry(Entry("oldest").at(2007, 1, 1).text(longText))
      .entry(Entry("newest").at(2009, 3, 1));
  b.build();
  ExportSource source(dir / "blog.zdb");
  EXPECT_EQ(Titles(source), (std::vector<std::string>{"newest", "middle", "oldest"}));

  std::vector<std::string> texts;
  const std::vector<ExportField> fields = source.Fields(ExportedTable::Entries);
  // Must hold before fields[1] and fields[3] are used. A current file shows every column of the
  // table definition.
  ASSERT_EQ(fields.size(), BlogTableDef().fields.size());
  EXPECT_EQ(fields[1].type, FieldType::DateTime);
  EXPECT_EQ(fields[3].type, FieldType::Memo);
  source.ForEachRow(ExportedTable::Entries, [&](const std::vector<ExportValue>& row) {
    // A date arrives as a DateTime and not as its stored text; the assertion ends only the
    // callback for this row, because it returns from the lambda.
    ASSERT_TRUE(std::holds_alternative<DateTime>(row[1]));
    // An entry without text may hold another alternative of the variant, and std::get would throw
    // on it.
    texts.push_back(std::holds_alternative<std::string>(row[3]) ? std::get<std::string>(row[3]) : "<empty>");
  });
  ASSERT_EQ(texts.size(), 3u);
  // Index 2 is the oldest entry, the one given the long text, and it must come back unpacked.
  EXPECT_EQ(texts[2], longText);
}

TEST(ExportSource, CategoriesAndOptionsInDisplayOrder) {
  TempDir dir;
  BlogBuilder b(dir / "blog.zdb");
  b.category("Zebras", "zebras").category("Apes", "apes").option(101, "My Blog");
  b.build();
  ExportSource source(dir / "blog.zdb");
  const auto titles = source.CategoryTitles();
  // Looks the titles up by the keys the builder reports, so the test does not depend on how keys
  // are numbered.
  EXPECT_EQ(titles.at(b.categoryKeys()[0]), "Zebras");
  EXPECT_EQ(titles.at(b.categoryKeys()[1]), "Apes");

  std::vector<std::string> categories;
  source.ForEachRow(ExportedTable::Categories, [&](const std::vector<ExportValue>& row) {
    categories.push_back(std::get<std::string>(row[1]));
  });
  // Zebras was added first and has the lower key; sorting by name would put Apes in front.
  EXPECT_EQ(categories, (std::vector<std::string>{"Zebras", "Apes"}));  // by key

  std::vector<int64_t> keys;
  std::string title;
  source.ForEachRow(ExportedTable::Options, [&](const std::vector<ExportValue>& row) {
    keys.push_back(std::get<int64_t>(row[0]));
    // The value is fetched as a string only for option 101, since std::get throws when another row
    // holds something else there.
    if (keys.back() == 101) title = std::get<std::string>(row[2]);
  });
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // The version row has the highest key, so ascending order puts it last.
  EXPECT_EQ(keys.back(), 999);
  EXPECT_EQ(title, "My Blog");
}

// A file as version 78 wrote it: no BlogTitle1/2, BlogMetaDesc, BlogCategory2/3, and a
// category table of the earlier layout, shown by name.
void MakeVersion78(const std::filesystem::path& path) {
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec(
      "CREATE TABLE tblBlog (BlogKey INTEGER PRIMARY KEY AUTOINCREMENT, BlogDateTime TEXT, "
      "BlogTitle TEXT, BlogText TEXT, BlogCategory INTEGER, BlogCoolURL TEXT, BlogPageType "
      "INTEGER, BlogPageName TEXT, BlogKeywords TEXT, BlogTeaser TEXT, BlogSidebar TEXT, "
      "BlogExtra1 TEXT, BlogExtra2 TEXT)");
  // Names no key and no text: SQLite assigns the key and the text stays NULL. Category 2 is the
  // one titled Art below.
  db.exec("INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogCategory) VALUES "
          "('2007-03-04 05:06:07', 'Old entry', 2)");
  db.exec(
      "CREATE TABLE tblCategory (CategoryKey INTEGER PRIMARY KEY AUTOINCREMENT, CategoryTitle "
      "TEXT, CategoryName TEXT, CategoryTextPre TEXT, CategoryTextPost TEXT)");
  // By key zoo comes first and by name Art does, so the order read back tells which of the two was
  // used.
  db.exec("INSERT INTO tblCategory VALUES (1, 'Zoo', 'zoo', 'pre', 'post')");
  db.exec("INSERT INTO tblCategory VALUES (2, 'Art', 'Art', 'pre', 'post')");
  db.exec("CREATE TABLE tblOptions (OptionKey INTEGER, OptionName TEXT, OptionValue TEXT, "
          "OptionInteger INTEGER, OptionMemo TEXT)");
  db.exec("INSERT INTO tblOptions VALUES (999, 'Internal File Version', '78', 78, NULL)");
}

// Reads a file that lacks several current columns. The reader must fill in defaults for entries,
// report only the columns that are there, and leave the file at its old version.
TEST(ExportSource, OlderLayoutIsReadAsItStandsAndLeftUnchanged) {
  TempDir dir;
  const auto path = dir / "old.zdb";
  MakeVersion78(path);
  // Taken once MakeVersion78 has returned and its connection is closed; the comparison below
  // likewise waits until the source has gone out of scope.
  const std::string before = test::ReadFileBytes(path);
  {
    ExportSource source(path);
    std::vector<BlogRec> entries;
    source.ForEachEntry([&](const BlogRec& e) { entries.push_back(e); });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].BlogTitle, "Old entry");
    EXPECT_EQ(entries[0].BlogCategory, 2);
    // Columns the file does not have read as 0 for numbers and as an empty string for texts, so
    // callers need not know the version.
    EXPECT_EQ(entries[0].BlogCategory2, 0);
    EXPECT_EQ(entries[0].BlogCategory3, 0);
    EXPECT_EQ(entries[0].BlogMetaDesc, "");
    EXPECT_EQ(source.CategoryTitles().at(2), "Art");

    const auto fields = Names(source.Fields(ExportedTable::Categories));
    EXPECT_EQ(fields, (std::vector<std::string>{"CategoryKey", "CategoryTitle", "CategoryName",
                                                "CategoryTextPre", "CategoryTextPost"}));
    // The old entry table has 13 columns, and the list follows the file and not the current
    // definition.
    EXPECT_EQ(source.Fields(ExportedTable::Entries).size(), 13u);
    std::vector<std::string> order;
    source.ForEachRow(ExportedTable::Categories, [&](const std::vector<ExportValue>& row) {
      order.push_back(std::get<std::string>(row[2]));
    });
    EXPECT_EQ(order, (std::vector<std::string>{"Art", "zoo"}));  // by name, ignoring case
  }
  EXPECT_EQ(test::ReadFileBytes(path), before);
  SQLite::Database check(path.string(), SQLite::OPEN_READONLY);
  // Still 78, so reading did not bring the file up to the current version.
  EXPECT_EQ(check.execAndGet("SELECT OptionInteger FROM tblOptions WHERE OptionKey=999").getInt(), 78);
}

TEST(ExportSource, FtpPasswordIsNeverRead) {
  TempDir dir;
  const auto path = dir / "old.zdb";
  MakeVersion78(path);
  {
    // As an earlier version kept it: plain text, in both places a value can live.
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
    db.exec("INSERT INTO tblOptions VALUES (505, 'FTP Password', 'secret1', 0, 'secret2')");
    db.exec("INSERT INTO tblOptions VALUES (504, 'FTP User Name', 'me', 0, NULL)");
  }
  ExportSource source(path);
  std::string all;
  source.ForEachRow(ExportedTable::Options, [&](const std::vector<ExportValue>& row) {
    // Gathers every string of every option row, whatever its column, so a password that slips out
    // in any field is found.
    for (const ExportValue& v : row)
      if (auto* t = std::get_if<std::string>(&v)) all += *t + "|";
  });
  // The password's row is still listed under its name; only its values are held back.
  EXPECT_NE(all.find("FTP Password|"), std::string::npos) << all;
  EXPECT_NE(all.find("me|"), std::string::npos) << all;
  // Both planted values begin with the same word, so one search covers OptionValue and OptionMemo.
  EXPECT_EQ(all.find("secret"), std::string::npos) << all;
}

// A table that is absent counts as an empty one: no titles, no fields and no calls to the row
// callback, and no exception from any of the three.
TEST(ExportSource, NoCategoryTableMeansNoTitlesAndNoColumns) {
  TempDir dir;
  const auto path = dir / "old.zdb";
  MakeVersion78(path);
  {
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
    db.exec("DROP TABLE tblCategory");
  }
  ExportSource source(path);
  EXPECT_TRUE(source.CategoryTitles().empty());
  EXPECT_TRUE(source.Fields(ExportedTable::Categories).empty());
  int rows = 0;
  source.ForEachRow(ExportedTable::Categories, [&](const std::vector<ExportValue>&) { ++rows; });
  EXPECT_EQ(rows, 0);
}

TEST(ExportSource, RefusesWhatIsNotABlogFile) {
  TempDir dir;
  test::WriteFileBytes(dir / "text.zdb", "just some text, not a database at all, long enough");
  {
    // A valid SQLite file without blog tables, so recognizing the file format is not enough to
    // accept it.
    SQLite::Database other((dir / "other.zdb").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    other.exec("CREATE TABLE t (a)");
  }
  for (const char* name : {"missing.zdb", "text.zdb", "other.zdb"}) {
    SCOPED_TRACE(name);
    try {
      ExportSource source(dir / name);
      // Records the failure without returning, so the remaining names are still tried; FAIL()
      // would end the test at the first one.
      ADD_FAILURE() << "opened";
    } catch (const LarkError& e) {
      // Each refusal must mention the file concerned, whatever the reason for it was.
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
  // The failed attempt must not have left an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.zdb"));
}

}  // namespace
}  // namespace lark
