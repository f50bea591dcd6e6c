/*
 * Puts each question or notice in a modal QMessageBox over parent_ and turns the button pressed
 * into the caller's answer. Questions name their declining button as the default, so pressing
 * Enter without reading agrees to nothing.
 */
#include "options/ui/opt_message_prompt.h"

#include <QApplication>
#include <QMessageBox>

namespace lark::desk {

namespace {
QString Title() { return QApplication::applicationDisplayName(); }
QString Text(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

bool MessageBoxPrompt::confirmOkCancel(const std::string& text) {
  return QMessageBox::question(parent_, Title(), Text(text), QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Cancel) == QMessageBox::Ok;
}

// Escape or closing the box counts as No, because it is the one button with a rejecting role.
bool MessageBoxPrompt::confirmYesNo(const std::string& text) {
  return QMessageBox::question(parent_, Title(), Text(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

Answer MessageBoxPrompt::confirmYesNoCancel(const std::string& text) {
  auto b = QMessageBox::question(parent_, Title(), Text(text),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Cancel);
  // Cancel is also what Escape gives here, so a dismissed question stays distinct from a
  // deliberate No.
  return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

void MessageBoxPrompt::information(const std::string& text) {
  QMessageBox::information(parent_, Title(), Text(text));
}

void MessageBoxPrompt::error(const std::string& text) {
  QMessageBox::critical(parent_, Title(), Text(text));
}

}  // namespace lark::desk
