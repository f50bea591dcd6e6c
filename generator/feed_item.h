// What every feed of a run is made of: the channel and its items, the same for RSS, Atom
// and JSON Feed, so that they carry the same entries within the same limit.
#pragma once
#include <cstdint>
#include <string>

#include "base/date_time.h"
#include "store/blog_rec.h"

namespace lark {

// One entry as the feeds see it; the run fills it from its own rendering of the entry.
struct FeedItem {
  int32_t type = kBlogEntry;     // BlogPageType: only blog entries and articles take part
  int32_t key = 0;               // BlogKey: names the entry in the log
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

// The channel as the newer formats (Atom, JSON Feed) describe it.
struct FeedChannel {
  std::string title;
  std::string homeLink;     // the channel link
  std::string description;  // option "RSS Description"
  std::string base;         // "Blog Url" with its "/"
  std::string selfLink;     // base + the feed's own file name
  DateTime date;            // the newest entry's, or the time of the run
  int utcOffsetMinutes = 0; // in force at that date
  bool fullText = true;     // option "RSS Item Text" 0
  std::string coolLinkCaption;
};

// The entry's HTML as a full-text item carries it: the formatted text, then the related
// link, as the RSS 2.0 feed has always shown it.
inline std::string ItemHtml(const FeedItem& item, const std::string& coolLinkCaption) {
  if (item.relatedUrl.empty()) return item.formattedText;
  return item.formattedText + " <A HREF=\"" + item.relatedUrl + "\" target=\"_blank\">" +
         coolLinkCaption + "</A>";
}

// A finished feed: its file name (prefix + page name) and its text.
struct FeedFile {
  std::string name;
  std::string text;
};

}  // namespace lark
