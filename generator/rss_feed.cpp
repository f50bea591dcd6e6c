/*
 * Builds the text of the site's feeds in memory and hands the finished texts to the page tracker.
 * StartFeeds clears the state of an earlier run and writes the channel headers, AddFeedItem then
 * appends one entry at a time to each feed, and BuildFeedFiles closes the feeds, substitutes the
 * last markers and gives the texts away. Calls must come in that order, because the base address,
 * channel link and item limit that the items need are set by StartFeeds. Escaping adds to one
 * shared count of replaced characters, which is reported and zeroed after the channel and after
 * each item.
 */
#include "generator/rss_feed.h"

#include "generator/entry_kinds.h"

#include <cstdio>
#include <random>

#include "generator/feed_text.h"
#include "generator/page_tracking.h"
#include "base/text.h"

namespace lark {

namespace {

constexpr const char* kGenerator = "Larkpage ( https://larkpage.example/ )";
constexpr const char* kRss091Doctype =
    "<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
    "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\">";
constexpr const char* kMissingData = "*** Warning: RSS feed files will not validate - data missing";

// Copies the stretches between hits into a new string in one pass, so text that was put in is not
// searched again. The searched text must not be empty, or the position would never advance.
// Without a hit the text is left as it is and nothing is allocated.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0, hit;
  bool any = false;
  while ((hit = text.find(from, start)) != std::string::npos) {
    if (!any) out.reserve(text.size());
    any = true;
    out.append(text, start, hit - start);
    out.append(to);
    start = hit + from.size();
  }
  if (!any) return;
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

// The engine is seeded once, on the first call, and kept for later calls. Both bounds are
// inclusive.
int DefaultRandom() {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 999998)(engine);
}

}  // namespace

std::string EscapeFeedText(std::string_view text, int* replaced) {
  return EscapeXml(text, replaced);
}

// A weekday outside 1 to 7 is written as Mon and a month outside 1 to 12 as Jan, which keeps both
// table lookups in range.
std::string Rfc822Date(const DateTime& t, int utcOffsetMinutes) {
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int weekday = t.isoWeekday();
  int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
  char sign = utcOffsetMinutes < 0 ? '-' : '+';
  // The sign is taken off first, because dividing a negative offset would give negative hours and
  // minutes. For example, -210 gives '-', 210 / 60 = 3 and 210 % 60 = 30, written as "-0330".
  int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                kDays[(weekday >= 1 && weekday <= 7 ? weekday : 1) - 1], t.day, kMonths[month - 1],
                t.year, t.hour, t.minute, t.second, sign, offset / 60, offset % 60);
  return buf;
}

RssFeeds::RssFeeds(const BlogOptionsRec& options, const PagePlan& plan, Log& log,
                   const Clock& clock)
    : options_(options),
      plan_(plan),
      log_(log),
      clock_(clock),
      random_(DefaultRandom) {}

void RssFeeds::line(std::string& feed, std::string_view text) {
  feed.append(text);
  feed.append("\r\n");
}

// Only the value is escaped; the tag is written as given. Characters replaced during escaping add
// to replaced_, so a caller that has finished a group of elements should call reportReplaced.
void RssFeeds::element(std::string& feed, std::string_view tag, std::string_view value) {
  feed += '<';
  feed.append(tag);
  feed += '>';
  feed += EscapeFeedText(value, &replaced_);
  feed += "</";
  feed.append(tag);
  feed += ">\r\n";
}

void RssFeeds::StartFeeds(const DateTime& newestEntryDate) {
  rss091_.clear();
  rss20_.clear();
  itemCount_ = 0;

  const std::string url = Trim(options_.BlogUrl);
  base_ = SiteBase(url);
  channelTitle_ = options_.RssChannelTitle.empty() ? options_.BlogTitle : options_.RssChannelTitle;
  // The default link is made from base_, so base_ has to be set before this.
  channelLink_ = options_.RssChannelLink.empty()
                     ? base_ + plan_.pageName(options_.IndexPageName)
                     : options_.RssChannelLink;
  const DateTime now = clock_.now();
  const DateTime channelDate = newestEntryDate > DateTime{} ? newestEntryDate : now;
  limit_ = options_.RssItemEntries;  // brought into its range by ApplyOptionFallbacks

  // A bad address only gives red log lines; the feeds are still made with the values as they are.
  if (!LooksLikeHttpAddress(url)) {
    log_.red(kMissingData);
    log_.red("*** Please visit the OPTIONS page for BASIC OPTIONS and enter a valid BLOG URL. "
             "For example http://www.example.com/blog/");
  }
  if (!LooksLikeHttpAddress(channelLink_)) {
    log_.red(kMissingData);
    log_.red("*** Please visit the OPTIONS page for RSS OPTIONS and enter a valid RSS CHANNEL "
             "LINK. For example http://www.example.com/blog/index.html");
  }

  const int channelOffset = clock_.utcOffsetMinutes(channelDate);
  const std::string date = Rfc822Date(channelDate, channelOffset);
  // Both RSS versions get the same channel elements, so they are written by one function. The
  // values are escaped once per feed, and replaced characters are therefore counted twice.
  auto channel = [&](std::string& feed) {
    line(feed, "<channel>");
    element(feed, "title", channelTitle_);
    element(feed, "link", channelLink_);
    element(feed, "description", options_.RssDescription);
    element(feed, "language", "en-us");
    element(feed, "pubDate", date);
    element(feed, "lastBuildDate", date);
  };
  // RSS 0.91 is built whatever the options say; BuildFeedFiles decides whether it becomes a file.
  line(rss091_, "<?xml version=\"1.0\" ?>");
  line(rss091_, kRss091Doctype);
  line(rss091_, "<rss version=\"0.91\">");
  channel(rss091_);
  line(rss20_, "<?xml version=\"1.0\" ?>");
  line(rss20_, "<rss version=\"2.0\">");
  channel(rss20_);
  element(rss20_, "generator", kGenerator);

  FeedChannel newer;
  newer.title = channelTitle_;
  newer.homeLink = channelLink_;
  newer.description = options_.RssDescription;
  newer.base = base_;
  newer.date = channelDate;
  newer.utcOffsetMinutes = channelOffset;
  newer.fullText = options_.RssItemText == 0;
  newer.coolLinkCaption = options_.CoolLinkCaption;
  // Dropping the feeds of an earlier run first means that an option now switched off leaves the
  // optional empty, and the later steps skip that feed.
  atom_.reset();
  json_.reset();
  if (options_.AtomFeed == 1) {
    newer.selfLink = base_ + plan_.atomFeed();
    atom_.emplace().start(newer, &replaced_);
  }
  if (options_.JsonFeed == 1) {
    // The two newer feeds share one channel description and differ only in selfLink, so it is set
    // again before each start.
    newer.selfLink = base_ + plan_.jsonFeed();
    json_.emplace().start(newer, &replaced_);
  }
  reportReplaced("the channel's title or description (RSS Options)");
}

void RssFeeds::reportReplaced(const std::string& what) {
  // Only zero or not zero matters here, since a title escaped for several feeds is counted several
  // times.
  if (replaced_ == 0) return;
  // The title as the log may show it: the characters in question are in it too.
  log_.red("*** Warning: " + FeedUtf8(what) +
           " holds characters that feeds cannot carry (control characters, U+FFFE, U+FFFF); "
           "the feeds show U+FFFD in their place ***");
  // Without this reset the next item would be blamed for characters found in this one.
  replaced_ = 0;
}

bool RssFeeds::wantsItem(int32_t type) const {
  return EntryKindOf(type).listed && itemCount_ < limit_;
}

void RssFeeds::AddFeedItem(const FeedItem& item) {
  if (!EntryKindOf(item.type).listed) return;
  // The count rises before the test, so with a limit of 10 the tenth listed entry gives 10 > 10,
  // which is false, and is added, while the eleventh is dropped. Unlisted types have returned
  // already and use up no place.
  if (++itemCount_ > limit_) return;
  const std::string link = base_ + item.address;

  line(rss091_, "<item>");
  element(rss091_, "title", item.title);
  element(rss091_, "link", link);
  element(rss091_, "description", item.summary);
  line(rss091_, "</item>");

  line(rss20_, "<item>");
  element(rss20_, "title", item.title);
  element(rss20_, "link", link);
  // The link doubles as the item's identifier, so a changed page address makes the entry look new
  // to feed readers.
  element(rss20_, "guid", link);
  // Taken for the entry's own date and not for the present, and passed on to the Atom and JSON
  // feeds as well.
  const int offset = clock_.utcOffsetMinutes(item.date);
  element(rss20_, "pubDate", Rfc822Date(item.date, offset));
  if (options_.RssItemText != 0) {
    element(rss20_, "description", item.formattedSummary);
  } else {
    // The entry's HTML travels escaped, with a base so that its relative links resolve.
    std::string related;
    if (!item.relatedUrl.empty())
      related = " <A HREF=\"" + item.relatedUrl + "\" target=\"_blank\">" +
                options_.CoolLinkCaption + "</A>";
    // Written by hand instead of through element, because the value is joined from three parts
    // that are each escaped. A missing related link leaves the last part empty.
    rss20_ += "<description>";
    rss20_ += EscapeFeedText("<BASE HREF=\"" + base_ + "\">", &replaced_);
    rss20_ += EscapeFeedText(item.formattedText, &replaced_);
    rss20_ += EscapeFeedText(related, &replaced_);
    rss20_ += "</description>\r\n";
  }
  line(rss20_, "</item>");
  if (atom_) atom_->add(item, offset, &replaced_);
  if (json_) json_->add(item, offset, &replaced_);
  // Comes after all the feeds have taken the item, so an entry gives at most one warning however
  // many feeds it went into.
  reportReplaced("entry " + std::to_string(item.key) + " \"" + item.title + "\"");
}

std::vector<FeedFile> RssFeeds::BuildFeedFiles() {
  auto finish = [&](std::string& feed) {
    line(feed, "</channel>");
    line(feed, "</rss>");
    // One number is drawn per feed and used for each marker in it. This must come before the two
    // replacements below: "**[**%RANDOM**%**]" does not match here, is then turned into
    // "[%RANDOM%]", and so stays in the feed as readable text.
    ReplaceAll(feed, "[%RANDOM%]", std::to_string(random_()));
    ReplaceAll(feed, "**[**%", "[%");
    ReplaceAll(feed, "**%**]", "%]");
  };
  std::vector<FeedFile> files;
  // The value 1 switches this feed off, whereas for Atom and JSON Feed the value 1 switches them
  // on.
  if (options_.Rss091Feed != 1) {
    finish(rss091_);
    files.push_back({plan_.feedName(options_.Rss091PageName), std::move(rss091_)});
  }
  finish(rss20_);
  files.push_back({plan_.feedName(options_.Rss20PageName), std::move(rss20_)});
  // The newer feeds get the same last substitutions as the RSS ones, with numbers of
  // their own.
  auto finishNewer = [&](std::string text, std::string name) {
    ReplaceAll(text, "[%RANDOM%]", std::to_string(random_()));
    ReplaceAll(text, "**[**%", "[%");
    ReplaceAll(text, "**%**]", "%]");
    files.push_back({std::move(name), std::move(text)});
  };
  if (atom_) finishNewer(atom_->finish(), plan_.atomFeed());
  if (json_) finishNewer(json_->finish(), plan_.jsonFeed());
  atom_.reset();
  json_.reset();
  // The strings were moved from, or in the case of an unwanted RSS 0.91 feed never used, so
  // clearing puts both in a known empty state. StartFeeds has to run again before another build.
  rss091_.clear();
  rss20_.clear();
  return files;
}

void RssFeeds::FinishFeeds(PageTracker& tracker) {
  for (const FeedFile& feed : BuildFeedFiles()) tracker.WriteTrackedPage(feed.name, feed.text);
}

}  // namespace lark
