// The entries' history: each save keeps the version it replaces, within the limits of
// the blog's options; removed entries come back from it; compaction and backup keep it.
#include "store/entry_versions.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "base/word_diff.h"
#include "store/blog_db.h"
#include "store/entries.h"
#include "store/records.h"
#include "tests/store/scripted_editor.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/fakes.h"
#include "tests/support/raw_db.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

using test::BlogBuilder;
using test::Entry;

// Drives the history of entries through the same calls the program uses: EditEntry and RemoveEntry
// put versions in, ListEntryVersions and RemovedEntries list them, and RestoreEntryVersion brings
// one back. The fixture supplies a scripted editor in place of a window and a clock that moves
// when a test sets it, so replacement times are exact. A test calls OpenWithOneEntry first, since
// the blog must be built and opened before Save can edit it. The WordDiff tests at the end need no
// blog; they check the pieces DiffWords gives for two texts.
class EntryVersionsTest : public ::testing::Test {
 protected:
  int32_t OpenWithOneEntry(const std::string& text = "First words.") {
    builder.entry(Entry("Walk").at(2008, 4, 1).text(text));
    builder.build();
    blog.OpenBlogFile(dir / "blog.zdb", prompt);
    return builder.entryKeys()[0];
  }
  // One save in the editor at the clock's time, with the text given.
  void Save(int32_t key, const std::string& text, const std::string& title = "Walk") {
    // The lambda refers to this call's arguments, so it is good for the EditEntry below and must
    // be set anew before a later edit.
    editor.edit = [&](BlogRec& r, RecoveryCopy*) {
      r.BlogText = text;
      r.BlogTitle = title;
      return true;
    };
    // A failure here ends Save, not the test that called it.
    ASSERT_TRUE(EditEntry(ctx, editor, key));
  }
  std::vector<std::string> Texts(int32_t key) {
    std::vector<std::string> out;
    for (const EntryVersion& v : ListEntryVersions(blog, key)) out.push_back(v.entry.BlogText);
    return out;
  }

  test::TempDir dir;
  test::FixedClock clock{{2009, 6, 1, 10, 0, 0}};
  test::ScriptedPrompt prompt;
  test::RecordingStatus status;
  test::ScriptedEditor editor;
  BlogDb blog{dir.path()};
  // Members are initialised in the order they are declared, so the blog, prompt, status and clock
  // this context is made from have to stand above it.
  RecordContext ctx{blog, prompt, status, clock};
  BlogBuilder builder{dir / "blog.zdb"};
};

TEST_F(EntryVersionsTest, EachSaveKeepsTheVersionItReplacesAndASaveThatChangedNothingKeepsNone) {
  const int32_t key = OpenWithOneEntry();
  // A blog that never kept a version has no history table until the first one.
  EXPECT_TRUE(ListEntryVersions(blog, key).empty());
  Save(key, "Second words.");
  clock.set({2009, 6, 2, 11, 30, 0});
  Save(key, "Third words.", "A Walk");
  // The same text and title again: three saves, yet two versions.
  Save(key, "Third words.", "A Walk");
  const auto versions = ListEntryVersions(blog, key);
  ASSERT_EQ(versions.size(), 2u);
  // Newest first, each with every field as it was and the time it was replaced.
  EXPECT_EQ(versions[0].entry.BlogText, "Second words.");
  EXPECT_EQ(versions[0].replacedAt, (DateTime{2009, 6, 2, 11, 30, 0}));
  EXPECT_EQ(versions[1].entry.BlogText, "First words.");
  EXPECT_EQ(versions[1].entry.BlogTitle, "Walk");
  // The builder was given a date without a time, and the entry holds noon.
  EXPECT_EQ(versions[1].entry.BlogDateTime, (DateTime{2008, 4, 1, 12, 0, 0}));
  // The time is that of the save that pushed the version out, not of the one that wrote it: "First
  // words." went at 10:00 on June 1, when "Second words." came.
  EXPECT_EQ(versions[1].replacedAt, (DateTime{2009, 6, 1, 10, 0, 0}));
  EXPECT_FALSE(versions[0].removed);
  EXPECT_EQ(ReadEntry(blog, key)->BlogText, "Third words.");
  // The stored entry is untouched by the history kept beside it.
  EXPECT_EQ(ReadEntryVersion(blog, versions[1].key)->entry.BlogKey, key);
}

TEST_F(EntryVersionsTest, TheLimitsOfTheOptionsHoldByCountAndByAgeAndZeroKeepsNothing) {
  struct Case {
    // In perEntry 0 means no history at all, but in days 0 means no limit by age. After five saves
    // "v5" is the entry itself, so the history can hold at most "First words." and v1 to v4; a
    // count of 2 leaves v4 and v3. With two days, v1 is dropped because it was replaced on day 2,
    // three days before the last save.
    int32_t perEntry, days;
    std::vector<std::string> kept;  // newest first, after saves on days 1 to 5
  };
  const Case cases[] = {
      {50, 0, {"v4", "v3", "v2", "v1", "First words."}},
      {2, 0, {"v4", "v3"}},
      {50, 2, {"v4", "v3", "v2"}},  // replaced on days 5, 4, 3: day 3 is two days before day 5
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perEntry * 100 + c.days);
    // A fresh folder and blog for each case, so that versions kept under one pair of limits cannot
    // show up under the next.
    test::TempDir here;
    BlogBuilder b(here / "blog.zdb");
    b.entry(Entry("Walk").at(2008, 4, 1).text("First words."));
    b.build();
    BlogDb db(here.path());
    db.OpenBlogFile(here / "blog.zdb", prompt);
    db.options().VersionsPerEntry = c.perEntry;
    db.options().VersionDays = c.days;
    RecordContext rc{db, prompt, status, clock};
    const int32_t key = b.entryKeys()[0];
    for (int day = 1; day <= 5; ++day) {
      // Moved before the save, because the age of a version is counted from the clock's time at
      // its replacement.
      clock.set({2009, 6, day, 9, 0, 0});
      editor.edit = [&](BlogRec& r, RecoveryCopy*) {
        r.BlogText = "v" + std::to_string(day);
        return true;
      };
      ASSERT_TRUE(EditEntry(rc, editor, key));
    }
    std::vector<std::string> texts;
    for (const EntryVersion& v : ListEntryVersions(db, key)) texts.push_back(v.entry.BlogText);
    EXPECT_EQ(texts, c.kept);
  }
}

TEST_F(EntryVersionsTest, ARemovedEntryComesBackWithItsKeyAndItsHistory) {
  const int32_t key = OpenWithOneEntry();
  Save(key, "Second words.");
  // The answer is scripted ahead of RemoveEntry, which asks before it removes.
  prompt.ok();
  ASSERT_TRUE(RemoveEntry(ctx, key));
  EXPECT_FALSE(ReadEntry(blog, key));
  const auto removed = RemovedEntries(blog);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_TRUE(removed[0].removed);
  // Removal keeps the text the entry had at that moment, beside the older version that Save had
  // already kept.
  EXPECT_EQ(removed[0].entry.BlogText, "Second words.");

  const auto back = RestoreEntryVersion(blog, removed[0].key, clock.now(), VersionLimitsOf(blog.options()));
  ASSERT_EQ(back, key);
  EXPECT_EQ(ReadEntry(blog, key)->BlogText, "Second words.");
  EXPECT_TRUE(RemovedEntries(blog).empty());
  // Its older versions are still its own, and restoring one of them is a save.
  const auto versions = ListEntryVersions(blog, key);
  // One version from the save and one from the removal. Bringing the entry back added none, as
  // there was no stored entry to replace.
  ASSERT_EQ(versions.size(), 2u);
  ASSERT_TRUE(RestoreEntryVersion(blog, versions[1].key, clock.now(), VersionLimitsOf(blog.options())));
  EXPECT_EQ(ReadEntry(blog, key)->BlogText, "First words.");
  // The text that the restore replaced is now the newest version, so a restore can itself be
  // undone.
  EXPECT_EQ(Texts(key).front(), "Second words.");
  // An unknown version key gives an empty result, not an exception.
  EXPECT_FALSE(RestoreEntryVersion(blog, 9999, clock.now(), VersionLimitsOf(blog.options())));
}

TEST_F(EntryVersionsTest, CompactionAndBackupKeepTheHistory) {
  const int32_t key = OpenWithOneEntry();
  Save(key, "Second words.");
  // Closed first, so the command works on a file this test no longer holds open.
  blog.CloseBlogFile();
  test::CliResult compacted = test::RunCliIn(dir.path(), {"compact", (dir / "blog.zdb").string()});
  ASSERT_EQ(compacted.rc, 0) << compacted.out << compacted.err;
  test::CliResult backed = test::RunCliIn(dir.path(), {"backup", (dir / "blog.zdb").string(), "--dir", (dir / "b").string()});
  ASSERT_EQ(backed.rc, 0) << backed.out << backed.err;
  // The backup was taken from the compacted file, so its history has come through both operations.
  for (const auto& file : {dir / "blog.zdb", dir / "b" / "blog.~1"}) {
    SCOPED_TRACE(file.string());
    BlogDb copy(dir.path());
    copy.OpenBlogFile(file, prompt);
    const auto versions = ListEntryVersions(copy, key);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].entry.BlogText, "First words.");
  }
}

TEST(WordDiff, MarksTheWordsAddedAndRemovedAndGivesBothSidesBack) {
  using K = DiffPiece::Kind;
  struct Case {
    const char* before;
    const char* after;
    std::vector<DiffPiece> pieces;
  };
  // Words and runs of white space are compared as separate units, and neighbours of one kind are
  // joined into one piece. A replaced word therefore leaves the spaces around it in the Same
  // pieces, while a dropped word takes one along, as "b " does. In the last case "\n" against
  // "\n\n" is one run replaced by another, not one newline added.
  const Case cases[] = {
      {"the quick fox", "the quick fox", {{K::Same, "the quick fox"}}},
      {"the quick fox", "the slow fox", {{K::Same, "the "}, {K::Removed, "quick"}, {K::Added, "slow"}, {K::Same, " fox"}}},
      {"a b c", "a c", {{K::Same, "a "}, {K::Removed, "b "}, {K::Same, "c"}}},
      {"", "new text", {{K::Added, "new text"}}},
      {"old text", "", {{K::Removed, "old text"}}},
      {"one\ntwo", "one\n\ntwo three", {{K::Same, "one"}, {K::Removed, "\n"}, {K::Added, "\n\n"}, {K::Same, "two"}, {K::Added, " three"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    const auto pieces = DiffWords(c.before, c.after);
    EXPECT_EQ(pieces, c.pieces);
    // Leaving out the Added pieces must give the old text and leaving out the Removed ones the new
    // text, byte for byte, white space included.
    EXPECT_EQ(DiffBefore(pieces), c.before);
    EXPECT_EQ(DiffAfter(pieces), c.after);
  }
}

TEST(WordDiff, LongTextsDifferingEverywhereStayWholeOnBothSides) {
  std::string a, b;
  for (int i = 0; i < 3000; ++i) {
    a += "a" + std::to_string(i) + " ";
    b += "b" + std::to_string(i) + " ";
  }
  // All 3000 words differ, far beyond the bound of 100, so the exact pieces are left open and only
  // the two rebuilt texts are checked.
  const auto pieces = DiffWords(a, b, 100);
  EXPECT_EQ(DiffBefore(pieces), a);
  EXPECT_EQ(DiffAfter(pieces), b);
  // And an edit within the bound is found exactly in a long text.
  std::string c = a;
  // The search includes the trailing space, and the replacement puts it back, so a single word
  // changes.
  c.replace(c.find("a1500 "), 6, "changed ");
  const auto one = DiffWords(a, c, 100);
  // The unchanged start, the removed word, the added word and the unchanged rest.
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one[1], (DiffPiece{DiffPiece::Kind::Removed, "a1500"}));
  EXPECT_EQ(one[2], (DiffPiece{DiffPiece::Kind::Added, "changed"}));
}

}  // namespace
}  // namespace lark
