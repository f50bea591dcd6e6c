/*
 * Decides by an entry's time whether it waits, and compacts a run's list in place by that same
 * test.
 */
#include "generator/held_entries.h"

#include <cstddef>

namespace lark {

bool EntryIsHeld(const BlogOptionsRec& options, const DateTime& entryTime, const DateTime& now) {
  return options.HoldFutureEntries == 1 && entryTime > now;
}

void DropHeldEntries(const BlogOptionsRec& options, const DateTime& now,
                     std::vector<BlogRec>& entries, std::vector<std::string>& packedTexts) {
  if (options.HoldFutureEntries != 1) return;
  const bool withTexts = packedTexts.size() == entries.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (EntryIsHeld(options, entries[i].BlogDateTime, now)) continue;
    // Keeps an element from being moved onto itself. With the second of three entries held, the
    // third moves to place 1 and the resize leaves two.
    if (kept != i) {
      entries[kept] = std::move(entries[i]);
      if (withTexts) packedTexts[kept] = std::move(packedTexts[i]);
    }
    ++kept;
  }
  entries.resize(kept);
  if (withTexts) packedTexts.resize(kept);
}

}  // namespace lark
