/*
 * Builds the frame of a tag dialog: an empty grid for the derived class to fill, above a row of
 * buttons. "OK" runs the derived storeValues() and then accepts, so a caller can read the results
 * once the dialog returns Accepted; "Cancel" rejects and stores nothing.
 */
#include "editors/ui/tag_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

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
  // Without this, Enter would press this button while it has the focus instead of "OK".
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
    storeValues();
    accept();
  });
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // The handler is looked up at each click, so one assigned after construction takes effect.
  connect(btnHelp_, &QPushButton::clicked, this,
          [this] { openHelpTopic("EntriesHTMLBar", this); });
}

}  // namespace lark::desk
