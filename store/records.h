// Adding, changing and removing entries and categories on behalf of the main window,
// the category list and the pickers. The windows pass the key of their table's current
// row; a key that names no row (an empty table) makes an operation do nothing.
//
// The entry editor is reached through RecordEditor, so the rules here run without a
// window. Every change of one operation is one transaction: a failure leaves the blog
// as it was.
#pragma once
#include "store/store_handle.h"
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/prompt.h"
#include "base/status.h"
#include "store/blog_rec.h"

namespace lark {

class BlogDb;
class RecoveryCopy;

// The editor's two modes (its myBlogFunction).
enum EditorMode : int { kEntryMode = 1, kCategoryMode = 3 };

constexpr int kMaxCategories = 500;

// The entry editor as the record operations see it.
class RecordEditor {
 public:
  virtual ~RecordEditor() = default;
  // Shows the editor on rec in the given mode. Returns true when the person saved; rec
  // then holds the edited values. While the editor is open it keeps recovery (when
  // given) up to date with what has been typed.
  virtual bool editRecord(int blogFunction, BlogRec& rec, RecoveryCopy* recovery) = 0;
};

struct RecordContext {
  BlogDb& blog;
  Prompt& prompt;
  Status& status;
  const Clock& clock;
};

// The records the editor starts from.
BlogRec NewEntryRec(const DateTime& now);
BlogRec NewCategoryRec(const DateTime& now);

// Each returns the key of the row it wrote, or nothing when the person did not save or
// the limit stopped it.
std::optional<int32_t> AddEntry(RecordContext& ctx, RecordEditor& editor);
bool EditEntry(RecordContext& ctx, RecordEditor& editor, int32_t currentKey);
bool RemoveEntry(RecordContext& ctx, int32_t currentKey);
std::optional<int32_t> AddCategory(RecordContext& ctx, RecordEditor& editor);
bool EditCategory(RecordContext& ctx, RecordEditor& editor, int32_t currentKey);
bool RemoveCategory(RecordContext& ctx, int32_t currentKey);

// Category rows as the editor and the lists need them.
struct CategoryListRow {
  int32_t key = 0;
  std::string title;
  std::string name;
};
int CategoryCount(StoreHandle db);
// Key order, the order of the category lists.
std::vector<CategoryListRow> ReadCategoryList(StoreHandle db);
std::optional<std::string> CategoryTitleByKey(StoreHandle db, int32_t key);
// The category as a BlogRec in category mode: BlogPageType 1, the fields a category
// does not keep left empty.
std::optional<BlogRec> ReadCategoryRec(StoreHandle db, int32_t key);
int32_t InsertCategory(StoreHandle db, const BlogRec& rec);
void UpdateCategory(StoreHandle db, int32_t key, const BlogRec& rec);

}  // namespace lark
