// "Insert Table Tag": rows, columns, padding, spacing and border of an empty table.
#pragma once
#include <QSpinBox>

#include "editors/ui/tag_dialog.h"

namespace lark::desk {

// A spin box that lets anything be typed: when the field is left, a number outside
// the range is brought into it and a text that is not a number reads as the minimum.
class SpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  SpinEdit(int minimum, int maximum, int value, QWidget* parent = nullptr);

 protected:
  QValidator::State validate(QString& text, int& pos) const override;
  int valueFromText(const QString& text) const override;
};

class TTableTagForm : public TagDialog {
  Q_OBJECT
 public:
  explicit TTableTagForm(QWidget* parent = nullptr);

  int rows = 2, columns = 2, cellPadding = 4, cellSpacing = 4, border = 0;

 protected:
  void storeValues() override;

 private:
  SpinEdit* seRows;
  SpinEdit* seColumns;
  SpinEdit* seCellPadding;
  SpinEdit* seCellSpacing;
  SpinEdit* seBorder;
};

}  // namespace lark::desk
