// A saved feed file, RSS 2.0 or Atom: each item (entry) becomes a blog entry with its
// title, text, date and categories. An item's summary beside its full text becomes the
// teaser.
#pragma once
#include <filesystem>

#include "import/imported_entry.h"

namespace lark {

// Throws LarkError when the file cannot be read, is not well-formed or is neither feed.
void ReadFeed(const std::filesystem::path& file, ImportSink& sink, ImportNotes& notes);

}  // namespace lark
