// The category picker: chooses a category for an entry; its add button makes a new
// category in the entry editor's category mode.
#pragma once
#include <optional>

#include "editors/ui/picker_base.h"

namespace lark::desk {

class TSelectBlogCategory : public BlogPicker {
  Q_OBJECT
 public:
  explicit TSelectBlogCategory(EditorEnv& env, QWidget* parent = nullptr);

 protected:
  void addRow() override;
};

struct CategoryPick {
  int32_t key;
  QString title;
};
std::optional<CategoryPick> PickCategory(EditorEnv& env, QWidget* parent);

}  // namespace lark::desk
