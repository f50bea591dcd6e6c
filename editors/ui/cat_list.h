// The category list window: adds, edits and removes the blog's categories.
#pragma once
#include <QDialog>

class QPushButton;
class QTableView;

namespace lark::desk {

struct EditorEnv;
class BlogListModel;
class TiledTitleBar;

class TcatListForm : public QDialog {
  Q_OBJECT
 public:
  explicit TcatListForm(EditorEnv& env, QWidget* parent = nullptr);

  QTableView* list() const { return lbCategories; }
  QPushButton* btnAddCategory;
  QPushButton* btnEditCategory;
  QPushButton* btnRemoveCategory;
  QPushButton* btnClose;
  QPushButton* btnHelp;

 private:
  void addCategory();
  void editCategory();
  void removeCategory();

  EditorEnv& env_;
  TiledTitleBar* pnlTitle;
  QTableView* lbCategories;
  BlogListModel* model_;
};

// Shows the category list modally (the main window's "Category List").
void ShowCategoryList(EditorEnv& env, QWidget* parent);

}  // namespace lark::desk
