// What a scheduled run finds due, from the record of the last check, the entries' times
// and the page table; and the record itself.
#include <gtest/gtest.h>

#include "store/blog_db.h"
#include "store/blog_options.h"
#include "store/due_check.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

using test::Entry;

// Checks how the time of the last check is stored and how WhatIsDue weighs it against entry times
// and page rows. RecordDueCheck writes the time into the open blog, LastDueCheck reads it back,
// and WhatIsDue compares it with a "now" passed in, so no real clock is involved. The first test
// also shows that a newer record replaces the older one and survives a save and reload of the
// options.
TEST(DueCheck, TheRecordIsKeptApartFromTheOptionsTheDialogsSave) {
  test::TempDir dir;
  test::BlogBuilder(dir / "b.zdb", dir.path()).build();
  test::ScriptedPrompt prompt;
  BlogDb db(dir.path());
  db.OpenBlogFile(dir / "b.zdb", prompt);
  EXPECT_EQ(LastDueCheck(db), std::nullopt);
  RecordDueCheck(db, {2027, 1, 4, 10, 0, 0});
  RecordDueCheck(db, {2027, 1, 4, 11, 30, 0});
  EXPECT_EQ(LastDueCheck(db), (DateTime{2027, 1, 4, 11, 30, 0}));
  db.options().BlogTitle = "Saved again";
  db.SaveOptions();
  db.LoadOptions();
  EXPECT_EQ(LastDueCheck(db), (DateTime{2027, 1, 4, 11, 30, 0}));
}

TEST(DueCheck, WhatIsDue) {
  // An entry is due after the last check and up to now, the end included: 10:00:00 is not due,
  // 10:00:01 and 12:00:00 are, 12:00:01 is not. Checks that follow one another therefore neither
  // miss an entry nor count it twice.
  const DateTime last{2027, 1, 4, 10, 0, 0};
  const DateTime now{2027, 1, 4, 12, 0, 0};
  struct Case {
    const char* what;
    bool recorded;
    DateTime entry;
    bool held;
    // A page waits when its fresh value is not 0 and differs from the existing one: 0/77 and 66/77
    // wait, 77/77 and 77/0 do not. Those rows use an entry from 2020, so the page alone decides.
    int32_t existing, fresh;  // one page row; fresh 0 and existing 0: no row
    DueReason due;
  } cases[] = {
      {"never checked", false, {2020, 1, 1}, true, 0, 0, DueReason::NeverChecked},
      {"entry before the last check", true, {2027, 1, 4, 9, 59, 59}, true, 0, 0, DueReason::Nothing},
      {"entry at the last check", true, last, true, 0, 0, DueReason::Nothing},
      {"entry since the last check", true, {2027, 1, 4, 10, 0, 1}, true, 0, 0, DueReason::EntryCameDue},
      {"entry due just now", true, now, true, 0, 0, DueReason::EntryCameDue},
      {"entry still ahead", true, {2027, 1, 4, 12, 0, 1}, true, 0, 0, DueReason::Nothing},
      {"a blog that holds nothing", true, {2027, 1, 4, 11, 0, 0}, false, 0, 0, DueReason::Nothing},
      {"a page to send", true, {2020, 1, 1}, true, 0, 77, DueReason::PagesWaiting},
      {"a changed page", true, {2020, 1, 1}, true, 66, 77, DueReason::PagesWaiting},
      {"a published page", true, {2020, 1, 1}, true, 77, 77, DueReason::Nothing},
      {"only a deletion waits", true, {2020, 1, 1}, true, 77, 0, DueReason::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::BlogBuilder b(dir / "b.zdb", dir.path());
    b.entry(Entry("one").at(c.entry.year, c.entry.month, c.entry.day, c.entry.hour, c.entry.minute,
                            c.entry.second));
    if (c.existing != 0 || c.fresh != 0) b.page("a.html", c.existing, c.fresh, c.fresh);
    b.build();
    test::ScriptedPrompt prompt;
    BlogDb db(dir.path());
    db.OpenBlogFile(dir / "b.zdb", prompt);
    // Left out for the first case, whose missing record must outrank everything else.
    if (c.recorded) RecordDueCheck(db, last);
    EXPECT_EQ(WhatIsDue(db, c.held, now), c.due);
  }
}

}  // namespace
}  // namespace lark
