// The site's feeds: RSS 2.0 always, RSS 0.91 when the blog asks for it. Built during the
// run's last pass, newest entry first, and written through the page tracking so that
// they are published like pages. The feeds do not use the template package.
//
// Every value put into an element is escaped (and made UTF-8: bytes that are not UTF-8
// are taken as Windows-1252, the code page older blog files were typed in), every line
// ends with CR LF, and dates are RFC 822 with the local offset in force at the time of
// the run.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/date_time.h"
#include "base/log.h"
#include "store/blog_options_rec.h"
#include "store/blog_rec.h"

namespace lark {

class PageTracker;

// One entry as the feeds see it; the run fills it from its own rendering of the entry.
struct FeedItem {
  int32_t type = kBlogEntry;     // BlogPageType: only blog entries and articles take part
  std::string title;             // BlogTitle
  // The item's address relative to the site, without base: for an article prefix +
  // BlogPageName + extension; for a blog entry its entry address (prefix + period
  // number [+ "w"] + extension + "#e" + BlogKey).
  std::string address;
  DateTime date;                 // BlogDateTime
  std::string summary;           // plain-text summary of BlogText as stored (RSS 0.91)
  std::string formattedText;     // BlogText after line-break formatting (RSS 2.0, full entry)
  std::string formattedSummary;  // plain-text summary of formattedText (RSS 2.0, teaser only)
  std::string relatedUrl;        // BlogCoolURL
};

// A finished feed: its file name (prefix + option page name) and its text.
struct FeedFile {
  std::string name;
  std::string text;
};

// Escapes a value for an element: UTF-8 first, then & < > " ' as entities.
std::string EscapeFeedText(std::string_view text);
// "Mon, 5 May 2008 14:07:00 +0200".
std::string Rfc822Date(const DateTime& local, int utcOffsetMinutes);

class RssFeeds {
 public:
  // options are the run's (EffectiveOptions: the fallbacks and the item count's range
  // applied).
  RssFeeds(const BlogOptionsRec& options, std::string pageNamePrefix, std::string pageExtension,
           Log& log, const Clock& clock);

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
  // then RSS 2.0). The feed texts are emptied.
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

  const BlogOptionsRec& options_;
  std::string prefix_, extension_;
  Log& log_;
  const Clock& clock_;
  std::function<int()> random_;
  std::string base_, channelTitle_, channelLink_;
  int offsetMinutes_ = 0;
  int limit_ = 10;
  int itemCount_ = 0;
  std::string rss091_, rss20_;
};

}  // namespace lark
