/*
 * Reads a WordPress export in two passes over the same file, holding one item at a time besides a
 * small index of pages. The first pass collects the pages' slugs and parents and sends the
 * attachments found on disk to the sink; the second builds the entries, with page names drawn from
 * that index. All media therefore reach the sink before the first entry. Skipped posts and pages
 * become notes one by one, menu items and unknown kinds become counts.
 */
#include "import/wxr_reader.h"

#include <map>
#include <set>

#include "base/errors.h"
#include "import/source_dates.h"
#include "import/source_names.h"
#include "import/xml_tree.h"
#include "store/blog_rec.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

std::vector<XmlNamespace> WxrNamespaces() {
  // The excerpt namespace begins like the export's own, so it comes first.
  return {{"http://wordpress.org/export/1.0/excerpt/", "excerpt"},
          {"http://wordpress.org/export/1.1/excerpt/", "excerpt"},
          {"http://wordpress.org/export/1.2/excerpt/", "excerpt"},
          {"http://wordpress.org/export/", "wp"},
          {"http://purl.org/rss/1.0/modules/content/", "content"},
          {"http://purl.org/dc/elements/1.1/", "dc"},
          {"http://wellformedweb.org/CommentAPI/", "wfw"}};
}

struct PageRef {
  std::string slug;
  std::string parent;  // post id, "0" at the top
};

// What the first pass learns: the pages' places in their tree.
struct WxrIndex {
  // Holds pages of any status, so a child's name still carries the slug of a parent that is itself
  // left out.
  std::map<std::string, PageRef> pages;  // by post id
};

// For notes; the entry keeps its title as it is, even when empty.
std::string Title(const XmlElement& item) {
  const std::string t = item.childText("title");
  return t.empty() ? "(untitled, id " + item.childText("wp:post_id") + ")" : t;
}

// Walks the items of the channel; checks first that this is a WordPress export.
template <typename Visit>
void ForEachItem(const fs::path& file, Visit visit) {
  // A new stream for each call, so that the second pass starts again at the top.
  XmlStream xml(file, WxrNamespaces());
  if (!xml.nextElement() || xml.name() != "rss")
    throw LarkError("\"" + file.string() + "\" is not a WordPress export file (no <rss> element)");
  bool sawVersion = false;
  while (xml.nextElement()) {
    const std::string name = xml.name();
    if (xml.depth() == 2 && name == "wp:wxr_version") {
      sawVersion = true;
      xml.readElement();
    } else if (xml.depth() == 2 && name == "item") {
      // Checked before the visit, so an ordinary RSS feed is refused before any of its items is
      // handed on.
      if (!sawVersion)
        throw LarkError("\"" + file.string() +
                        "\" is not a WordPress export file (no <wp:wxr_version> before the first item)");
      visit(xml.readElement());
    }
  }
  // Catches a file without items, which must still name its version.
  if (!sawVersion)
    throw LarkError("\"" + file.string() + "\" is not a WordPress export file (no <wp:wxr_version>)");
}

std::string PageName(const WxrIndex& index, const std::string& id) {
  std::string name;
  std::set<std::string> seen;  // a loop in the parents ends the walk
  // Walks from the page up to the top, putting each parent in front: "team" under "about" becomes
  // "about-team". An unknown parent ends the walk with what has been gathered; an empty slug is
  // skipped.
  for (std::string at = id; !at.empty() && at != "0" && seen.insert(at).second;) {
    auto found = index.pages.find(at);
    if (found == index.pages.end()) break;
    const std::string part = PageNameFrom(found->second.slug);
    if (!part.empty()) name = name.empty() ? part : part + "-" + name;
    at = found->second.parent;
  }
  return name;
}

DateTime ItemDate(const XmlElement& item) {
  // WordPress writes a missing date as all zeros, hence the year tests. The local date is
  // preferred, then the UTC one, then the feed's pubDate.
  if (auto local = DateTime::fromStorage(item.childText("wp:post_date")); local && local->year > 0)
    return *local;
  if (auto gmt = DateTime::fromStorage(item.childText("wp:post_date_gmt")); gmt && gmt->year > 0)
    return UtcToLocal(*gmt);
  if (auto pub = ParseRfc822Date(item.childText("pubDate"))) return *pub;
  return DateTime{};
}

void NoteLeftOverParts(const XmlElement& item, ImportNotes& notes) {
  int comments = 0;
  std::vector<std::string> fields;
  for (const XmlElement& c : item.children) {
    if (c.name == "wp:comment") ++comments;
    if (c.name == "wp:postmeta") {
      const std::string key = c.childText("wp:meta_key");
      // Keys beginning with "_" are WordPress's own bookkeeping, not the writer's.
      if (!key.empty() && key[0] != '_') fields.push_back(key);
    }
  }
  if (comments)
    notes.add(std::to_string(comments) + (comments == 1 ? " comment" : " comments") + " on \"" +
              Title(item) + "\" (comments are not kept in a blog)");
  for (const std::string& key : fields)
    notes.add("custom field \"" + key + "\" of \"" + Title(item) + "\"");
}

}  // namespace

void ReadWxr(const fs::path& file, const WxrOptions& options, ImportSink& sink, ImportNotes& notes) {
  WxrIndex index;
  // First the tree of pages and the media, so that both are known to every entry.
  ForEachItem(file, [&](const XmlElement& item) {
    const std::string type = item.childText("wp:post_type");
    if (type == "page")
      index.pages[item.childText("wp:post_id")] = {item.childText("wp:post_name"),
                                                   item.childText("wp:post_parent")};
    if (type != "attachment") return;
    const std::string address = item.childText("wp:attachment_url");
    if (address.empty()) return;
    if (options.mediaFolder.empty()) {
      notes.add("media " + address + " (no local copy of the uploads folder was named)");
      return;
    }
    std::error_code ec;
    const auto local = LocalCopyOf(address, options.mediaFolder);
    // With an error code, is_regular_file answers false for a missing file instead of throwing.
    if (!local || !fs::is_regular_file(*local, ec)) {
      notes.add("media " + address + " (not found in " + options.mediaFolder.string() + ")");
      return;
    }
    sink.media({address, *local});
  });
  // Counted and reported once at the end, as an export can hold many of these.
  int menuItems = 0;
  std::map<std::string, int> otherKinds;
  ForEachItem(file, [&](const XmlElement& item) {
    const std::string type = item.childText("wp:post_type");
    if (type == "attachment") return;
    if (type == "nav_menu_item") {
      ++menuItems;
      return;
    }
    if (type != "post" && type != "page") {
      ++otherKinds[type.empty() ? "(none)" : type];
      return;
    }
    const std::string status = item.childText("wp:status");
    // These stay out even when drafts are wanted.
    if (status == "trash" || status == "inherit" || status == "auto-draft") {
      notes.add("\"" + Title(item) + "\" (" + status + ")");
      return;
    }
    // Anything but "publish" counts as a draft here, such as "private", "pending" or a missing
    // status.
    if (status != "publish" && !options.includeDrafts) {
      notes.add("\"" + Title(item) + "\" (" + (status.empty() ? "no status" : status) +
                "; import drafts to bring it in)");
      return;
    }
    ImportedEntry e;
    const std::string id = item.childText("wp:post_id");
    const std::string guid = item.childText("guid");
    // Later imports recognise the entry by this text, so changing its form would bring old entries
    // in twice. The guid is preferred because post ids repeat from one site to the next.
    e.sourceId = "wordpress " + (guid.empty() ? id : guid);
    e.title = item.childText("title");
    e.text = item.childText("content:encoded");
    e.teaser = item.childText("excerpt:encoded");
    e.dateTime = ItemDate(item);
    if (type == "page") {
      e.pageType = kStaticPage;
      e.pageName = PageName(index, id);
      // A page must end up with a name: from the slugs, else the title, else "page-7" for id 7. A
      // post's name may stay empty.
      if (e.pageName.empty()) e.pageName = PageNameFrom(e.title);
      if (e.pageName.empty()) e.pageName = "page-" + id;
    } else {
      e.pageType = kBlogEntry;
      e.pageName = PageNameFrom(item.childText("wp:post_name"));
    }
    // WordPress writes tags as category elements too, so both arrive here in the order of the
    // file.
    for (const XmlElement& c : item.children)
      if (c.name == "category" && !c.text.empty()) e.categories.push_back({c.text, c.attribute("nicename")});
    NoteLeftOverParts(item, notes);
    sink.entry(std::move(e));
  });
  if (menuItems) notes.add(std::to_string(menuItems) + " menu items (menus are made by the template)");
  for (const auto& [kind, count] : otherKinds)
    notes.add(std::to_string(count) + " items of the kind \"" + kind + "\"");
}

}  // namespace lark
