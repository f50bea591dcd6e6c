// The core's questions answered with message boxes. A job on the worker thread that
// asks waits while the box is shown on the window thread.
#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/core/prompt.h"

namespace lark::desk {

class DesktopPrompt final : public lark::Prompt {
 public:
  explicit DesktopPrompt(QWidget* parent = nullptr) : parent_(parent) {}

  bool confirmOkCancel(const std::string& text) override;
  bool confirmYesNo(const std::string& text) override;
  Answer confirmYesNoCancel(const std::string& text) override;
  void information(const std::string& text) override;
  void error(const std::string& text) override;
  bool editBasicOptions(BlogOptionsRec& options) override;
  bool chooseTemplate(BlogOptionsRec& options) override;

  // The option dialogs install themselves here; without them the questions that
  // would open them are answered as if the person had cancelled.
  using OptionsDialog = std::function<bool(QWidget* parent, BlogOptionsRec& options)>;
  static void setBasicOptionsDialog(OptionsDialog dialog);
  static void setTemplateDialog(OptionsDialog dialog);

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
  Answer confirmYesNoCancel(const std::string& text) override;
  void information(const std::string& text) override;
  void error(const std::string& text) override;
  bool editBasicOptions(BlogOptionsRec& options) override;
  bool chooseTemplate(BlogOptionsRec& options) override;

 private:
  lark::Prompt& target_;
};

}  // namespace lark::desk
