/*
 * Fills the shared tag dialog with three labelled text fields and copies them into public strings
 * on OK. After Cancel those strings keep their former values.
 */
#include "editors/ui/tagfont.h"
#include "widgets/mnemonics.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace lark::desk {

namespace {
QLineEdit* AddRow(QGridLayout* grid, int row, const QString& label, const QString& name,
                  QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  auto* caption = new QLabel(label, parent);
  // With a buddy, the label's mnemonic moves the focus to the edit.
  caption->setBuddy(edit);
  grid->addWidget(caption, row, 0);
  grid->addWidget(edit, row, 1);
  return edit;
}
}  // namespace

TFontTagForm::TFontTagForm(QWidget* parent) : TagDialog(tr("Insert Font Tag"), parent) {
  edFontFace = AddRow(fields(), 0, tr("Font Face"), "edFontFace", this);
  edFontColor = AddRow(fields(), 1, tr("Font Color"), "edFontColor", this);
  edFontSize = AddRow(fields(), 2, tr("Font Size"), "edFontSize", this);
  // Comes after the rows, since sizeHint() has to count them.
  resize(320, sizeHint().height());
  GiveMnemonics(this);
}

// Texts are taken unchanged, neither trimmed nor checked.
void TFontTagForm::storeValues() {
  fontFace = edFontFace->text();
  fontColor = edFontColor->text();
  fontSize = edFontSize->text();
}

}  // namespace lark::desk
