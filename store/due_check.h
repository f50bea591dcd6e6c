// What a scheduled publishing run needs to know without generating: whether anything has
// come due since the blog was last brought up to date, and the record of when that was.
//
// The record is option row 704 ("Last Due Check"): the time, as stored dates are, up to
// which every entry was taken into a finished generation run (or found to need none).
// It is kept outside the options the dialogs save, so saving options never moves it.
#pragma once
#include <optional>

#include "base/date_time.h"
#include "store/store_handle.h"

namespace lark {

inline constexpr int kLastDueCheckKey = 704;

// Nothing when no run has recorded a time yet.
std::optional<DateTime> LastDueCheck(StoreHandle db);
// Replaces the record in one transaction.
void RecordDueCheck(StoreHandle db, const DateTime& upTo);

enum class DueReason {
  Nothing,
  NeverChecked,   // no time recorded yet: one run sets the starting point
  EntryCameDue,   // an entry dated after the last check and at or before now
  PagesWaiting,   // generated files that were never sent
};

// Reads two small queries, never the entries' texts. entriesHeld: whether the blog holds
// entries dated in the future (without it an entry's time coming changes no page).
DueReason WhatIsDue(StoreHandle db, bool entriesHeld, const DateTime& now);

// "Nothing is due.", "An entry's time has come.", ...: the log's words for a reason.
const char* DueReasonText(DueReason reason);

}  // namespace lark
