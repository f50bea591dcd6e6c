/*
 * Completes a blog's options and derives from them the file names and links of a run. FromOptions
 * reduces the options to a prefix, an extension and an archive mode; a PagePlan holds just these
 * three, and its methods only read them. The address methods build on one another:
 * categoryListAddress passes what has no page of its own to entryAddress, which goes through
 * entryPeriodPage and periodPage to pageName.
 */
#include "generator/page_plan.h"

#include <algorithm>

#include "generator/entry_text.h"
#include "base/text.h"

namespace lark {

void ApplyOptionFallbacks(BlogOptionsRec& o) {
  // Only a string of length zero is replaced; one made of spaces counts as set and is kept.
  auto fallback = [](std::string& value, const char* text) {
    if (value.empty()) value = text;
  };
  fallback(o.BlogTitle, "Blog");
  fallback(o.IndexPageName, "index");
  fallback(o.ArchiveIndexPageName, "bymonth");
  fallback(o.ArticleIndexPageName, "articles");
  fallback(o.CoolLinkCaption, "See page");
  fallback(o.IndexPageCaption, "Blog Home");
  fallback(o.ArchiveIndexCaption, "Archives");
  fallback(o.ArticleIndexCaption, "Articles");
  fallback(o.ReadArticleCaption, "(Read Article)");
  fallback(o.Rss091PageName, "index.rss");
  fallback(o.Rss20PageName, "rss.xml");
  fallback(o.TitleArchiveByMonth, "Archive by Month");
  fallback(o.TitleArticleIndex, "Article Index");
  fallback(o.TitleDailyEntries, "Daily Entries");
  fallback(o.TitleWeeklyEntries, "Weekly Entries");
  fallback(o.CategoryIndexPageName, "category");
  fallback(o.CategoryIndexCaption, "Category Index");
  fallback(o.TitleCategoryIndex, "Category Index");
  fallback(o.RecentEntriesPageName, "recent");
  fallback(o.RecentEntriesLinkCaption, "Recent Entries");
  fallback(o.RecentEntriesPageTitle, "Recent Entries");
  // Without a parent site the caption stays as it is, even when empty.
  if (!o.ParentSiteUrl.empty()) fallback(o.ParentSiteCaption, "Main Site");
  // The feeds carry 1 to 100 items.
  o.RssItemEntries = std::clamp(o.RssItemEntries, 1, 100);
}

BlogOptionsRec EffectiveOptions(BlogOptionsRec options) {
  ApplyOptionFallbacks(options);
  options.PageNamePrefix = CleanPageNamePrefix(options.PageNamePrefix);
  return options;
}

std::string CleanPageNamePrefix(const std::string& prefix) {
  std::string out = prefix;
  for (char& ch : out) {
    switch (ch) {
      case '\\': case '/': case ':': case '*': case '"': case '<': case '>': case '|':
        ch = '-';
        break;
      default:
        break;
    }
  }
  // Only spaces at the ends go, inner ones stay: " my/blog " becomes "my-blog". A prefix of
  // nothing but spaces has no first position to cut from, so it returns empty here.
  std::size_t b = out.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  std::size_t e = out.find_last_not_of(' ');
  return out.substr(b, e - b + 1);
}

PagePlan::PagePlan(std::string prefix, std::string extension, ArchiveMode mode)
    : prefix_(std::move(prefix)), extension_(std::move(extension)), mode_(mode) {}

PagePlan PagePlan::FromOptions(const BlogOptionsRec& o) {
  // A stored value other than 1 or 2 gives Monthly.
  ArchiveMode mode = o.ArchiveByDate == 2   ? ArchiveMode::Daily
                     : o.ArchiveByDate == 1 ? ArchiveMode::Weekly
                                            : ArchiveMode::Monthly;
  // Cleaning a prefix that EffectiveOptions has already cleaned changes nothing, so stored and
  // effective options give the same prefix.
  return PagePlan(CleanPageNamePrefix(o.PageNamePrefix), o.HtmlExtension == 1 ? ".htm" : ".html",
                  mode);
}

PeriodKind PagePlan::entryPeriodKind() const {
  switch (mode_) {
    case ArchiveMode::Daily: return PeriodKind::Day;
    case ArchiveMode::Weekly: return PeriodKind::Week;
    case ArchiveMode::Monthly: break;
  }
  return PeriodKind::Month;
}

// The w goes in before the extension: week 2008053 with prefix "my-" and ".html" gives
// "my-2008053w.html".
std::string PagePlan::periodPage(PeriodKind kind, int32_t number) const {
  std::string name = std::to_string(number);
  if (kind == PeriodKind::Week) name += 'w';
  return pageName(name);
}

std::string PagePlan::entryPeriodPage(const DateTime& when) const {
  switch (entryPeriodKind()) {
    case PeriodKind::Day: return periodPage(PeriodKind::Day, DayNumber(when));
    case PeriodKind::Week: return periodPage(PeriodKind::Week, WeekNumber(when));
    case PeriodKind::Month: break;
  }
  return periodPage(PeriodKind::Month, MonthNumber(when));
}

std::string PagePlan::sitemap(std::size_t part) {
  return part == 0 ? "sitemap.xml" : "sitemap-" + std::to_string(part) + ".xml";
}

std::string PagePlan::entryPage(const BlogRec& entry) const {
  std::string name = Trim(entry.BlogPageName);
  // With prefix "my-" and ".html", a free-format "notes.txt" gives "my-notes.txt" and "notes"
  // gives "my-notes.html"; an article named "v1.2" still gets the extension, "my-v1.2.html".
  if (entry.BlogPageType == kFreeFormatPage && name.find('.') != std::string::npos)
    return prefix_ + name;
  return pageName(name);
}

std::string PagePlan::entryAddress(const BlogRec& entry) const {
  if (entry.BlogPageType == kArticlePage) return entryPage(entry);
  // The page part follows the entry's date and the archive mode, so changing either can move the
  // link, while the anchor depends on the key alone.
  return entryPeriodPage(entry.BlogDateTime) + "#e" + std::to_string(entry.BlogKey);
}

std::string PagePlan::categoryListAddress(const BlogRec& entry) const {
  if (entry.BlogPageType == kArticlePage || entry.BlogPageType == kRedirectPage ||
      entry.BlogPageType == kFreeFormatPage)
    return entryPage(entry);
  return entryAddress(entry);
}

}  // namespace lark
