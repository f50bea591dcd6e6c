// history: the versions of an entry on the terminal, one shown whole, one restored as a
// save, and the removed entries that can come back.
#include <gtest/gtest.h>

#include "store/blog_db.h"
#include "store/entries.h"
#include "store/entry_versions.h"
#include "store/records.h"
#include "tests/store/scripted_editor.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

// The steps build on each other: an edit and a removal leave versions behind, the command reads
// them, and two restores then change the blog again.
TEST(CliHistory, ListsShowsRestoresAndBringsBackRemovedEntries) {
  test::TempDir home;
  test::BlogBuilder b(home / "blog.zdb", home.path());
  b.entry(test::Entry("Walk").at(2008, 4, 1).text("First words."));
  b.entry(test::Entry("Other").at(2008, 4, 2).text("Other words."));
  const std::string blog = b.build().string();
  const int32_t key = b.entryKeys()[0], other = b.entryKeys()[1];
  std::vector<int64_t> versions;
  {
    // The block ends the life of db before the command opens the same file.
    BlogDb db(home.path());
    test::ScriptedPrompt prompt;
    test::RecordingStatus status;
    // The listing shows this time for the saved version, while the entry's own date stays
    // 2008-04-01.
    test::FixedClock clock({2009, 6, 1, 10, 0, 0});
    db.OpenBlogFile(blog, prompt);
    RecordContext ctx{db, prompt, status, clock};
    test::ScriptedEditor editor;
    editor.edit = [](BlogRec& r, RecoveryCopy*) {
      r.BlogText = "Second words.";
      return true;
    };
    // The edit keeps the text it replaces, so the one version of key holds "First words." and not
    // the new text.
    ASSERT_TRUE(EditEntry(ctx, editor, key));
    ASSERT_TRUE(RemoveEntry(ctx, other));
    for (const EntryVersion& v : ListEntryVersions(db, key)) versions.push_back(v.key);
  }
  // versions[0] is read next, so the test must stop here if the list is empty.
  ASSERT_EQ(versions.size(), 1u);
  const std::string k = std::to_string(key), v = std::to_string(versions[0]);

  struct Case {
    std::vector<std::string> args;
    int rc;
    std::string outHas, errHas;
  };
  // The restore comes last because it changes the entry's text and adds a version, and the rows
  // before it describe the state prior to that. An empty string is found in any output, so a row
  // with two of them checks little more than the exit code.
  const Case cases[] = {
      {{"history", blog, k}, 0, "2009-06-01 10:00:00  saved    Walk\n", ""},
      {{"history", blog, k, "--show", v}, 0, "Title: Walk\nDate: 2008-04-01 12:00:00\n", ""},
      {{"history", blog, k, "--show", v}, 0, "\n\nFirst words.\n", ""},
      {{"history", blog, "--removed"}, 0, "  removed  Other\n", ""},
      {{"history", blog, std::to_string(other)}, 0, "  removed  Other\n", ""},
      {{"history", blog, k, "--show", "99999"}, 1, "", "entry " + k + " has no version 99999"},
      {{"history", blog}, 2, "", ""},
      {{"history", blog, "x"}, 2, "", ""},
      {{"history", blog, k, "--show", v, "--restore", v}, 2, "", ""},
      {{"history", blog, k, "--restore", v}, 0, "Restored version " + v + " as entry " + k + ".\n", ""},
  };
  for (const Case& c : cases) {
    test::CliResult r = test::RunCliIn(home.path(), c.args);
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(r.rc, c.rc) << r.out << r.err;
    EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
  }
  // The restore was a save: the text is back, and what it replaced is a version now.
  BlogDb db(home.path());
  test::ScriptedPrompt prompt;
  db.OpenBlogFile(blog, prompt);
  EXPECT_EQ(ReadEntry(db, key)->BlogText, "First words.");
  ASSERT_EQ(ListEntryVersions(db, key).size(), 2u);
  // The newest version comes first: index 0 is the text the restore replaced, index 1 the one kept
  // by the edit.
  EXPECT_EQ(ListEntryVersions(db, key)[0].entry.BlogText, "Second words.");
  // The removed entry comes back under its own key.
  const auto removed = RemovedEntries(db);
  ASSERT_EQ(removed.size(), 1u);
  // The file is closed while the command writes to it and opened again afterwards to read the
  // result.
  db.CloseBlogFile();
  test::CliResult back = test::RunCliIn(home.path(), {"history", blog, std::to_string(other), "--restore",
                                                      std::to_string(removed[0].key)});
  EXPECT_EQ(back.rc, 0) << back.err;
  db.OpenBlogFile(blog, prompt);
  EXPECT_EQ(ReadEntry(db, other)->BlogText, "Other words.");
}

}  // namespace
}  // namespace lark
