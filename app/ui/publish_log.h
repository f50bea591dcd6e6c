// The publish log: a read-only rich-text box that generation and publishing write
// their lines into, in black, red, green or blue. Lines written by a job on the worker
// thread are carried to the window thread in the order they were written.
#pragma once
#include <QPointer>
#include <QTextEdit>

#include "app/core/log.h"

namespace lark::desk {

class PublishLog final : public lark::Log {
 public:
  explicit PublishLog(QTextEdit* box) : box_(box) {}
  void line(LogColor color, const std::string& text) override;
  void clear() override;

  static QColor ColorOf(LogColor color);

 private:
  QPointer<QTextEdit> box_;
};

}  // namespace lark::desk
