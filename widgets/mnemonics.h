// Alt+letter keys for a group of buttons shown together, chosen from their captions at
// run time, so that the captions stay as written everywhere else.
#pragma once
#include <QString>
#include <vector>

class QAbstractButton;

namespace lark::desk {

// The caption with '&' before the first letter not in `used`, preferring the first
// letters of its words; that letter (lower case) is added to `used`. A caption that
// already has a mnemonic keeps it (and its letter is noted); one without a free letter
// is returned as it is.
QString WithMnemonic(const QString& caption, QString& used);

// Gives every button of the group its letter, in order; `used` holds the letters taken
// already (by another group shown at the same time) and gains the group's.
void AssignMnemonics(const std::vector<QAbstractButton*>& buttons, QString& used);

}  // namespace lark::desk
