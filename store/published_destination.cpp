/*
 * Keeps the place of the last publishing run in one option row. BeginPublishing changes the page
 * rows and that option row in one transaction, so they move together or not at all.
 * LastPublishedDestination reads the row back, taking the memo first and the value column only
 * when the memo is empty.
 */
#include "store/published_destination.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "base/text.h"
#include "store/field_codec.h"
#include "store/option_row.h"
#include "store/step_transaction.h"

namespace lark {

namespace {
constexpr std::size_t kShownChars = 250;
}

std::optional<std::string> LastPublishedDestination(StoreHandle db) {
  SQLite::Statement q(db, "SELECT OptionValue, OptionMemo FROM tblOptions WHERE OptionKey = ?");
  q.bind(1, kLastPublishedDestinationKey);
  if (!q.executeStep()) return std::nullopt;
  // Another program may have written the value alone.
  std::string memo = ReadMemo(q.getColumn(1));
  if (!memo.empty()) return memo;
  std::string value = ReadText(q.getColumn(0));
  // A row with both columns empty answers like a missing row.
  if (value.empty()) return std::nullopt;
  return value;
}

void BeginPublishing(StoreHandle db, const std::vector<PageRow>& forget,
                     const std::vector<PageRow>& drop, const std::string& destination) {
  StepTransaction step(db);
  ForgetPublishedVersions(db, forget);
  for (const PageRow& row : drop) DropPageRow(db, row);
  // Still needs its own commit, or the page changes above would not be kept.
  if (destination.empty()) {
    step.commit();
    return;
  }
  // The value column shows the start of it; the memo keeps it whole.
  ReplaceOptionRow(db, kLastPublishedDestinationKey, "Last Published Destination",
                   {.value = CutToChars(destination, kShownChars), .memo = destination});
  step.commit();
}

}  // namespace lark
