/*
 * Builds the frame the pickers share and decides how each one closes. The constructor stacks the
 * title bar, the list with its add button, and a grid for a derived picker's own controls. The
 * list works on the selection that env.tables keeps for the table, so the picker holds no copy of
 * the chosen key: currentKey() reads it from there. Insert and a double click both go through
 * choose(), which settles result_ before the dialog closes.
 */
#include "editors/ui/picker_base.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "widgets/desk_context.h"
#include "widgets/text_fit.h"
#include "widgets/tiled_title_bar.h"
#include "editors/ui/editor_env.h"

namespace lark::desk {

void SetUpBlogList(QTableView* view, const ListLayout& columnLayout) {
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  view->horizontalHeader()->setStretchLastSection(false);
  // A width of 0 or less leaves the column at the header's default.
  for (int i = 0; i < columnLayout.columns.size(); ++i)
    if (columnLayout.columns[i].width > 0) view->setColumnWidth(i, columnLayout.columns[i].width);
}

BlogPicker::BlogPicker(EditorEnv& env, const Design& design, QWidget* parent)
    : QDialog(parent), env_(env), table_(design.table) {
  setWindowTitle(design.windowCaption);
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 8);

  bar_ = new TiledTitleBar(design.barLabel, this);
  bar_->setObjectName("TitleBar");
  bar_->followBackground(*env.desk);
  btnHelp_ = bar_->addButton(tr("Help"), "btnHelp");
  btnCancel_ = bar_->addButton(tr("Cancel"), "btnCancel");
  btnInsert_ = bar_->addButton(design.insertText, "btnInsert");
  outer->addWidget(bar_);

  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(8, 0, 8, 0);
  list_ = new QTableView(this);
  list_->setObjectName("lbList");
  model_ = env.tables.makeModel(design.table, design.columnLayout, this);
  BindViewToSelection(list_, model_, &env.tables.selection(design.table));
  // Comes after the binding because widths only stick to columns the view already has.
  SetUpBlogList(list_, design.columnLayout);
  middle->addWidget(list_, 1);
  auto* side = new QVBoxLayout;
  btnAdd_ = new CompactButton("+", this);
  btnAdd_->setObjectName("btnAdd");
  btnAdd_->setToolTip(design.addHint);
  btnAdd_->setAutoDefault(false);
  side->addWidget(btnAdd_);
  side->addStretch();
  middle->addLayout(side);
  outer->addLayout(middle, 1);

  extras_ = new QGridLayout;
  extras_->setContentsMargins(8, 0, 8, 0);
  outer->addLayout(extras_);

  for (QPushButton* b : {btnHelp_, btnCancel_, btnAdd_}) b->setAutoDefault(false);
  btnInsert_->setDefault(true);
  connect(btnInsert_, &QPushButton::clicked, this, &BlogPicker::choose);
  connect(list_, &QTableView::doubleClicked, this, &BlogPicker::choose);
  connect(btnCancel_, &QPushButton::clicked, this, [this] {
    result_ = DialogResult::Cancelled;
    reject();
  });
  // Copied, as design is a reference that may be gone when Help is clicked.
  const QString topic = design.helpTopic;
  connect(btnHelp_, &QPushButton::clicked, this, [this, topic] { env_.desk->openHelpTopic(topic, this); });
  // addRow() is pure virtual here; the call waits for a click, when the derived picker is
  // complete.
  connect(btnAdd_, &QPushButton::clicked, this, [this] { addRow(); });
  resize(600, 420);
}

std::optional<qint64> BlogPicker::currentKey() const {
  return env_.tables.selection(table_).currentKey();
}

void BlogPicker::choose() {
  result_ = model_->rowCount() > 0 ? DialogResult::Accepted : DialogResult::Cancelled;
  // Only a table with rows is asked about. A refusal puts result_ back to Cancelled, so leaving by
  // Esc afterwards does not report a choice.
  if (result_ == DialogResult::Accepted && !readyToChoose()) {
    result_ = DialogResult::Cancelled;
    return;
  }
  // A table with rows always has a current row; make sure of it before the caller reads.
  if (result_ == DialogResult::Accepted && !currentKey()) env_.tables.selection(table_).setCurrentKey(model_->keyAt(0));
  // An empty table closes the dialog this way too, so callers learn from myResult(), not from the
  // QDialog code, whether a row was chosen.
  accept();
}

}  // namespace lark::desk
