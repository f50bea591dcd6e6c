// The main window's status area for a long job: a bar with "n of N", the file at hand,
// and the job's one-line summary when it ends. Fed from the worker thread.
#pragma once
#include <QWidget>

#include "base/progress.h"

class QLabel;
class QProgressBar;

namespace lark::desk {

class JobProgress final : public QWidget, public lark::Progress {
  Q_OBJECT
 public:
  explicit JobProgress(QWidget* parent = nullptr);

  // A job begins: no bar yet, the last summary goes.
  void reset();

  // From any thread; shown in the order they came.
  void step(int done, int total, const std::string& current) override;
  void finish(const std::string& summary) override;

  QProgressBar* bar() const { return bar_; }
  QLabel* text() const { return text_; }

 private:
  QProgressBar* bar_;
  QLabel* text_;
};

}  // namespace lark::desk
