/*
 * Works out which pages of the blog a reader can reach, dates them by the entries they show, and
 * writes them as sitemap XML with a robots.txt that points to it. ReachablePages first walks the
 * entries to gather the newest dates for the site, the periods and the categories, then adds the
 * pages to a list that holds each address once. SitemapFiles turns that list into a single file,
 * or into numbered parts under an index. Addresses stay relative to the site until then, when the
 * base is put before them.
 */
#include "generator/sitemap.h"

#include "generator/entry_kinds.h"

#include <map>
#include <unordered_map>

#include "base/text.h"
#include "generator/feed_text.h"
#include "generator/periods.h"
#include "generator/site_lists.h"

namespace lark {

namespace {

// Keeps the later of the two dates; an empty kept counts as older than any date.
void Newer(std::optional<DateTime>& kept, const DateTime& when) {
  if (!kept || *kept < when) kept = when;
}

// Pages in the order they were first added. at_ maps an address to its position in pages_, which
// stays right when the vector grows and moves its elements.
class PageList {
 public:
  // A repeated address keeps its first place. A repeat without a date changes nothing; one with a
  // date fills in a missing date or replaces an older one.
  void add(const std::string& address, std::optional<DateTime> lastmod) {
    auto [it, isNew] = at_.emplace(address, pages_.size());
    if (isNew) {
      pages_.push_back({address, lastmod});
      return;
    }
    // Two pages of one name (an article named like an index) are one file: the newer
    // date stands for it.
    if (lastmod) Newer(pages_[it->second].lastmod, *lastmod);
  }
  std::vector<SitemapPage> take() { return std::move(pages_); }

 private:
  std::vector<SitemapPage> pages_;
  std::unordered_map<std::string, std::size_t> at_;
};

}  // namespace

std::vector<SitemapPage> ReachablePages(const std::vector<BlogRec>& entries,
                                        const std::vector<CategoryRow>& categories,
                                        const BlogOptionsRec& o, const PagePlan& plan) {
  // Stays empty when no entry is of a listed kind; the index pages then carry no date.
  std::optional<DateTime> newest;
  // Ordered by period number, the order of the archive.
  std::map<std::pair<int, int32_t>, DateTime> periods;
  std::unordered_map<int32_t, DateTime> byCategory;
  const bool categoriesShown = o.ArchiveByCategory != 3;
  // The month counts in every mode, the week or day only in its own: in weekly mode one entry
  // dates a month page and a week page.
  auto addPeriods = [&](const BlogRec& e) {
    auto period = [&](PeriodKind kind, int32_t number) {
      // The kind is part of the key because months, weeks and days are numbered separately and
      // their numbers could meet.
      auto [it, isNew] = periods.emplace(std::make_pair(static_cast<int>(kind), number), e.BlogDateTime);
      if (!isNew && it->second < e.BlogDateTime) it->second = e.BlogDateTime;
    };
    period(PeriodKind::Month, MonthNumber(e.BlogDateTime));
    if (plan.mode() == ArchiveMode::Weekly) period(PeriodKind::Week, WeekNumber(e.BlogDateTime));
    if (plan.mode() == ArchiveMode::Daily) period(PeriodKind::Day, DayNumber(e.BlogDateTime));
  };
  const BlogRec* oldest = nullptr;
  for (const BlogRec& e : entries) {
    // Comes before the test of the kind, so that an entry that is not listed can still be the
    // oldest.
    if (!oldest || e.BlogDateTime < oldest->BlogDateTime) oldest = &e;
    if (!EntryKindOf(e.BlogPageType).listed) continue;
    Newer(newest, e.BlogDateTime);
    addPeriods(e);
  }
  // The oldest entry opens the archive whatever its type, and the next period's page
  // links back to that page.
  if (oldest) addPeriods(*oldest);
  if (categoriesShown) {
    for (const BlogRec& e : entries) {
      if (!OnCategoryPages(o.ArchiveByCategory, e.BlogPageType)) continue;
      // As the category lists take them: the first reference from 0, the others from 1.
      auto add = [&](int32_t key) {
        // An entry that names the same category twice does no harm: the second date equals the
        // first.
        auto [it, isNew] = byCategory.emplace(key, e.BlogDateTime);
        if (!isNew && it->second < e.BlogDateTime) it->second = e.BlogDateTime;
      };
      // Key 0 therefore counts as a category in the first reference, but means nothing in the
      // second and third.
      if (e.BlogCategory >= 0) add(e.BlogCategory);
      if (e.BlogCategory2 > 0) add(e.BlogCategory2);
      if (e.BlogCategory3 > 0) add(e.BlogCategory3);
    }
  }

  PageList list;
  list.add(plan.pageName(o.IndexPageName), newest);
  list.add(plan.pageName(o.RecentEntriesPageName), newest);
  list.add(plan.pageName(o.ArchiveIndexPageName), newest);
  list.add(plan.pageName(o.ArticleIndexPageName), newest);
  if (categoriesShown) {
    list.add(plan.pageName(o.CategoryIndexPageName), newest);
    for (const CategoryRow& c : categories) {
      auto it = byCategory.find(c.CategoryKey);
      // A category without entries is still listed, only without a date.
      list.add(plan.pageName(Trim(c.CategoryName)),
               it == byCategory.end() ? std::nullopt : std::optional<DateTime>(it->second));
    }
  }
  for (const auto& [period, date] : periods)
    list.add(plan.periodPage(static_cast<PeriodKind>(period.first), period.second), date);
  for (const BlogRec& e : entries)
    if (EntryKindOf(e.BlogPageType).ownPageInSitemap)
      list.add(plan.entryPage(e), e.BlogDateTime);
  return list.take();
}

std::vector<FeedFile> SitemapFiles(const std::vector<SitemapPage>& pages, const std::string& base,
                                   const Clock& clock, std::size_t perFile) {
  constexpr const char* kHead =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  // With 0 the loop over the parts would never move forward.
  if (perFile == 0) perFile = kSitemapAddressesPerFile;
  // Writes the pages from "from" up to but not including "to", and raises newest to the latest
  // date among them, which the index needs for that part.
  auto urlset = [&](std::size_t from, std::size_t to, std::optional<DateTime>& newest) {
    std::string text = kHead;
    for (std::size_t i = from; i < to; ++i) {
      const SitemapPage& p = pages[i];
      text += "<url><loc>" + EscapeXml(EncodeAddress(base + p.address)) + "</loc>";
      if (p.lastmod) {
        text += "<lastmod>" + Rfc3339Date(*p.lastmod, clock.utcOffsetMinutes(*p.lastmod)) +
                "</lastmod>";
        Newer(newest, *p.lastmod);
      }
      text += "</url>\n";
    }
    text += "</urlset>\n";
    return text;
  };

  std::vector<FeedFile> files;
  std::optional<DateTime> unused;
  // A list of exactly perFile pages still fits one file, and an empty list gives a urlset without
  // addresses. The date gathered here has no index to go into.
  if (pages.size() <= perFile) {
    files.push_back({PagePlan::sitemap(0), urlset(0, pages.size(), unused)});
    return files;
  }
  std::string index =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  // With 120000 pages and 50000 per file, parts 1, 2 and 3 hold 50000, 50000 and 20000 addresses.
  // Parts count from 1 because number 0 names the main file.
  for (std::size_t from = 0, part = 1; from < pages.size(); from += perFile, ++part) {
    std::optional<DateTime> newest;
    const std::string name = PagePlan::sitemap(part);
    files.push_back({name, urlset(from, std::min(pages.size(), from + perFile), newest)});
    index += "<sitemap><loc>" + EscapeXml(EncodeAddress(base + name)) + "</loc>";
    if (newest)
      index += "<lastmod>" + Rfc3339Date(*newest, clock.utcOffsetMinutes(*newest)) + "</lastmod>";
    index += "</sitemap>\n";
  }
  index += "</sitemapindex>\n";
  // The index is complete only after the last part, but goes first in the list, where the single
  // file would be.
  files.insert(files.begin(), FeedFile{PagePlan::sitemap(0), std::move(index)});
  return files;
}

std::string RobotsText(const std::string& base) {
  return "User-agent: *\nAllow: /\n\nSitemap: " + FeedUtf8(EncodeAddress(base + PagePlan::sitemap(0))) +
         "\n";
}

}  // namespace lark
