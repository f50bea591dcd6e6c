#include "widgets/job_runner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>

#include "base/job_stopped.h"
#include "widgets/desktop_prompt.h"
#include "widgets/gui_thread.h"

namespace lark::desk {

JobRunner::JobRunner(lark::Log& log, lark::Status& status, lark::Prompt& prompt, QObject* parent)
    : QObject(parent), log_(log), status_(status), prompt_(&prompt) {}

JobRunner::~JobRunner() {
  cancel();
  waitForIdle();
}

bool JobRunner::start(const QString& name, Job job, Done done) {
  if (thread_) return false;
  cancel_ = false;
  abort_ = false;
  auto error = std::make_shared<std::string>();
  auto ok = std::make_shared<bool>(false);
  auto stopped = std::make_shared<bool>(false);
  thread_ = QThread::create([this, job = std::move(job), error, ok, stopped] {
    // The prompt is shared with the window thread, so every question crosses over.
    WindowThreadPrompt prompt(*prompt_);
    lark::JobContext context{log_, status_, prompt, clock_, &cancel_, progress_, &abort_};
    try {
      job(context);
      *ok = true;
    } catch (const std::exception& e) {
      *error = e.what();
      *stopped = lark::IsJobStopped(e);
    } catch (...) {
      *error = "Unknown error";
    }
  });
  connect(thread_, &QThread::finished, this, [this, name, done = std::move(done), error, ok, stopped] {
    thread_->wait();
    thread_->deleteLater();
    thread_ = nullptr;
    // A stop the person asked for is no failure: its words (what was kept) are the
    // job's last line. An unexpected failure ends the command with the standard error box.
    if (*stopped) {
      log_.plain(*error);
      if (progress_) progress_->finish(*error);
    } else if (!*ok) {
      prompt_->error(*error);
    }
    if (done) done(*ok);
    emit finished(name, *ok);
  });
  emit started(name);
  thread_->start();
  return true;
}

void JobRunner::waitForIdle() {
  if (!thread_) return;
  // A plain wait on the thread would deadlock: the job's questions and the handler that clears
  // thread_ both need this thread's events.
  QEventLoop loop;
  connect(this, &JobRunner::finished, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace lark::desk
