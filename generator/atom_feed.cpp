#include "generator/atom_feed.h"

#include "generator/feed_text.h"

namespace lark {

void AtomFeed::element(const char* tag, const std::string& value, int* replaced) {
  text_ += '<';
  text_ += tag;
  text_ += '>';
  text_ += EscapeXml(value, replaced);
  text_ += "</";
  text_ += tag;
  text_ += ">\r\n";
}

void AtomFeed::start(const FeedChannel& channel, int* replaced) {
  channel_ = channel;
  text_.clear();
  text_ += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
  text_ += "<feed xmlns=\"http://www.w3.org/2005/Atom\">\r\n";
  element("title", channel.title, replaced);
  if (!channel.description.empty()) element("subtitle", channel.description, replaced);
  text_ += "<link rel=\"alternate\" type=\"text/html\" href=\"" +
           EscapeXml(EncodeAddress(channel.homeLink), replaced) + "\"/>\r\n";
  text_ += "<link rel=\"self\" type=\"application/atom+xml\" href=\"" +
           EscapeXml(EncodeAddress(channel.selfLink), replaced) + "\"/>\r\n";
  // The feed's identity is the address of the site it belongs to, which stays when the
  // feed is moved or renamed.
  element("id", EncodeAddress(channel.homeLink), replaced);
  element("updated", Rfc3339Date(channel.date, channel.utcOffsetMinutes), replaced);
  // Atom wants an author for every entry; the blog is one person's, named by its title.
  text_ += "<author>\r\n";
  element("name", channel.title, replaced);
  text_ += "</author>\r\n";
  text_ += "<generator uri=\"https://larkpage.example/\">Larkpage</generator>\r\n";
}

void AtomFeed::add(const FeedItem& item, int itemOffsetMinutes, int* replaced) {
  const std::string link = EncodeAddress(channel_.base + item.address);
  const std::string date = Rfc3339Date(item.date, itemOffsetMinutes);
  text_ += "<entry>\r\n";
  element("title", item.title, replaced);
  text_ += "<link rel=\"alternate\" type=\"text/html\" href=\"" + EscapeXml(link, replaced) +
           "\"/>\r\n";
  element("id", link, replaced);
  element("published", date, replaced);
  element("updated", date, replaced);
  if (channel_.fullText) {
    // xml:base lets the entry's relative links and pictures resolve against the site.
    text_ += "<content type=\"html\" xml:base=\"" + EscapeXml(EncodeAddress(channel_.base)) +
             "\">" + EscapeXml(ItemHtml(item, channel_.coolLinkCaption), replaced) +
             "</content>\r\n";
  } else {
    element("summary", item.formattedSummary, replaced);
  }
  text_ += "</entry>\r\n";
}

std::string AtomFeed::finish() {
  text_ += "</feed>\r\n";
  std::string text = std::move(text_);
  text_.clear();
  return text;
}

}  // namespace lark
