/*
 * Shows questions and notices as message boxes and hands the answer back to whichever thread
 * asked. Each prompt method wraps its work in a lambda that RunOnGuiThreadAndWait runs, and a
 * small template carries a return value out of it. DesktopPrompt builds the boxes itself, while
 * WindowThreadPrompt makes the same hop but calls another Prompt and passes its answer on
 * unchanged.
 */
#include "widgets/desktop_prompt.h"

#include <QMessageBox>

#include "widgets/gui_thread.h"
#include "store/blog_options_rec.h"

namespace lark::desk {

namespace {

// Blocks in the box's own event loop until it is closed. Escape or the close button also yields a
// button, which Qt picks from the set: Cancel if present, No for a Yes/No pair, Ok when it stands
// alone.
QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const std::string& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, "Larkpage", QString::fromStdString(text), buttons, parent);
  box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The lambda writes into this stack frame by reference, which holds only because the call waits
// for it to finish. T needs a default value to start from.
template <typename T>
T OnWindowThread(const std::function<T()>& fn) {
  T result{};
  RunOnGuiThreadAndWait([&] { result = fn(); });
  return result;
}

}  // namespace

bool DesktopPrompt::confirmOkCancel(const std::string& text) {
  return OnWindowThread<bool>([&] {
    // parent_ is read here, on the window thread, and is null once that widget has been destroyed;
    // the box then opens without a parent.
    return Ask(parent_, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel,
               QMessageBox::Ok) == QMessageBox::Ok;
  });
}

bool DesktopPrompt::confirmYesNo(const std::string& text) {
  return OnWindowThread<bool>([&] {
    return Ask(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::Yes) == QMessageBox::Yes;
  });
}

bool DesktopPrompt::confirmYesNoDefaultNo(const std::string& text) {
  return OnWindowThread<bool>([&] {
    // Only the default button differs from confirmYesNo: pressing Enter at once gives false here.
    return Ask(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
  });
}

Answer DesktopPrompt::confirmYesNoCancel(const std::string& text) {
  return OnWindowThread<Answer>([&] {
    switch (Ask(parent_, QMessageBox::Question, text,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::No: return Answer::No;
      // Escape and the close button arrive here as Cancel, so dismissing the box never counts as
      // No.
      default: return Answer::Cancel;
    }
  });
}

void DesktopPrompt::information(const std::string& text) {
  RunOnGuiThreadAndWait(
      [&] { Ask(parent_, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok); });
}

void DesktopPrompt::message(const std::string& text) {
  RunOnGuiThreadAndWait(
      [&] { Ask(parent_, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok); });
}

void DesktopPrompt::error(const std::string& text) {
  RunOnGuiThreadAndWait(
      [&] { Ask(parent_, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok); });
}

bool DesktopPrompt::editBasicOptions(BlogOptionsRec& options) {
  // An unset dialog gives false before anything is called. The dialog works on the caller's own
  // record, while the caller waits.
  return OnWindowThread<bool>([&] { return basicOptionsDialog && basicOptionsDialog(parent_, options); });
}

bool DesktopPrompt::chooseTemplate(BlogOptionsRec& options) {
  return OnWindowThread<bool>([&] { return templateDialog && templateDialog(parent_, options); });
}

// With a DesktopPrompt as target, its method calls RunOnGuiThreadAndWait again from inside this
// call, so that function has to cope with being called on the window thread. The target is held by
// reference and must outlive this object.
bool WindowThreadPrompt::confirmOkCancel(const std::string& text) {
  return OnWindowThread<bool>([&] { return target_.confirmOkCancel(text); });
}
bool WindowThreadPrompt::confirmYesNo(const std::string& text) {
  return OnWindowThread<bool>([&] { return target_.confirmYesNo(text); });
}
bool WindowThreadPrompt::confirmYesNoDefaultNo(const std::string& text) {
  return OnWindowThread<bool>([&] { return target_.confirmYesNoDefaultNo(text); });
}
Answer WindowThreadPrompt::confirmYesNoCancel(const std::string& text) {
  return OnWindowThread<Answer>([&] { return target_.confirmYesNoCancel(text); });
}
void WindowThreadPrompt::information(const std::string& text) {
  RunOnGuiThreadAndWait([&] { target_.information(text); });
}
void WindowThreadPrompt::message(const std::string& text) {
  RunOnGuiThreadAndWait([&] { target_.message(text); });
}
void WindowThreadPrompt::error(const std::string& text) {
  RunOnGuiThreadAndWait([&] { target_.error(text); });
}
bool WindowThreadPrompt::editBasicOptions(BlogOptionsRec& options) {
  return OnWindowThread<bool>([&] { return target_.editBasicOptions(options); });
}
bool WindowThreadPrompt::chooseTemplate(BlogOptionsRec& options) {
  return OnWindowThread<bool>([&] { return target_.chooseTemplate(options); });
}

}  // namespace lark::desk
