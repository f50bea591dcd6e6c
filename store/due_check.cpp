/*
 * Tells from the blog file alone whether a scheduled run has work. RecordDueCheck stores a time,
 * LastDueCheck reads it back, and WhatIsDue uses it as the start of the period searched for entry
 * dates before it looks for unsent pages.
 */
#include "store/due_check.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "store/blog_schema.h"
#include "store/option_row.h"
#include "store/step_transaction.h"

namespace lark {

std::optional<DateTime> LastDueCheck(StoreHandle db) {
  SQLite::Statement q(db, "SELECT OptionValue FROM tblOptions WHERE OptionKey = ?");
  q.bind(1, kLastDueCheckKey);
  // A missing row and a NULL value both count as no record, which WhatIsDue reports as
  // NeverChecked.
  if (!q.executeStep() || q.getColumn(0).isNull()) return std::nullopt;
  return DateTime::fromStorage(q.getColumn(0).getString());
}

void RecordDueCheck(StoreHandle db, const DateTime& upTo) {
  StepTransaction tx(db);
  ReplaceOptionRow(db, kLastDueCheckKey, "Last Due Check", {.value = upTo.toStorage()});
  tx.commit();
}

namespace {

bool EntryDatedBetween(SQLite::Database& db, const DateTime& after, const DateTime& upTo) {
  // Stored dates are "yyyy-mm-dd hh:nn:ss", so text order is time order.
  SQLite::Statement q(db,
                      "SELECT 1 FROM tblBlog WHERE BlogDateTime > ? AND BlogDateTime <= ? LIMIT 1");
  // The start is excluded and the end included: with 10:00 recorded and 11:00 now, an entry of
  // 10:00 is not counted again, but one of 11:00 is.
  q.bind(1, after.toStorage());
  q.bind(2, upTo.toStorage());
  return q.executeStep();
}

// Files to send. Deletions alone do not count: unattended runs hold them back for the
// person to allow, and counting them would make every later run due again.
bool PagesNotPublished(SQLite::Database& db) {
  if (!TableExists(db, "tblPages")) return false;
  // NULL checksums count as 0, since a plain comparison with NULL would drop the row. New 5
  // against NULL is waiting; new 0 against 5 is not.
  SQLite::Statement q(db,
                      "SELECT 1 FROM tblPages WHERE IFNULL(PageCRCNew, 0) <> 0 AND "
                      "IFNULL(PageCRCNew, 0) <> IFNULL(PageCRCExisting, 0) LIMIT 1");
  return q.executeStep();
}

}  // namespace

DueReason WhatIsDue(StoreHandle db, bool entriesHeld, const DateTime& now) {
  const std::optional<DateTime> last = LastDueCheck(db);
  if (!last) return DueReason::NeverChecked;
  // The order decides the answer: a newly due entry is reported even when pages are waiting too.
  if (entriesHeld && *last < now && EntryDatedBetween(db, *last, now))
    return DueReason::EntryCameDue;
  if (PagesNotPublished(db)) return DueReason::PagesWaiting;
  return DueReason::Nothing;
}

const char* DueReasonText(DueReason reason) {
  switch (reason) {
    case DueReason::Nothing: return "Nothing is due.";
    case DueReason::NeverChecked: return "No scheduled run has been recorded yet.";
    case DueReason::EntryCameDue: return "An entry's time has come.";
    case DueReason::PagesWaiting: return "Generated pages are waiting to be published.";
  }
  return "";
}

}  // namespace lark
