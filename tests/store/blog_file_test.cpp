// Creating, opening and closing blog files.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "store/blog_db.h"
#include "store/blog_schema.h"
#include "store/entries.h"
#include "store/option_defs.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark {
namespace {

using test::ScriptedPrompt;

// Copies of the four entry fields the creation tests compare, so that an entry can be checked by
// its position in the list.
struct Row {
  int type;
  std::string title, pageName, text;
};

// Sorting by key gives each created entry a fixed index. The keys come from the table being read,
// so the result of ReadEntry is dereferenced without a check.
std::vector<Row> EntriesInKeyOrder(SQLite::Database& db) {
  std::vector<Row> rows;
  SQLite::Statement q(db, "SELECT BlogKey FROM tblBlog ORDER BY BlogKey");
  while (q.executeStep()) {
    BlogRec e = *ReadEntry(db, q.getColumn(0).getInt());
    rows.push_back({e.BlogPageType, e.BlogTitle, e.BlogPageName, e.BlogText});
  }
  return rows;
}

// A missing row gives -12345, which no test expects, so an absent option cannot pass for one that
// holds 0. A row whose OptionInteger is NULL does read as 0.
int OptionInteger(SQLite::Database& db, int key) {
  SQLite::Statement q(db, "SELECT OptionInteger FROM tblOptions WHERE OptionKey = ?");
  q.bind(1, key);
  return q.executeStep() ? q.getColumn(0).getInt() : -12345;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own directory and a
// blog that has not been opened yet.
class BlogFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::FixedClock clock;
  // Must stay below dir: its initializer uses the directory's path, and members are destroyed in
  // reverse order, so the blog goes before the directory does.
  BlogDb blog{dir.path()};
};

TEST_F(BlogFileTest, NewBlogAnsweredNoToEverything) {
  ScriptedPrompt prompt;
  prompt.setDefault(Answer::No);
  ASSERT_TRUE(blog.CreateBlogFile(dir / "new.zdb", prompt, clock));
  // Has to stop the test on failure, because questions[0] and questions[4] are indexed next.
  ASSERT_EQ(prompt.questions.size(), 5u);
  EXPECT_EQ(prompt.questions[0],
            "Question 1 of 5 \n\nWould you like to see \"Recent Entries\" on your home page?");
  EXPECT_EQ(prompt.questions[4],
            "Question 5 of 5 \n\nWould you like to choose a template for your Blog?");
  EXPECT_EQ(prompt.basicOptionsShown, 0);

  // Three entries are made whatever the answers are; a yes to the first three questions adds the
  // About Me and Links pages, for five.
  auto rows = EntriesInKeyOrder(RawDb(blog));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].type, kHomePage);
  EXPECT_EQ(rows[0].text,
            "This is a sample home page.<p>You can change it by editing \"home page\" entry in "
            "the blog entry list.<p>Recent Entries can be found on "
            "[%linkto.index.recententries.css%]. ");
  EXPECT_EQ(rows[1].type, kRecentEntriesPage);
  EXPECT_EQ(rows[1].text, "");
  EXPECT_EQ(rows[2].type, kBlogEntry);
  EXPECT_EQ(rows[2].title, "Welcome to Larkpage");
  // The two flags are opposites: 0 and 1 here, 1 and 0 in the test that says yes to the first
  // three questions.
  EXPECT_EQ(blog.options().RecentEntriesOnHomePage, 0);
  EXPECT_EQ(blog.options().RecentEntriesInNavBar, 1);
  // Reads the table itself, so the check does not rest on the record in memory: rows 245 and 249
  // must hold the same 0 and 1.
  EXPECT_EQ(OptionInteger(RawDb(blog), 245), 0);
  EXPECT_EQ(OptionInteger(RawDb(blog), 249), 1);

  // Every entry carries the creation time; the fields not named stay empty.
  SQLite::Statement q(RawDb(blog),
                      "SELECT count(*) FROM tblBlog WHERE BlogDateTime = '2008-05-12 14:30:05' "
                      "AND BlogCategory IS NULL AND BlogKeywords IS NULL");
  ASSERT_TRUE(q.executeStep());
  // Three is the whole table, as the size check above established, so no entry may lack the time
  // or carry a category or keywords.
  EXPECT_EQ(q.getColumn(0).getInt(), 3);
}

TEST_F(BlogFileTest, NewBlogAnsweredYesToTheFirstThree) {
  ScriptedPrompt prompt;
  // One scripted answer for each of the five questions, in the order they are asked.
  prompt.yes().yes().yes().no().no();
  ASSERT_TRUE(blog.CreateBlogFile(dir / "new.zdb", prompt, clock));
  auto rows = EntriesInKeyOrder(RawDb(blog));
  ASSERT_EQ(rows.size(), 5u);  // home, recent, about, links, welcome
  EXPECT_EQ(rows[0].type, kHomePage);
  // With a yes the home page starts without text; the sample text with its link to the recent
  // entries belongs to the other answer.
  EXPECT_EQ(rows[0].text, "");
  EXPECT_EQ(rows[1].type, kRecentEntriesPage);
  EXPECT_EQ(rows[2].title, "About Me");
  EXPECT_EQ(rows[2].pageName, "about");
  EXPECT_EQ(rows[2].type, kStaticPage);
  EXPECT_EQ(rows[2].text, "Please enter some information here...");
  EXPECT_EQ(rows[3].title, "Links");
  EXPECT_EQ(rows[3].pageName, "links");
  EXPECT_EQ(rows[3].text, "Please enter favorite links here...");
  EXPECT_EQ(rows[4].title, "Welcome to Larkpage");
  EXPECT_EQ(blog.options().RecentEntriesOnHomePage, 1);
  EXPECT_EQ(blog.options().RecentEntriesInNavBar, 0);
}

// The fourth question leads to the basic options dialog and the fifth to the template dialog. Each
// scripted edit changes a different field, so a lost save shows which dialog it came from.
TEST_F(BlogFileTest, QuestionsFourAndFiveOpenTheDialogsAndSaveWhatTheySave) {
  ScriptedPrompt prompt;
  prompt.no().no().no().yes().yes();
  prompt.basicOptionsEdit = [](BlogOptionsRec& o) { o.BlogTitle = "Field Notes"; };
  prompt.templateEdit = [](BlogOptionsRec& o) { o.TemplateFile = "green.tem"; };
  ASSERT_TRUE(blog.CreateBlogFile(dir / "new.zdb", prompt, clock));
  EXPECT_EQ(prompt.basicOptionsShown, 1);
  EXPECT_EQ(prompt.templateShown, 1);
  // Closing and opening again forces the options to be read from the file; without it the checks
  // could pass on values that were only in memory.
  blog.CloseBlogFile();
  blog.OpenBlogFile(dir / "new.zdb", prompt);
  EXPECT_EQ(blog.options().BlogTitle, "Field Notes");
  EXPECT_EQ(blog.options().TemplateFile, "green.tem");
}

TEST_F(BlogFileTest, NewBlogHasTheVersionRowAndEveryOptionRow) {
  ScriptedPrompt prompt;
  prompt.setDefault(Answer::No);
  ASSERT_TRUE(blog.CreateBlogFile(dir / "new.zdb", prompt, clock));
  SQLite::Statement v(RawDb(blog),
                      "SELECT OptionName, OptionValue, OptionInteger, OptionMemo IS NULL FROM "
                      "tblOptions WHERE OptionKey = 999");
  ASSERT_TRUE(v.executeStep());
  EXPECT_EQ(v.getColumn(0).getString(), "Internal File Version");
  // The version is stored twice, as text and as an integer, and both must say 85.
  EXPECT_EQ(v.getColumn(1).getString(), "85");
  EXPECT_EQ(v.getColumn(2).getInt(), 85);
  // This column is the expression OptionMemo IS NULL, so 1 means that the memo is NULL and not
  // merely empty.
  EXPECT_EQ(v.getColumn(3).getInt(), 1);
  for (const OptionDef& def : OptionDefsInSaveOrder()) {
    // SQLite allows a plain column beside count(*) and takes it from a row of the group. With
    // exactly one matching row that is the row's own name; with none it would be NULL.
    SQLite::Statement q(RawDb(blog), "SELECT count(*), OptionName FROM tblOptions WHERE OptionKey = ?");
    q.bind(1, def.key);
    ASSERT_TRUE(q.executeStep());
    // Exactly one: 0 would be an option never written, 2 an option written twice.
    EXPECT_EQ(q.getColumn(0).getInt(), 1) << def.key;
    EXPECT_EQ(q.getColumn(1).getString(), def.name);
  }
}

TEST_F(BlogFileTest, NewBlogFileHasTheContractLayout) {
  ScriptedPrompt prompt;
  prompt.setDefault(Answer::No);
  ASSERT_TRUE(blog.CreateBlogFile(dir / "new.zdb", prompt, clock));
  for (const TableDef* t : AllTableDefs()) {
    std::vector<std::string> expected;
    for (const FieldDef& f : t->fields) expected.push_back(f.name);
    // Vectors compare element by element, so the order of the columns is part of the layout as
    // much as their names.
    EXPECT_EQ(TableColumns(RawDb(blog), t->name), expected) << t->name;
  }
  std::vector<std::string> indexes;
  {
    // Indexes that SQLite makes by itself for UNIQUE or PRIMARY KEY constraints have no SQL text,
    // so the filter leaves only those created by name. The inner block finalizes the statement
    // before the blog is closed below.
    SQLite::Statement q(RawDb(blog), "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name");
    while (q.executeStep()) indexes.push_back(q.getColumn(0).getString());
  }
  EXPECT_EQ(indexes, (std::vector<std::string>{"tblBlog_DisplayKey", "tblCategory_DisplayKey",
                                                "tblCategory_NameKey", "tblFiles_DisplayKey",
                                                "tblOptions_DisplayKey", "tblPages_DisplayKey",
                                                "tblPictures_DisplayKey"}));
  blog.CloseBlogFile();
  // Once closed, the blog is one file.
  std::vector<std::string> names;
  // A journal or write-ahead log left beside the blog would turn up here as a second name.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"new.zdb"});
}

TEST_F(BlogFileTest, CreatingOverAnExistingFileLeavesItUntouched) {
  // These bytes are no database, so the refusal has to come from the file being there and not from
  // what it contains.
  test::WriteFileBytes(dir / "old.zdb", "precious");
  ScriptedPrompt prompt;
  EXPECT_FALSE(blog.CreateBlogFile(dir / "old.zdb", prompt, clock));
  ASSERT_EQ(prompt.informations.size(), 1u);
  EXPECT_EQ(prompt.informations[0],
            "Blog already Exists -- choose \"Open Blog\" rather than \"Start a New Blog\".\n\n" +
                (dir / "old.zdb").string());
  // The check for an existing file comes before the first question, so nobody answers five
  // questions for nothing.
  EXPECT_TRUE(prompt.questions.empty());
  EXPECT_EQ(test::ReadFileBytes(dir / "old.zdb"), "precious");
  EXPECT_FALSE(blog.isOpen());
}

TEST_F(BlogFileTest, OpeningAMissingFileFailsAndCreatesNothing) {
  ScriptedPrompt prompt;
  EXPECT_THROW(blog.OpenBlogFile(dir / "missing.zdb", prompt), LarkError);
  // SQLite creates a missing file when it is opened with the create flag; this shows that opening
  // a blog does not.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.zdb"));
  EXPECT_FALSE(blog.isOpen());
}

TEST_F(BlogFileTest, OpeningSomethingElseFailsClearlyAndLeavesItUntouched) {
  test::WriteFileBytes(dir / "notes.zdb", std::string(3000, 'x'));
  {
    SQLite::Database other((dir / "other.zdb").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    other.exec("CREATE TABLE t (a INTEGER)");
  }
  // Taken after the block above has closed its connection, so the bytes are the finished file.
  std::string otherBefore = test::ReadFileBytes(dir / "other.zdb");
  ScriptedPrompt prompt;
  try {
    blog.OpenBlogFile(dir / "notes.zdb", prompt);
    // FAIL() records the failure and returns from the test; it throws nothing, so the catch below
    // does not see it.
    FAIL() << "opened a text file";
  } catch (const LarkError& e) {
    EXPECT_NE(std::string(e.what()).find("not a Larkpage blog file"), std::string::npos);
  }
  EXPECT_EQ(test::ReadFileBytes(dir / "notes.zdb"), std::string(3000, 'x'));
  try {
    // Uses the same blog object as the failed attempt above, so that failure must leave it able to
    // try another file. This one is a real SQLite database and therefore gets a different message.
    blog.OpenBlogFile(dir / "other.zdb", prompt);
    FAIL() << "opened a database without blog tables";
  } catch (const LarkError& e) {
    EXPECT_NE(std::string(e.what()).find("has no blog tables"), std::string::npos);
  }
  EXPECT_EQ(test::ReadFileBytes(dir / "other.zdb"), otherBefore);
  EXPECT_FALSE(blog.isOpen());
}

TEST_F(BlogFileTest, OpeningACurrentFileChangesNothing) {
  test::BlogBuilder b(dir / "cur.zdb");
  b.entry(test::Entry("Hello").text("Body"));
  b.build();
  std::string before = test::ReadFileBytes(dir / "cur.zdb");
  ScriptedPrompt prompt;
  blog.OpenBlogFile(dir / "cur.zdb", prompt);
  EXPECT_EQ(blog.FileVersion(), 85);
  // The bytes are compared only after closing, so that a write made while opening or closing would
  // show in the file.
  blog.CloseBlogFile();
  EXPECT_EQ(test::ReadFileBytes(dir / "cur.zdb"), before);
}

TEST_F(BlogFileTest, LongTitlesAreCutAtTheFieldSizeWithoutSplittingACharacter) {
  test::BlogBuilder b(dir / "cut.zdb");
  std::string title;
  for (int i = 0; i < 300; ++i) title += "\xC3\xA9";  // é, two bytes each
  b.entry(test::Entry(title));
  b.build();
  ScriptedPrompt prompt;
  blog.OpenBlogFile(dir / "cut.zdb", prompt);
  auto all = ReadAllEntries(RawDb(blog));
  ASSERT_EQ(all.size(), 1u);
  // The title is 300 characters of two bytes, 600 bytes in all. The 500 bytes kept are 250 whole
  // characters, so the limit counts bytes and not characters.
  EXPECT_EQ(all[0].BlogTitle.size(), 500u);
  EXPECT_EQ(all[0].BlogTitle, title.substr(0, 500));
}

TEST_F(BlogFileTest, LongTextsRoundTripInBothStoredForms) {
  test::BlogBuilder b(dir / "memo.zdb");
  // One repeated letter compresses to very little, which makes the packed form the smaller one;
  // the short teaser has nothing to gain.
  std::string repetitive(20000, 'a');
  std::string shortText = "short <b>text</b>";
  b.entry(test::Entry("one").text(repetitive).teaser(shortText));
  b.build();
  {
    SQLite::Database raw((dir / "memo.zdb").string());
    // typeof() reports how SQLite stores each value, which the entry reader hides because it
    // returns plain text for both forms.
    SQLite::Statement q(raw, "SELECT typeof(BlogText), typeof(BlogTeaser) FROM tblBlog");
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "blob");  // compressed: it is smaller
    EXPECT_EQ(q.getColumn(1).getString(), "text");
  }
  ScriptedPrompt prompt;
  blog.OpenBlogFile(dir / "memo.zdb", prompt);
  auto all = ReadAllEntries(RawDb(blog));
  EXPECT_EQ(all[0].BlogText, repetitive);
  EXPECT_EQ(all[0].BlogTeaser, shortText);
}

TEST_F(BlogFileTest, TextsCanBeLeftPackedUntilNeeded) {
  test::BlogBuilder b(dir / "packed.zdb");
  const std::string longText(5000, 'x');
  b.entry(test::Entry("plain").at(2008, 1, 1).text("stored as typed"));
  b.entry(test::Entry("packed").at(2008, 2, 1).text(longText));
  b.entry(test::Entry("empty").at(2008, 3, 1));
  b.build();
  ScriptedPrompt prompt;
  blog.OpenBlogFile(dir / "packed.zdb", prompt);
  // Starts with one element on purpose: the size must be 3 afterwards, so the reader has to
  // replace old content. Appending would give 4.
  std::vector<std::string> packed = {"left over from an earlier read"};
  auto all = ReadAllEntries(RawDb(blog), &packed);
  ASSERT_EQ(all.size(), 3u);
  // The two vectors run in parallel: packed[i] belongs to all[i].
  ASSERT_EQ(packed.size(), 3u);
  // Newest first: empty, packed, plain.
  EXPECT_EQ(all[0].BlogText, "");
  EXPECT_EQ(packed[0], "");
  // For a compressed text the entry's own field stays empty and the packed bytes go to the other
  // vector. For a text stored plainly it is the reverse, so at most one of the two is filled.
  EXPECT_EQ(all[1].BlogText, "");
  EXPECT_FALSE(packed[1].empty());
  EXPECT_LT(packed[1].size(), longText.size());
  EXPECT_EQ(UnpackText(packed[1]), longText);
  EXPECT_EQ(all[2].BlogText, "stored as typed");
  EXPECT_EQ(packed[2], "");
  // An empty slot unpacks to an empty string, so a caller can unpack it without asking first.
  EXPECT_EQ(UnpackText(packed[2]), "");
}

TEST_F(BlogFileTest, PictureNamesAreLookedUpWithoutRegardToCase) {
  test::BlogBuilder b(dir / "pic.zdb");
  b.picture("Photo.JPG", "bytes");
  b.build();
  ScriptedPrompt prompt;
  blog.OpenBlogFile(dir / "pic.zdb", prompt);
  // NOCASE folds only the ASCII letters, which is enough for Photo.JPG to match photo.jpg. The
  // collation is named in the query itself.
  SQLite::Statement q(RawDb(blog),
                      "SELECT count(*) FROM tblPictures WHERE BlogPictureName = ? COLLATE NOCASE");
  q.bind(1, "photo.jpg");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 1);
}

}  // namespace
}  // namespace lark
