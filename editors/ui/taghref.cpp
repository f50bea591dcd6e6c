/*
 * Asks for a link's address, caption and target, and copies them into public members on OK. The
 * caption can be filled in beforehand through setCaptionText().
 */
#include "editors/ui/taghref.h"
#include "widgets/mnemonics.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace lark::desk {

THREFTagForm::THREFTagForm(QWidget* parent) : TagDialog(tr("Insert HREF Tag"), parent) {
  edURL = new QLineEdit(this);
  edURL->setObjectName("edURL");
  edCaption = new QLineEdit(this);
  edCaption->setObjectName("edCaption");
  cbNewWindow = new QCheckBox(tr("Open in new window"), this);
  cbNewWindow->setObjectName("cbNewWindow");
  cbNewWindow->setChecked(true);
  fields()->addWidget(new QLabel(tr("URL"), this), 0, 0);
  fields()->addWidget(edURL, 0, 1);
  fields()->addWidget(new QLabel(tr("Caption"), this), 1, 0);
  fields()->addWidget(edCaption, 1, 1);
  fields()->addWidget(cbNewWindow, 2, 1);
  resize(420, sizeHint().height());
  GiveMnemonics(this);
}

void THREFTagForm::setCaptionText(const QString& text) { edCaption->setText(text); }

void THREFTagForm::storeValues() {
  url = edURL->text();
  caption = edCaption->text();
  newWindow = cbNewWindow->isChecked();
}

void THREFTagForm::showEvent(QShowEvent* event) {
  TagDialog::showEvent(event);
  // The window's centre less half the dialog's size: a frame at (100, 100) of 800 by 600 has its
  // centre at (499, 399), so a 420 by 200 dialog moves to (290, 300).
  if (centreOn_) move(centreOn_->frameGeometry().center() - rect().center());
}

}  // namespace lark::desk
