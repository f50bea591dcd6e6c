// The main window's status area for a long job: a bar with "n of N", the file at hand
// and the bytes sent, a Stop button while the job runs, and the job's one-line summary
// when it ends. Fed from the worker thread.
#pragma once
#include <QWidget>

#include "base/progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lark::desk {

class JobProgress final : public QWidget, public lark::Progress {
  Q_OBJECT
 public:
  explicit JobProgress(QWidget* parent = nullptr);

  // A job begins: no bar yet, the last summary goes; Stop is offered when the job can
  // stop without losing anything.
  void reset(bool offerStop);
  // The job has ended: Stop goes.
  void ended();

  // From any thread; shown in the order they came.
  void step(int done, int total, const std::string& current) override;
  void bytes(std::uintmax_t done, std::uintmax_t total) override;
  void finish(const std::string& summary) override;

  QProgressBar* bar() const { return bar_; }
  QLabel* text() const { return text_; }
  QPushButton* stopButton() const { return stop_; }

 signals:
  // Stop was pressed: the job is to stop after what it has under way.
  void stopRequested();

 private:
  void showText();

  QProgressBar* bar_;
  QLabel* text_;
  QPushButton* stop_;
  QString item_;   // "3 of 40: index.html"
  QString bytes_;  // "1.2 MB of 3.4 MB"
};

}  // namespace lark::desk
