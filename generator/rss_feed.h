// The site's feeds: RSS 2.0 always, RSS 0.91 when the blog asks for it. Built during the
// run's last pass, newest entry first, and written through the page tracking so that
// they are published like pages. The feeds do not use the template package.
//
// Every value put into an element is escaped and made sound UTF-8 (generator/feed_text.h),
// every line ends with CR LF, and dates are RFC 822 with the UTC offset in force at that
// date, so that a summer entry read in winter keeps its hour and the feeds do not change
// with the seasons.
//
// The Atom 1.0 and JSON Feed 1.1 feeds, when the blog asks for them, are made of the same
// items within the same limit, and written after the RSS feeds.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/date_time.h"
#include "base/log.h"
#include "generator/atom_feed.h"
#include "generator/feed_item.h"
#include "generator/json_feed.h"
#include "generator/page_plan.h"
#include "store/blog_options_rec.h"
#include "store/blog_rec.h"

namespace lark {

class PageTracker;

// Escapes a value for an element: UTF-8 first, then & < > " ' as entities (EscapeXml).
std::string EscapeFeedText(std::string_view text, int* replaced = nullptr);
// "Mon, 5 May 2008 14:07:00 +0200".
std::string Rfc822Date(const DateTime& local, int utcOffsetMinutes);

class RssFeeds {
 public:
  // options are the run's (EffectiveOptions: the fallbacks and the item count's range
  // applied).
  // plan names the feeds and makes the channel's link; it outlives the feeds.
  RssFeeds(const BlogOptionsRec& options, const PagePlan& plan, Log& log, const Clock& clock);

  // The checks and the channel headers. newestEntryDate is the date of the first entry of
  // the pass, whatever its type; a blog without entries passes the zero date (DateTime{}),
  // and the time of the run is used instead.
  void StartFeeds(const DateTime& newestEntryDate);
  // True when AddFeedItem would add an item for an entry of this type, so the run can skip
  // rendering texts nobody reads.
  bool wantsItem(int32_t type) const;
  // Called for every entry of the pass, newest first; entries of other types are ignored
  // and do not count towards the limit.
  void AddFeedItem(const FeedItem& item);
  // Closes the feeds and returns them in the order they are written (RSS 0.91, when made,
  // then RSS 2.0, then Atom and JSON Feed when made). The feed texts are emptied.
  std::vector<FeedFile> BuildFeedFiles();
  // BuildFeedFiles, then each feed through tracker.WriteTrackedPage.
  void FinishFeeds(PageTracker& tracker);

  // The number put in place of "[%RANDOM%]" (0 to 999998); tests fix it.
  void setRandom(std::function<int()> random) { random_ = std::move(random); }

  const std::string& base() const { return base_; }
  const std::string& channelTitle() const { return channelTitle_; }
  const std::string& channelLink() const { return channelLink_; }
  int itemLimit() const { return limit_; }

 private:
  void line(std::string& feed, std::string_view text);
  void element(std::string& feed, std::string_view tag, std::string_view value);
  // A red line when the values just put in held characters a feed cannot carry.
  void reportReplaced(const std::string& what);

  const BlogOptionsRec& options_;
  const PagePlan& plan_;
  Log& log_;
  const Clock& clock_;
  std::function<int()> random_;
  std::string base_, channelTitle_, channelLink_;
  int limit_ = 10;
  int itemCount_ = 0;
  int replaced_ = 0;  // characters replaced since the last report
  std::string rss091_, rss20_;
  std::optional<AtomFeed> atom_;
  std::optional<JsonFeed> json_;
};

}  // namespace lark
