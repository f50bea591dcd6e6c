// The commands that replace the blog file or close and reopen it (repair, compact,
// backup): the lock between them, links, modes, read-only blogs, and a blog that
// another program holds locked.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "base/errors.h"
#include "store/backup.h"
#include "store/blog_db.h"
#include "store/blog_lock.h"
#include "store/compact.h"
#include "store/repair.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// Accepts at once with a fixed folder and leaves the number of copies as it was in the options.
struct IntoFolder final : BackupQuestions {
  explicit IntoFolder(fs::path f) : folder(std::move(f)) {}
  bool editBackup(BlogOptionsRec& options) override {
    options.BackupLocation = folder.string();
    return true;
  }
  fs::path folder;
};

// Keys are kept with the titles, so a repair or compaction that renumbered the entries would show
// even if every title survived.
std::map<int64_t, std::string> Titles(const fs::path& file) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT BlogKey, BlogTitle FROM tblBlog");
  std::map<int64_t, std::string> rows;
  while (q.executeStep()) rows[q.getColumn(0).getInt64()] = q.getColumn(1).getString();
  return rows;
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. stat
// follows links, so a link gives its target's mode.
unsigned ModeOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 07777;
}

// Runs the same checks over repair, compact and backup. `titles` is read before any of them works
// on the blog and is the measure that no entry was lost or changed.
class ReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program);
    test::BlogBuilder b(blogFile);
    for (int i = 0; i < 20; ++i) b.entry(test::Entry("Entry " + std::to_string(i)));
    b.build();
    titles = Titles(blogFile);
  }

  // One of the three commands on `file`, as the window or the command line runs it.
  struct Command {
    const char* name;
    // Takes the fixture as an argument because Commands() is static and its lambdas have no `this`
    // to reach the prompt, status and folders with.
    std::function<void(ReplaceTest&, const fs::path&)> run;
  };
  static std::vector<Command> Commands() {
    return {
        {"repair", [](ReplaceTest& t, const fs::path& file) { RepairBlog(file, t.prompt, t.status); }},
        {"compact",
         [](ReplaceTest& t, const fs::path& file) {
           BlogDb blog(t.program);
           blog.OpenBlogFile(file, t.prompt);
           CompactBlog(blog, t.prompt, t.status);
           EXPECT_TRUE(blog.isOpen());
         }},
        {"backup",
         [](ReplaceTest& t, const fs::path& file) {
           BlogDb blog(t.program);
           blog.OpenBlogFile(file, t.prompt);
           IntoFolder questions(t.program);
           // The destructor runs when BackupBlog throws as well as when it returns, so it also
           // checks that a refused backup opens the blog again. It is declared after `blog` and so
           // runs while `blog` still exists.
           struct Reopened {
             BlogDb& blog;
             ~Reopened() { EXPECT_TRUE(blog.isOpen()); }
           } check{blog};
           BackupBlog(blog, questions, t.prompt, t.status);
         }},
    };
  }

  test::TempDir dir;
  fs::path program = dir / "program";
  fs::path blogFile = dir / "blog.zdb";
  test::ScriptedPrompt prompt;
  test::RecordingStatus status;
  std::map<int64_t, std::string> titles;
};

TEST_F(ReplaceTest, ACommandAtWorkOnTheBlogKeepsTheOthersOut) {
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    // Held for one pass of the loop and released at its end, then taken anew for the next command.
    BlogLock held(blogFile);
    try {
      c.run(*this, blogFile);
      FAIL() << "ran while another command held the blog";
    } catch (const LarkError& e) {
      // Asks for the lock's own text, so that a command failing for some other reason does not
      // pass.
      EXPECT_NE(std::string(e.what()).find(BlogLock::InUseText(blogFile)), std::string::npos) << e.what();
    }
    EXPECT_EQ(Titles(blogFile), titles);
    EXPECT_FALSE(fs::exists(dir / "blog.old"));
    EXPECT_FALSE(fs::exists(BackupCopyPath(program, blogFile, 1)));
    // No name beginning with a dot may remain beside the blog: a refused command leaves no hidden
    // working file.
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
  }
  // Once the lock is let go, each runs.
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    c.run(*this, blogFile);
    EXPECT_EQ(Titles(blogFile), titles);
  }
}

TEST_F(ReplaceTest, ALinkedBlogKeepsItsLinkModeAndOwner) {
  // The file lies in a different folder from its link, so that anything placed beside the link
  // instead of beside the file can be told apart.
  const fs::path real = dir / "real" / "blog.zdb";
  fs::create_directories(real.parent_path());
  fs::rename(blogFile, real);
  fs::create_symlink(real, blogFile);
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  struct stat owner {};
  ASSERT_EQ(::stat(real.c_str(), &owner), 0);
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    c.run(*this, blogFile);
    // A command that put its new file at the path it was given would turn the link into a plain
    // file; it has to replace the link's target.
    EXPECT_TRUE(fs::is_symlink(blogFile));
    EXPECT_EQ(fs::read_symlink(blogFile), real);
    EXPECT_EQ(ModeOf(real), 0600u);
    // Read afresh for each command, since a replaced blog is a new file whose owner and group must
    // be carried over.
    struct stat now {};
    ASSERT_EQ(::stat(real.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, owner.st_uid);
    EXPECT_EQ(now.st_gid, owner.st_gid);
    EXPECT_EQ(Titles(blogFile), titles);
  }
  // The damaged file is kept beside the file it was, not beside the link.
  EXPECT_TRUE(fs::exists(real.parent_path() / "blog.old"));
  EXPECT_EQ(ModeOf(BackupCopyPath(program, blogFile, 1)), 0600u);
}

TEST_F(ReplaceTest, AReadOnlyBlogIsRefused) {
  ASSERT_EQ(::chmod(blogFile.c_str(), 0444), 0);
  const std::string before = test::ReadFileBytes(blogFile);
  for (const Command& c : Commands()) {
    if (std::string(c.name) == "backup") continue;  // only reads the blog
    SCOPED_TRACE(c.name);
    try {
      c.run(*this, blogFile);
      FAIL() << "replaced a read-only blog";
    } catch (const LarkError& e) {
      EXPECT_NE(std::string(e.what()).find("is read-only"), std::string::npos) << e.what();
    }
    // Compared with EXPECT_TRUE because EXPECT_EQ would print both binary files on a failure.
    EXPECT_TRUE(test::ReadFileBytes(blogFile) == before);
    EXPECT_EQ(ModeOf(blogFile), 0444u);
    EXPECT_FALSE(fs::exists(dir / "blog.old"));
  }
}

TEST(BlogInUse, ALockedBlogIsReportedInUse) {
  test::TempDir dir;
  const fs::path file = dir / "blog.zdb";
  test::BlogBuilder(file).entry(test::Entry("One")).build();
  SQLite::Database other(file.string(), SQLite::OPEN_READWRITE);
  // This second connection plays the other program. Its exclusive transaction keeps BlogDb from
  // reading the file at all.
  other.exec("BEGIN EXCLUSIVE");
  test::ScriptedPrompt prompt;
  BlogDb blog(dir / "program");
  try {
    blog.OpenBlogFile(file, prompt);
    FAIL() << "opened a blog another program holds locked";
  } catch (const LarkError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("is in use by another program"), std::string::npos) << what;
    // An unreadable file could also be taken for something that is no blog; a lock must not lead
    // to that message.
    EXPECT_EQ(what.find("not a Larkpage blog file"), std::string::npos) << what;
  }
  other.exec("ROLLBACK");
  // The same BlogDb is used again, so a failed open must leave it fit for another try once the
  // lock is gone.
  blog.OpenBlogFile(file, prompt);
  EXPECT_TRUE(blog.isOpen());
}

}  // namespace
}  // namespace lark
