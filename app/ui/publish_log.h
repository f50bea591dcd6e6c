// The publish log: a read-only rich-text box that generation and publishing write
// their lines into, in black, red, green or blue. Lines written by a job on the worker
// thread are carried to the window thread in the order they were written.
#pragma once
#include <QPointer>
#include <QTextEdit>
#include <memory>

#include "base/log.h"

namespace lark::desk {

class PublishLog final : public lark::Log {
 public:
  explicit PublishLog(QTextEdit* box);
  ~PublishLog() override;
  void line(LogColor color, const std::string& text) override;
  void clear() override;

  static QColor ColorOf(LogColor color);

 private:
  // Lines wait in a queue shared with the window thread, which takes what has gathered
  // a batch at a time: a run of ten thousand pages writes ten thousand lines, and one
  // event, layout and scroll for each would keep the window from everything else.
  struct Queue;
  std::shared_ptr<Queue> queue_;
};

}  // namespace lark::desk
