// What a run makes of an entry of each type, one row a type: which lists show it, and
// what builds its own page on the walk through the entries. Every rule "is an entry of
// this type on that list?" asks here.
#pragma once
#include <cstdint>

#include "generator/entry_pages.h"

namespace lark {

// How the category pages list an entry, by the option "Archive by Category": 0 lists
// both kinds, 1 articles only, 2 entries only, 3 makes no category pages.
enum class CategoryListing { None, AsEntry, AsArticle };

struct EntryKind {
  int32_t type = 0;
  // On the home page, the archive pages, the recent entries page and the feeds.
  bool listed = false;
  CategoryListing onCategoryPages = CategoryListing::None;
  // In the site's search.
  bool searched = false;
  // Its own page is listed in the sitemap.
  bool ownPageInSitemap = false;
  // Takes the place of the head of the home page or of the recent entries page.
  bool head = false;
  // Makes the entry's own page; nullptr: it has none.
  EntryPageBuilder build = nullptr;
};

// The row of a type; an unknown type has a row of its own that shows it nowhere.
const EntryKind& EntryKindOf(int32_t type);
// Whether "Archive by Category" (archiveByCategory) lists an entry of this type.
bool OnCategoryPages(int archiveByCategory, int32_t type);

}  // namespace lark
