/*
 * Builds the HTML link lists that pages show: months, static pages, articles and categories.
 * Entries are added one by one; addToSiteLists writes into the shared site variables, while
 * addToCategories fills only this object's own map of lists per category. After the last entry,
 * finish closes an article list still open and makes the category links. Month links and month
 * headings appear when the month differs from the one before, so entries of one month must arrive
 * together. ApplyCategoryListStyle later turns a list's breaks into paragraphs or list items.
 */
#include "generator/site_lists.h"

#include "generator/entry_kinds.h"

#include "generator/entry_text.h"
#include "base/text.h"

namespace lark {

namespace {


bool EndsWithBreakIgnoringCase(const std::string& s) {
  static const std::string kEnd = "<br>\n";
  // The size test comes first, since the subtraction would wrap around for a shorter string.
  return s.size() >= kEnd.size() &&
         EqualsNoCase(std::string_view(s).substr(s.size() - kEnd.size()), kEnd);
}

}  // namespace

std::string ApplyCategoryListStyle(const std::string& list, int style, bool entryList) {
  switch (style) {
    case 1: return ReplaceAll(list, "<br>", "<p>");
    case 2:
    case 3: {
      std::string body = list;
      // Drops the five characters of the closing "<br>\n", which would otherwise become an empty
      // last item. With style 2, "A<br>\nB<br>\n" becomes "A<br>\nB", then "A<li>\nB", and finally
      // "<ul><li>A<li>\nB</ul>".
      if (entryList && EndsWithBreakIgnoringCase(body)) body.resize(body.size() - 5);
      body = ReplaceAll(body, "<br>", "<li>");
      // An empty list stays empty instead of becoming a list element with one blank item.
      if (body.empty()) return body;
      return style == 2 ? "<ul><li>" + body + "</ul>" : "<ol><li>" + body + "</ol>";
    }
    default: return list;
  }
}

SiteLists::SiteLists(const RenderContext& rc, templateGlobalVars& site) : rc_(rc), site_(site) {}

void SiteLists::addEntry(const BlogRec& e) {
  addToSiteLists(e);
  addToCategories(e);
}

void SiteLists::addToSiteLists(const BlogRec& e) {
  if (e.BlogPageType == kStaticPage) addStatic(e);
  if (e.BlogPageType == kArticlePage) addArticle(e);
  if (EntryKindOf(e.BlogPageType).listed) {
    int32_t month = MonthNumber(e.BlogDateTime);
    // Only the previous listed month is remembered, so a month that came back after another one
    // would be linked again.
    if (month != lastListedMonth_) {
      lastListedMonth_ = month;
      const std::string address = rc_.plan.periodPage(PeriodKind::Month, month);
      const std::string label = MonthPeriod(e.BlogDateTime, rc_.names).label;
      site_.monthLinksColumn +=
          "<A HREF=\"" + address + "\" class=\"entrylink\">" + label + "</A><BR>";
      if (site_.monthLinksRow.size() > 1) site_.monthLinksRow += " | ";
      site_.monthLinksRow += "<A HREF=\"" + address + "\" class=\"entrylink\">" + label + "</A> ";
    }
  }
}

void SiteLists::addToCategories(const BlogRec& e) {
  if (OnCategoryPages(rc_.options.ArchiveByCategory, e.BlogPageType)) {
    // Key 0 counts as a category only in the first field; in the second and third it adds nothing.
    if (e.BlogCategory >= 0) addToCategory(e.BlogCategory, e);
    if (e.BlogCategory2 > 0) addToCategory(e.BlogCategory2, e);
    if (e.BlogCategory3 > 0) addToCategory(e.BlogCategory3, e);
  }
}

void SiteLists::addStatic(const BlogRec& e) {
  std::string target = rc_.plan.entryPage(e);
  // An entry with almost no text but a link address acts as a menu link to that address. A text of
  // 4 characters with an address of 6 qualifies; 5 characters of either does not.
  if (CharCount(e.BlogText) < 5 && CharCount(e.BlogCoolURL) > 5) target = Trim(e.BlogCoolURL);
  const std::string head = "<A HREF=\"" + target;
  const std::string tail = Trim(e.BlogTitle) + "</A>";
  const std::string item = head + "\" class=\"menulink\">" + tail;
  const std::string button = head + "\" class=\"navbtn\">" + tail;
  if (site_.staticLinksColumn.size() > 1) site_.staticLinksColumn += "<BR>";
  site_.staticLinksColumn += item;
  if (site_.staticLinksRow.size() > 1) site_.staticLinksRow += " | ";
  site_.staticLinksRow += item;
  // The navbar strings get their separator before every button, the first included, unlike the two
  // link lists above.
  site_.navbarColumn += "<BR>" + button;
  site_.navbarRow += " | " + button;
}

void SiteLists::addArticle(const BlogRec& e) {
  // Appended piece by piece: ten thousand articles made a temporary string per piece.
  std::string item = "<A HREF=\"";
  item += rc_.plan.entryPage(e);
  item += "\" class=\"entrylink\">";
  item += TrimView(e.BlogTitle);
  item += "</A>";
  if (site_.articleLinksColumn.size() > 1) site_.articleLinksColumn += "<br>";
  site_.articleLinksColumn += item;
  if (site_.articleLinksRow.size() > 1) site_.articleLinksRow += " | ";
  site_.articleLinksRow += item;

  std::string& body = site_.articleIndexBody;
  // The teaser goes only into the index page's body; the column and row keep the bare link.
  std::string indexItem = item;
  if (rc_.options.ArticleIndexTeasers == 1) {
    std::string teaser = Trim(e.BlogTeaser);
    if (!teaser.empty()) indexItem += " - " + teaser;
  }
  const int style = rc_.options.ArticleListStyle;
  const int32_t month = MonthNumber(e.BlogDateTime);
  // A new month closes the open list, so that the heading stands between lists and the switch
  // below opens a fresh one. With style 2, A and B in May and C in April give
  // "May<br><ul><li>A<li>B</ul><p>April<br><ul><li>C", and the last "</ul>" comes from the next
  // month or from finish.
  if (rc_.options.ArticleIndexGrouping == 1 && month != lastArticleMonth_) {
    if (articleListOpen_) {
      if (style == 2) body += "</ul>";
      if (style == 3) body += "</ol>";
      articleListOpen_ = false;
    }
    if (body.size() > 1) body += "<p>";
    body += MonthPeriod(e.BlogDateTime, rc_.names).label + "<br>";
  }
  switch (style) {
    case 1:
      if (body.size() > 1) body += "<p>";
      body += indexItem;
      break;
    case 2:
    case 3:
      if (!articleListOpen_) {
        body += style == 2 ? "<ul>" : "<ol>";
        articleListOpen_ = true;
      }
      body += "<li>" + indexItem;
      break;
    default:
      if (body.size() > 1) body += "<br>";
      body += indexItem;
      break;
  }
  lastArticleMonth_ = month;
}

void SiteLists::addToCategory(int32_t key, const BlogRec& e) {
  // The first entry of a category creates its list here. Each item ends with a break, including
  // the last, which is the form ApplyCategoryListStyle expects of an entry list.
  std::string& list = categoryEntries_[key];
  list += "<a href=\"";
  list += rc_.plan.categoryListAddress(e);
  list += "\" class=\"entrylink\">";
  list += e.BlogTitle;
  list += "</a>";
  if (rc_.options.CategoryIndexTeasers == 1) {
    const std::string_view teaser = TrimView(e.BlogTeaser);
    if (!teaser.empty()) {
      list += " - ";
      list += teaser;
    }
  }
  list += "<br>\n";
}

void SiteLists::finish(const std::vector<CategoryRow>& categories) {
  // Must come before the return below, as the article list needs closing whether or not there are
  // category pages. The flag is set only for styles 2 and 3, so anything but 2 is an ordered list.
  if (articleListOpen_) {
    site_.articleIndexBody += rc_.options.ArticleListStyle == 2 ? "</ul>" : "</ol>";
    articleListOpen_ = false;
  }
  if (rc_.options.ArchiveByCategory == 3) return;
  site_.categoryIndexLink = "<A HREF=\"" + rc_.plan.pageName(rc_.options.CategoryIndexPageName) +
                            "\" class=\"menulink\">" + rc_.options.CategoryIndexCaption + "</A>";
  bool first = true;
  for (const CategoryRow& c : categories) {
    std::string item = "<a href=\"" + rc_.plan.pageName(Trim(c.CategoryName)) +
                       "\" class=\"entrylink\">" + Trim(c.CategoryTitle) + "</a>";
    if (rc_.options.CategoryIndexTeasers == 1) {
      std::string teaser = Trim(c.CategoryTeaser);
      if (!teaser.empty()) item += " - " + teaser;
    }
    item += "\n";
    // Separators stand only between items, so these lists have no trailing break, unlike the entry
    // lists. Calling finish twice would append the categories again.
    if (!first) {
      site_.categoryLinksColumn += "<br>";
      site_.categoryLinksRow += " | ";
    }
    site_.categoryLinksColumn += item;
    site_.categoryLinksRow += item;
    first = false;
  }
}

const std::string& SiteLists::categoryEntries(int32_t key) const {
  // A category without entries gets this shared empty string, so the returned reference stays
  // valid and the lookup adds nothing to the map.
  static const std::string kNone;
  auto it = categoryEntries_.find(key);
  return it == categoryEntries_.end() ? kNone : it->second;
}

}  // namespace lark
