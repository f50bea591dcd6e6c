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

class QLabel;
class QWidget;

namespace lark::desk {

// The caption without its mnemonic mark ("&&" stays one '&'), as the person reads it.
QString WithoutMnemonic(const QString& caption);

// Marks a widget whose caption is data (a category's title on a button) or a container
// whose buttons have keys of their own (the HTML bar): GiveMnemonics passes over it.
void KeepOwnCaptions(QWidget* widget);
bool KeepsOwnCaptions(const QWidget* widget);

// The field a caption label stands for, found in the label's layout: the field of its
// form row, or the next widget in its row of a box or grid layout, when that takes the
// focus. Null when the label captions nothing.
QWidget* FieldOfLabel(QLabel* label);

// Gives the window's buttons and field captions an Alt+letter each: a label without a
// buddy first gets the field it captions (FieldOfLabel), so that its letter moves the
// focus there. Letters are unique among what is shown together: the widgets outside any
// page of a tab widget or stack, plus those of one page at a time; only a caption whose
// every letter is taken shares one (Alt+letter then moves among those that share it).
// Captions that carry a letter already keep it; every other caption only gains its '&'.
// Called by each window once it is built.
void GiveMnemonics(QWidget* window);

}  // namespace lark::desk
