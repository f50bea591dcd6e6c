// The core's questions answered with message boxes. A job on the worker thread that
// asks waits while the box is shown on the window thread.
#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "base/prompt.h"

namespace lark::desk {

class DesktopPrompt final : public lark::Prompt {
 public:
  explicit DesktopPrompt(QWidget* parent = nullptr) : parent_(parent) {}

  bool confirmOkCancel(const std::string& text) override;
  bool confirmYesNo(const std::string& text) override;
  bool confirmYesNoDefaultNo(const std::string& text) override;
  Answer confirmYesNoCancel(const std::string& text) override;
  void information(const std::string& text) override;
  void message(const std::string& text) override;
  void error(const std::string& text) override;
  bool editBasicOptions(BlogOptionsRec& options) override;
  bool chooseTemplate(BlogOptionsRec& options) override;

  // The two option dialogs a new blog's questions open; the main window sets them.
  // Unset, the question is answered as if the person had cancelled.
  using OptionsDialog = std::function<bool(QWidget* parent, BlogOptionsRec& options)>;
  OptionsDialog basicOptionsDialog;
  OptionsDialog templateDialog;

 private:
  QPointer<QWidget> parent_;
};

// Forwards every question to another prompt on the window thread, so that a prompt
// made for the window thread (message boxes, or a test's scripted answers) can serve
// a job running on the worker.
class WindowThreadPrompt final : public lark::Prompt {
 public:
  explicit WindowThreadPrompt(lark::Prompt& target) : target_(target) {}

  bool confirmOkCancel(const std::string& text) override;
  bool confirmYesNo(const std::string& text) override;
  bool confirmYesNoDefaultNo(const std::string& text) override;
  Answer confirmYesNoCancel(const std::string& text) override;
  void information(const std::string& text) override;
  void message(const std::string& text) override;
  void error(const std::string& text) override;
  bool editBasicOptions(BlogOptionsRec& options) override;
  bool chooseTemplate(BlogOptionsRec& options) override;

 private:
  lark::Prompt& target_;
};

}  // namespace lark::desk
