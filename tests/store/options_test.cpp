// Loading and saving the blog's options as rows of tblOptions.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/blog_options.h"
#include "store/blog_schema.h"
#include "store/option_defs.h"
#include "store/password_vault.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

// Checks that the blog's options survive the trip between a BlogOptionsRec and the rows of
// tblOptions. Each test starts with a new folder, a database holding just that table, and a vault
// whose key file lies in the same folder. Most tests change a record, save it, then either load it
// into a second record or read the raw row with row(), which shows columns that loading does not
// reveal. The password tests also bring in a second vault, because a stored password opens only
// with the key that protected it.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = std::make_unique<SQLite::Database>((dir / "o.zdb").string(),
                                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    CreateTable(*db, OptionsTableDef());
  }
  struct Row {
    int count = 0;
    std::string name, value;
    bool integerNull = true, memoNull = true;
    int integer = 0;
    std::string memo;
  };
  // Reads the stored columns directly, so a mistake made alike in saving and loading cannot hide.
  // The parameter ?1 serves both the outer query and the count, hence one bind. With no row for
  // the key the Row keeps its initial values and count is 0; with duplicates it holds one of them
  // and count tells how many there are.
  Row row(int key) {
    SQLite::Statement q(*db,
                        "SELECT OptionName, OptionValue, OptionInteger, OptionMemo, "
                        "(SELECT count(*) FROM tblOptions WHERE OptionKey = ?1) FROM tblOptions "
                        "WHERE OptionKey = ?1");
    q.bind(1, key);
    Row r;
    if (!q.executeStep()) return r;
    r.name = q.getColumn(0).getString();
    r.value = q.getColumn(1).getString();
    // SQLite reads a NULL integer as 0 and a NULL text as "", so NULL has to be recorded
    // separately from the value.
    r.integerNull = q.getColumn(2).isNull();
    r.integer = q.getColumn(2).getInt();
    r.memoNull = q.getColumn(3).isNull();
    r.memo = q.getColumn(3).getString();
    r.count = q.getColumn(4).getInt();
    return r;
  }
  BlogOptionsRec defaults() {
    BlogOptionsRec o;
    SetDefaultOptions(o, dir.path());
    return o;
  }

  // Must stay the first member: the vault's path and the database's path are built from it, and
  // members are destroyed in reverse order, so the database is closed before the folder object
  // goes.
  test::TempDir dir;
  PasswordVault vault{dir / "config" / "password.key"};
  std::unique_ptr<SQLite::Database> db;
};

TEST_F(OptionsTest, NoRowsLoadEveryDefault) {
  BlogOptionsRec o;
  // A value set beforehand shows that loading resets a field even when its row is missing.
  o.BlogTitle = "junk";
  LoadOptions(*db, o, dir.path(), vault);
  EXPECT_EQ(o, defaults());
  EXPECT_EQ(o.BlogTitle, "Please enter a Title");
  EXPECT_EQ(o.IndexEntries, 5);
  EXPECT_EQ(o.FtpPort, "21");
  EXPECT_EQ(o.TemplateFile, "@default.tem");
  EXPECT_EQ(o.CategoryIndexInNavBar, 1);
  EXPECT_EQ(o.Rss091Feed, 1);
  EXPECT_EQ(o.SimultaneousUploads, 1);
  EXPECT_EQ(o.BackupLocation, dir.path().string());
}

// A missing row means the default, but a row with NULL columns means an empty value: Index Entries
// becomes 0 here, not 5.
TEST_F(OptionsTest, AnEmptyValueColumnLoadsAsEmptyNotDefault) {
  db->exec("INSERT INTO tblOptions (OptionKey, OptionName) VALUES (103, 'Index Entries')");
  db->exec("INSERT INTO tblOptions (OptionKey, OptionName) VALUES (101, 'Blog Title')");
  BlogOptionsRec o;
  LoadOptions(*db, o, dir.path(), vault);
  EXPECT_EQ(o.IndexEntries, 0);
  EXPECT_EQ(o.BlogTitle, "");
}

TEST_F(OptionsTest, SaveThenLoadGivesTheSameRecord) {
  BlogOptionsRec o = defaults();
  o.BlogTitle = "Field Notes";
  o.About = "About text";
  o.IndexEntries = 12;
  o.CustomTags[0] = "<b>one</b>";
  o.CustomTags[9] = "ten";
  o.FtpPassword = "s3cret";
  o.RssDescription = std::string(5000, 'r');
  SaveOptions(*db, o, vault);
  BlogOptionsRec back;
  LoadOptions(*db, back, dir.path(), vault);
  EXPECT_EQ(back, o);
}

struct DisplayCase {
  int key;
  int value;
  const char* text;
};

// The number goes to OptionInteger and a readable text to OptionValue. A number without a text of
// its own depends on the option: 508 with 4 shows nothing, while 506 with 2 shows the digits. The
// integer is stored as given in either case.
TEST_F(OptionsTest, NumberOptionsShowTheirDisplayText) {
  const DisplayCase cases[] = {
      {103, 7, "7"},
      {104, 1, "Create Weekly Pages (Monday to Sunday)"},
      {114, 3, "Ignore all Categories"},
      {114, 4, ""},
      {106, 4, "YYYY-MM-DD"},
      {201, 1, "Larkpage will try to format each entry."},
      {201, 2, "I will write Markdown."},
      {202, 1, ".htm"},
      {265, 0, "Do not include in NavBar."},
      {266, 1, "Grouped by Month."},
      {274, 1, "Yes"},
      {507, 0, "No"},
      {510, 4, "4"},
      {268, 2, "Unnumber List <UL>"},
      {276, 3, "Numbered List <OL>"},
      {410, 1, "Show Teaser only (no HTML formatting)"},
      {412, 0, "Create RSS 0.91 feed"},
      {506, 0, "Off"},
      {506, 1, "On"},
      {506, 2, "2"},
      {511, 1, "Publish using File Copy"},
      {511, 7, ""},
      {508, 0, "FTP (unencrypted)"},
      {508, 1, "FTP with TLS (explicit)"},
      {508, 2, "SFTP"},
      {508, 3, "SSH with rsync"},
      {508, 4, ""},
  };
  for (const DisplayCase& c : cases) {
    BlogOptionsRec o = defaults();
    // The arrow binds tighter than .*, so this first fetches the definition's member pointer and
    // then applies it to o. It works only for keys whose definition has a number field.
    o.*FindOptionDef(c.key)->number = c.value;
    SaveOptions(*db, o, vault);
    Row r = row(c.key);
    EXPECT_EQ(r.value, c.text) << c.key << "=" << c.value;
    EXPECT_EQ(r.integer, c.value);
    EXPECT_TRUE(r.memoNull);
  }
}

// Exactly 50 characters are shown whole; from 51 on the first 50 are followed by three dots. The
// full text stays in OptionMemo.
TEST_F(OptionsTest, LongTextsShowAPreviewOfFiftyCharacters) {
  BlogOptionsRec o = defaults();
  o.About = std::string(51, 'a');
  o.RssDescription = std::string(50, 'b');
  o.CustomTags[4] = std::string(49, 'c') + "\xC3\xA9\xC3\xA9";  // 51 characters, 53 bytes
  SaveOptions(*db, o, vault);
  EXPECT_EQ(row(105).value, std::string(50, 'a') + "...");
  EXPECT_EQ(row(105).memo, std::string(51, 'a'));
  EXPECT_EQ(row(409).value, std::string(50, 'b'));
  // The preview counts characters, not bytes: 49 letters and one two-byte character make 50
  // characters in 51 bytes. A cut at 50 bytes would split that character.
  EXPECT_EQ(row(615).value, std::string(49, 'c') + "\xC3\xA9...");
  EXPECT_EQ(row(615).name, "Custom Tag 5");
}

TEST_F(OptionsTest, RowsAreReplacedOncePerKeyAndOthersSurvive) {
  db->exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue) VALUES (101, 'Wrong Caption', 'x')");
  db->exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue, OptionInteger) VALUES (999, 'Internal File Version', '85', 85)");
  db->exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue) VALUES (300, 'Foreign', 'keep me')");
  BlogOptionsRec o = defaults();
  SaveOptions(*db, o, vault);
  SaveOptions(*db, o, vault);
  EXPECT_EQ(row(101).count, 1);
  EXPECT_EQ(row(101).name, "Blog Title");
  EXPECT_EQ(row(999).value, "85");
  EXPECT_EQ(row(300).value, "keep me");
  SQLite::Statement q(*db, "SELECT count(*) FROM tblOptions");
  ASSERT_TRUE(q.executeStep());
  // The two extra rows are 999 and 300, which have no definition and so are left alone. Row 101
  // has one, so its old row is replaced and adds nothing.
  EXPECT_EQ(q.getColumn(0).getInt(), static_cast<int>(OptionDefsInSaveOrder().size()) + 2);
  // The trailing space belongs to the stored name.
  EXPECT_EQ(row(114).name, "Archive by Category ");
  // Text options keep the other columns empty.
  EXPECT_TRUE(row(101).integerNull);
  EXPECT_TRUE(row(101).memoNull);
}

// This limit applies to options kept in OptionValue. Long texts go to OptionMemo, which is why the
// 5000-character RSS description above comes back whole.
TEST_F(OptionsTest, TextValuesAreCutTo250Characters) {
  BlogOptionsRec o = defaults();
  o.BlogTitle = std::string(300, 't');
  SaveOptions(*db, o, vault);
  BlogOptionsRec back;
  LoadOptions(*db, back, dir.path(), vault);
  EXPECT_EQ(back.BlogTitle, std::string(250, 't'));
}

TEST_F(OptionsTest, PasswordIsStoredProtectedAndNeverShown) {
  BlogOptionsRec o = defaults();
  o.FtpPassword = "hunter2-secret";
  SaveOptions(*db, o, vault);
  Row r = row(505);
  EXPECT_EQ(r.value, "(entered)");
  EXPECT_TRUE(PasswordVault::IsProtected(r.memo));
  // Searches the whole table, so a copy of the password under another key would be found too.
  SQLite::Statement q(*db, "SELECT count(*) FROM tblOptions WHERE OptionValue LIKE '%hunter2%' OR OptionMemo LIKE '%hunter2%'");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 0);
  struct stat st {};
  ASSERT_EQ(stat((dir / "config" / "password.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  BlogOptionsRec back;
  LoadOptions(*db, back, dir.path(), vault);
  EXPECT_EQ(back.FtpPassword, "hunter2-secret");

  // Clearing the password must also remove the protected text, not just the "(entered)" mark.
  o.FtpPassword.clear();
  SaveOptions(*db, o, vault);
  EXPECT_EQ(row(505).value, "");
  EXPECT_TRUE(row(505).memoNull);
}

// Another account's key cannot open the stored password; it is then kept as stored
// through every save until a new one is typed, and the right key still opens it.
TEST_F(OptionsTest, PasswordThatCannotBeOpenedIsKeptByteForByte) {
  BlogOptionsRec o = defaults();
  o.FtpPassword = "hunter2-secret";
  SaveOptions(*db, o, vault);
  const Row stored = row(505);
  PasswordVault stranger(dir / "other" / "password.key");
  stranger.Protect("makes the stranger's own key");

  BlogOptionsRec theirs;
  LoadOptions(*db, theirs, dir.path(), stranger);
  EXPECT_EQ(theirs.FtpPassword, "");
  // The unopened text is carried in the record, so that a save with an empty password can write it
  // back instead of erasing it.
  EXPECT_EQ(theirs.FtpPasswordUnreadable, stored.memo);
  theirs.BlogTitle = "Saved by someone else";
  SaveOptions(*db, theirs, stranger);
  SaveOptions(*db, theirs, stranger);
  EXPECT_EQ(row(505).memo, stored.memo);
  EXPECT_EQ(row(505).value, "(entered)");
  BlogOptionsRec mine;
  LoadOptions(*db, mine, dir.path(), vault);
  EXPECT_EQ(mine.FtpPassword, "hunter2-secret");
  EXPECT_EQ(mine.FtpPasswordUnreadable, "");
  EXPECT_EQ(mine.BlogTitle, "Saved by someone else");

  // A typed password takes the place of the kept text. It is protected with the stranger's key, so
  // the next load opens it and leaves nothing unreadable.
  theirs.FtpPassword = "typed-anew";
  SaveOptions(*db, theirs, stranger);
  LoadOptions(*db, theirs, dir.path(), stranger);
  EXPECT_EQ(theirs.FtpPassword, "typed-anew");
  EXPECT_EQ(theirs.FtpPasswordUnreadable, "");
}

// A memo without the vault's protection is taken as the password itself, and the next save
// replaces it with a protected one.
TEST_F(OptionsTest, PlainPasswordFromAnEarlierFileIsReadAndProtectedOnSave) {
  db->exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionMemo) VALUES (505, 'FTP Password', 'plain-pw')");
  BlogOptionsRec o;
  LoadOptions(*db, o, dir.path(), vault);
  EXPECT_EQ(o.FtpPassword, "plain-pw");
  SaveOptions(*db, o, vault);
  EXPECT_TRUE(PasswordVault::IsProtected(row(505).memo));
  EXPECT_EQ(row(505).memo.find("plain-pw"), std::string::npos);
  BlogOptionsRec back;
  LoadOptions(*db, back, dir.path(), vault);
  EXPECT_EQ(back.FtpPassword, "plain-pw");
}

TEST_F(OptionsTest, TwoProtectionsOfOnePasswordDiffer) {
  std::string a = vault.Protect("same"), b = vault.Protect("same");
  EXPECT_NE(a, b);
  EXPECT_EQ(vault.Reveal(a), "same");
  EXPECT_EQ(vault.Reveal(b), "same");
  std::string damaged = a;
  // Picks a letter that differs from the present one, so the text really changes. Reveal must then
  // report failure rather than return a wrong password.
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(vault.Reveal(damaged), std::nullopt);
}

}  // namespace
}  // namespace lark
