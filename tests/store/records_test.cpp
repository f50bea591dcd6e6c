// Adding, editing and removing entries and categories, with the questions and the
// status lines the person sees.
#include "store/records.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "store/blog_db.h"
#include "store/category_rows.h"
#include "store/entries.h"
#include "tests/store/scripted_editor.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark {
namespace {

using test::BlogBuilder;
using test::Entry;

// A record with every field set, so that a field dropped on the way shows.
BlogRec FullRecord(const std::string& tag) {
  // BlogKey keeps its default, as the tests set the key they expect. Categories 7, 8 and 9 and the
  // text suffixes all differ, so two swapped fields show up as well as a dropped one.
  BlogRec r;
  r.BlogDateTime = {2009, 3, 4, 5, 6, 7};
  r.BlogTitle = tag + " title";
  r.BlogText = tag + " text\nwith two lines";
  r.BlogCategory = 7;
  r.BlogCoolURL = "http://example.com/" + tag;
  r.BlogPageType = kStaticPage;
  r.BlogPageName = tag + "-page";
  r.BlogKeywords = tag + " keywords";
  r.BlogTeaser = tag + " teaser";
  r.BlogSidebar = tag + " sidebar";
  r.BlogExtra1 = tag + " extra 1";
  r.BlogExtra2 = tag + " extra 2";
  r.BlogTitle1 = tag + " title 1";
  r.BlogTitle2 = tag + " title 2";
  r.BlogMetaDesc = tag + " description";
  r.BlogCategory2 = 8;
  r.BlogCategory3 = 9;
  return r;
}

class RecordsTest : public ::testing::Test {
 protected:
  // Opens the built blog; the operations then work on it as the window would.
  RecordContext& Open(BlogBuilder& b) {
    // The file is built here, so a test describes its entries and categories on the builder before
    // calling Open.
    b.build();
    blog.OpenBlogFile(dir / "blog.zdb", prompt);
    return ctx;
  }
  int Count(const std::string& table) {
    // A table name cannot be bound as a parameter, so it is joined into the statement.
    SQLite::Statement q(RawDb(blog), "SELECT COUNT(*) FROM " + table);
    q.executeStep();
    return q.getColumn(0).getInt();
  }

  test::TempDir dir;
  // Single-digit parts such as month 1 and second 9 make missing zero padding visible in the texts
  // built from this time.
  test::FixedClock clock{{2008, 1, 31, 17, 5, 9}};
  test::ScriptedPrompt prompt;
  test::RecordingStatus status;
  test::ScriptedEditor editor;
  BlogDb blog{dir.path()};
  RecordContext ctx{blog, prompt, status, clock};
  BlogBuilder builder{dir / "blog.zdb"};
};

TEST_F(RecordsTest, AddEntryStartsFromANewRecordAndStoresEveryEditedField) {
  RecordContext& c = Open(builder);
  BlogRec typed = FullRecord("new");
  // Returning true stands for OK. The key is copied from the shown record first, so the edit
  // leaves it as AddEntry set it.
  editor.edit = [&](BlogRec& r, RecoveryCopy*) {
    typed.BlogKey = r.BlogKey;
    r = typed;
    return true;
  };
  std::optional<int32_t> key = AddEntry(c, editor);
  ASSERT_TRUE(key);

  ASSERT_EQ(editor.modes, std::vector<int>{kEntryMode});
  BlogRec fresh;
  // A new record carries key -1 and the clock's time; comparing it whole shows that nothing else
  // is preset.
  fresh.BlogKey = -1;
  fresh.BlogDateTime = {2008, 1, 31, 17, 5, 9};
  EXPECT_EQ(editor.shown[0], fresh);

  std::optional<BlogRec> stored = ReadEntry(RawDb(blog), *key);
  ASSERT_TRUE(stored);
  BlogRec expected = typed;
  // The stored row has the key that AddEntry returned, not the -1 the editor saw.
  expected.BlogKey = *key;
  EXPECT_EQ(*stored, expected);
}

TEST_F(RecordsTest, CancelledEditorsChangeNothing) {
  builder.entry(Entry("kept").text("body")).category("Cats", "cats");
  RecordContext& c = Open(builder);
  int32_t entryKey = builder.entryKeys()[0];
  int32_t catKey = builder.categoryKeys()[0];
  std::optional<BlogRec> before = ReadEntry(RawDb(blog), entryKey);
  std::optional<BlogRec> catBefore = ReadCategoryRec(RawDb(blog), catKey);

  // The editor changes its copy, then the person cancels.
  editor.edit = [](BlogRec& r, RecoveryCopy*) {
    // The change is made before returning false, so an operation that saved regardless of the
    // answer would be caught by the comparisons below.
    r.BlogTitle = "changed";
    return false;
  };
  EXPECT_FALSE(AddEntry(c, editor));
  EXPECT_FALSE(EditEntry(c, editor, entryKey));
  EXPECT_FALSE(AddCategory(c, editor));
  EXPECT_FALSE(EditCategory(c, editor, catKey));
  // The four modes prove that each call got as far as the editor, so it was the cancel that
  // stopped it.
  EXPECT_EQ(editor.modes, (std::vector<int>{kEntryMode, kEntryMode, kCategoryMode, kCategoryMode}));
  EXPECT_EQ(Count("tblBlog"), 1);
  EXPECT_EQ(Count("tblCategory"), 1);
  EXPECT_EQ(ReadEntry(RawDb(blog), entryKey), before);
  EXPECT_EQ(ReadCategoryRec(RawDb(blog), catKey), catBefore);
}

TEST_F(RecordsTest, EditEntryShowsTheCurrentRowAndKeepsItsKey) {
  // Editing the second of two rows shows up a reader that takes the first row whatever the key.
  builder.entry(Entry("first").at(2008, 1, 1)).entry(Entry("second").at(2008, 2, 1).category(4, 5));
  RecordContext& c = Open(builder);
  int32_t first = builder.entryKeys()[0], second = builder.entryKeys()[1];
  BlogRec typed = FullRecord("edited");
  editor.edit = [&](BlogRec& r, RecoveryCopy*) {
    r = typed;
    r.BlogKey = 4242;  // whatever the editor hands back, the row keeps its key
    return true;
  };
  ASSERT_TRUE(EditEntry(c, editor, second));
  ASSERT_EQ(editor.shown.size(), 1u);
  EXPECT_EQ(editor.shown[0].BlogKey, second);
  EXPECT_EQ(editor.shown[0].BlogTitle, "second");
  EXPECT_EQ(editor.shown[0].BlogCategory, 4);
  EXPECT_EQ(editor.shown[0].BlogCategory2, 5);

  BlogRec expected = typed;
  expected.BlogKey = second;
  EXPECT_EQ(ReadEntry(RawDb(blog), second), expected);
  EXPECT_EQ(ReadEntry(RawDb(blog), first)->BlogTitle, "first");
  // No row 4242 and still two rows: the edit updated the row in place and inserted nothing.
  EXPECT_FALSE(ReadEntry(RawDb(blog), 4242));
  EXPECT_EQ(Count("tblBlog"), 2);
}

TEST_F(RecordsTest, OperationsOnAnEmptyTableDoNothing) {
  RecordContext& c = Open(builder);
  // This editor would accept at once, so nothing but the missing row can stop the edits.
  editor.edit = [](BlogRec&, RecoveryCopy*) { return true; };
  for (int32_t key : {-1, 0, 1}) {
    EXPECT_FALSE(EditEntry(c, editor, key));
    EXPECT_FALSE(RemoveEntry(c, key));
    EXPECT_FALSE(EditCategory(c, editor, key));
    EXPECT_FALSE(RemoveCategory(c, key));
  }
  // The row is looked up before anything is shown: no editor opens, no question is asked and no
  // status appears.
  EXPECT_TRUE(editor.modes.empty());
  EXPECT_TRUE(prompt.questions.empty());
  EXPECT_TRUE(status.captions.empty());
}

TEST_F(RecordsTest, RemoveEntryAsksWithTitleAndDate) {
  builder.entry(Entry("Going").at(2008, 1, 31, 17, 5, 9)).entry(Entry("Staying"));
  RecordContext& c = Open(builder);
  int32_t going = builder.entryKeys()[0];
  // Answers are used in the order queued: the first removal is cancelled, the second confirmed.
  prompt.cancel().ok();
  EXPECT_FALSE(RemoveEntry(c, going));
  EXPECT_TRUE(ReadEntry(RawDb(blog), going));
  EXPECT_TRUE(RemoveEntry(c, going));
  EXPECT_FALSE(ReadEntry(RawDb(blog), going));
  EXPECT_EQ(Count("tblBlog"), 1);
  // Both attempts must ask the same question, with the entry's own date in padded form.
  const std::string question = "Remove Blog Entry? \n\nGoing (2008-01-31 17:05:09).";
  EXPECT_EQ(prompt.questions, (std::vector<std::string>{question, question}));
}

TEST_F(RecordsTest, AddCategoryNamesItAfterTheTimeAndStoresTheCategoryFields) {
  RecordContext& c = Open(builder);
  BlogRec typed = FullRecord("cat");
  editor.edit = [&](BlogRec& r, RecoveryCopy*) {
    // Adding to the proposed name shows that the edited name is stored, not the generated one.
    typed.BlogPageName = r.BlogPageName + "x";
    r = typed;
    return true;
  };
  std::optional<int32_t> key = AddCategory(c, editor);
  ASSERT_TRUE(key);
  ASSERT_EQ(editor.modes, std::vector<int>{kCategoryMode});
  // The letter c followed by year, month, day, hour, minute and second, so 2008-01-31 17:05:09
  // becomes c20080131170509.
  EXPECT_EQ(editor.shown[0].BlogPageName, "c20080131170509");
  EXPECT_EQ(editor.shown[0].BlogPageType, kArticlePage);
  EXPECT_EQ(editor.shown[0].BlogKey, -1);

  // Reads the columns directly, because a field written to the wrong column and read back from it
  // would look right through ReadCategoryRec. BlogPageName ends up in CategoryName, and the other
  // fields in the columns named like them.
  SQLite::Statement q(RawDb(blog),
                      "SELECT CategoryTitle, CategoryName, CategoryText, CategoryKeywords, "
                      "CategoryTeaser, CategorySidebar, CategoryExtra1, CategoryExtra2, "
                      "CategoryTitle1, CategoryTitle2, CategoryMetaDesc FROM tblCategory "
                      "WHERE CategoryKey = ?");
  q.bind(1, *key);
  ASSERT_TRUE(q.executeStep());
  std::vector<std::string> got;
  for (int i = 0; i < 11; ++i) got.push_back(q.getColumn(i).getString());
  EXPECT_EQ(got, (std::vector<std::string>{"cat title", "c20080131170509x",
                                           "cat text\nwith two lines", "cat keywords",
                                           "cat teaser", "cat sidebar", "cat extra 1",
                                           "cat extra 2", "cat title 1", "cat title 2",
                                           "cat description"}));
}

TEST_F(RecordsTest, TheFiveHundredthCategoryIsTheLast) {
  // Starts with 499 categories, so the first AddCategory reaches the limit of 500 and the second
  // would pass it.
  for (int i = 0; i < kMaxCategories - 1; ++i)
    builder.category("c" + std::to_string(i), "n" + std::to_string(i));
  RecordContext& c = Open(builder);
  editor.edit = [](BlogRec& r, RecoveryCopy*) { return true; };
  ASSERT_TRUE(AddCategory(c, editor));
  EXPECT_EQ(CategoryCount(RawDb(blog)), kMaxCategories);
  EXPECT_TRUE(prompt.informations.empty());

  // The limit is checked before the editor opens, so the person does not type a category that
  // cannot be stored.
  EXPECT_FALSE(AddCategory(c, editor));
  EXPECT_EQ(editor.modes.size(), 1u);  // the editor did not open the second time
  EXPECT_EQ(prompt.informations,
            std::vector<std::string>{"Larkpage allows a maximum of 500 categories."});
  EXPECT_EQ(CategoryCount(RawDb(blog)), kMaxCategories);
}

TEST_F(RecordsTest, EditCategoryInABlogWithoutEntries) {
  // The entry table stays empty, so editing a category must not depend on there being an entry.
  builder.category("Travel", "travel", "About trips");
  RecordContext& c = Open(builder);
  int32_t key = builder.categoryKeys()[0];
  BlogRec typed = FullRecord("trips");
  editor.edit = [&](BlogRec& r, RecoveryCopy*) {
    // This also overwrites the key with the default one from typed; the row must keep its own key,
    // as checked below.
    r = typed;
    return true;
  };
  ASSERT_TRUE(EditCategory(c, editor, key));
  BlogRec shown = editor.shown[0];
  // The category is shown through an entry record: its name stands in BlogPageName, its text in
  // BlogText, and the page type is set to kArticlePage.
  EXPECT_EQ(shown.BlogKey, key);
  EXPECT_EQ(shown.BlogTitle, "Travel");
  EXPECT_EQ(shown.BlogPageName, "travel");
  EXPECT_EQ(shown.BlogText, "About trips");
  EXPECT_EQ(shown.BlogPageType, kArticlePage);

  std::optional<BlogRec> stored = ReadCategoryRec(RawDb(blog), key);
  ASSERT_TRUE(stored);
  // Only the category's own fields come back; the entry-only ones are not kept.
  EXPECT_EQ(stored->BlogKey, key);
  EXPECT_EQ(stored->BlogTitle, typed.BlogTitle);
  EXPECT_EQ(stored->BlogText, typed.BlogText);
  EXPECT_EQ(stored->BlogPageName, typed.BlogPageName);
  EXPECT_EQ(stored->BlogTeaser, typed.BlogTeaser);
  EXPECT_EQ(stored->BlogKeywords, typed.BlogKeywords);
  EXPECT_EQ(stored->BlogSidebar, typed.BlogSidebar);
  EXPECT_EQ(stored->BlogExtra1, typed.BlogExtra1);
  EXPECT_EQ(stored->BlogExtra2, typed.BlogExtra2);
  EXPECT_EQ(stored->BlogTitle1, typed.BlogTitle1);
  EXPECT_EQ(stored->BlogTitle2, typed.BlogTitle2);
  EXPECT_EQ(stored->BlogMetaDesc, typed.BlogMetaDesc);
  // The editor returned an address here, but it is an entry field and comes back empty for a
  // category.
  EXPECT_EQ(stored->BlogCoolURL, "");
  EXPECT_EQ(CategoryCount(RawDb(blog)), 1);
}

TEST_F(RecordsTest, TheSiteReadsACategoryAsTheEditorStoredIt) {
  builder.category("Before", "before");
  RecordContext& c = Open(builder);
  const int32_t key = builder.categoryKeys()[0];
  const BlogRec typed = FullRecord("site");
  editor.edit = [&](BlogRec& r, RecoveryCopy*) {
    r = typed;
    return true;
  };
  ASSERT_TRUE(EditCategory(c, editor, key));
  // ReadCategoryRows is a second reader of the same table beside ReadCategoryRec. Both have to
  // agree on which column holds which field, or the editor and the site would show different
  // texts.
  std::vector<CategoryRow> rows = ReadCategoryRows(RawDb(blog));
  ASSERT_EQ(rows.size(), 1u);
  const CategoryRow& row = rows[0];
  EXPECT_EQ(row.CategoryKey, key);
  EXPECT_EQ(row.CategoryTitle, typed.BlogTitle);
  EXPECT_EQ(row.CategoryName, typed.BlogPageName);
  EXPECT_EQ(row.CategoryText, typed.BlogText);
  EXPECT_EQ(row.CategoryKeywords, typed.BlogKeywords);
  EXPECT_EQ(row.CategoryTeaser, typed.BlogTeaser);
  EXPECT_EQ(row.CategorySidebar, typed.BlogSidebar);
  EXPECT_EQ(row.CategoryExtra1, typed.BlogExtra1);
  EXPECT_EQ(row.CategoryExtra2, typed.BlogExtra2);
  EXPECT_EQ(row.CategoryTitle1, typed.BlogTitle1);
  EXPECT_EQ(row.CategoryTitle2, typed.BlogTitle2);
  EXPECT_EQ(row.CategoryMetaDesc, typed.BlogMetaDesc);
}

TEST_F(RecordsTest, LongCategoryTextsAreCutToTheirFields) {
  RecordContext& c = Open(builder);
  editor.edit = [](BlogRec& r, RecoveryCopy*) {
    // Title and name have different limits: 300 characters are cut to 250 and 130 to 120. The save
    // succeeds with the shortened text instead of failing.
    r.BlogTitle = std::string(300, 'T');
    r.BlogPageName = std::string(130, 'n');
    return true;
  };
  std::optional<int32_t> key = AddCategory(c, editor);
  ASSERT_TRUE(key);
  std::optional<BlogRec> stored = ReadCategoryRec(RawDb(blog), *key);
  EXPECT_EQ(stored->BlogTitle, std::string(250, 'T'));
  EXPECT_EQ(stored->BlogPageName, std::string(120, 'n'));
}

// Keys of a removal scene: used is the category to remove, other the one that must stay,
// firstUsers the entries with used in first place, and secondUser the entry that has it second.
struct RemovalFixture {
  int32_t used, other;
  std::vector<int32_t> firstUsers, secondUser, otherUser;
};

class RemoveCategoryTest : public RecordsTest {
 protected:
  // "Pets" is the first category of three entries and the second of one.
  RemovalFixture Build() {
    builder.category("Pets", "pets").category("Work", "work");
    int32_t pets = builder.categoryKeys()[0], work = builder.categoryKeys()[1];
    // Dates fall in the order of insertion, so newest first and oldest row first give the same
    // sequence, and the third record is "c" either way. Entry "d" names Pets twice, first and
    // third, yet counts once.
    builder.entry(Entry("a").at(2008, 1, 4).category(pets))
        .entry(Entry("b").at(2008, 1, 3).category(pets, work))
        .entry(Entry("c").at(2008, 1, 2).category(work, pets))
        .entry(Entry("d").at(2008, 1, 1).category(pets, -1, pets));
    Open(builder);
    const auto& k = builder.entryKeys();
    // Index 2 is "c", whose first category is Work, so it is kept out of firstUsers.
    return {pets, work, {k[0], k[1], k[3]}, {k[2]}, {}};
  }
  // Dereferences the result directly, so the entry must exist; removing a category does not delete
  // entries.
  BlogRec Get(int32_t key) { return *ReadEntry(RawDb(blog), key); }
};

TEST_F(RemoveCategoryTest, ClearsTheFirstCategoryOfTheEntriesThatUseIt) {
  RemovalFixture f = Build();
  // Two answers are needed because a category in use asks twice: first about the entries that use
  // it, then about the removal.
  prompt.ok().ok();
  ASSERT_TRUE(RemoveCategory(ctx, f.used));

  // The number 3 covers "a", "b" and "d"; "c" has Pets second and is not counted. Texts are
  // compared exactly, including the space before Pets in the second question.
  EXPECT_EQ(prompt.questions,
            (std::vector<std::string>{"Category \"Pets\" is being used on 3 entries.\n\nContinue?",
                                      "Remove Category \" Pets\""}));
  EXPECT_FALSE(ReadCategoryRec(RawDb(blog), f.used));
  EXPECT_TRUE(ReadCategoryRec(RawDb(blog), f.other));
  // The value -1 means no category.
  for (int32_t key : f.firstUsers) EXPECT_EQ(Get(key).BlogCategory, -1) << key;
  // Only the first category is cleared; the others keep the number.
  EXPECT_EQ(Get(f.firstUsers[1]).BlogCategory2, f.other);
  EXPECT_EQ(Get(f.firstUsers[2]).BlogCategory3, f.used);
  EXPECT_EQ(Get(f.secondUser[0]).BlogCategory, f.other);
  EXPECT_EQ(Get(f.secondUser[0]).BlogCategory2, f.used);

  EXPECT_EQ(status.captions, (std::vector<std::string>{"Checking Blog...", "Updating Blog..."}));
  // Two passes over the same four records, one counting and one clearing. Both totals stand still
  // at record 3, which is "c": 1, 2, 2, 3.
  EXPECT_EQ(status.messages,
            (std::vector<std::string>{
                "Checking Blog for existing category \"Pets\"...",
                "Checking Record  1. Found 1 so far...",
                "Checking Record  2. Found 2 so far...",
                "Checking Record  3. Found 2 so far...",
                "Checking Record  4. Found 3 so far...",
                "Complete...",
                "Removing category \"Pets\" from entries...",
                "Checking Record  1. Cleared 1 so far...",
                "Checking Record  2. Cleared 2 so far...",
                "Checking Record  3. Cleared 2 so far...",
                "Checking Record  4. Cleared 3 so far...",
                "Complete...",
            }));
  EXPECT_FALSE(status.visible);
}

TEST_F(RemoveCategoryTest, CancelAtEitherQuestionChangesNothing) {
  RemovalFixture f = Build();
  // Both rounds use the same blog. That works because a cancelled removal leaves the rows as they
  // were, so the second round begins where the first did.
  for (int cancelAt = 0; cancelAt < 2; ++cancelAt) {
    SCOPED_TRACE(cancelAt);
    // The prompt keeps questions across calls, so they are dropped here to count just this
    // round's.
    prompt.questions.clear();
    if (cancelAt == 0)
      prompt.cancel();
    else
      prompt.ok().cancel();
    EXPECT_FALSE(RemoveCategory(ctx, f.used));
    EXPECT_EQ(prompt.questions.size(), static_cast<std::size_t>(cancelAt + 1));
    EXPECT_TRUE(ReadCategoryRec(RawDb(blog), f.used));
    for (int32_t key : f.firstUsers) EXPECT_EQ(Get(key).BlogCategory, f.used);
    // The last caption is still that of the counting pass, so clearing never began, even when the
    // cancel came at the second question.
    EXPECT_EQ(status.captions.back(), "Checking Blog...");
  }
}

TEST_F(RemoveCategoryTest, AnUnusedCategoryOnlyAsksTheRemovalQuestion) {
  // None of the entry's three values is the key of the new category, so the count is zero. The
  // question about entries in use and the clearing pass are then both left out.
  builder.category("Unused", "unused").entry(Entry("x").category(-1, 0, 0));
  Open(builder);
  int32_t key = builder.categoryKeys()[0];
  prompt.ok();
  ASSERT_TRUE(RemoveCategory(ctx, key));
  EXPECT_EQ(prompt.questions, std::vector<std::string>{"Remove Category \" Unused\""});
  EXPECT_EQ(status.captions, std::vector<std::string>{"Checking Blog..."});
  EXPECT_EQ(status.messages.back(), "Complete...");
  EXPECT_EQ(CategoryCount(RawDb(blog)), 0);
}

TEST_F(RecordsTest, CategoryLookupsForTheEditor) {
  builder.category("Alpha", "a").category("Beta", "b");
  Open(builder);
  const auto& keys = builder.categoryKeys();
  EXPECT_EQ(CategoryTitleByKey(RawDb(blog), keys[1]), "Beta");
  // A key beyond both existing ones gives no title rather than an empty one.
  EXPECT_FALSE(CategoryTitleByKey(RawDb(blog), keys[1] + 10));
  std::vector<CategoryListRow> list = ReadCategoryList(RawDb(blog));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].key, keys[0]);
  EXPECT_EQ(list[0].title, "Alpha");
  EXPECT_EQ(list[1].name, "b");
}

}  // namespace
}  // namespace lark
