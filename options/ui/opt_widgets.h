// Small builders for the controls of the option dialogs, so that every dialog applies
// the same list and check-box conventions.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QStringList>
#include <cstdint>

#include "options/option_lists.h"
#include "options/ui/opt_frame.h"

namespace lark::desk {

// Text controls hold any length: long-text options (custom tags, the password) have no
// limit of their own.
StoredLineEdit* MakeText(QWidget* parent, const char* name);
StoredMemo* MakeMemo(QWidget* parent, const char* name);

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items);
// The item at the stored position, or no selection when the number names no item.
void ShowListPosition(QComboBox* list, int32_t stored);
// The position chosen, -1 without a selection.
inline int32_t StoredListPosition(const QComboBox* list) { return list->currentIndex(); }

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption);
inline void ShowTick(QCheckBox* box, int32_t stored, CheckRule rule = CheckRule::ExactlyOne) {
  box->setChecked(IsTicked(stored, rule));
}
inline int32_t StoredTick(const QCheckBox* box) { return lark::StoredTick(box->isChecked()); }

}  // namespace lark::desk

namespace lark::desk {

// A filter in the "Name|pattern;pattern|Name|pattern" form as Qt's file dialogs want it
// ("Name (pattern pattern);;..."). "*.*" means every file, with or without a dot.
QString QtFileFilter(const QString& pairs);

}  // namespace lark::desk
