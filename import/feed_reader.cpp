/*
 * Turns a saved RSS 2.0 or Atom file into blog entries and hands them to the sink one at a time.
 * ReadFeed decides by the root element which format it has, then steps through the XML and reads
 * each item at the expected depth as a small tree. FromRssItem or FromAtomEntry maps that tree to
 * an ImportedEntry and adds a note for what cannot be carried over. The sourceId they build lets a
 * later import recognize the same entry.
 */
#include "import/feed_reader.h"

#include "base/errors.h"
#include "base/text.h"
#include "import/source_dates.h"
#include "import/xml_tree.h"
#include "store/blog_rec.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

std::vector<XmlNamespace> FeedNamespaces() {
  return {{"http://www.w3.org/2005/Atom", "atom"},
          {"http://purl.org/rss/1.0/modules/content/", "content"},
          {"http://purl.org/dc/elements/1.1/", "dc"}};
}

// Falls back on the date for an untitled entry, so title and dateTime must be set before the call.
std::string Label(const ImportedEntry& e) {
  return e.title.empty() ? "an entry dated " + e.dateTime.toStorage() : "\"" + e.title + "\"";
}

ImportedEntry FromRssItem(const XmlElement& item, ImportNotes& notes) {
  ImportedEntry e;
  e.title = Trim(item.childText("title"));
  const std::string description = item.childText("description");
  const std::string full = item.childText("content:encoded");
  e.text = full.empty() ? description : full;
  // The description becomes the teaser only beside a full text; alone it is already the entry's
  // text.
  if (!full.empty()) e.teaser = description;
  std::optional<DateTime> date = ParseRfc822Date(item.childText("pubDate"));
  if (!date) date = ParseIsoDate(item.childText("dc:date"));
  if (date)
    e.dateTime = *date;
  else
    notes.add("the date of \"" + e.title + "\" (none that can be read; the entry is dated 1899-12-30)");
  for (const XmlElement& c : item.children)
    if (c.name == "category" && !Trim(c.text).empty()) e.categories.push_back({Trim(c.text), {}});
  // The first of guid, link and title with date that is not empty identifies the item; another
  // order would give known items a new sourceId and import them again.
  std::string id = Trim(item.childText("guid"));
  if (id.empty()) id = Trim(item.childText("link"));
  if (id.empty()) id = e.title + " " + e.dateTime.toStorage();
  e.sourceId = "feed " + id;
  e.pageType = kBlogEntry;
  if (item.child("enclosure"))
    notes.add("the enclosure of " + Label(e) + " (" + item.child("enclosure")->attribute("url") + ")");
  return e;
}

ImportedEntry FromAtomEntry(const XmlElement& entry, ImportNotes& notes) {
  ImportedEntry e;
  e.title = Trim(entry.childText("atom:title"));
  const XmlElement* content = entry.child("atom:content");
  const std::string summary = entry.childText("atom:summary");
  // The element's presence decides, even when it is empty: with it the summary is the teaser,
  // without it the summary is the text.
  if (content) {
    e.text = content->text;
    e.teaser = summary;
    if (content->attribute("type") == "xhtml")
      notes.add("the markup of " + std::string("\"") + e.title +
                "\" (XHTML content is brought in as its text alone)");
    if (!content->attribute("src").empty())
      notes.add("the content of \"" + e.title + "\" (kept elsewhere: " + content->attribute("src") + ")");
  } else {
    e.text = summary;
  }
  std::optional<DateTime> date = ParseIsoDate(entry.childText("atom:published"));
  if (!date) date = ParseIsoDate(entry.childText("atom:updated"));
  if (date)
    e.dateTime = *date;
  else
    notes.add("the date of \"" + e.title + "\" (none that can be read; the entry is dated 1899-12-30)");
  for (const XmlElement& c : entry.children)
    if (c.name == "atom:category") {
      const std::string label = Trim(c.attribute("label"));
      const std::string term = Trim(c.attribute("term"));
      // A category with label "Road Trips" and term "road" gets that title and slug; with the term
      // alone, "road" serves as both.
      if (!label.empty() || !term.empty()) e.categories.push_back({label.empty() ? term : label, term});
    }
  std::string id = Trim(entry.childText("atom:id"));
  // Without an id the link stands in; a link with no rel counts as "alternate", and the last that
  // matches is kept.
  if (id.empty())
    for (const XmlElement& c : entry.children)
      if (c.name == "atom:link" && (c.attribute("rel").empty() || c.attribute("rel") == "alternate"))
        id = c.attribute("href");
  if (id.empty()) id = e.title + " " + e.dateTime.toStorage();
  e.sourceId = "feed " + id;
  e.pageType = kBlogEntry;
  return e;
}

}  // namespace

void ReadFeed(const fs::path& file, ImportSink& sink, ImportNotes& notes) {
  XmlStream xml(file, FeedNamespaces());
  if (!xml.nextElement())
    throw LarkError("\"" + file.string() + "\" holds no XML element");
  const std::string root = xml.name();
  const bool atom = root == "atom:feed";
  if (!atom && root != "rss")
    throw LarkError("\"" + file.string() + "\" is neither an RSS 2.0 nor an Atom feed (its root is <" +
                    root + ">)");
  // RSS items sit in the channel, Atom entries in the feed itself.
  const int itemDepth = atom ? 1 : 2;
  const std::string itemName = atom ? "atom:entry" : "item";
  while (xml.nextElement()) {
    // The depth keeps out elements of the same name nested elsewhere.
    if (xml.depth() != itemDepth || xml.name() != itemName) continue;
    const XmlElement item = xml.readElement();
    sink.entry(atom ? FromAtomEntry(item, notes) : FromRssItem(item, notes));
  }
}

}  // namespace lark
