// Compaction in place: smaller, every row kept, never a damaged blog.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "base/errors.h"
#include "store/blog_db.h"
#include "store/compact.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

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
    db.exec("DELETE FROM tblBlog WHERE BlogKey % 10 <> 0");
  }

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
  EXPECT_FALSE(fs::exists(dir / "blog.zdb.tmp"));
  EXPECT_TRUE(blog.isOpen());
  EXPECT_EQ(blog.path(), blogFile);
  EXPECT_EQ(prompt.informations, (std::vector<std::string>{"File compress was successfully."}));
  ASSERT_GE(status.messages.size(), 3u);
  EXPECT_EQ(status.messages.front(), "Compacting Blog File ");
  EXPECT_EQ(status.messages.back(), "Compacting Blog File complete");
  EXPECT_FALSE(status.visible);
}

TEST_F(CompactTest, FailureLeavesTheBlogUnchangedAndOpen) {
  const std::string before = test::ReadFileBytes(blogFile);
  blog.OpenBlogFile(blogFile, prompt);
  // Something that is not ours sits on the copy's name.
  fs::create_directories(dir / "blog.zdb.tmp" / "keep");
  try {
    CompactBlog(blog, prompt, status);
    FAIL() << "compaction onto an occupied name went through";
  } catch (const LarkError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Operation CompactDatabase failed: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(test::ReadFileBytes(blogFile), before);
  EXPECT_TRUE(fs::exists(dir / "blog.zdb.tmp" / "keep"));
  EXPECT_TRUE(blog.isOpen());
  EXPECT_TRUE(prompt.informations.empty());
  EXPECT_FALSE(status.visible);
}

TEST_F(CompactTest, StopAbandonsTheCopyAndLeavesTheBlogAsItWas) {
  const std::string before = test::ReadFileBytes(blogFile);
  blog.OpenBlogFile(blogFile, prompt);
  const std::atomic<bool> stop{true};
  try {
    CompactBlog(blog, prompt, status, &stop);
    FAIL() << "a stopped compaction went through";
  } catch (const LarkError& e) {
    EXPECT_STREQ(e.what(), "Compact Blog was stopped; the blog file is as it was.");
  }
  EXPECT_EQ(test::ReadFileBytes(blogFile), before);
  EXPECT_FALSE(fs::exists(dir / "blog.zdb.tmp"));
  EXPECT_TRUE(blog.isOpen());
  EXPECT_TRUE(prompt.informations.empty());
  EXPECT_FALSE(status.visible);
}

TEST_F(CompactTest, LeftoverCopyOfAnEarlierRunIsReplaced) {
  test::WriteFileBytes(dir / "blog.zdb.tmp", "half a copy");
  const auto rows = EntryTexts(blogFile);
  blog.OpenBlogFile(blogFile, prompt);
  CompactBlog(blog, prompt, status);
  EXPECT_EQ(EntryTexts(blogFile), rows);
  EXPECT_FALSE(fs::exists(dir / "blog.zdb.tmp"));
}

}  // namespace
}  // namespace lark
