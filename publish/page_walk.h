// The walk over the page table that both ways of publishing share.
//
// What a row means to the walk is written in store/page_table.h.
// A row is written only after the destination confirmed its file, and saved soon
// after, in small batches (a durable commit per file would cost more than sending it):
// a run cut short at any point leaves no row claiming a file that did not arrive, and
// the next run sends only what is still missing plus at most one unsaved batch. A file is replaced or deleted at
// the destination before its row can say so; therefore the rows a run is about to
// replace or delete first say "not published" (PageCRCExisting 0), all in one step, a
// deletion that fails puts the published version back, and no row ever claims a
// version that the destination may no longer hold. Which rows those are, and in what
// order the files go, is the run's plan (publish/publish_plan.h).
#pragma once
#include "store/store_handle.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/progress.h"
#include "publish/publish_plan.h"
#include "store/page_table.h"

namespace lark {

// What one run did; the walk's counters and whether the walk was reached at all.
struct PublishSummary {
  bool walked = false;
  int processed = 0;  // rows on which a transfer or deletion was attempted
  int errors = 0;
  int skipped = 0;    // rows left for a later run by the limit or a stop request
  int sent = 0;       // files that arrived whole
  int deleted = 0;    // rows of files gone from the destination (or never there)
  bool stopped = false;  // a stop request ended the run with files of its plan left
};

// "Published 15 files, deleted 2, 0 errors": the run's one line for the status area.
std::string PublishSummaryLine(const PublishSummary& summary);

struct PageActions {
  // Writes its own lines; true when the file arrived whole.
  std::function<bool(const PageRow&)> send;
  // Writes its own lines; true when the file is gone from the destination.
  std::function<bool(const PageRow&)> remove;
  // Called when a published file could not be deleted; the row stays.
  std::function<void(const PageRow&)> reportNotDeleted;
  // Names a refused name's place in its red line ("the target directory").
  std::string destinationWords;
  // The place the page table describes once the run begins (publish/destination.h).
  std::string destination;

  // More than 1: that many threads send files at once, each taking the next file of one
  // queue and calling sendOn with its own number (0 to uploaders - 1) in place of send;
  // sendOn may be called from any of them at the same time, and what it writes to the
  // log must be safe from several threads. Deletions wait until every upload has ended
  // and run on the walking thread, which alone records rows and reports progress.
  int uploaders = 1;
  std::function<bool(int uploader, const PageRow&)> sendOn;
  // More than 1 (with several uploaders): each uploader takes up to that many files of
  // the queue at a time and hands them to sendBatchOn in place of sendOn, which says of
  // each, in their order, whether it arrived whole. Each row is still recorded only
  // once its file did.
  int batch = 1;
  std::function<std::vector<bool>(int uploader, const std::vector<const PageRow*>&)> sendBatchOn;

  // Set: the run's uploads go in one batch (another program sends them all at once) in
  // place of send, and its deletions likewise in place of remove. Each writes its own
  // lines and returns the names the destination confirmed: the rows of exactly those
  // become published (or go). `confirmed`, called on the walking thread as each name is
  // confirmed, moves the progress on. A batch under way counts as the file in flight.
  using Confirmed = std::function<void(const PlannedFile&)>;
  std::function<std::set<std::string>(const std::vector<const PlannedFile*>&, const Confirmed&)>
      sendBatch;
  std::function<std::set<std::string>(const std::vector<const PlannedFile*>&)> removeBatch;
};

// Carries out the plan made from the page table as it is now, in the plan's order. A
// set cancel flag ends the attempts after the files under way; the files not reached
// count as skipped and the summary says it stopped. `progress`, when given, hears of
// every attempt as "n of N" with the file's name, and of the bytes sent.
void WalkPages(StoreHandle db, const PublishPlan& plan, Log& log,
               const std::atomic<bool>* cancel, const PageActions& actions,
               PublishSummary& summary, Progress* progress = nullptr);

// The closing lines shared by both ways: what a stop left, the skipped count and the
// result, where `what` is "Upload" or "File Copy".
void WriteClosingLines(Log& log, const PublishSummary& summary, const std::string& what);

}  // namespace lark
