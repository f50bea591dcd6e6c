/*
 * Answers from one constant table how an entry type is listed and which function builds its page.
 * Nothing here changes during a run, so the references handed out stay valid. OnCategoryPages
 * combines a type's row with the blog's option.
 */
#include "generator/entry_kinds.h"

#include <array>

#include "store/blog_rec.h"

namespace lark {

namespace {

// type, listed, on category pages, searched, own page in sitemap, head, builder
const std::array<EntryKind, 8> kKinds = {{
    {kBlogEntry, true, CategoryListing::AsEntry, true, false, false, nullptr},
    {kArticlePage, true, CategoryListing::AsArticle, true, true, false, &BuildArticlePage},
    {kStaticPage, false, CategoryListing::None, true, true, false, &BuildStaticPage},
    {kHiddenPage, false, CategoryListing::None, false, false, false, &BuildStaticPage},
    {kHomePage, false, CategoryListing::None, false, false, true, nullptr},
    {kRecentEntriesPage, false, CategoryListing::None, false, false, true, nullptr},
    {kRedirectPage, false, CategoryListing::AsEntry, false, false, false, &BuildRedirectPage},
    {kFreeFormatPage, false, CategoryListing::AsEntry, false, false, false, &BuildFreeFormatPage},
}};

// All defaults: on no list and with a null builder, so a caller has to test build before calling
// it.
const EntryKind kUnknown{};

}  // namespace

const EntryKind& EntryKindOf(int32_t type) {
  for (const EntryKind& k : kKinds)
    if (k.type == type) return k;
  return kUnknown;
}

bool OnCategoryPages(int archiveByCategory, int32_t type) {
  // A redirect page counts as an entry here although it is not listed elsewhere: options 0 and 2
  // show it, 1 does not.
  const CategoryListing listing = EntryKindOf(type).onCategoryPages;
  switch (archiveByCategory) {
    case 0: return listing != CategoryListing::None;
    case 1: return listing == CategoryListing::AsArticle;
    case 2: return listing == CategoryListing::AsEntry;
    default: return false;
  }
}

}  // namespace lark
