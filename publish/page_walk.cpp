#include "publish/page_walk.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "base/safe_name.h"
#include "store/published_destination.h"

namespace lark {

namespace {

using Action = PlannedFile::Action;

void ReportRefusedName(Log& log, const std::string& key, const PageActions& actions) {
  log.red("..." + PrintableName(key) + " refused: the name would reach outside " +
          actions.destinationWords + ".");
}

// Rows are saved in batches (see PublishedRows): at most this many files, or this long
// after the oldest unsaved one arrived, are sent again after a run is killed.
constexpr int kRowsPerSave = 50;
constexpr auto kLongestUnsaved = std::chrono::milliseconds(500);

void SaveWhenDue(PublishedRows& rows) {
  if (rows.pending() >= kRowsPerSave || (rows.pending() > 0 && rows.pendingAge() >= kLongestUnsaved))
    rows.save();
}

// One deletion of the walk: the file goes from the destination, then its row; a file
// that cannot be deleted keeps its row with the published version put back.
void DeleteOne(const PageRow& row, const PageActions& actions, PublishedRows& saved,
               PublishSummary& summary) {
  bool gone = actions.remove(row);
  // A file that was never published is not ours to keep track of on the server,
  // whatever the server said about it.
  if (gone || row.existing == 0) {
    saved.drop(row);
    ++summary.deleted;
  } else {
    saved.setVersion(row.key, row.existing);
    saved.save();
    actions.reportNotDeleted(row);
    ++summary.errors;
  }
}

// What the uploading threads tell the walking thread, which alone touches the rows, the
// counters and the progress bar.
struct UploadEvent {
  enum Kind { Started, Finished, Ended } kind;
  std::size_t index = 0;  // into the uploads
  bool arrived = false;
};

class UploadQueue {
 public:
  UploadQueue(const std::vector<const PlannedFile*>& uploads, const std::atomic<bool>* cancel)
      : uploads_(uploads), cancel_(cancel) {}

  // The next files for one of `uploaders`, at most `most` and no more than its share of
  // what is left (so that no uploader waits idle while another holds a long batch), or
  // none when all are taken or the run stops.
  bool take(std::size_t most, std::size_t uploaders, std::vector<std::size_t>& indices) {
    std::lock_guard lock(mutex_);
    indices.clear();
    if (stopping_ || next_ >= uploads_.size() || (cancel_ && cancel_->load())) return false;
    const std::size_t share = (uploads_.size() - next_ + uploaders - 1) / uploaders;
    most = std::max<std::size_t>(1, std::min(most, share));
    while (indices.size() < most && next_ < uploads_.size()) {
      indices.push_back(next_);
      events_.push_back({UploadEvent::Started, next_++, false});
    }
    wake_.notify_one();
    return true;
  }
  void tell(UploadEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    wake_.notify_one();
  }
  void fail(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = error;
    stopping_ = true;
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Waits at most `longest` for what the uploaders have told since the last call.
  std::deque<UploadEvent> wait(std::chrono::milliseconds longest) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, longest, [&] { return !events_.empty(); });
    return std::exchange(events_, {});
  }
  std::size_t taken() {
    std::lock_guard lock(mutex_);
    return next_;
  }
  std::exception_ptr error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  const std::vector<const PlannedFile*>& uploads_;
  const std::atomic<bool>* cancel_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<UploadEvent> events_;
  std::size_t next_ = 0;
  bool stopping_ = false;
  std::exception_ptr error_;
};

// What the walking thread knows of the run's progress: files begun of the plan, and
// the bytes of the files that are done.
class RunProgress {
 public:
  RunProgress(Progress* progress, const PublishPlan& plan)
      : progress_(progress), total_(plan.attempts()), bytesTotal_(plan.uploadBytes) {}
  void begun(int processed, const PlannedFile& file) {
    if (progress_) progress_->step(processed, total_, file.row.key);
  }
  void done(const PlannedFile& file) {
    if (!file.size || !progress_) return;
    bytesDone_ += *file.size;
    progress_->bytes(bytesDone_, bytesTotal_);
  }

 private:
  Progress* progress_;
  int total_;
  std::uintmax_t bytesTotal_;
  std::uintmax_t bytesDone_ = 0;
};

void RecordUpload(const PlannedFile& file, bool arrived, PublishedRows& saved,
                  PublishSummary& summary, RunProgress& run) {
  if (arrived) {
    saved.markPublished(file.row);
    ++summary.sent;
  } else {
    ++summary.errors;
    saved.save();
  }
  run.done(file);
}

// Several uploaders at once, on the plan's uploads; each row is recorded here only once
// its uploader has reported the file whole.
void UploadAtOnce(const std::vector<const PlannedFile*>& uploads, const std::atomic<bool>* cancel,
                  const PageActions& actions, PublishedRows& saved, PublishSummary& summary,
                  RunProgress& run) {
  UploadQueue queue(uploads, cancel);
  std::vector<std::thread> uploaders;
  auto endUploads = [&] {
    queue.stop();
    for (std::thread& t : uploaders)
      if (t.joinable()) t.join();
  };
  try {
    const int count = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(actions.uploaders), uploads.size()));
    for (int u = 0; u < count; ++u) {
      uploaders.emplace_back([&queue, &uploads, &actions, u, count] {
        try {
          const bool batches = actions.batch > 1 && actions.sendBatchOn;
          const std::size_t most = batches ? static_cast<std::size_t>(actions.batch) : 1;
          for (std::vector<std::size_t> taken;
               queue.take(most, static_cast<std::size_t>(count), taken);) {
            if (!batches) {
              queue.tell({UploadEvent::Finished, taken[0], actions.sendOn(u, uploads[taken[0]]->row)});
              continue;
            }
            std::vector<const PageRow*> rows;
            for (std::size_t index : taken) rows.push_back(&uploads[index]->row);
            const std::vector<bool> arrived = actions.sendBatchOn(u, rows);
            for (std::size_t k = 0; k < taken.size(); ++k)
              queue.tell({UploadEvent::Finished, taken[k], k < arrived.size() && arrived[k]});
          }
        } catch (...) {
          queue.fail(std::current_exception());
        }
        queue.tell({UploadEvent::Ended});
      });
    }
    for (int running = count; running > 0;) {
      for (const UploadEvent& event : queue.wait(kLongestUnsaved)) {
        switch (event.kind) {
          case UploadEvent::Started:
            ++summary.processed;
            run.begun(summary.processed, *uploads[event.index]);
            break;
          case UploadEvent::Finished:
            RecordUpload(*uploads[event.index], event.arrived, saved, summary, run);
            break;
          case UploadEvent::Ended: --running; break;
        }
      }
      SaveWhenDue(saved);
    }
  } catch (...) {
    endUploads();
    throw;
  }
  endUploads();
  if (std::exception_ptr error = queue.error()) {
    saved.save();
    std::rethrow_exception(error);
  }
  const int notTaken = static_cast<int>(uploads.size() - queue.taken());
  summary.skipped += notTaken;
  if (notTaken > 0) summary.stopped = true;
}

// The plan in two batches, its uploads and then its deletions, for a destination that
// takes each group at once.
void WalkInBatches(const PublishPlan& plan, const std::function<bool()>& stopping,
                   const PageActions& actions, PublishedRows& saved, PublishSummary& summary,
                   RunProgress& run) {
  std::vector<const PlannedFile*> uploads, deletions;
  for (const PlannedFile& file : plan.items)
    (file.action == Action::Upload ? uploads : deletions).push_back(&file);
  auto leaveAll = [&](const std::vector<const PlannedFile*>& files) {
    summary.skipped += static_cast<int>(files.size());
    if (!files.empty()) summary.stopped = true;
  };
  if (stopping()) {
    leaveAll(uploads);
    leaveAll(deletions);
    return;
  }
  if (!uploads.empty()) {
    const std::set<std::string> arrived =
        actions.sendBatch(uploads, [&](const PlannedFile& file) {
          ++summary.processed;
          run.begun(summary.processed, file);
        });
    // Files not confirmed were attempted too; the processed count covers the batch.
    summary.processed = std::max(summary.processed, static_cast<int>(uploads.size()));
    for (const PlannedFile* file : uploads)
      RecordUpload(*file, arrived.count(file->row.key) != 0, saved, summary, run);
    saved.save();
  }
  if (deletions.empty()) return;
  if (stopping()) {
    leaveAll(deletions);
    return;
  }
  const std::set<std::string> gone = actions.removeBatch(deletions);
  PageActions single = actions;
  single.remove = [&gone](const PageRow& row) { return gone.count(row.key) != 0; };
  for (const PlannedFile* file : deletions) {
    ++summary.processed;
    run.begun(summary.processed, *file);
    DeleteOne(file->row, single, saved, summary);
  }
}

}  // namespace

void WalkPages(StoreHandle db, const PublishPlan& plan, Log& log, const std::atomic<bool>* cancel,
               const PageActions& actions, PublishSummary& summary, Progress* progress) {
  summary.walked = true;
  summary.skipped += plan.skipped;
  for (const std::string& key : plan.refused) {
    ReportRefusedName(log, key, actions);
    ++summary.errors;
  }
  BeginPublishing(db, plan.forgetFirst, plan.dropFirst, actions.destination);
  // Nothing else changes the table during a run. An error saves at once, so that what
  // went before it is kept whatever the run does next.
  PublishedRows saved(db);
  RunProgress run(progress, plan);
  auto stopping = [&] { return cancel && cancel->load(); };

  std::size_t next = 0;
  if (actions.sendBatch) {
    WalkInBatches(plan, stopping, actions, saved, summary, run);
    saved.save();
    return;
  }
  if (actions.uploaders > 1) {
    std::vector<const PlannedFile*> uploads;
    for (; next < plan.items.size() && plan.items[next].action == Action::Upload; ++next)
      uploads.push_back(&plan.items[next]);
    UploadAtOnce(uploads, cancel, actions, saved, summary, run);
  }
  for (; next < plan.items.size(); ++next) {
    const PlannedFile& file = plan.items[next];
    if (stopping()) {
      ++summary.skipped;
      summary.stopped = true;
      continue;
    }
    ++summary.processed;
    run.begun(summary.processed, file);
    if (file.action == Action::Upload)
      RecordUpload(file, actions.send(file.row), saved, summary, run);
    else
      DeleteOne(file.row, actions, saved, summary);
    SaveWhenDue(saved);
  }
  saved.save();
}

std::string PublishSummaryLine(const PublishSummary& summary) {
  std::string line = "Published " + std::to_string(summary.sent) +
                     (summary.sent == 1 ? " file" : " files") + ", deleted " +
                     std::to_string(summary.deleted) + ", " + std::to_string(summary.errors) +
                     (summary.errors == 1 ? " error" : " errors");
  if (summary.stopped) line += "; stopped with " + std::to_string(summary.skipped) + " left";
  return line;
}

void WriteClosingLines(Log& log, const PublishSummary& summary, const std::string& what) {
  if (summary.stopped)
    log.plain("Stopped: " + std::to_string(summary.sent) + (summary.sent == 1 ? " file" : " files") +
              " sent, " + std::to_string(summary.skipped) + " left for the next run.");
  if (summary.skipped != 0) log.plain(std::to_string(summary.skipped) + " record(s) skipped.");
  if (summary.errors != 0)
    log.red(what + " complete with " + std::to_string(summary.errors) + " error(s).");
  else
    log.plain(what + " complete.");
}

}  // namespace lark
