// What the three pickers share: a title bar with "Insert" (or "Select"), "Cancel" and
// "Help", a read-only list bound to one of the open blog's tables, so that moving in
// it moves that table's current row, an add button right of the list, and the result
// flag (1 when a row was chosen).
#pragma once
#include <QDialog>

#include "widgets/blog_tables.h"
#include "widgets/dialog_result.h"

class QGridLayout;
class QPushButton;
class QTableView;

namespace lark::desk {

struct EditorEnv;
class TiledTitleBar;

class BlogPicker : public QDialog {
  Q_OBJECT
 public:
  // Accepted after "Insert"/"Select" or a double click on a table with rows.
  DialogResult myResult() const { return result_; }
  // The chosen row: the table's current row.
  std::optional<qint64> currentKey() const;

  QTableView* list() const { return list_; }
  BlogListModel* model() const { return model_; }
  QPushButton* insertButton() const { return btnInsert_; }
  QPushButton* cancelButton() const { return btnCancel_; }
  QPushButton* helpButton() const { return btnHelp_; }
  QPushButton* addButton() const { return btnAdd_; }

 protected:
  struct Design {
    BlogTable table;
    ListLayout columnLayout;
    QString windowCaption;  // the window's title
    QString barLabel;       // the title bar's label
    QString insertText;     // "Insert" or "Select"
    QString helpTopic;
    QString addHint;
  };
  BlogPicker(EditorEnv& env, const Design& design, QWidget* parent);
  // The controls below the list go here.
  QGridLayout* extras() const { return extras_; }
  // The add button: the record operation makes the new row the table's current row.
  virtual void addRow() = 0;
  // Asked before a row is chosen; false keeps the picker open.
  virtual bool readyToChoose() { return true; }

  EditorEnv& env_;
  const BlogTable table_;

 private:
  void choose();

  DialogResult result_ = DialogResult::Cancelled;
  TiledTitleBar* bar_;
  QTableView* list_;
  BlogListModel* model_;
  QPushButton* btnInsert_;
  QPushButton* btnCancel_;
  QPushButton* btnHelp_;
  QPushButton* btnAdd_;
  QGridLayout* extras_;
};

// A read-only list of whole rows, one selected at a time, with the columns' widths.
void SetUpBlogList(QTableView* view, const ListLayout& columnLayout);

}  // namespace lark::desk
