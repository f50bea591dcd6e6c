/*
 * Builds the feed as one string: start writes the channel's members and leaves the items array
 * open, add appends one object per call, and finish closes the array and hands the text over. The
 * channel that start keeps gives add its link base and text mode, so start comes first.
 */
#include "generator/json_feed.h"

#include "generator/feed_text.h"

namespace lark {

void JsonFeed::member(const char* name, const std::string& value, int* replaced, bool last) {
  text_ += "  \"";
  text_ += name;
  text_ += "\": \"";
  text_ += EscapeJson(value, replaced);
  // JSON allows no comma after an object's final member.
  text_ += last ? "\"\n" : "\",\n";
}

void JsonFeed::start(const FeedChannel& channel, int* replaced) {
  channel_ = channel;
  items_ = 0;
  text_.clear();
  text_ += "{\n";
  member("version", "https://jsonfeed.org/version/1.1", replaced);
  member("title", channel.title, replaced);
  member("home_page_url", EncodeAddress(channel.homeLink), replaced);
  member("feed_url", EncodeAddress(channel.selfLink), replaced);
  if (!channel.description.empty()) member("description", channel.description, replaced);
  text_ += "  \"language\": \"en-us\",\n";
  text_ += "  \"authors\": [{\"name\": \"" + EscapeJson(channel.title, replaced) + "\"}],\n";
  text_ += "  \"items\": [";
}

void JsonFeed::add(const FeedItem& item, int itemOffsetMinutes, int* replaced) {
  const std::string link = EncodeAddress(channel_.base + item.address);
  // The test sees the count before the increment: 0 for the first item gives no comma, 1 for the
  // second puts one before it.
  text_ += items_++ ? ",\n    {\n" : "\n    {\n";
  auto field = [&](const char* name, const std::string& value, bool last = false) {
    text_ += "      \"";
    text_ += name;
    text_ += "\": \"";
    text_ += EscapeJson(value, replaced);
    text_ += last ? "\"\n" : "\",\n";
  };
  field("id", link);
  field("url", link);
  field("title", item.title);
  field("date_published", Rfc3339Date(item.date, itemOffsetMinutes));
  if (channel_.fullText) {
    field("summary", item.formattedSummary);
    field("content_html", ItemHtml(item, channel_.coolLinkCaption), true);
  } else {
    field("content_text", item.formattedSummary, true);
  }
  text_ += "    }";
}

std::string JsonFeed::finish() {
  // Without items the bracket closes on the same line, as an empty array.
  text_ += items_ ? "\n  ]\n}\n" : "]\n}\n";
  std::string text = std::move(text_);
  // A moved-from string has an unspecified value, hence the explicit clear.
  text_.clear();
  return text;
}

}  // namespace lark
