#include "generator/rss_feed.h"

#include <cstdio>
#include <random>

#include "generator/page_tracking.h"
#include "base/text.h"

namespace lark {

namespace {

constexpr const char* kGenerator = "Larkpage ( https://larkpage.example/ )";
constexpr const char* kRss091Doctype =
    "<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
    "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\">";
constexpr const char* kMissingData = "*** Warning: RSS feed files will not validate - data missing";

// Windows-1252 for 0x80..0x9F; the five holes of that code page map to the C1 controls
// of the same value, as the system's own conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}


// A feed reader follows https links as readily as http ones; a site served only over
// https is as valid a channel as any.
bool LooksLikeHttpAddress(const std::string& s) {
  const std::string head = AsciiLower(s.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://");
}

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

int DefaultRandom() {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 999998)(engine);
}

}  // namespace

std::string EscapeFeedText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8SequenceLength(text, i);
    if (n > 1) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i++]);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0xA0) AppendUtf8(out, kCp1252High[c - 0x80]);
        else AppendUtf8(out, c);
    }
  }
  return out;
}

std::string Rfc822Date(const DateTime& t, int utcOffsetMinutes) {
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int weekday = t.isoWeekday();
  int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
  char sign = utcOffsetMinutes < 0 ? '-' : '+';
  int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                kDays[(weekday >= 1 && weekday <= 7 ? weekday : 1) - 1], t.day, kMonths[month - 1],
                t.year, t.hour, t.minute, t.second, sign, offset / 60, offset % 60);
  return buf;
}

RssFeeds::RssFeeds(const BlogOptionsRec& options, std::string pageNamePrefix,
                   std::string pageExtension, Log& log, const Clock& clock)
    : options_(options),
      prefix_(std::move(pageNamePrefix)),
      extension_(std::move(pageExtension)),
      log_(log),
      clock_(clock),
      random_(DefaultRandom) {}

void RssFeeds::line(std::string& feed, std::string_view text) {
  feed.append(text);
  feed.append("\r\n");
}

void RssFeeds::element(std::string& feed, std::string_view tag, std::string_view value) {
  feed += '<';
  feed.append(tag);
  feed += '>';
  feed += EscapeFeedText(value);
  feed += "</";
  feed.append(tag);
  feed += ">\r\n";
}

void RssFeeds::StartFeeds(const DateTime& newestEntryDate) {
  rss091_.clear();
  rss20_.clear();
  itemCount_ = 0;

  const std::string url = Trim(options_.BlogUrl);
  base_ = url;
  if (base_.size() > 1 && base_.back() != '/') base_ += '/';
  channelTitle_ = options_.RssChannelTitle.empty() ? options_.BlogTitle : options_.RssChannelTitle;
  channelLink_ = options_.RssChannelLink.empty()
                     ? base_ + prefix_ + options_.IndexPageName + extension_
                     : options_.RssChannelLink;
  const DateTime now = clock_.now();
  const DateTime channelDate = newestEntryDate > DateTime{} ? newestEntryDate : now;
  offsetMinutes_ = clock_.utcOffsetMinutes(now);
  limit_ = options_.RssItemEntries;  // brought into its range by ApplyOptionFallbacks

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

  const std::string date = Rfc822Date(channelDate, offsetMinutes_);
  auto channel = [&](std::string& feed) {
    line(feed, "<channel>");
    element(feed, "title", channelTitle_);
    element(feed, "link", channelLink_);
    element(feed, "description", options_.RssDescription);
    element(feed, "language", "en-us");
    element(feed, "pubDate", date);
    element(feed, "lastBuildDate", date);
  };
  line(rss091_, "<?xml version=\"1.0\" ?>");
  line(rss091_, kRss091Doctype);
  line(rss091_, "<rss version=\"0.91\">");
  channel(rss091_);
  line(rss20_, "<?xml version=\"1.0\" ?>");
  line(rss20_, "<rss version=\"2.0\">");
  channel(rss20_);
  element(rss20_, "generator", kGenerator);
}

bool RssFeeds::wantsItem(int32_t type) const {
  return (type == kBlogEntry || type == kArticlePage) && itemCount_ < limit_;
}

void RssFeeds::AddFeedItem(const FeedItem& item) {
  if (item.type != kBlogEntry && item.type != kArticlePage) return;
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
  element(rss20_, "guid", link);
  element(rss20_, "pubDate", Rfc822Date(item.date, offsetMinutes_));
  if (options_.RssItemText != 0) {
    element(rss20_, "description", item.formattedSummary);
  } else {
    // The entry's HTML travels escaped, with a base so that its relative links resolve.
    std::string related;
    if (!item.relatedUrl.empty())
      related = " <A HREF=\"" + item.relatedUrl + "\" target=\"_blank\">" +
                options_.CoolLinkCaption + "</A>";
    rss20_ += "<description>";
    rss20_ += EscapeFeedText("<BASE HREF=\"" + base_ + "\">");
    rss20_ += EscapeFeedText(item.formattedText);
    rss20_ += EscapeFeedText(related);
    rss20_ += "</description>\r\n";
  }
  line(rss20_, "</item>");
}

std::vector<FeedFile> RssFeeds::BuildFeedFiles() {
  auto finish = [&](std::string& feed) {
    line(feed, "</channel>");
    line(feed, "</rss>");
    ReplaceAll(feed, "[%RANDOM%]", std::to_string(random_()));
    ReplaceAll(feed, "**[**%", "[%");
    ReplaceAll(feed, "**%**]", "%]");
  };
  std::vector<FeedFile> files;
  if (options_.Rss091Feed != 1) {
    finish(rss091_);
    files.push_back({prefix_ + options_.Rss091PageName, std::move(rss091_)});
  }
  finish(rss20_);
  files.push_back({prefix_ + options_.Rss20PageName, std::move(rss20_)});
  rss091_.clear();
  rss20_.clear();
  return files;
}

void RssFeeds::FinishFeeds(PageTracker& tracker) {
  for (const FeedFile& feed : BuildFeedFiles()) tracker.WriteTrackedPage(feed.name, feed.text);
}

}  // namespace lark
