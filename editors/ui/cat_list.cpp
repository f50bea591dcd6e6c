/*
 * Shows the blog's categories in a modal window and passes adding, editing and removing on to the
 * shared record commands. The table's model comes from the blog tables, and its view is bound to
 * the selection those tables keep for categories, so the commands receive just the environment and
 * a parent window, with no row handed over. ShowCategoryList runs the form through the
 * environment's runDialog and ignores the result.
 */
#include "editors/ui/cat_list.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "widgets/desk_context.h"
#include "widgets/font_description.h"
#include "widgets/tiled_title_bar.h"
#include "editors/ui/editor_env.h"
#include "editors/ui/entry_form.h"
#include "editors/ui/picker_base.h"
#include "editors/ui/record_commands.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

// Fonts are applied once the widgets exist, and mnemonics come last because they need the finished
// captions.
TcatListForm::TcatListForm(EditorEnv& env, QWidget* parent) : QDialog(parent), env_(env) {
  setWindowTitle(tr("Category List"));
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 8, 8);
  pnlTitle = new TiledTitleBar(tr("Category List"), this);
  pnlTitle->setObjectName("pnlTitle");
  pnlTitle->followBackground(*env.desk);
  btnHelp = pnlTitle->addButton(tr("Help"), "btnHelp");
  btnClose = pnlTitle->addButton(tr("Close"), "btnClose");
  outer->addWidget(pnlTitle);

  auto* body = new QHBoxLayout;
  auto* buttons = new QVBoxLayout;
  buttons->setContentsMargins(8, 0, 0, 0);
  auto button = [this, buttons](const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // In a dialog Qt makes push buttons auto-default, so Enter could press one of them; this turns
    // that off.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  btnAddCategory = button(tr("Add Category"), "btnAddCategory");
  btnEditCategory = button(tr("Edit Category"), "btnEditCategory");
  btnRemoveCategory = button(tr("Remove Category"), "btnRemoveCategory");
  buttons->addStretch();
  body->addLayout(buttons);
  lbCategories = new QTableView(this);
  lbCategories->setObjectName("lbCategories");
  // The same layout goes to the model and to the view's setup, so that both agree on the columns.
  const ListLayout columnLayout = CategoryListLayout(
      {{"CategoryTitle", "Category Title", 250}, {"CategoryName", "Category Page Name", 150}});
  model_ = env.tables.makeModel(BlogTable::Category, columnLayout, this);
  BindViewToSelection(lbCategories, model_, &env.tables.selection(BlogTable::Category));
  SetUpBlogList(lbCategories, columnLayout);
  body->addWidget(lbCategories, 1);
  outer->addLayout(body, 1);

  for (QPushButton* b : {btnHelp, btnClose}) b->setAutoDefault(false);
  // Close accepts because there is nothing to take back: the commands have done their work by
  // then.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnHelp, &QPushButton::clicked, this,
          [this] { env_.desk->openHelpTopic("EntriesCategoryList", this); });
  connect(btnAddCategory, &QPushButton::clicked, this, &TcatListForm::addCategory);
  connect(btnEditCategory, &QPushButton::clicked, this, &TcatListForm::editCategory);
  connect(lbCategories, &QTableView::doubleClicked, this, &TcatListForm::editCategory);
  connect(btnRemoveCategory, &QPushButton::clicked, this, &TcatListForm::removeCategory);

  const ProgramSettings& settings = env.desk->settings();
  DisplayFont form = DisplayFontOf(this);
  settings.fontForm.applyTo(form);
  ApplyDisplayFont(this, form);
  DisplayFont lists = DisplayFontOf(lbCategories);
  settings.fontLists.applyTo(lists);
  ApplyDisplayFont(lbCategories, lists);
  resize(560, 400);
  GiveMnemonics(this);
}

// The commands object lives for one click, with this window as the parent of what it opens.
void TcatListForm::addCategory() { RecordCommands(env_, this).addCategory(); }
void TcatListForm::editCategory() { RecordCommands(env_, this).editCategory(); }
void TcatListForm::removeCategory() { RecordCommands(env_, this).removeCategory(); }

void ShowCategoryList(EditorEnv& env, QWidget* parent) {
  TcatListForm form(env, parent);
  env.runDialog(form);
}

}  // namespace lark::desk
