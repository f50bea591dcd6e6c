/*
 * Carries out adding, editing and removing of entries and categories, and holds the SQL for
 * category rows. An add or edit prepares a BlogRec, lets the editor change it beside a recovery
 * copy, then writes it in a transaction and removes the copy. The transaction opens only after the
 * editor or the prompts have returned, so none is held open while a person decides. Categories
 * travel through the same BlogRec as entries: ReadCategoryRec maps the columns into it and
 * BindCategoryFields maps them back, so those two and both SQL texts must change together.
 */
#include "store/records.h"

#include <SQLiteCpp/Statement.h>

#include "store/blog_db.h"
#include "store/blog_schema.h"
#include "store/category_rows.h"
#include "store/display_order.h"
#include "store/entries.h"
#include "store/entry_versions.h"
#include "store/field_codec.h"
#include "store/recovery.h"
#include "store/step_transaction.h"
#include "base/text.h"

namespace lark {

namespace {

// The entries' category column as the walks see it: empty reads as "none".
struct EntryCategory {
  int32_t key;
  // Holds no value only for NULL. A stored -1 stays the number -1, which is also what
  // RemoveCategory writes when it clears an entry.
  std::optional<int32_t> category;
};

std::vector<EntryCategory> EntryCategoriesInDisplayOrder(StoreHandle db) {
  std::vector<EntryCategory> rows;
  SQLite::Statement q(db,
                      std::string("SELECT BlogKey, BlogCategory FROM tblBlog ORDER BY ") +
                          kEntryDisplayOrder);
  while (q.executeStep()) {
    EntryCategory row{q.getColumn(0).getInt(), std::nullopt};
    if (!q.getColumn(1).isNull()) row.category = q.getColumn(1).getInt();
    rows.push_back(row);
  }
  return rows;
}

// The limit is looked up in the category table definition by column name, so pass the column's
// name and not the BlogRec member's: BlogTitle is cut to the size of "CategoryTitle".
std::string Cut(const std::string& field, const std::string& value) {
  return CutToChars(value, static_cast<std::size_t>(StringFieldSize(CategoryTableDef(), field)));
}

// Binds the eleven category fields from index 1, in the column order of the INSERT and
// UPDATE below.
void BindCategoryFields(SQLite::Statement& s, const BlogRec& r) {
  BindNullable(s, 1, Cut("CategoryTitle", r.BlogTitle));
  BindMemo(s, 2, r.BlogText);
  BindNullable(s, 3, Cut("CategoryName", r.BlogPageName));
  BindMemo(s, 4, r.BlogTeaser);
  BindNullable(s, 5, Cut("CategoryKeywords", r.BlogKeywords));
  BindMemo(s, 6, r.BlogSidebar);
  BindMemo(s, 7, r.BlogExtra1);
  BindMemo(s, 8, r.BlogExtra2);
  BindNullable(s, 9, Cut("CategoryTitle1", r.BlogTitle1));
  BindNullable(s, 10, Cut("CategoryTitle2", r.BlogTitle2));
  BindNullable(s, 11, Cut("CategoryMetaDesc", r.BlogMetaDesc));
}

// Keeps the status window from staying up when a walk fails half way.
class StatusWindow {
 public:
  StatusWindow(Status& status, const std::string& caption) : status_(status) {
    status_.show(caption);
  }
  // Closes the window only if finish() was not reached, as when a query throws during the walk.
  // After finish() open_ is false, so the window is not closed twice.
  ~StatusWindow() {
    if (open_) status_.close();
  }
  void message(const std::string& text) { status_.message(text); }
  void finish() {
    status_.message("Complete...");
    status_.close();
    open_ = false;
  }

 private:
  Status& status_;
  bool open_ = true;
};

// Closes the editing exchange: the recovery copy has served once the record is stored
// or the person cancelled.
void Finish(RecoveryCopy& recovery) { recovery.remove(); }

}  // namespace

// The key -1 stands for a record that has no row yet, and -1 in the three category fields for no
// category chosen.
BlogRec NewEntryRec(const DateTime& now) {
  BlogRec r;
  r.BlogKey = -1;
  r.BlogDateTime = now;
  r.BlogCategory = r.BlogCategory2 = r.BlogCategory3 = -1;
  r.BlogPageType = kBlogEntry;
  return r;
}

BlogRec NewCategoryRec(const DateTime& now) {
  BlogRec r = NewEntryRec(now);
  r.BlogPageType = kArticlePage;
  // Gives the page name a starting value made from the clock, so the editor does not open with an
  // empty one.
  r.BlogPageName = "c" + now.toCompact();
  return r;
}

// The insert runs only after the editor reports a save. If it throws, Finish is skipped and the
// recovery file stays on disk, where OfferRecovery can find it; that is why the copy is removed
// after the commit and not before.
std::optional<int32_t> AddEntry(RecordContext& ctx, RecordEditor& editor) {
  BlogRec rec = NewEntryRec(ctx.clock.now());
  RecoveryCopy recovery(ctx.blog.path(), kEntryMode, -1);
  if (!editor.editRecord(kEntryMode, rec, &recovery)) {
    Finish(recovery);
    return std::nullopt;
  }
  StepTransaction tx(ctx.blog);
  int32_t key = InsertEntry(ctx.blog, rec);
  tx.commit();
  Finish(recovery);
  return key;
}

bool EditEntry(RecordContext& ctx, RecordEditor& editor, int32_t currentKey) {
  std::optional<BlogRec> stored = ReadEntry(ctx.blog, currentKey);
  if (!stored) return false;
  BlogRec rec = *stored;
  RecoveryCopy recovery(ctx.blog.path(), kEntryMode, currentKey);
  if (!editor.editRecord(kEntryMode, rec, &recovery)) {
    Finish(recovery);
    return false;
  }
  rec.BlogKey = currentKey;  // the key is the engine's, never the editor's
  StepTransaction tx(ctx.blog);
  // Must come before UpdateEntry: only the new record is passed in, so the old one has to be still
  // in the table. Both share the transaction, so no version is kept for an edit that failed.
  KeepEntryVersion(ctx.blog, currentKey, &rec, ctx.clock.now(), VersionLimitsOf(ctx.blog.options()));
  UpdateEntry(ctx.blog, rec);
  tx.commit();
  Finish(recovery);
  return true;
}

// Returns false both when the key names no row and when the person declines; nothing has been
// written in either case.
bool RemoveEntry(RecordContext& ctx, int32_t currentKey) {
  std::optional<BlogRec> stored = ReadEntry(ctx.blog, currentKey);
  if (!stored) return false;
  if (!ctx.prompt.confirmOkCancel("Remove Blog Entry? \n\n" + stored->BlogTitle + " (" +
                                  stored->BlogDateTime.toStorage() + ")."))
    return false;
  StepTransaction tx(ctx.blog);
  // Removed, it stays restorable from its history for as long as versions are kept.
  KeepEntryVersion(ctx.blog, currentKey, nullptr, ctx.clock.now(), VersionLimitsOf(ctx.blog.options()));
  DeleteEntry(ctx.blog, currentKey);
  tx.commit();
  return true;
}

std::optional<int32_t> AddCategory(RecordContext& ctx, RecordEditor& editor) {
  // Checked before the editor opens, so nobody types a category that then cannot be stored. With
  // the limit of 500, a blog with 499 categories may add one more and a blog with 500 is refused.
  if (CategoryCount(ctx.blog) >= kMaxCategories) {
    ctx.prompt.information("Larkpage allows a maximum of " + std::to_string(kMaxCategories) +
                           " categories.");
    return std::nullopt;
  }
  BlogRec rec = NewCategoryRec(ctx.clock.now());
  RecoveryCopy recovery(ctx.blog.path(), kCategoryMode, -1);
  if (!editor.editRecord(kCategoryMode, rec, &recovery)) {
    Finish(recovery);
    return std::nullopt;
  }
  StepTransaction tx(ctx.blog);
  int32_t key = InsertCategory(ctx.blog, rec);
  tx.commit();
  Finish(recovery);
  return key;
}

bool EditCategory(RecordContext& ctx, RecordEditor& editor, int32_t currentKey) {
  std::optional<BlogRec> stored = ReadCategoryRec(ctx.blog, currentKey);
  if (!stored) return false;
  BlogRec rec = *stored;
  RecoveryCopy recovery(ctx.blog.path(), kCategoryMode, currentKey);
  if (!editor.editRecord(kCategoryMode, rec, &recovery)) {
    Finish(recovery);
    return false;
  }
  StepTransaction tx(ctx.blog);
  // The key goes in separately, so whatever the editor left in rec.BlogKey has no effect on which
  // row is changed. EditEntry has to set that field itself because UpdateEntry takes no key.
  UpdateCategory(ctx.blog, currentKey, rec);
  tx.commit();
  Finish(recovery);
  return true;
}

// Works in two walks over one list: the first counts the entries that use the category, the second
// clears them after the questions are answered. With entries in categories 7, 2 and 7, removing 7
// ends the first walk at 3 looked and 2 found, and the second at 3 looked and 2 cleared.
bool RemoveCategory(RecordContext& ctx, int32_t currentKey) {
  StoreHandle db = ctx.blog;
  std::optional<BlogRec> category = ReadCategoryRec(db, currentKey);
  if (!category) return false;
  const std::string& title = category->BlogTitle;

  std::vector<EntryCategory> entries;
  int looked = 0, found = 0;
  {
    // The block ends before the prompts, so the status window is gone by the time a question
    // appears.
    StatusWindow checking(ctx.status, "Checking Blog...");
    checking.message("Checking Blog for existing category \"" + title + "\"...");
    entries = EntryCategoriesInDisplayOrder(db);
    for (const EntryCategory& e : entries) {
      ++looked;
      // An optional without a value is unequal to every number, so entries with a NULL category
      // are never counted.
      if (e.category == currentKey) ++found;
      checking.message("Checking Record  " + std::to_string(looked) + ". Found " +
                       std::to_string(found) + " so far...");
    }
    checking.finish();
  }

  // Asked only when entries use the category. The plain removal question below follows in both
  // cases, so a category in use takes two confirmations.
  if (found > 0 &&
      !ctx.prompt.confirmOkCancel("Category \"" + title + "\" is being used on " +
                                  std::to_string(found) + " entries.\n\nContinue?"))
    return false;
  if (!ctx.prompt.confirmOkCancel("Remove Category \" " + title + "\"")) return false;

  // The removal and the clearing are one change: a failure half way leaves no entry
  // pointing at a category that is gone while others were cleared.
  StepTransaction tx(db);
  {
    SQLite::Statement del(db, "DELETE FROM tblCategory WHERE CategoryKey = ?");
    del.bind(1, currentKey);
    del.exec();
  }
  if (found > 0) {
    StatusWindow updating(ctx.status, "Updating Blog...");
    updating.message("Removing category \"" + title + "\" from entries...");
    // Prepared once and run again for each matching entry, with only the key bound anew.
    SQLite::Statement clear(db, "UPDATE tblBlog SET BlogCategory = -1 WHERE BlogKey = ?");
    int cleared = 0;
    looked = 0;
    for (const EntryCategory& e : entries) {
      ++looked;
      if (e.category == currentKey) {
        clear.bind(1, e.key);
        clear.exec();
        // SQLite refuses to bind to a statement that has been stepped and not reset, so without
        // this the second matching entry would fail.
        clear.reset();
        ++cleared;
      }
      updating.message("Checking Record  " + std::to_string(looked) + ". Cleared " +
                       std::to_string(cleared) + " so far...");
    }
    // Commits before finish(), so "Complete..." is not shown for a change that could not be
    // stored. If the commit throws, the destructor closes the window.
    tx.commit();
    updating.finish();
  } else {
    tx.commit();
  }
  return true;
}

int CategoryCount(StoreHandle db) {
  SQLite::Statement q(db, "SELECT COUNT(*) FROM tblCategory");
  // COUNT(*) yields one row even for an empty table, so the result of the step needs no check.
  q.executeStep();
  return q.getColumn(0).getInt();
}

std::vector<CategoryListRow> ReadCategoryList(StoreHandle db) {
  std::vector<CategoryListRow> rows;
  SQLite::Statement q(db,
                      "SELECT CategoryKey, CategoryTitle, CategoryName FROM tblCategory "
                      "ORDER BY CategoryKey");
  while (q.executeStep())
    rows.push_back({q.getColumn(0).getInt(), ReadText(q.getColumn(1)), ReadText(q.getColumn(2))});
  return rows;
}

std::optional<std::string> CategoryTitleByKey(StoreHandle db, int32_t key) {
  SQLite::Statement q(db, "SELECT CategoryTitle FROM tblCategory WHERE CategoryKey = ?");
  q.bind(1, key);
  // No value means that no such category exists; a category whose title is empty still returns a
  // string.
  if (!q.executeStep()) return std::nullopt;
  return ReadText(q.getColumn(0));
}

// The row is a local copy, so its texts can be moved out. Members not set here, such as the date,
// keep the defaults of BlogRec.
std::optional<BlogRec> ReadCategoryRec(StoreHandle db, int32_t key) {
  std::optional<CategoryRow> c = ReadCategoryRow(db, key);
  if (!c) return std::nullopt;
  BlogRec r;
  r.BlogKey = c->CategoryKey;
  r.BlogTitle = std::move(c->CategoryTitle);
  r.BlogText = std::move(c->CategoryText);
  r.BlogPageName = std::move(c->CategoryName);
  r.BlogTeaser = std::move(c->CategoryTeaser);
  r.BlogKeywords = std::move(c->CategoryKeywords);
  r.BlogSidebar = std::move(c->CategorySidebar);
  r.BlogExtra1 = std::move(c->CategoryExtra1);
  r.BlogExtra2 = std::move(c->CategoryExtra2);
  r.BlogTitle1 = std::move(c->CategoryTitle1);
  r.BlogTitle2 = std::move(c->CategoryTitle2);
  r.BlogMetaDesc = std::move(c->CategoryMetaDesc);
  r.BlogPageType = kArticlePage;
  return r;
}

int32_t InsertCategory(StoreHandle db, const BlogRec& rec) {
  SQLite::Statement s(db,
                      "INSERT INTO tblCategory (CategoryTitle, CategoryText, CategoryName, "
                      "CategoryTeaser, CategoryKeywords, CategorySidebar, CategoryExtra1, "
                      "CategoryExtra2, CategoryTitle1, CategoryTitle2, CategoryMetaDesc) "
                      "VALUES (?,?,?,?,?,?,?,?,?,?,?)");
  BindCategoryFields(s, rec);
  s.exec();
  // SQLite remembers only the latest insert on the connection, so the key has to be read before
  // another insert runs.
  return static_cast<int32_t>(db.sqlite().getLastInsertRowid());
}

// A key that names no row changes nothing and raises no error; EditCategory and OfferOne look the
// row up first.
void UpdateCategory(StoreHandle db, int32_t key, const BlogRec& rec) {
  SQLite::Statement s(db,
                      "UPDATE tblCategory SET CategoryTitle=?, CategoryText=?, CategoryName=?, "
                      "CategoryTeaser=?, CategoryKeywords=?, CategorySidebar=?, "
                      "CategoryExtra1=?, CategoryExtra2=?, CategoryTitle1=?, CategoryTitle2=?, "
                      "CategoryMetaDesc=? WHERE CategoryKey=?");
  BindCategoryFields(s, rec);
  // The fields fill placeholders 1 to 11, so the key is the twelfth. A new category column would
  // move it.
  s.bind(12, key);
  s.exec();
}

}  // namespace lark
