// Runs one long job at a time on a worker thread. The job gets a JobContext whose log,
// status and prompt carry everything to the window thread; the window stays live and
// learns from started()/finished() when to lock the commands that change the blog.
#pragma once
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "base/clock.h"
#include "base/job_context.h"

class QThread;

namespace lark::desk {

class JobRunner : public QObject {
  Q_OBJECT
 public:
  JobRunner(lark::Log& log, lark::Status& status, lark::Prompt& prompt, QObject* parent = nullptr);
  ~JobRunner() override;

  using Job = std::function<void(lark::JobContext&)>;
  // Called on the window thread after the job; ok is false when it threw, also when it
  // ended on a stop the person asked for (lark::JobStopped: logged, never an error box).
  using Done = std::function<void(bool ok)>;

  // Refuses (returns false) while another job runs.
  bool start(const QString& name, Job job, Done done = {});
  bool busy() const { return thread_ != nullptr; }
  // Asks the running job to stop where stopping loses nothing: a publishing run after
  // the files under way, generation after the page at hand.
  void stop() { cancel_ = true; }
  // Asks it to stop at once, cutting short what is under way (the window is closing).
  void cancel() {
    cancel_ = true;
    abort_ = true;
  }
  // Processes window events until the running job has ended.
  void waitForIdle();
  void setPrompt(lark::Prompt& prompt) { prompt_ = &prompt; }
  // Where the jobs report "n of N" and their summary; none by default.
  void setProgress(lark::Progress* progress) { progress_ = progress; }

 signals:
  void started(const QString& name);
  void finished(const QString& name, bool ok);

 private:
  lark::Log& log_;
  lark::Status& status_;
  lark::Prompt* prompt_;
  lark::Progress* progress_ = nullptr;
  lark::SystemClock clock_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> abort_{false};
  QThread* thread_ = nullptr;
};

}  // namespace lark::desk
