// The copy of the editor's record that survives a crash, and its offer on reopening.
#include "store/recovery.h"

#include <gtest/gtest.h>

#include "store/blog_db.h"
#include "store/entries.h"
#include "tests/store/scripted_editor.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::BlogBuilder;
using test::Entry;

// Checks the recovery copy from both ends: its text form, encoded and decoded in memory, and the
// file that exists while an editor is open and is offered after a crash. Fixture tests queue rows
// on the builder, then call Open, which writes and opens the blog file. The edit function of a
// ScriptedEditor then plays the user inside EditEntry, AddEntry, AddCategory or OfferRecovery.
// LeaveCopy writes a copy with no editor involved, so OfferRecovery finds what a stopped program
// would have left.
RecoveredRecord Sample() {
  RecoveredRecord c;
  c.blogFunction = kEntryMode;
  c.targetKey = 12;
  c.rec.BlogKey = 12;
  c.rec.BlogDateTime = {2008, 2, 29, 23, 59, 58};
  c.rec.BlogTitle = "Title 12 with a line\nbreak";
  // The length is given because a plain C string would end at the zero byte, after "bytes ". The
  // 32 counts that zero, the 0xFF byte and the final line break.
  c.rec.BlogText = std::string("bytes \0\xff and a trailing newline\n", 32);
  c.rec.BlogCategory = 3;
  c.rec.BlogPageType = kFreeFormatPage;
  c.rec.BlogPageName = "free";
  c.rec.BlogSidebar = "Mode 1\nTarget 5\n";  // looks like the copy's own lines
  c.rec.BlogCategory3 = -1;
  return c;
}

TEST(RecoveredRecordCoding, RoundTripsEveryField) {
  RecoveredRecord c = Sample();
  EXPECT_EQ(DecodeRecoveredRecord(EncodeRecoveredRecord(c)), c);
  // A record with only its mode set must survive as well, so fields left at their defaults may not
  // be dropped or refused.
  RecoveredRecord empty;
  empty.blogFunction = kCategoryMode;
  EXPECT_EQ(DecodeRecoveredRecord(EncodeRecoveredRecord(empty)), empty);
}

TEST(RecoveredRecordCoding, RefusesWhatIsNotAWholeCopy) {
  std::string good = EncodeRecoveredRecord(Sample());
  // Changes the first match in a good copy. If the text is not there, find gives npos and replace
  // throws, so a change of format cannot quietly leave a case testing an undamaged copy.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Each case spoils one thing. The number after a field name is the byte length of its value:
  // "Target 2" is followed by "12", and "BlogPageName 4" by "free". The bad date is as long as the
  // good one, so its length cannot give it away; only a calendar check refuses February 30.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 10)},
      {"without its last line break", good.substr(0, good.size() - 1)},
      {"another header", replaced("Larkpage editor copy 1", "Larkpage editor copy 9")},
      {"a length too long", replaced("BlogPageName 4\n", "BlogPageName 40\n")},
      {"a number that is not one", replaced("Target 2\n12", "Target 2\nxx")},
      {"an unknown mode", replaced("Mode 1\n1", "Mode 1\n2")},
      {"a bad date", replaced("2008-02-29 23:59:58", "2008-02-30 23:59:58")},
      {"a field missing", replaced("BlogCategory2 2\n-1\n", "")},
  };
  for (const auto& [what, text] : cases) EXPECT_FALSE(DecodeRecoveredRecord(text)) << what;
}

class RecoveryTest : public ::testing::Test {
 protected:
  RecordContext& Open() {
    builder.build();
    blog.OpenBlogFile(blogPath, prompt);
    return ctx;
  }
  // Looks at the paths of both modes, so a copy left under either one counts.
  bool CopyExists() {
    return fs::exists(RecoveryCopy::PathFor(blogPath, kEntryMode)) ||
           fs::exists(RecoveryCopy::PathFor(blogPath, kCategoryMode));
  }

  // Members are built in this order and depend on it: blogPath needs dir, ctx takes the blog,
  // prompt, status and clock above it, and builder needs blogPath.
  test::TempDir dir;
  fs::path blogPath = dir / "blog.zdb";
  test::FixedClock clock;
  test::ScriptedPrompt prompt;
  test::RecordingStatus status;
  test::ScriptedEditor editor;
  BlogDb blog{dir.path()};
  RecordContext ctx{blog, prompt, status, clock};
  BlogBuilder builder{blogPath};
};

TEST_F(RecoveryTest, TheCopyLivesExactlyWhileTheEditorIsOpen) {
  builder.entry(Entry("old"));
  RecordContext& c = Open();
  int32_t key = builder.entryKeys()[0];
  // Saving and cancelling must both remove the copy, so the same edit runs once with each ending.
  for (bool save : {true, false}) {
    SCOPED_TRACE(save);
    std::optional<RecoveredRecord> seen;
    editor.edit = [&](BlogRec& r, RecoveryCopy* recovery) {
      r.BlogTitle = "typed so far";
      EXPECT_TRUE(recovery->save(r));
      // The copy is read from inside the edit function because it is gone by the time EditEntry
      // returns.
      seen = RecoveryCopy::Read(blogPath, kEntryMode);
      return save;
    };
    EditEntry(c, editor, key);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->blogFunction, kEntryMode);
    EXPECT_EQ(seen->targetKey, key);
    EXPECT_EQ(seen->rec.BlogTitle, "typed so far");
    EXPECT_FALSE(CopyExists());
  }
  // The same for a new category.
  editor.edit = [&](BlogRec& r, RecoveryCopy* recovery) {
    recovery->save(r);
    EXPECT_EQ(RecoveryCopy::Read(blogPath, kCategoryMode)->blogFunction, kCategoryMode);
    return true;
  };
  ASSERT_TRUE(AddCategory(c, editor));
  EXPECT_FALSE(CopyExists());
}

// Entry and category copies live side by side. If they shared one file, the nested AddCategory
// would overwrite the entry's copy and then delete it on finishing.
TEST_F(RecoveryTest, ANewCategoryFromInsideTheEntryEditorKeepsTheEntrysCopy) {
  RecordContext& c = Open();
  test::ScriptedEditor categoryEditor;
  categoryEditor.edit = [&](BlogRec& r, RecoveryCopy* recovery) {
    recovery->save(r);
    return true;
  };
  editor.edit = [&](BlogRec& r, RecoveryCopy* recovery) {
    r.BlogTitle = "half written";
    recovery->save(r);
    EXPECT_TRUE(AddCategory(c, categoryEditor));  // the category picker's add button
    std::optional<RecoveredRecord> entry = RecoveryCopy::Read(blogPath, kEntryMode);
    // The fallback text makes a lost copy show up as a readable mismatch instead of reading an
    // empty optional.
    EXPECT_EQ(entry ? entry->rec.BlogTitle : "(no recovery copy)", "half written");
    return true;
  };
  ASSERT_TRUE(AddEntry(c, editor));
  EXPECT_FALSE(CopyExists());
}

// A copy written by an editor whose program then stopped.
void LeaveCopy(const fs::path& blogPath, int mode, int32_t target, const std::string& title) {
  // The object goes out of scope at the end of this function but its file stays. The offers below
  // rely on that: ending an edit removes the copy, destroying the object does not.
  RecoveryCopy copy(blogPath, mode, target);
  BlogRec rec;
  rec.BlogKey = target;
  rec.BlogTitle = title;
  rec.BlogText = "typed before the crash";
  rec.BlogPageName = "kept";
  ASSERT_TRUE(copy.save(rec));
}

TEST_F(RecoveryTest, NothingToOfferAsksNothing) {
  RecordContext& c = Open();
  EXPECT_EQ(OfferRecovery(c, editor), 0);
  EXPECT_TRUE(prompt.questions.empty());
  // A damaged copy is not offered, and not thrown away either.
  test::WriteFileBytes(RecoveryCopy::PathFor(blogPath, kEntryMode), "Larkpage editor copy 1\nMode");
  // The text breaks off inside the mode field, so it cannot be decoded. The file must still be
  // there afterwards.
  EXPECT_EQ(OfferRecovery(c, editor), 0);
  EXPECT_TRUE(prompt.questions.empty());
  EXPECT_TRUE(CopyExists());
}

TEST_F(RecoveryTest, AnEditedEntryComesBackOverItsRow) {
  builder.entry(Entry("before")).entry(Entry("other"));
  RecordContext& c = Open();
  int32_t key = builder.entryKeys()[0];
  LeaveCopy(blogPath, kEntryMode, key, "after");
  // The record is left as received, so whatever lands in the row came from the copy and not from
  // this function.
  editor.edit = [&](BlogRec& r, RecoveryCopy*) {
    EXPECT_TRUE(CopyExists());  // still safe while the editor is open again
    return true;
  };
  prompt.yes();
  EXPECT_EQ(OfferRecovery(c, editor), 1);
  EXPECT_EQ(prompt.questions,
            std::vector<std::string>{
                "Larkpage stopped while an entry was open in the editor. A copy of it was "
                "kept:\n\nafter\n\nOpen it in the editor again? (No discards the copy.)"});
  ASSERT_EQ(editor.shown.size(), 1u);
  EXPECT_EQ(editor.shown[0].BlogText, "typed before the crash");
  EXPECT_EQ(ReadEntry(RawDb(blog), key)->BlogTitle, "after");
  EXPECT_EQ(ReadEntry(RawDb(blog), key)->BlogText, "typed before the crash");
  // Still two entries: the copy went over the row it was taken from and did not add a third.
  EXPECT_EQ(ReadAllEntries(RawDb(blog)).size(), 2u);
  EXPECT_FALSE(CopyExists());
}

TEST_F(RecoveryTest, ACopyWhoseRowIsGoneBecomesANewRow) {
  RecordContext& c = Open();
  // No category has key 77 because the blog was built without any, so there is no row to write
  // over. The blank title makes the question fall back to "(no title)".
  LeaveCopy(blogPath, kCategoryMode, 77, "");
  editor.edit = [](BlogRec&, RecoveryCopy*) { return true; };
  prompt.yes();
  EXPECT_EQ(OfferRecovery(c, editor), 1);
  EXPECT_NE(prompt.questions[0].find("a category was open"), std::string::npos);
  EXPECT_NE(prompt.questions[0].find("\n\n(no title)\n\n"), std::string::npos);
  EXPECT_EQ(editor.modes, std::vector<int>{kCategoryMode});
  std::vector<CategoryListRow> list = ReadCategoryList(RawDb(blog));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "kept");
}

TEST_F(RecoveryTest, NoOrCancelDiscardsTheCopy) {
  builder.entry(Entry("untouched"));
  RecordContext& c = Open();
  int32_t key = builder.entryKeys()[0];
  // On the first pass the user says No and the editor never opens. On the second the answer is
  // Yes, but no edit function is set, so the editor cancels. Either way the copy goes and the row
  // keeps its title.
  for (bool answerYes : {false, true}) {
    SCOPED_TRACE(answerYes);
    LeaveCopy(blogPath, kEntryMode, key, "changed");
    if (answerYes) prompt.yes(); else prompt.no();
    EXPECT_EQ(OfferRecovery(c, editor), 0);  // the editor cancels when it opens
    EXPECT_FALSE(CopyExists());
    EXPECT_EQ(ReadEntry(RawDb(blog), key)->BlogTitle, "untouched");
  }
  // Only the Yes pass reached the editor.
  EXPECT_EQ(editor.modes.size(), 1u);
}

}  // namespace
}  // namespace lark
