/*
 * Writes a blog's entries and stored files into a folder tree for Hugo. WriteMarkdownFolder goes
 * through the entries, then the pictures, then the other files; an entry gets its name from
 * MarkdownFileName, made distinct within its folder, and its content from MarkdownEntryFile. The
 * tree grows in a ".part" folder that takes the final name as the last step.
 */
#include "export/markdown_export.h"

#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <set>
#include <system_error>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/safe_name.h"
#include "base/text.h"
#include "import/markdown_folder.h"
#include "store/export_source.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

std::string HugoDate(const DateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

bool IsPostKind(int32_t type) { return type == kBlogEntry || type == kArticlePage; }

}  // namespace

std::string MarkdownFileName(const BlogRec& e) {
  std::string name = e.BlogPageName;
  // The page name is tested with ".md" on, as the file will carry it. An empty or refused one
  // gives way to the key: key 12 gives "entry-12.md".
  if (name.empty() || !IsSafeLeafName(name + ".md")) name = "entry-" + std::to_string(e.BlogKey);
  // Hugo takes a folder with an index file for one page whose other files are its
  // attachments: every other entry of the folder would vanish from the site.
  const std::string lower = AsciiLower(name);
  if (lower == "index" || lower == "_index") name += "-" + std::to_string(e.BlogKey);
  return name + ".md";
}

std::string MarkdownEntryFile(const BlogRec& e, const std::vector<std::string>& categoryTitles) {
  YAML::Emitter out;
  out << YAML::BeginMap;
  // The quotes keep a title such as "42" or "true" a string; plain, YAML readers would take it for
  // a number or a boolean.
  out << YAML::Key << "title" << YAML::Value << YAML::DoubleQuoted << e.BlogTitle;
  out << YAML::Key << "date" << YAML::Value << HugoDate(e.BlogDateTime);
  if (!categoryTitles.empty()) {
    out << YAML::Key << "categories" << YAML::Value << YAML::Flow << YAML::BeginSeq;
    for (const std::string& c : categoryTitles) out << YAML::DoubleQuoted << c;
    out << YAML::EndSeq;
  }
  if (!e.BlogPageName.empty()) out << YAML::Key << "slug" << YAML::Value << YAML::DoubleQuoted << e.BlogPageName;
  out << YAML::Key << "type" << YAML::Value << EntryKindName(e.BlogPageType);
  // Writes into whichever map is open, so it serves both the top level and "larkpage". An empty
  // value leaves no key.
  auto text = [&](const char* key, const std::string& value) {
    if (!value.empty()) out << YAML::Key << key << YAML::Value << YAML::DoubleQuoted << value;
  };
  text("summary", e.BlogTeaser);
  text("keywords", e.BlogKeywords);
  text("description", e.BlogMetaDesc);
  const std::pair<const char*, const std::string*> own[] = {
      {"cool_url", &e.BlogCoolURL}, {"sidebar", &e.BlogSidebar}, {"extra1", &e.BlogExtra1},
      {"extra2", &e.BlogExtra2},    {"title1", &e.BlogTitle1},   {"title2", &e.BlogTitle2}};
  bool anyOwn = false;
  for (const auto& [key, value] : own) anyOwn = anyOwn || !value->empty();
  // Without this test an entry with none of these fields would carry an empty "larkpage" map.
  if (anyOwn) {
    out << YAML::Key << "larkpage" << YAML::Value << YAML::BeginMap;
    for (const auto& [key, value] : own) text(key, *value);
    out << YAML::EndMap;
  }
  out << YAML::EndMap;
  // The emitter records an error instead of throwing, so its state is checked before its text is
  // used.
  if (!out.good()) throw LarkError("The front matter of \"" + e.BlogTitle + "\" cannot be written: " + out.GetLastError());
  return "---\n" + std::string(out.c_str()) + "\n---\n" + e.BlogText;
}

void WriteMarkdownFolder(ExportSource& source, const fs::path& folder, Status& status, Log& log) {
  // A sibling of the target, so the closing rename stays within one parent directory.
  const fs::path building = folder.string() + ".part";
  std::error_code ec;
  // Leftovers of an interrupted run would otherwise end up in this export.
  fs::remove_all(building, ec);
  // A stop or a failure on the way leaves no half-made folder behind.
  struct RemovedUnlessPlaced {
    const fs::path& folder;
    bool placed = false;
    ~RemovedUnlessPlaced() {
      std::error_code ignored;
      if (!placed) fs::remove_all(folder, ignored);
    }
  } unfinished{building};
  fs::create_directories(building / "content" / "posts");
  fs::create_directories(building / "content" / "pages");
  fs::create_directories(building / "static");
  const auto titles = source.CategoryTitles();
  // Lower-cased names already used, indexed by `post`: 0 for pages, 1 for posts.
  std::set<std::string> taken[2];
  int count = 0;
  source.ForEachEntry([&](const BlogRec& e) {
    std::vector<std::string> categories;
    for (int32_t key : {e.BlogCategory, e.BlogCategory2, e.BlogCategory3}) {
      if (key < 1) continue;
      auto found = titles.find(key);
      // Keys below 1, keys without a title in the map and empty titles are dropped; the others
      // keep their order.
      if (found != titles.end() && !found->second.empty()) categories.push_back(found->second);
    }
    const bool post = IsPostKind(e.BlogPageType);
    std::string name = MarkdownFileName(e);
    if (!taken[post].insert(AsciiLower(name)).second) {
      // Cuts the three characters of ".md" and adds the key: "About.md" with key 12 becomes
      // "About-12.md" when "about.md" is taken. Case is ignored because some file systems would
      // let one overwrite the other.
      name = name.substr(0, name.size() - 3) + "-" + std::to_string(e.BlogKey) + ".md";
      taken[post].insert(AsciiLower(name));
    }
    WriteFileAtomically(building / "content" / (post ? "posts" : "pages") / name,
                        MarkdownEntryFile(e, categories));
    status.message("Exporting Record  " + std::to_string(++count));
  });
  for (bool pictures : {true, false})
    source.ForEachStored(pictures, [&](const std::string& name, const std::string& bytes) {
      // The name comes from the blog file and becomes part of a path, so one that is refused is
      // logged and left out while the export goes on.
      if (!IsSafeLeafName(name)) {
        log.red("\"" + name + "\" is not a plain file name and was not exported");
        return;
      }
      WriteFileAtomically(building / "static" / name, bytes);
    });
  // A rename cannot replace a folder that has content, so an earlier export goes first. The rename
  // then sets ec anew, and its result alone decides.
  fs::remove_all(folder, ec);
  fs::rename(building, folder, ec);
  if (ec) throw LarkError("\"" + folder.string() + "\" cannot be written: " + ec.message());
  unfinished.placed = true;
}

}  // namespace lark
