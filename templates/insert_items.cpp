/*
 * Builds the flat list that the slice editor offers and turns a chosen item into template text.
 * InsertItems joins fixed tables of names with heading strings between the groups, and a heading
 * is told from an item by nothing but its leading dashes. IsInsertHeading reads those dashes back,
 * and InsertionFor relies on it to refuse headings before wrapping a name in "[%" and "%]". A new
 * heading must therefore begin with "---" or "-- ", or it would be inserted as if it were a
 * variable.
 */
#include "templates/insert_items.h"

#include "templates/expand.h"
#include "templates/package.h"

namespace lark {

namespace {

// The groups before the entry items, the entry items, and the groups after them.
const char* const kHead[] = {
    "--- COMMANDS ---", "IFNOTBLANK~~field1~~result1", "IFBLANK~~field1~~result1", "RANDOM",
    "--- PAGE TYPES (Resolves to TRUE or BLANK) ---", "ISHOMEPAGE", "ISINDEXPAGE",
    "ISENTRYPAGE", "ISARTICLEPAGE", "ISSTATICPAGE", "ISHIDDENPAGE",
    "--- INDEX PAGE ITEMS ---", "mainpage.title", "mainpage.url", "mainpage.about",
    "--- INDEX PAGE ITEMS (CSS) ---", "mainpage.title.css", "mainpage.url.css",
    "mainpage.about.css",
    "--- CURRENT PAGE ITEMS ---", "thispage.title", "thispage.menutree",
    "thispage.metatag.keywords", "thispage.metatag.description",
    "--- CURRENT PAGE ITEMS (CSS) ---", "thispage.title.css", "thispage.menutree.css",
    "links.navbar.column", "links.navbar.row",
};

// Kept apart from the other tables because these names depend on the slice. The null entry marks
// where the second heading goes, so this table must not be passed to AddAll, which builds a string
// from each pointer.
const char* const kEntryItems[] = {
    "entry.id", "entry.title", "entry.date", "entry.date.words", "entry.text",
    "entry.url.related", "entry.teaser", "entry.sidebar", "entry.custom.title.1",
    "entry.custom.field.1", "entry.custom.title.2", "entry.custom.field.2",
    "entry.permalink.href", "entry.metatag.keywords", "entry.metatag.description",
    nullptr,  // the heading of the styled entry items
    "entry.title.css", "entry.date.css", "entry.date.words.css", "entry.text.css",
    "entry.url.related.css", "entry.sidebar.css",
};

// Added twice by InsertItems, plain and with ".css" appended, so a name put here appears in both
// groups.
const char* const kLists[] = {"links.by.month.column",    "links.by.month.row",
                              "links.by.category.column", "links.by.category.row",
                              "links.static.column",      "links.static.row",
                              "links.articles.column",    "links.articles.row"};

const char* const kLinks[] = {"linkto.index.mainpage", "linkto.index.recententries",
                              "linkto.index.articles", "linkto.index.by.month",
                              "linkto.prior",          "linkto.next",
                              "linkto.parent",         "linkto.index.category"};

// These already end in ".href" and have no styled form, so they are added once, without a suffix.
const char* const kHrefs[] = {
    "linkto.index.mainpage.href", "linkto.index.recententries.href",
    "linkto.index.articles.href", "linkto.index.by.month.href", "linkto.prior.href",
    "linkto.next.href",           "linkto.parent.href",         "linkto.rss20.href",
    "linkto.rss091.href"};

// Takes the array by reference so that its length comes from the type and no count has to be kept
// beside the tables.
template <std::size_t N>
void AddAll(std::vector<std::string>& out, const char* const (&items)[N],
            const char* suffix = "") {
  for (const char* item : items) out.push_back(std::string(item) + suffix);
}

}  // namespace

std::vector<std::string> InsertItems(int sliceNo) {
  // Just slices 2 and 4 make the entry items insertable.
  const bool entryShown = sliceNo == kArticleSlice || sliceNo == kEachEntry;
  std::vector<std::string> items;
  AddAll(items, kHead);
  items.push_back("--- ENTRY ITEMS ---");
  for (const char* item : kEntryItems) {
    if (!item) {
      items.push_back("--- ENTRY ITEMS (CSS) ---");
      continue;
    }
    // The prefix is what disables the item: in slice 1 "entry.title" becomes "--- entry.title",
    // which IsInsertHeading takes for a heading.
    items.push_back(entryShown ? std::string(item) : "--- " + std::string(item));
  }
  items.push_back("-- LISTS OF ITEMS ---");
  AddAll(items, kLists);
  items.push_back("-- LISTS OF ITEMS (CSS) ---");
  // The suffix makes "links.static.row" into "links.static.row.css".
  AddAll(items, kLists, ".css");
  items.push_back("--- LINKS TO ITEMS ---");
  AddAll(items, kLinks);
  items.push_back("--- LINKS TO ITEMS (CSS) ---");
  AddAll(items, kLinks, ".css");
  items.push_back("--- EXTERNAL LINKS ---");
  items.push_back("linkto.parent.site");
  items.push_back("--- EXTERNAL LINKS (CSS) ---");
  items.push_back("linkto.parent.site.css");
  items.push_back("--- HREF LINKS TO ITEMS ---");
  AddAll(items, kHrefs);
  items.push_back("--- CUSTOM FIELDS ---");
  for (int i = 1; i <= 10; ++i) items.push_back("custom.tag." + std::to_string(i));
  items.push_back("--- SEARCH ENGINES AND FEEDS ---");
  for (const std::string& name : HeadAndFeedVariables()) items.push_back(name);
  items.push_back("");
  return items;
}

// The second prefix is needed for headings such as "-- LISTS OF ITEMS ---", which start with two
// dashes and a space. The empty test covers the last item of the list.
bool IsInsertHeading(std::string_view item) {
  return item.empty() || item.starts_with("---") || item.starts_with("-- ");
}

// The selected text is kept behind the variable, not replaced: "entry.title" over "abc" gives
// "[%entry.title%]abc". With nothing selected the result is the variable alone.
std::optional<std::string> InsertionFor(std::string_view item, std::string_view selected) {
  if (IsInsertHeading(item)) return std::nullopt;
  std::string text = "[%";
  text += item;
  text += "%]";
  text += selected;
  return text;
}

}  // namespace lark
