// Compaction in place: smaller, every row kept, never a damaged blog.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

#include "base/job_stopped.h"
#include "base/errors.h"
#include "store/blog_db.h"
#include "store/compact.h"
#include "store/replacement_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// Compacts a blog file whose pages are mostly free and checks what is left on disk, in the open
// BlogDb and in the recorded messages. The fixture fills a blog with bulky rows and deletes most
// of them, and each test then runs CompactBlog under one condition: undisturbed, short of disk
// room, stopped, or with other runs' files lying beside the blog. EntryTexts and OtherNames look
// at the result from outside, through a connection of their own and the folder listing, so nothing
// rests on what BlogDb believes.
std::map<int64_t, std::string> EntryTexts(const fs::path& file) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT BlogKey, BlogTitle, BlogText FROM tblBlog");
  std::map<int64_t, std::string> rows;
  while (q.executeStep())
    rows[q.getColumn(0).getInt64()] = q.getColumn(1).getString() + "|" + q.getColumn(2).getString();
  return rows;
}

// Text that zlib cannot shrink much, so that rows take real room.
std::string Noise(size_t n, uint32_t seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    // The multiplication wraps at 32 bits, which unsigned arithmetic allows. Letters come from the
    // upper half because the low bits of such a generator repeat quickly. Seed 1 becomes
    // 1103527590, shifted 16838, and 16838 % 26 = 16 gives 'q'.
    seed = seed * 1103515245u + 12345u;
    s += static_cast<char>('a' + (seed >> 16) % 26);
  }
  return s;
}

class CompactTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::BlogBuilder b(blogFile);
    for (int i = 0; i < 60; ++i)
      b.entry(test::Entry("Entry " + std::to_string(i)).text(Noise(4000, static_cast<uint32_t>(i))));
    b.build();
    // Most rows go, leaving free pages behind.
    SQLite::Database db(blogFile.string(), SQLite::OPEN_READWRITE);
    // SQLite keeps emptied pages in the file for reuse, so the delete alone frees the room without
    // giving it back.
    db.exec("DELETE FROM tblBlog WHERE BlogKey % 10 <> 0");
  }

  // Declared first, so the folder exists before the members that use its path and outlives the
  // BlogDb, which is destroyed before it.
  test::TempDir dir;
  fs::path blogFile = dir / "blog.zdb";
  test::ScriptedPrompt prompt;
  test::RecordingStatus status;
  BlogDb blog{dir.path()};
};

TEST_F(CompactTest, SmallerWithEveryRowKept) {
  const auto rows = EntryTexts(blogFile);
  const auto sizeBefore = fs::file_size(blogFile);
  blog.OpenBlogFile(blogFile, prompt);
  CompactBlog(blog, prompt, status);

  EXPECT_LT(fs::file_size(blogFile), sizeBefore / 2);
  EXPECT_EQ(EntryTexts(blogFile), rows);
  EXPECT_TRUE(blog.isOpen());
  EXPECT_EQ(blog.path(), blogFile);
  EXPECT_EQ(prompt.informations, (std::vector<std::string>{"File compress was successfully."}));
  // The opening and closing messages make two, so a third proves that progress was reported in
  // between.
  ASSERT_GE(status.messages.size(), 3u);
  EXPECT_EQ(status.messages.front(), "Compacting Blog File ");
  EXPECT_EQ(status.messages.back(), "Compacting Blog File complete");
  EXPECT_FALSE(status.visible);
}

// The names in the blog's folder other than the blog itself.
std::set<std::string> OtherNames(const fs::path& folder, const fs::path& blogFile) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path() != blogFile) names.insert(e.path().filename().string());
  return names;
}

TEST_F(CompactTest, FullDiskLeavesTheBlogUnchangedOpenAndNothingBehind) {
  const std::string before = test::ReadFileBytes(blogFile);
  blog.OpenBlogFile(blogFile, prompt);
  try {
    // The limit lives inside the try block and is gone before the checks below. FAIL returns from
    // the test rather than throwing, so the handler does not swallow it.
    test::FileSizeLimit full(4096);
    CompactBlog(blog, prompt, status);
    FAIL() << "compaction on a full disk went through";
  } catch (const LarkError& e) {
    // A match at position 0 means the text starts with this prefix; what follows it is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Operation CompactDatabase failed: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(test::ReadFileBytes(blogFile), before);
  EXPECT_TRUE(blog.isOpen());
  EXPECT_TRUE(prompt.informations.empty());
  EXPECT_FALSE(status.visible);
  // Closed before the listing, so that side files of an open database cannot be taken for
  // leftovers.
  blog.CloseBlogFile();
  EXPECT_EQ(OtherNames(dir.path(), blogFile), std::set<std::string>{});
}

TEST_F(CompactTest, StopAbandonsTheCopyAndLeavesTheBlogAsItWas) {
  const std::string before = test::ReadFileBytes(blogFile);
  blog.OpenBlogFile(blogFile, prompt);
  // Raised before the call, so the outcome depends on no second thread and no timing.
  const std::atomic<bool> stop{true};
  try {
    CompactBlog(blog, prompt, status, &stop);
    FAIL() << "a stopped compaction went through";
  } catch (const LarkError& e) {
    EXPECT_STREQ(e.what(), "Stopped: nothing was compacted; the blog file is as it was.");
    EXPECT_TRUE(IsJobStopped(e));
  }
  EXPECT_EQ(test::ReadFileBytes(blogFile), before);
  EXPECT_TRUE(blog.isOpen());
  EXPECT_TRUE(prompt.informations.empty());
  EXPECT_FALSE(status.visible);
  // The abandoned copy is gone with the run.
  blog.CloseBlogFile();
  EXPECT_EQ(OtherNames(dir.path(), blogFile), std::set<std::string>{});
}

TEST_F(CompactTest, LeftoversOfKilledRunsGoAndThoseOfARunAtWorkStay) {
  // A killed run's copy and its journal, a journal whose copy is gone, and the copy of
  // a run still at work (this test holds it).
  test::WriteFileBytes(dir / ".blog.zdb.compact-Ab12Cd", "half a copy");
  test::WriteFileBytes(dir / ".blog.zdb.compact-Ab12Cd-journal", "its journal");
  test::WriteFileBytes(dir / ".blog.zdb.repair-zzzzzz-journal", "a journal alone");
  test::WriteFileBytes(dir / ".other.zdb.compact-Ab12Cd", "another blog's");
  // Held until the test ends, so its file is in use during the compaction. Like the other blog's
  // copy, it must survive, while the three names starting with ".blog.zdb." written above must go.
  ReplacementFile atWork(blogFile, "repair");
  const auto rows = EntryTexts(blogFile);
  blog.OpenBlogFile(blogFile, prompt);
  CompactBlog(blog, prompt, status);
  blog.CloseBlogFile();
  EXPECT_EQ(EntryTexts(blogFile), rows);
  EXPECT_EQ(OtherNames(dir.path(), blogFile),
            (std::set<std::string>{atWork.path().filename().string(), ".other.zdb.compact-Ab12Cd"}));
}

}  // namespace
}  // namespace lark
