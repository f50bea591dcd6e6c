// The files search engines read: sitemap.xml (the sitemaps.org protocol) listing every
// page a reader can reach, with the date of the newest entry it shows, and robots.txt
// naming it. Past 50,000 addresses, the protocol's bound for one file, the addresses go
// into sitemap-1.xml, sitemap-2.xml, ... and sitemap.xml is their index.
//
// Reachable pages: the home page, the recent entries page, the archive and article
// indexes, the category index and category pages (unless categories are ignored), the
// archive pages of the periods that list an entry and of the oldest entry's periods
// (which open the archive and are linked from the next period's page), article and
// static pages. Hidden
// pages are meant to be found by no one, redirect pages only send the reader on, and a
// free-format page is any file at all: none of them is listed.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/date_time.h"
#include "generator/feed_item.h"
#include "generator/page_plan.h"
#include "store/blog_options_rec.h"
#include "store/blog_rec.h"
#include "store/category_rows.h"

namespace lark {

struct SitemapPage {
  std::string address;              // relative to the site, as the pages link to it
  std::optional<DateTime> lastmod;  // none for a list of no entries
};

// The reachable pages of a blog, home page first, each once. entries are in any order;
// options are the run's (fallbacks applied).
std::vector<SitemapPage> ReachablePages(const std::vector<BlogRec>& entries,
                                        const std::vector<CategoryRow>& categories,
                                        const BlogOptionsRec& options, const PagePlan& plan);

constexpr std::size_t kSitemapAddressesPerFile = 50000;

// sitemap.xml, or the index and its parts. base is the blog's address with its "/";
// each date carries the UTC offset the clock gives for it.
std::vector<FeedFile> SitemapFiles(const std::vector<SitemapPage>& pages, const std::string& base,
                                   const Clock& clock,
                                   std::size_t perFile = kSitemapAddressesPerFile);

// Lets every crawler in and names the sitemap.
std::string RobotsText(const std::string& base);

}  // namespace lark
