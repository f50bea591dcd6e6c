/*
 * Offers five number fields for a table tag and stores their values on OK. SpinEdit lets the user
 * type freely and corrects the text only when it is read, so the stored values stay within each
 * field's range.
 */
#include "editors/ui/tagtable.h"
#include "widgets/mnemonics.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>

namespace lark::desk {

SpinEdit::SpinEdit(int minimum, int maximum, int value, QWidget* parent) : QSpinBox(parent) {
  // The range goes first, because setValue() brings a value into the range in force at that
  // moment.
  setRange(minimum, maximum);
  setValue(value);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

// Accepts any text, so no keystroke is refused; valueFromText() does the correcting.
QValidator::State SpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

// In a field from 1 to 20, "25" reads as 20, " 7 " as 7 and "abc" as 1.
int SpinEdit::valueFromText(const QString& text) const {
  bool ok = false;
  int v = text.trimmed().toInt(&ok);
  if (!ok) return minimum();
  return std::clamp(v, minimum(), maximum());
}

TTableTagForm::TTableTagForm(QWidget* parent) : TagDialog(tr("Insert Table Tag"), parent) {
  int row = 0;
  // Captures row by reference, so each call fills the next grid row.
  auto add = [&](const QString& label, const char* name, int lo, int hi, int value) {
    auto* spin = new SpinEdit(lo, hi, value, this);
    spin->setObjectName(name);
    fields()->addWidget(new QLabel(label, this), row, 0);
    fields()->addWidget(spin, row, 1);
    ++row;
    return spin;
  };
  seRows = add(tr("Rows"), "seRows", 1, 20, 2);
  seColumns = add(tr("Columns"), "seColumns", 1, 20, 2);
  seCellPadding = add(tr("Cell Padding"), "seCellPadding", 0, 12, 4);
  seCellSpacing = add(tr("Cell Spacing"), "seCellSpacing", 0, 12, 4);
  seBorder = add(tr("Border"), "seBorder", 0, 4, 0);
  GiveMnemonics(this);
}

void TTableTagForm::storeValues() {
  // A field still being typed in has not been read yet.
  for (SpinEdit* spin : {seRows, seColumns, seCellPadding, seCellSpacing, seBorder})
    spin->interpretText();
  rows = seRows->value();
  columns = seColumns->value();
  cellPadding = seCellPadding->value();
  cellSpacing = seCellSpacing->value();
  border = seBorder->value();
}

}  // namespace lark::desk
