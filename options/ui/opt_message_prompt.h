// Message boxes for dialogs opened without the program's own prompt (a dialog shown on
// its own). Only the messages are answered; it starts no dialogs of its own.
#pragma once
#include <QWidget>

#include "app/core/prompt.h"

namespace lark::desk {

class MessageBoxPrompt final : public Prompt {
 public:
  explicit MessageBoxPrompt(QWidget* parent) : parent_(parent) {}
  bool confirmOkCancel(const std::string& text) override;
  bool confirmYesNo(const std::string& text) override;
  Answer confirmYesNoCancel(const std::string& text) override;
  void information(const std::string& text) override;
  void error(const std::string& text) override;
  bool editBasicOptions(BlogOptionsRec&) override { return false; }
  bool chooseTemplate(BlogOptionsRec&) override { return false; }

 private:
  QWidget* parent_;
};

}  // namespace lark::desk
