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

namespace lark {

int PendingAttempts(const std::vector<PageRow>& rows, int limit, const PageActions& actions);

namespace {

bool Published(const PageRow& row) { return row.fresh != 0 && row.fresh == row.existing; }
// Rows the walk leaves without a word: published, or orphans held back.
bool PassedOver(const PageRow& row, const PageActions& actions) {
  return Published(row) || (actions.holdDeletions && row.fresh == 0);
}

bool Accepted(const PageRow& row, const PageActions& actions) {
  return IsSafeLeafName(row.key) && (!actions.acceptsName || actions.acceptsName(row.key));
}

void ReportRefusedName(Log& log, const PageRow& row, const PageActions& actions) {
  log.red("..." + PrintableName(row.key) + " refused: the name would reach outside " +
          actions.destinationWords + ".");
}

// A file is replaced or deleted at the destination before its row can say so, and an
// FTP server keeps whatever part of a file arrived. A run stopped in between (killed, a
// dropped connection) must not leave the row claiming the version that was there: when
// that version is generated again (an edit or a renaming taken back), the walk would
// take the destination's new, half-sent or missing copy for it and never send it again.
// So every row the walk is about to replace or delete says "not published" first, all in
// one step; a row says its new version once that arrived, and a deletion that fails puts
// the published version back.
void ForgetVersionsAboutToChange(StoreHandle db, const std::vector<PageRow>& rows,
                                 int limit, const PageActions& actions) {
  std::vector<const PageRow*> changing;
  int attempts = 0;
  for (const PageRow& row : rows) {
    if (PassedOver(row, actions)) continue;
    if (attempts >= limit) break;
    if (!Accepted(row, actions)) continue;
    ++attempts;
    if (row.existing != 0) changing.push_back(&row);
  }
  ForgetPublishedVersions(db, changing);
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
  UploadQueue(const std::vector<const PageRow*>& uploads, const std::atomic<bool>* cancel)
      : uploads_(uploads), cancel_(cancel) {}

  // The next file for an uploader, or none when all are taken or the run stops.
  bool take(std::size_t& index) {
    std::lock_guard lock(mutex_);
    if (stopping_ || next_ >= uploads_.size() || (cancel_ && cancel_->load())) return false;
    index = next_++;
    events_.push_back({UploadEvent::Started, index, false});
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
  const std::vector<const PageRow*>& uploads_;
  const std::atomic<bool>* cancel_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<UploadEvent> events_;
  std::size_t next_ = 0;
  bool stopping_ = false;
  std::exception_ptr error_;
};

// Several uploaders at once. The rows attempted are those the one-at-a-time walk would
// attempt; each row is recorded here only once its uploader has reported the file whole.
void WalkPagesAtOnce(StoreHandle db, int limit, Log& log, const std::atomic<bool>* cancel,
                     const PageActions& actions, PublishSummary& summary, Progress* progress) {
  const std::vector<PageRow> rows = ReadPageRows(db);
  ForgetVersionsAboutToChange(db, rows, limit, actions);
  PublishedRows saved(db);
  const int total = PendingAttempts(rows, limit, actions);
  std::vector<const PageRow*> uploads, deletions;
  int chosen = 0;
  for (const PageRow& row : rows) {
    if (Published(row)) continue;
    if (chosen >= limit || PassedOver(row, actions)) {
      ++summary.skipped;
      continue;
    }
    if (!Accepted(row, actions)) {
      ReportRefusedName(log, row, actions);
      ++summary.errors;
      continue;
    }
    ++chosen;
    (row.fresh != 0 ? uploads : deletions).push_back(&row);
  }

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
      uploaders.emplace_back([&queue, &uploads, &actions, u] {
        try {
          for (std::size_t index; queue.take(index);)
            queue.tell({UploadEvent::Finished, index, actions.sendOn(u, *uploads[index])});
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
            if (progress) progress->step(summary.processed, total, uploads[event.index]->key);
            break;
          case UploadEvent::Finished:
            if (event.arrived) {
              saved.markPublished(*uploads[event.index]);
              ++summary.sent;
            } else {
              ++summary.errors;
              saved.save();
            }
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
  summary.skipped += static_cast<int>(uploads.size() - queue.taken());

  for (const PageRow* row : deletions) {
    if (cancel && cancel->load()) {
      ++summary.skipped;
      continue;
    }
    ++summary.processed;
    if (progress) progress->step(summary.processed, total, row->key);
    DeleteOne(*row, actions, saved, summary);
    SaveWhenDue(saved);
  }
  saved.save();
}

}  // namespace

int PendingAttempts(const std::vector<PageRow>& rows, int limit, const PageActions& actions) {
  int pending = 0;
  for (const PageRow& row : rows)
    if (!PassedOver(row, actions)) ++pending;
  return std::min(pending, limit);
}

void WalkPages(StoreHandle db, int limit, Log& log, const std::atomic<bool>* cancel,
               const PageActions& actions, PublishSummary& summary, Progress* progress) {
  summary.walked = true;
  if (actions.uploaders > 1) {
    WalkPagesAtOnce(db, limit, log, cancel, actions, summary, progress);
    return;
  }
  // The rows are read first and written as they are handled: nothing else changes the
  // table during a run, and a dropped row must not disturb the walk. An error saves at
  // once, so that what went before it is kept whatever the run does next.
  const std::vector<PageRow> rows = ReadPageRows(db);
  ForgetVersionsAboutToChange(db, rows, limit, actions);
  PublishedRows saved(db);
  // Refused names use up no attempt, so the total is an upper bound when there are some.
  const int total = PendingAttempts(rows, limit, actions);
  for (const PageRow& row : rows) {
    if (Published(row)) continue;
    if (summary.processed >= limit || (cancel && cancel->load()) || PassedOver(row, actions)) {
      ++summary.skipped;
      continue;
    }
    if (!Accepted(row, actions)) {
      ReportRefusedName(log, row, actions);
      ++summary.errors;
      saved.save();
      continue;
    }
    ++summary.processed;
    if (progress) progress->step(summary.processed, total, row.key);
    if (row.fresh != 0) {
      if (actions.send(row)) {
        saved.markPublished(row);
        ++summary.sent;
      } else {
        ++summary.errors;
        saved.save();
      }
    } else {
      DeleteOne(row, actions, saved, summary);
    }
    SaveWhenDue(saved);
  }
  saved.save();
}

std::string PublishSummaryLine(const PublishSummary& summary) {
  return "Published " + std::to_string(summary.sent) +
         (summary.sent == 1 ? " file" : " files") + ", deleted " +
         std::to_string(summary.deleted) + ", " + std::to_string(summary.errors) +
         (summary.errors == 1 ? " error" : " errors");
}

void WriteClosingLines(Log& log, const PublishSummary& summary, const std::string& what) {
  if (summary.skipped != 0) log.plain(std::to_string(summary.skipped) + " record(s) skipped.");
  if (summary.errors != 0)
    log.red(what + " complete with " + std::to_string(summary.errors) + " error(s).");
  else
    log.plain(what + " complete.");
}

}  // namespace lark
