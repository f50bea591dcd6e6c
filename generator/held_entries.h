// Entries dated in the future, when the blog holds them back ("Hold Entries Dated in the
// Future"): the one rule that decides whether an entry is held, for the generation run,
// the entry list and the editor alike.
#pragma once
#include <string>
#include <vector>

#include "base/date_time.h"
#include "store/blog_options_rec.h"
#include "store/blog_rec.h"

namespace lark {

// Held: the blog holds entries and the entry's time lies after now.
bool EntryIsHeld(const BlogOptionsRec& options, const DateTime& entryTime, const DateTime& now);

// Takes the held entries out of a run's entries (and their packed texts, which stand at
// the same places), keeping the order of the rest. packedTexts may be empty.
void DropHeldEntries(const BlogOptionsRec& options, const DateTime& now,
                     std::vector<BlogRec>& entries, std::vector<std::string>& packedTexts);

}  // namespace lark
