/*
 * Lays out a grid for a derived dialog's fields above a row of buttons, and runs the steps behind
 * OK. The derived constructor fills fields(); OK then asks readyToStore(), calls storeValues() and
 * accepts, in that order. Tab order and first focus are settled only in showEvent(), because the
 * fields do not exist yet when this constructor runs.
 */
#include "editors/ui/tag_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "widgets/desk_context.h"

namespace lark::desk {

TagDialog::TagDialog(const QString& caption, QWidget* parent)
    : QDialog(parent), openHelpTopic(ShowNoHelpViewer) {
  setWindowTitle(caption);
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  fields_ = new QGridLayout;
  outer->addLayout(fields_);
  auto* buttons = new QHBoxLayout;
  btnHelp_ = new QPushButton(tr("Help"), this);
  btnHelp_->setObjectName("btnHelp");
  // Without autoDefault, Enter still means OK while this button has the focus.
  btnHelp_->setAutoDefault(false);
  btnCancel_ = new QPushButton(tr("Cancel"), this);
  btnCancel_->setObjectName("btnCancel");
  btnCancel_->setAutoDefault(false);
  btnOK_ = new QPushButton(tr("OK"), this);
  btnOK_->setObjectName("btnOK");
  btnOK_->setDefault(true);
  buttons->addWidget(btnHelp_);
  buttons->addStretch();
  buttons->addWidget(btnCancel_);
  buttons->addWidget(btnOK_);
  outer->addLayout(buttons);

  connect(btnOK_, &QPushButton::clicked, this, [this] {
    if (!readyToStore()) return;
    storeValues();
    accept();
  });
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // openHelpTopic is read at the click, so a viewer assigned after construction is the one used.
  connect(btnHelp_, &QPushButton::clicked, this,
          [this] { openHelpTopic("EntriesHTMLBar", this); });
}

void TagDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QWidget* previous = nullptr;
  QWidget* first = nullptr;
  for (int row = 0; row < fields_->rowCount(); ++row)
    for (int column = 0; column < fields_->columnCount(); ++column) {
      QLayoutItem* item = fields_->itemAtPosition(row, column);
      QWidget* w = item ? item->widget() : nullptr;
      // Skips empty cells, nested layouts and labels, which take no Tab focus. A widget that spans
      // columns turns up once per cell, hence the test against previous.
      if (!w || !(w->focusPolicy() & Qt::TabFocus) || w == previous) continue;
      // Tab walks the fields in their rows before it reaches the buttons.
      if (previous) setTabOrder(previous, w);
      if (!first) first = w;
      previous = w;
    }
  if (previous) {
    setTabOrder(previous, btnHelp_);
    setTabOrder(btnHelp_, btnCancel_);
    setTabOrder(btnCancel_, btnOK_);
  }
  // As if tabbed into: a field's old value is selected, so typing replaces it.
  if (first) first->setFocus(Qt::TabFocusReason);
}

}  // namespace lark::desk
