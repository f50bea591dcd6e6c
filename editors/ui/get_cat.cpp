/*
 * Runs the category picker as a dialog and turns the row chosen into a key and a title.
 * PickCategory gives nothing when the dialog was not accepted, no row is current or the key has no
 * title to read.
 */
#include "editors/ui/get_cat.h"

#include "editors/ui/editor_env.h"
#include "editors/ui/record_commands.h"
#include "store/blog_db.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

namespace {
ListLayout PickerCategorySpec() {
  // The second column has no title of its own, so it shows the field's name.
  return CategoryListLayout({{"CategoryTitle", "Category Title", 250},
                           {"CategoryName", "CategoryName", 250}});
}
}  // namespace

TSelectBlogCategory::TSelectBlogCategory(EditorEnv& env, QWidget* parent)
    : BlogPicker(env,
                  {BlogTable::Category, PickerCategorySpec(), tr("Select Category"),
                   tr("Select Category"), tr("Select"), "EntriesAddCategory",
                   tr("Add a Category")},
                  parent) {  GiveMnemonics(this);
}

void TSelectBlogCategory::addRow() { RecordCommands(env_, this).addCategory(); }

std::optional<CategoryPick> PickCategory(EditorEnv& env, QWidget* parent) {
  TSelectBlogCategory picker(env, parent);
  env.runDialog(picker);
  if (picker.myResult() != DialogResult::Accepted || !picker.currentKey()) return std::nullopt;
  const auto key = static_cast<int32_t>(*picker.currentKey());
  // The title is read from the blog by key after the dialog has closed, not taken from the list,
  // so a key without a category ends as no choice.
  std::optional<std::string> title = CategoryTitleByKey(env.records.blog, key);
  if (!title) return std::nullopt;
  return CategoryPick{key, QString::fromStdString(*title)};
}

}  // namespace lark::desk
