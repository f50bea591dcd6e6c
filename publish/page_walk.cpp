#include "publish/page_walk.h"

#include <algorithm>
#include <chrono>

#include "base/safe_name.h"

namespace lark {

namespace {

bool Accepted(const PageRow& row, const PageActions& actions) {
  return IsSafeLeafName(row.key) && (!actions.acceptsName || actions.acceptsName(row.key));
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
    if (row.fresh != 0 && row.fresh == row.existing) continue;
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

}  // namespace

int PendingAttempts(const std::vector<PageRow>& rows, int limit) {
  int pending = 0;
  for (const PageRow& row : rows)
    if (!(row.fresh != 0 && row.fresh == row.existing)) ++pending;
  return std::min(pending, limit);
}

void WalkPages(StoreHandle db, int limit, Log& log, const std::atomic<bool>* cancel,
               const PageActions& actions, PublishSummary& summary, Progress* progress) {
  summary.walked = true;
  // The rows are read first and written as they are handled: nothing else changes the
  // table during a run, and a dropped row must not disturb the walk. An error saves at
  // once, so that what went before it is kept whatever the run does next.
  const std::vector<PageRow> rows = ReadPageRows(db);
  ForgetVersionsAboutToChange(db, rows, limit, actions);
  PublishedRows saved(db);
  // Refused names use up no attempt, so the total is an upper bound when there are some.
  const int total = PendingAttempts(rows, limit);
  for (const PageRow& row : rows) {
    bool published = row.fresh != 0 && row.fresh == row.existing;
    if (published) continue;
    if (summary.processed >= limit || (cancel && cancel->load())) {
      ++summary.skipped;
      continue;
    }
    if (!Accepted(row, actions)) {
      log.red("..." + PrintableName(row.key) + " refused: the name would reach outside " +
              actions.destinationWords + ".");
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
