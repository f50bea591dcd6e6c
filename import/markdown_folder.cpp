/*
 * Turns a folder tree of Markdown files into entries for the import. The files are first listed
 * and sorted, then taken one at a time: split into front matter and body, mapped to an entry and
 * handed to the sink before the next is opened. A file's path below the folder serves both as its
 * identity and as its name in notes and errors. Front matter that cannot be mapped becomes a note,
 * while a file that cannot be read or split ends the run with an exception.
 */
#include "import/markdown_folder.h"

#include <algorithm>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/text.h"
#include "import/front_matter.h"
#include "import/source_dates.h"
#include "import/source_names.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// Indexed by page type, so the order matters: both lookups below count on 8 names with the plain
// entry at 0.
constexpr const char* kKindNames[] = {"entry",  "article", "static",   "hidden",
                                      "home",   "recent",  "redirect", "freeformat"};

bool IsMarkdown(const fs::path& p) {
  const std::string ext = AsciiLower(p.extension().string());
  return ext == ".md" || ext == ".markdown";
}

// "2024-01-31-my-title" as Jekyll names its posts.
bool JekyllName(const std::string& stem, DateTime& date, std::string& rest) {
  if (stem.size() < 11 || stem[10] != '-') return false;
  // A day that does not exist, as in "2024-02-31-x", fails here, and the stem is then treated as
  // an ordinary name.
  auto d = ParseIsoDate(stem.substr(0, 10));
  if (!d) return false;
  date = *d;
  rest = stem.substr(11);
  return true;
}

ImportedEntry FromFile(const fs::path& file, const std::string& relative, const MarkdownFile& md,
                       ImportNotes& notes) {
  ImportedEntry e;
  // The relative path is the identity, so a file that was moved or renamed counts as new on the
  // next import.
  e.sourceId = "markdown " + relative;
  e.text = md.body;
  std::string stem = file.stem().string();
  // For "trip/index.md" the folder carries the name, giving "trip".
  if (stem == "index" || stem == "_index") stem = file.parent_path().filename().string();
  DateTime fileDate;
  std::string jekyllSlug;
  const bool jekyll = JekyllName(stem, fileDate, jekyllSlug);
  if (!md.front) {
    notes.add("the front matter of " + relative + " (there is none; its file name gives the title)");
    e.title = jekyll ? jekyllSlug : stem;
    if (jekyll) e.dateTime = fileDate;
    return e;
  }
  const FrontMatter& f = *md.front;
  e.title = f.title;
  e.teaser = f.summary;
  e.pageType = EntryKindFromName(f.type);
  if (!f.date.empty()) {
    if (auto d = ParseIsoDate(f.date))
      e.dateTime = *d;
    else
      notes.add("the date \"" + f.date + "\" of " + relative + " (not a date that can be read)");
  } else if (jekyll) {
    e.dateTime = fileDate;
  }
  e.pageName = !f.slug.empty() ? PageNameFrom(f.slug) : jekyll ? PageNameFrom(jekyllSlug) : std::string();
  // Kinds other than 0 fall back on the stem; a plain entry may be left without a page name.
  if (e.pageName.empty() && e.pageType != 0) e.pageName = PageNameFrom(stem);
  // Categories go before tags because the first three of this list become the entry's categories.
  for (const std::string& c : f.categories) e.categories.push_back({c, {}});
  for (const std::string& t : f.tags) e.categories.push_back({t, {}});
  e.keywords = f.keywords;
  e.metaDesc = f.description;
  for (const auto& [key, value] : f.own) {
    if (key == "cool_url") e.coolUrl = value;
    else if (key == "sidebar") e.sidebar = value;
    else if (key == "extra1") e.extra1 = value;
    else if (key == "extra2") e.extra2 = value;
    else if (key == "title1") e.title1 = value;
    else if (key == "title2") e.title2 = value;
    else notes.add("the front matter key \"larkpage." + key + "\" of " + relative);
  }
  for (const std::string& key : f.otherKeys)
    notes.add("the front matter key \"" + key + "\" of " + relative);
  return e;
}

}  // namespace

const char* EntryKindName(int32_t pageType) {
  return pageType >= 0 && pageType < 8 ? kKindNames[pageType] : kKindNames[0];
}

int32_t EntryKindFromName(const std::string& name) {
  for (int32_t i = 0; i < 8; ++i)
    if (name == kKindNames[i]) return i;
  return 0;
}

void ReadMarkdownFolder(const fs::path& folder, bool includeDrafts, ImportSink& sink,
                        ImportNotes& notes) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw LarkError("\"" + folder.string() + "\" is not a folder");
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && IsMarkdown(it->path())) files.push_back(it->path());
  // An error ends the loop above early; throwing here keeps a half-listed folder from passing for
  // a whole one.
  if (ec) throw LarkError("\"" + folder.string() + "\" cannot be read: " + ec.message());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // Forward slashes on all platforms, so that the identifier made from it does not depend on the
    // system.
    const std::string relative = file.lexically_relative(folder).generic_string();
    MarkdownFile md;
    try {
      md = SplitFrontMatter(ReadWholeFile(file));
    } catch (const LarkError& e) {
      throw LarkError(relative + ": " + e.what());
    }
    if (md.front && md.front->draft && !includeDrafts) {
      notes.add(relative + " (a draft; import drafts to bring it in)");
      continue;
    }
    sink.entry(FromFile(file, relative, md, notes));
  }
}

}  // namespace lark
