#include "publish/page_walk.h"

#include "base/safe_name.h"

namespace lark {

void WalkPages(SQLite::Database& db, int limit, Log& log, const std::atomic<bool>* cancel,
               const PageActions& actions, PublishSummary& summary) {
  summary.walked = true;
  // The rows are read first and written one by one as they are handled: nothing else
  // changes the table during a run, and a dropped row must not disturb the walk.
  for (const PageRow& row : ReadPageRows(db)) {
    bool published = row.fresh != 0 && row.fresh == row.existing;
    if (published) continue;
    if (summary.processed >= limit || (cancel && cancel->load())) {
      ++summary.skipped;
      continue;
    }
    if (!IsSafeLeafName(row.key) || (actions.acceptsName && !actions.acceptsName(row.key))) {
      log.red("..." + PrintableName(row.key) + " refused: the name would reach outside " +
              actions.destinationWords + ".");
      ++summary.errors;
      continue;
    }
    ++summary.processed;
    if (row.fresh != 0) {
      if (actions.send(row))
        MarkPagePublished(db, row);
      else
        ++summary.errors;
    } else {
      bool gone = actions.remove(row);
      // A file that was never published is not ours to keep track of on the server,
      // whatever the server said about it.
      if (gone || row.existing == 0) {
        DropPageRow(db, row);
      } else {
        actions.reportNotDeleted(row);
        ++summary.errors;
      }
    }
  }
}

void WriteClosingLines(Log& log, const PublishSummary& summary, const std::string& what) {
  if (summary.skipped != 0) log.plain(std::to_string(summary.skipped) + " record(s) skipped.");
  if (summary.errors != 0)
    log.red(what + " complete with " + std::to_string(summary.errors) + " error(s).");
  else
    log.plain(what + " complete.");
}

}  // namespace lark
