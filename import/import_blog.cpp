/*
 * Brings a WordPress export, a feed or a Markdown folder into a blog, all of it or nothing.
 * ImportIntoBlog opens a transaction and lets the reader for the chosen format push media and
 * entries through an ImportSink into BlogWriter, which stores them and counts them in the report.
 * Each stored medium also gives its old address to AddressRewriter, which then puts the stored
 * name into the entry texts; media must therefore arrive before the entries that show them.
 * Leaving by an exception skips the commit.
 */
#include "import/import_blog.h"

#include <map>
#include <set>

#include "base/errors.h"
#include "base/job_stopped.h"
#include "base/file_io.h"
#include "base/safe_name.h"
#include "base/text.h"
#include "import/feed_reader.h"
#include "import/markdown_folder.h"
#include "import/source_names.h"
#include "import/wxr_reader.h"
#include "store/blog_db.h"
#include "store/crc32.h"
#include "store/entries.h"
#include "store/entry_sources.h"
#include "store/records.h"
#include "store/step_transaction.h"
#include "store/stored_files.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

bool IsPictureName(const std::string& name) {
  static const std::set<std::string> kinds = {".jpg", ".jpeg", ".png", ".gif", ".webp",
                                              ".svg", ".bmp",  ".avif", ".ico"};
  return kinds.count(AsciiLower(fs::path(name).extension().string())) > 0;
}

// "photo-300x200.jpg" is WordPress's resized copy of "photo.jpg".
std::string WithoutSizeSuffix(const std::string& name) {
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  const auto dash = stem.rfind('-');
  if (dash == std::string::npos) return name;
  const std::string size = stem.substr(dash + 1);
  const auto x = size.find('x');
  auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  // For "photo-300x200.jpg" the size is "300x200", digits on both sides of the x, and "photo.jpg"
  // comes back; "photo-large.jpg" has no such size and stays as it is.
  if (x == std::string::npos || !digits(size.substr(0, x)) || !digits(size.substr(x + 1))) return name;
  return stem.substr(0, dash) + ext;
}

// The addresses of the stored media, by the folder part of the address, so that a text
// is searched once per folder and not once per picture.
class AddressRewriter {
 public:
  void add(const std::string& address, const std::string& storedName) {
    std::string clean = address;
    // A query or fragment is no part of the file's name: "a/b/pic.png?w=1" is kept as folder
    // "a/b/" and name "pic.png".
    if (const auto q = clean.find_first_of("?#"); q != std::string::npos) clean.resize(q);
    const auto slash = clean.rfind('/');
    if (slash == std::string::npos) return;
    folders_[clean.substr(0, slash + 1)][clean.substr(slash + 1)] = storedName;
  }

  std::string rewrite(const std::string& text) const {
    if (folders_.empty()) return text;
    // Places of replacement, found first so that one replacement never feeds another.
    std::map<std::size_t, std::pair<std::size_t, std::string>> hits;
    for (const auto& [folder, names] : folders_) {
      for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1)) {
        const std::size_t nameAt = at + folder.size();
        std::size_t end = nameAt;
        while (end < text.size() && std::string_view("\"' <>()?#\r\n\t").find(text[end]) == std::string_view::npos)
          ++end;
        const std::string name = text.substr(nameAt, end - nameAt);
        auto found = names.find(name);
        // The exact name goes first, so a stored file whose own name ends in a size is not taken
        // for a copy of another.
        if (found == names.end()) found = names.find(WithoutSizeSuffix(name));
        if (found == names.end()) continue;
        hits.emplace(at, std::make_pair(end - at, found->second));
      }
    }
    if (hits.empty()) return text;
    std::string out;
    std::size_t from = 0;
    for (const auto& [at, hit] : hits) {
      // One folder can lie inside another's address: with "a/b/" and "b/" both known,
      // "a/b/pic.png" is hit at 0 and at 2. The first covers up to 11, so the second is skipped.
      if (at < from) continue;
      out.append(text, from, at - from);
      out += hit.second;
      from = at + hit.first;
    }
    out.append(text, from);
    return out;
  }

 private:
  std::map<std::string, std::map<std::string, std::string>> folders_;
};

// Writes what the readers deliver. The constructor loads the blog's category titles and names and
// its stored file names once; from then on each insertion must update these maps too, or a later
// duplicate in the same import goes unnoticed.
class BlogWriter {
 public:
  BlogWriter(BlogDb& blog, JobContext& job, ImportReport& report)
      : blog_(blog), job_(job), report_(report) {
    for (const CategoryListRow& c : ReadCategoryList(blog_)) {
      categoriesByTitle_[AsciiLower(c.title)] = c.key;
      categoryNames_.insert(AsciiLower(c.name));
    }
    categoryCount_ = static_cast<int>(categoriesByTitle_.size());
    // Pictures and files share one map, so a new name is unique across both kinds.
    for (StoredKind kind : {StoredKind::Pictures, StoredKind::Files})
      for (const StoredItem& item : ListStoredItems(blog_, kind))
        storedNames_[AsciiLower(item.name)] = item.crc;
  }

  void media(const ImportedMedia& m) {
    checkCancel();
    std::string name = m.file.filename().string();
    // Its address is not given to the rewriter, so texts that show it keep the old address.
    if (!IsSafeLeafName(name)) {
      report_.leftOut.push_back("media " + m.address + " (\"" + name + "\" cannot be a file name of the site)");
      return;
    }
    const std::string bytes = ReadWholeFile(m.file);
    const int32_t crc = CalculateCRC32String(bytes);
    const std::string plain = name;
    // Looks for a free name. The suffix is always put on the plain name: with other content under
    // "cat.jpg" and "cat-2.jpg" the file becomes "cat-3.jpg". An equal checksum under a name on
    // the way reuses that stored file instead.
    for (int n = 2;; ++n) {
      auto held = storedNames_.find(AsciiLower(name));
      if (held == storedNames_.end()) break;
      if (held->second == crc) {  // the same bytes: brought in before
        rewriter_.add(m.address, name);
        return;
      }
      const fs::path p(plain);
      name = p.stem().string() + "-" + std::to_string(n) + p.extension().string();
    }
    const bool picture = IsPictureName(name);
    StoreItemFromFile(blog_, picture ? StoredKind::Pictures : StoredKind::Files, m.file, name,
                      job_.clock.now());
    storedNames_[AsciiLower(name)] = crc;
    ++(picture ? report_.pictures : report_.files);
    rewriter_.add(m.address, name);
  }

  void entry(ImportedEntry&& e) {
    checkCancel();
    // An entry whose sourceId is on record is passed over without an update, so a repeated import
    // adds just the new ones.
    if (FindImportedEntry(blog_, e.sourceId)) {
      ++report_.alreadyImported;
      return;
    }
    BlogRec rec;
    rec.BlogDateTime = e.dateTime;
    // The title is moved from e here, so everything below must use rec.BlogTitle.
    rec.BlogTitle = std::move(e.title);
    rec.BlogText = rewriter_.rewrite(e.text);
    rec.BlogTeaser = rewriter_.rewrite(e.teaser);
    rec.BlogPageType = e.pageType;
    rec.BlogPageName = std::move(e.pageName);
    rec.BlogKeywords = std::move(e.keywords);
    rec.BlogMetaDesc = std::move(e.metaDesc);
    rec.BlogCoolURL = std::move(e.coolUrl);
    rec.BlogSidebar = std::move(e.sidebar);
    rec.BlogExtra1 = std::move(e.extra1);
    rec.BlogExtra2 = std::move(e.extra2);
    rec.BlogTitle1 = std::move(e.title1);
    rec.BlogTitle2 = std::move(e.title2);
    int32_t* slots[3] = {&rec.BlogCategory, &rec.BlogCategory2, &rec.BlogCategory3};
    std::vector<std::string> unplaced;
    int used = 0;
    // With "News", "news", "Travel", "Food" and "Art", the second has the key of the first and
    // takes no slot, "Food" fills the third and "Art" is reported as unplaced.
    for (const ImportedCategory& c : e.categories) {
      // Tested before categoryKey, so that a category with no slot left in this entry is not
      // created for its sake.
      if (used == 3) {
        unplaced.push_back(c.title);
        continue;
      }
      const auto key = categoryKey(c, rec.BlogTitle);
      if (!key) continue;
      bool twice = false;
      for (int i = 0; i < used; ++i) twice = twice || *slots[i] == *key;
      if (!twice) *slots[used++] = *key;
    }
    if (!unplaced.empty()) {
      std::string list;
      for (const std::string& u : unplaced) list += (list.empty() ? "\"" : ", \"") + u + "\"";
      report_.leftOut.push_back("the categories or tags " + list + " of \"" + rec.BlogTitle +
                                "\" (an entry has three categories)");
    }
    const int32_t key = InsertEntry(blog_, rec);
    RecordEntrySource(blog_, key, e.sourceId);
    ++report_.entries;
    if (report_.entries % 100 == 0) job_.status.message("Importing entry " + std::to_string(report_.entries));
    if (job_.progress) job_.progress->step(report_.entries, 0, rec.BlogTitle);
  }

 private:
  void checkCancel() const {
    // Thrown out through the reader before tx.commit() is reached, which is what the message
    // relies on.
    if (job_.cancelled()) throw JobStopped("nothing was imported; the blog is as it was.");
  }

  // Finds the category by title, ignoring ASCII case, or creates it. Gives nothing for a blank
  // title or when the blog is full; the caller then goes on without it.
  std::optional<int32_t> categoryKey(const ImportedCategory& c, const std::string& entryTitle) {
    const std::string title = Trim(c.title);
    if (title.empty()) return std::nullopt;
    if (auto found = categoriesByTitle_.find(AsciiLower(title)); found != categoriesByTitle_.end())
      return found->second;
    if (categoryCount_ >= kMaxCategories) {
      report_.leftOut.push_back("the category \"" + title + "\" of \"" + entryTitle +
                                "\" (a blog holds at most " + std::to_string(kMaxCategories) +
                                " categories)");
      return std::nullopt;
    }
    std::string base = PageNameFrom(c.slug.empty() ? title : c.slug);
    if (base.empty()) base = "category";
    std::string name = base;
    // With "news" and "news-2" taken, the new page name is "news-3".
    for (int n = 2; categoryNames_.count(AsciiLower(name)); ++n) name = base + "-" + std::to_string(n);
    BlogRec cat;
    cat.BlogTitle = title;
    cat.BlogPageName = name;
    cat.BlogPageType = kArticlePage;
    const int32_t key = InsertCategory(blog_, cat);
    categoriesByTitle_[AsciiLower(title)] = key;
    categoryNames_.insert(AsciiLower(name));
    ++categoryCount_;
    ++report_.categories;
    return key;
  }

  BlogDb& blog_;
  JobContext& job_;
  ImportReport& report_;
  AddressRewriter rewriter_;
  std::map<std::string, int32_t> categoriesByTitle_;
  std::set<std::string> categoryNames_;
  int categoryCount_ = 0;
  std::map<std::string, int32_t> storedNames_;  // lower-case name, checksum
};

}  // namespace

std::vector<std::string> ImportReport::lines() const {
  std::vector<std::string> out;
  out.push_back("Imported " + std::to_string(entries) + (entries == 1 ? " entry" : " entries") + ", " +
                std::to_string(categories) + " new categories, " + std::to_string(pictures) +
                " pictures and " + std::to_string(files) + " files.");
  if (alreadyImported)
    out.push_back(std::to_string(alreadyImported) +
                  (alreadyImported == 1 ? " entry was" : " entries were") +
                  " imported before and passed over.");
  if (!leftOut.empty()) {
    out.push_back("Left out (" + std::to_string(leftOut.size()) + "):");
    for (const std::string& l : leftOut) out.push_back("  " + l);
  }
  return out;
}

ImportReport ImportIntoBlog(BlogDb& blog, const ImportRequest& request, JobContext& job) {
  ImportReport report;
  ImportNotes notes;
  job.status.show("Importing Blog");
  // Closes the status on every way out, an exception included. Declared before the transaction, it
  // is destroyed after it.
  struct Closer {
    Status& s;
    ~Closer() { s.close(); }
  } closer{job.status};
  // Begun before the source table is made sure of, so that step belongs to the same unit of work
  // as the entries.
  StepTransaction tx(blog);
  EnsureEntrySourceTable(blog);
  BlogWriter writer(blog, job, report);
  ImportSink sink{[&](const ImportedMedia& m) { writer.media(m); },
                  [&](ImportedEntry&& e) { writer.entry(std::move(e)); }};
  switch (request.format) {
    case ImportFormat::Wxr:
      ReadWxr(request.source, {request.mediaFolder, request.includeDrafts}, sink, notes);
      break;
    case ImportFormat::Feed:
      ReadFeed(request.source, sink, notes);
      break;
    case ImportFormat::Markdown:
      ReadMarkdownFolder(request.source, request.includeDrafts, sink, notes);
      // The texts are Markdown: the blog formats them so from now on.
      if (blog.options().HtmlFormatting != 2) {
        // Done after the reader returns and before the commit, so a failed reading leaves the
        // options as they were.
        blog.options().HtmlFormatting = 2;
        blog.SaveOptions();
      }
      break;
  }
  tx.commit();
  // The reader's notes come first: they are in the source's order.
  notes.leftOut.insert(notes.leftOut.end(), report.leftOut.begin(), report.leftOut.end());
  report.leftOut = std::move(notes.leftOut);
  job.status.message("Complete...");
  return report;
}

}  // namespace lark
