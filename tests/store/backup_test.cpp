// Backup with rotation: the numbered copies, the folder, the option save rule.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <atomic>

#include <map>
#include <optional>
#include <set>

#include "base/job_stopped.h"
#include "base/errors.h"
#include "store/backup.h"
#include "store/blog_db.h"
#include "store/compact.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::ScriptedPrompt;

// The dialog's answers: Cancel, or the location and number the person leaves in it.
struct ScriptedBackup final : BackupQuestions {
  // False plays the Cancel button: BackupBlog then returns false and leaves the options and the
  // folders as they were.
  bool accept = true;
  // Unset means the person left the location alone. An empty string is an answer of its own, which
  // EmptyLocationMeansTheProgramFolder uses.
  std::optional<std::string> location;
  std::optional<int> keep;
  int shown = 0;
  BlogOptionsRec seen;
  // The options are recorded before the answers go in, so `seen` holds what the backup offered.
  // The answers are written even when `accept` is false, which lets a test show that a cancelled
  // edit is thrown away.
  bool editBackup(BlogOptionsRec& options) override {
    ++shown;
    seen = options;
    if (location) options.BackupLocation = *location;
    if (keep) options.BackupsToKeep = *keep;
    return accept;
  }
};

std::string OptionValueInFile(const fs::path& file, int key) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT OptionValue FROM tblOptions WHERE OptionKey = ?");
  q.bind(1, key);
  return q.executeStep() ? q.getColumn(0).getString() : "<none>";
}

std::set<std::string> EntryTitles(const fs::path& file) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT BlogTitle FROM tblBlog");
  std::set<std::string> titles;
  while (q.executeStep()) titles.insert(q.getColumn(0).getString());
  return titles;
}

// Each test starts with a blog of two entries, already open in `blog`. The tests set the options
// in force with keepInOptions, lay out old copies with placeCopies, run BackupBlog and compare the
// folder through copies or FolderContents.
class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program);
    test::BlogBuilder b(blogFile);
    b.entry(test::Entry("First")).entry(test::Entry("Second")).build();
    blog.OpenBlogFile(blogFile, prompt);
  }

  // Needs an open blog. The values go into both the memory and the file, so a later check that an
  // option was not saved has a known old value to find.
  void keepInOptions(int keep, const fs::path& folder) {
    blog.options().BackupsToKeep = keep;
    blog.options().BackupLocation = folder.string();
    blog.SaveOptions();
  }

  // Copy n holds the text "copy n" before the backup, so that a move shows.
  void placeCopies(const fs::path& folder, const std::vector<int>& numbers) {
    fs::create_directories(folder);
    for (int n : numbers) test::WriteFileBytes(BackupCopyPath(folder, blogFile, n), "copy " + std::to_string(n));
  }

  // Number -> what the copy holds: "copy n" for an old one, "new" for a blog file.
  std::map<int, std::string> copies(const fs::path& folder) {
    std::map<int, std::string> found;
    // The range runs past 30, the highest number a test places, so a copy wrongly moved to 31
    // would show up as an extra entry instead of going unseen.
    for (int n = 0; n <= 40; ++n) {
      const fs::path p = BackupCopyPath(folder, blogFile, n);
      if (!fs::exists(p)) continue;
      const std::string bytes = test::ReadFileBytes(p);
      // Whatever does not begin with "copy " counts as "new", so this alone does not prove a
      // usable blog. The rotation test opens copy 1 for that.
      found[n] = bytes.rfind("copy ", 0) == 0 ? bytes : "new";
    }
    return found;
  }

  // The order of these members matters: the paths are built from `dir` and `blog` from `program`,
  // so each must come after what it uses. Destruction runs the other way, and `blog` goes before
  // `dir`.
  test::TempDir dir;
  fs::path program = dir / "program";
  fs::path blogFile = dir / "travel.zdb";
  ScriptedPrompt prompt;
  test::RecordingStatus status;
  BlogDb blog{program};
};

// Only the last extension gives way to the number: my.blog.zdb becomes my.blog.~3. The number is
// not padded, and the blog's own folder plays no part in the result.
TEST_F(BackupTest, CopyNamesReplaceTheExtension) {
  EXPECT_EQ(BackupCopyPath("/b", "/x/travel.zdb", 1), fs::path("/b/travel.~1"));
  EXPECT_EQ(BackupCopyPath("/b", "/x/travel.zdb", 25), fs::path("/b/travel.~25"));
  EXPECT_EQ(BackupCopyPath("/b", "/x/my.blog.zdb", 3), fs::path("/b/my.blog.~3"));
}

// `after` is the whole expected content, so a copy that should have been deleted fails the
// comparison just as a missing one does.
struct RotationCase {
  const char* name;
  int keep;
  std::vector<int> before;
  std::map<int, std::string> after;
};

// Existing copies move up by one, and the new copy takes number 1. With 3 kept and copies 1, 2, 3,
// 4, 9 and 25 there, the old 1 and 2 end as 2 and 3, and the rest are gone. When number 1 is
// already free, nothing has to move: copies 2 and 3 stay where they are.
TEST_F(BackupTest, RotationKeepsTheNumberInForce) {
  const RotationCase cases[] = {
      {"five of five", 5, {1, 2, 3, 4, 5},
       {{1, "new"}, {2, "copy 1"}, {3, "copy 2"}, {4, "copy 3"}, {5, "copy 4"}}},
      {"keep one deletes 1 to 25", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
       {{1, "new"}}},
      {"fewer copies than kept", 5, {1, 2}, {{1, "new"}, {2, "copy 1"}, {3, "copy 2"}}},
      {"a gap moves only what exists", 5, {1, 3}, {{1, "new"}, {2, "copy 1"}, {4, "copy 3"}}},
      // A set that a stopped run left with a gap gives up nothing.
      {"a gap where copy 1 was loses nothing", 3, {2, 3}, {{1, "new"}, {2, "copy 2"}, {3, "copy 3"}}},
      {"copies above the number are deleted", 3, {1, 2, 3, 4, 9, 25}, {{1, "new"}, {2, "copy 1"}, {3, "copy 2"}}},
      {"none yet", 5, {}, {{1, "new"}}},
      // Above 25 nothing is deleted; a move onto a copy that is still there is passed over.
      {"move onto an existing copy passed over", 30, {1, 29, 30},
       {{1, "new"}, {2, "copy 1"}, {29, "copy 29"}, {30, "copy 30"}}},
  };
  int i = 0;
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a folder of its own, because copies left by one case would otherwise be
    // rotated by the next.
    const fs::path folder = dir / ("backups" + std::to_string(i++));
    // The same `blog` serves all cases, so this also relies on BackupBlog having opened it again
    // after the case before.
    keepInOptions(c.keep, folder);
    placeCopies(folder, c.before);
    ScriptedBackup dialog;
    ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
    EXPECT_EQ(copies(folder), c.after);
    // copies() only tells old text from anything else; reading the entries shows that copy 1
    // really is the blog.
    EXPECT_EQ(EntryTitles(BackupCopyPath(folder, blogFile, 1)), (std::set<std::string>{"First", "Second"}));
  }
}

// The first backup still rotates by the old number, 5, although the dialog answers 2. The second
// one works with 2, so only its own copy and the one from the first backup remain.
TEST_F(BackupTest, NumberChangedInTheDialogAppliesFromTheNextBackup) {
  const fs::path folder = dir / "backups";
  keepInOptions(5, folder);
  placeCopies(folder, {1, 2, 3, 4, 5});
  ScriptedBackup dialog;
  dialog.keep = 2;
  ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
  EXPECT_EQ(copies(folder).size(), 5u);
  EXPECT_EQ(blog.options().BackupsToKeep, 2);
  EXPECT_EQ(OptionValueInFile(blogFile, 191), "2");

  // A fresh dialog without answers, so that the 2 can come only from the saved options.
  ScriptedBackup again;
  ASSERT_TRUE(BackupBlog(blog, again, prompt, status));
  EXPECT_EQ(copies(folder), (std::map<int, std::string>{{1, "new"}, {2, "new"}}));
}

TEST_F(BackupTest, MissingFolderIsCreatedWithItsParentsAndSaved) {
  const fs::path folder = dir / "a" / "b" / "c";
  // The option starts at an existing folder other than the answer, so the location has changed and
  // must be saved.
  keepInOptions(5, dir.path());
  ScriptedBackup dialog;
  dialog.location = folder.string();
  ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
  EXPECT_TRUE(fs::exists(BackupCopyPath(folder, blogFile, 1)));
  EXPECT_EQ(OptionValueInFile(blogFile, 190), folder.string());
  EXPECT_EQ(prompt.informations, (std::vector<std::string>{"File backup was successfully."}));
  // The dialog saw the options in force.
  EXPECT_EQ(dialog.seen.BackupLocation, dir.path().string());
  EXPECT_EQ(dialog.seen.BackupsToKeep, 5);
}

// Another command (here a compaction through a second connection) may replace the blog
// file between the moment this one opened it and the moment it takes the blog's lock;
// the new location must still be saved into the file that is the blog now.
TEST_F(BackupTest, ALocationIsSavedIntoTheBlogThatAnotherCommandReplaced) {
  keepInOptions(5, dir.path());
  {
    // The inner block ends the second connection before the backup starts. `blog` was opened
    // before the compaction, so an option written through that old connection would miss the
    // present file, and the check of key 190 would find the old folder.
    ScriptedPrompt otherPrompt;
    test::RecordingStatus otherStatus;
    BlogDb other{program};
    other.OpenBlogFile(blogFile, otherPrompt);
    CompactBlog(other, otherPrompt, otherStatus);
  }
  const fs::path folder = dir / "elsewhere";
  ScriptedBackup dialog;
  dialog.location = folder.string();
  ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
  EXPECT_EQ(OptionValueInFile(blogFile, 190), folder.string());
  EXPECT_TRUE(fs::exists(BackupCopyPath(folder, blogFile, 1)));
  EXPECT_EQ(EntryTitles(BackupCopyPath(folder, blogFile, 1)), (std::set<std::string>{"First", "Second"}));
}

// The copy goes to the folder as it was typed, "Copies", while the saved option keeps the spelling
// "copies". On a file system that tells case apart these are two folders.
TEST_F(BackupTest, ALocationDifferingOnlyInCaseIsNotSaved) {
  fs::create_directories(dir / "Copies");
  keepInOptions(5, dir / "copies");
  ScriptedBackup dialog;
  dialog.location = (dir / "Copies").string();
  ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
  EXPECT_TRUE(fs::exists(BackupCopyPath(dir / "Copies", blogFile, 1)));
  EXPECT_EQ(OptionValueInFile(blogFile, 190), (dir / "copies").string());
}

TEST_F(BackupTest, EmptyLocationMeansTheProgramFolder) {
  keepInOptions(5, dir / "old");
  ScriptedBackup dialog;
  dialog.location = "";
  ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
  EXPECT_TRUE(fs::exists(BackupCopyPath(program, blogFile, 1)));
}

TEST_F(BackupTest, FolderThatCannotBeCreatedCancelsAndKeepsTheOptions) {
  keepInOptions(4, dir / "old");
  // A plain file in the middle of the path makes creating the folder fail whatever rights the user
  // running the test has.
  test::WriteFileBytes(dir / "plain", "a file where a folder would be");
  const fs::path folder = dir / "plain" / "sub";
  ScriptedBackup dialog;
  dialog.location = folder.string();
  // The number is changed along with the location, to show that neither answer is kept when the
  // folder fails.
  dialog.keep = 9;
  EXPECT_FALSE(BackupBlog(blog, dialog, prompt, status));
  EXPECT_EQ(prompt.informations,
            (std::vector<std::string>{"File backup cancelled. Unable to create directory: " + folder.string() + "/"}));
  EXPECT_EQ(blog.options().BackupLocation, (dir / "old").string());
  EXPECT_EQ(blog.options().BackupsToKeep, 4);
  EXPECT_EQ(OptionValueInFile(blogFile, 190), (dir / "old").string());
  EXPECT_EQ(OptionValueInFile(blogFile, 191), "4");
  EXPECT_TRUE(blog.isOpen());
}

TEST_F(BackupTest, CancelWritesNothing) {
  keepInOptions(5, dir / "backups");
  placeCopies(dir / "backups", {1});
  ScriptedBackup dialog;
  dialog.accept = false;
  // A location is answered as well, so the checks prove that Cancel comes before any folder is
  // made, any copy moved or any option changed.
  dialog.location = (dir / "elsewhere").string();
  EXPECT_FALSE(BackupBlog(blog, dialog, prompt, status));
  EXPECT_EQ(copies(dir / "backups"), (std::map<int, std::string>{{1, "copy 1"}}));
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  EXPECT_EQ(blog.options().BackupLocation, (dir / "backups").string());
  EXPECT_TRUE(prompt.informations.empty());
}

TEST_F(BackupTest, BlogIsOpenAgainAndTheStatusWindowShowsTheCompaction) {
  keepInOptions(5, dir / "backups");
  // Taken after keepInOptions, which itself writes to the blog. The dialog changes nothing, so the
  // backup must leave the file the same byte for byte.
  const std::string before = test::ReadFileBytes(blogFile);
  ScriptedBackup dialog;
  ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
  ASSERT_TRUE(blog.isOpen());
  EXPECT_EQ(blog.path(), blogFile);
  EXPECT_EQ(blog.options().BackupLocation, (dir / "backups").string());
  EXPECT_EQ(test::ReadFileBytes(blogFile), before);
  // Stops the test here when there are too few messages, since the index size() - 2 below would
  // wrap around on a shorter list.
  ASSERT_GE(status.messages.size(), 3u);
  EXPECT_EQ(status.messages.front(), "Compacting Blog File ");
  EXPECT_EQ(status.messages[status.messages.size() - 2], "Compacting Blog File 100%");
  EXPECT_EQ(status.messages.back(), "Compacting Blog File complete");
  EXPECT_FALSE(status.visible);
  // No temporary name is left in the backup folder.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir / "backups")) files += e.path().filename() == "travel.~1" ? 0 : 1;
  EXPECT_EQ(files, 0);
}

// What each copy in the folder holds, by name; a copy that is a blog file by its entries.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  // Unlike copies(), this lists every name in the folder, so a leftover temporary file shows as a
  // difference. All blog files read as "blog"; two of them with different entries compare equal.
  std::map<std::string, std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string bytes = test::ReadFileBytes(e.path());
    found[e.path().filename().string()] = bytes.rfind("SQLite format 3", 0) == 0 ? "blog" : bytes;
  }
  return found;
}

// A stopped backup moves none of the others: the oldest is kept, and the next backup
// rotates as usual.
TEST_F(BackupTest, StoppedCopyLeavesTheEarlierCopiesAsTheyWere) {
  const fs::path folder = dir / "backups";
  keepInOptions(3, folder);
  placeCopies(folder, {1, 2, 3});
  const auto before = FolderContents(folder);
  // Already set before the call, so the backup finds the request to stop at its first look.
  const std::atomic<bool> stop{true};
  ScriptedBackup dialog;
  try {
    BackupBlog(blog, dialog, prompt, status, &stop);
    FAIL() << "a stopped backup went through";
  } catch (const LarkError& e) {
    EXPECT_STREQ(e.what(),
                 "Stopped: no copy was made; the earlier copies are as they were.");
    // A stop arrives as the same LarkError type as a failure; IsJobStopped is what tells them
    // apart.
    EXPECT_TRUE(IsJobStopped(e));
  }
  EXPECT_EQ(FolderContents(folder), before);
  EXPECT_TRUE(blog.isOpen());

  // The same call without the stop flag: with 3 kept, the old copy 3 drops out only now, when a
  // new copy has been made.
  ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
  EXPECT_EQ(copies(folder), (std::map<int, std::string>{{1, "new"}, {2, "copy 1"}, {3, "copy 2"}}));
}

TEST_F(BackupTest, FailedBackupsNeverRotate) {
  const fs::path folder = dir / "backups";
  keepInOptions(3, folder);
  placeCopies(folder, {1, 2, 3});
  const auto before = FolderContents(folder);
  // Three attempts match the three copies kept: if each failure rotated once, the last old copy
  // would be pushed out by the third.
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    ScriptedBackup dialog;
    {
      // The limit is held only for this block, so the checks that follow run after it has ended.
      test::FileSizeLimit full(4096);
      EXPECT_THROW(BackupBlog(blog, dialog, prompt, status), LarkError);
    }
    EXPECT_TRUE(blog.isOpen());
    EXPECT_EQ(FolderContents(folder), before);
    EXPECT_FALSE(status.visible);
    EXPECT_TRUE(prompt.informations.empty());
  }
}

TEST_F(BackupTest, DamagedBlogIsNotBackedUpAndTheCopiesStay) {
  const fs::path folder = dir / "backups";
  keepInOptions(3, folder);
  ScriptedBackup dialog;
  // Three sound copies first.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
  const auto sound = FolderContents(folder);
  ASSERT_EQ(sound.size(), 3u);
  // The blog is closed while its schema is edited through a direct connection, then opened again
  // so that BlogDb works on the damaged file.
  blog.CloseBlogFile();
  {
    SQLite::Database db(blogFile.string(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA writable_schema = ON");
    // The index claims rows of another table: every row of tblBlog is missing from it.
    db.exec("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = "
            "'tblOptions_DisplayKey') WHERE name = 'tblBlog_DisplayKey'");
  }
  blog.OpenBlogFile(blogFile, prompt);
  // The three good backups reported their success here. Without clearing, the last check could not
  // show that the failed ones reported none.
  prompt.informations.clear();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    try {
      BackupBlog(blog, dialog, prompt, status);
      FAIL() << "a damaged blog was backed up";
    } catch (const LarkError& e) {
      EXPECT_NE(std::string(e.what()).find("The blog file is damaged"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Repair Blog"), std::string::npos) << e.what();
    }
    EXPECT_EQ(FolderContents(folder), sound);
    EXPECT_TRUE(blog.isOpen());
  }
  EXPECT_TRUE(prompt.informations.empty());
}

TEST_F(BackupTest, CopiesTakeTheBlogsMode) {
  blog.CloseBlogFile();
  // Owner-only access is narrower than what a new file usually gets, so a copy made with default
  // permissions would fail the check.
  fs::permissions(blogFile, fs::perms::owner_read | fs::perms::owner_write);
  blog.OpenBlogFile(blogFile, prompt);
  const fs::path folder = dir / "backups";
  keepInOptions(2, folder);
  ScriptedBackup dialog;
  ASSERT_TRUE(BackupBlog(blog, dialog, prompt, status));
  EXPECT_EQ(fs::status(BackupCopyPath(folder, blogFile, 1)).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace lark
