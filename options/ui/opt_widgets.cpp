/*
 * Creates the option controls with a parent that owns them and an object name to find them by, and
 * translates file filters for Qt.
 */
#include "options/ui/opt_widgets.h"

#include <limits>

namespace lark::desk {

StoredLineEdit* MakeText(QWidget* parent, const char* name) {
  auto* edit = new StoredLineEdit(parent);
  edit->setObjectName(name);
  // QLineEdit stops at 32767 characters by default, which would cut a longer stored text.
  edit->setMaxLength(std::numeric_limits<int>::max());
  return edit;
}

StoredMemo* MakeMemo(QWidget* parent, const char* name) {
  auto* memo = new StoredMemo(parent);
  memo->setObjectName(name);
  // Tab moves to the next control instead of being typed into the memo.
  memo->setTabChangesFocus(true);
  return memo;
}

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->addItems(items);
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return list;
}

void ShowListPosition(QComboBox* list, int32_t stored) {
  list->setCurrentIndex(ListPositionFromStored(stored, list->count()));
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

}  // namespace lark::desk

namespace lark::desk {

QString QtFileFilter(const QString& pairs) {
  QStringList parts = pairs.split('|');
  QStringList filters;
  // "A|*.tem;*.txt|B|*.*" becomes "A (*.tem *.txt);;B (*)". A last name without a pattern is
  // dropped, as the loop takes whole pairs.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns)
      if (p == "*.*") p = "*";
    filters << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
  }
  return filters.join(";;");
}

}  // namespace lark::desk
