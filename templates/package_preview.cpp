/*
 * Renders a package being edited into sample pages and an index page, so that its templates can be
 * looked at without a blog. BuildTemplatePreview writes the lines to a copy in the preview folder,
 * loads that copy back, extracts the attached files and then expands the six templates twice each
 * with fixed sample records. The page names are formed both there and in PreviewPageLinks from the
 * numbers 1 to 6, so the two must change together. OpenTemplatePreview takes the path that the
 * build returned; an empty one ends in its error message.
 */
#include "templates/package_preview.h"

#include <system_error>

#include "base/file_io.h"
#include "base/safe_name.h"
#include "templates/expand.h"
#include "templates/hex.h"
#include "templates/package.h"
#include "templates/package_format.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// Names the copy when the package has no name yet or its name fails IsSafeLeafName.
constexpr const char* kUntitled = "untitled.tem";

// Neither argument is escaped, so callers must pass text that is already valid HTML, as the
// literals below are.
std::string Link(const std::string& cls, const std::string& text) {
  return "<A HREF=\"#\" class=\"" + cls + "\">" + text + "</A>";
}

// Two items are the least that show the separator: with " | " the result is link, " | ", link.
std::string Twice(const std::string& cls, const std::string& text, const std::string& between) {
  return Link(cls, text) + between + Link(cls, text);
}

std::string Thrice(const std::string& word) { return word + " " + word + " " + word; }

// Closes the status window however the preview ends.
class StatusShown {
 public:
  explicit StatusShown(Status& status) : status_(status) {
    status_.show("");
    status_.message("Building Preview Pages");
  }
  ~StatusShown() { status_.close(); }
  // A copy would close the same status window a second time.
  StatusShown(const StatusShown&) = delete;
  StatusShown& operator=(const StatusShown&) = delete;

 private:
  Status& status_;
};

}  // namespace

fs::path TemplatePreviewFolder(const fs::path& programFolder) {
  return programFolder / "HTML" / "TemplatePreview";
}

templateEntryVars PreviewEntryValues() {
  templateEntryVars e;
  e.id = "var_entry_id";
  e.title = "var_entry_title";
  e.date = "var_entry_date";
  e.dateWords = "var_entry_date_words";
  e.text = "Var_entry_text";
  // Gives nine words before the paragraph break and, with the second loop, twelve after it.
  for (int i = 0; i < 8; ++i) e.text += " var_entry_text";
  e.text += "<p>Var_entry_text";
  for (int i = 0; i < 11; ++i) e.text += " var_entry_text";
  e.urlRelated = Link("entrylink", "var_entry_url_related");
  e.teaser = Thrice("var_entry_BlogTeaser");
  e.sidebar = Thrice("var_entry_BlogSidebar");
  e.customField1 = Thrice("var_entry_BlogExtra1");
  e.customField2 = Thrice("var_entry_BlogExtra2");
  e.customTitle1 = "var_entry_BlogTitle1";
  e.customTitle2 = "var_entry_BlogTitle2";
  e.keywords = "var_entry_BlogKeywords";
  e.metaDescription = "var_entry_BlogMetaDesc";
  e.permalinkHref = "var_entry_permalink_href";
  return e;
}

// The template number comes in as the page kind. Numbers 2 to 6 equal kPageKindHome to
// kPageKindStatic, so each template gets its own flag variable; 1, the default template, matches
// no kind and sets none. canonicalHref and headTags stay empty.
templatePageVars PreviewPageValues(int pageKind) {
  templatePageVars p;
  p.title = "var_thispage_title";
  p.menuTree = Twice("menulink", "var_thispage_menutree", " : ");
  p.pageKind = pageKind;
  p.priorLink = Link("menulink", "var_linkto_prior");
  p.priorHref = "var_linkto_prior_href";
  p.nextLink = Link("menulink", "var_linkto_next");
  p.nextHref = "var_linkto_next_href";
  p.parentLink = Link("menulink", "var_linkto_parent");
  p.parentHref = "var_linkto_parent_href";
  p.metaKeywords = "var_KeywordsMetaTag";
  p.metaDescription = "var_DescriptionMetaTag";
  return p;
}

// The newer feeds, feedHeadLinks and searchHref are left empty, as on a site that does not make
// them.
templateGlobalVars PreviewSiteValues() {
  templateGlobalVars s;
  s.blogTitle = "var_mainpage_title";
  s.blogUrl = "var_mainpage_url";
  s.about = Thrice("var_mainpage_about") + " var_mainpage_about";
  s.monthLinksColumn = Twice("menulink", "var_links_by_month_column", "<BR>");
  s.monthLinksRow = Twice("menulink", "var_links_by_month_row", " | ");
  s.staticLinksColumn = Twice("menulink", "var_links_static_column", "<BR>");
  s.staticLinksRow = Twice("menulink", "var_links_static_row", " | ");
  s.articleLinksColumn = Twice("menulink", "var_links_articles_column", "<BR>");
  s.articleLinksRow = Twice("menulink", "var_links_articles_row", " | ");
  s.articleIndexBody = Twice("menulink", "var_links_articles_list", "<BR>");
  s.navbarColumn = Twice("navbtn", "var_navbar_column", "<BR>");
  s.navbarRow = Twice("navbtn", "var_navbar_row", " | ");
  s.parentSiteLink = Link("menulink", "var_linkto_parent_site");
  s.indexLink = Link("menulink", "var_linkto_index_mainpage");
  s.indexHref = "var_linkto_index_mainpage_href";
  s.articleIndexLink = Link("menulink", "var_linkto_index_articles");
  s.articleIndexHref = "var_linkto_index_articles_href";
  s.monthIndexLink = Link("menulink", "var_linkto_index_by_month");
  s.monthIndexHref = "var_linkto_index_by_month_href";
  s.rss20Href = "rss.xml";
  s.rss091Href = "index.rss";
  // Slot 0 shows "var_BlogCustomTags1" and slot 9 "var_BlogCustomTags10", matching the numbering
  // of the tags from 1.
  for (std::size_t i = 0; i < s.customTags.size(); ++i)
    s.customTags[i] = "var_BlogCustomTags" + std::to_string(i + 1);
  s.categoryIndexLink = "var_linkto_index_category";
  s.categoryLinksColumn = "var_links_by_category_column";
  s.categoryLinksRow = "var_links_by_category_row";
  s.recentLink = "var_linkto_index_recententries";
  s.recentHref = "var_linkto_index_recententries_href";
  return s;
}

std::vector<PreviewPageLink> PreviewPageLinks() {
  // Must stay in the order of the template numbers: t = 4 takes entry 3, "Archive Entry Template",
  // and links 4article.html and 4entries.html.
  static const char* const kTemplates[] = {"Default Template", "Home Page",
                                           "Archive Index Template", "Archive Entry Template",
                                           "Article Template", "Static Template"};
  std::vector<PreviewPageLink> links;
  for (int t = 1; t <= 6; ++t) {
    const std::string digit = std::to_string(t);
    links.push_back({digit + "article.html", std::string(kTemplates[t - 1]) + " with ARTICLE"});
    links.push_back({digit + "entries.html", std::string(kTemplates[t - 1]) + " with ENTRIES"});
  }
  return links;
}

fs::path BuildTemplatePreview(const std::vector<std::string>& lines, const fs::path& fileName,
                              const fs::path& programFolder, Status& status, Prompt& prompt) {
  // Made before anything can fail, so that the early return and a thrown LarkError both close the
  // window.
  StatusShown shown(status);
  const fs::path folder = TemplatePreviewFolder(programFolder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  // An existing folder is no error for create_directories, yet it makes the call return false; so
  // ec and the folder itself are tested, not the return value.
  if (ec || !fs::is_directory(folder)) {
    prompt.error("Cannot create " + (folder / "").string());
    return {};
  }

  std::string previewName = fileName.filename().string();
  // The name is joined to the folder below, so it must be a single file name without path parts.
  if (previewName.empty() || !IsSafeLeafName(previewName)) previewName = kUntitled;
  const fs::path copy = folder / previewName;
  // The copy must be on disk before LoadTemplatePackage, which reads it from there.
  WritePackageFile(copy, lines);
  TemplatePackage package;
  LoadTemplatePackage(package, copy, prompt);
  BuildSliceTables(package);

  for (const std::string& line : lines) {
    std::optional<AttachedFile> file = ParseAttachedFileRecord(line);
    if (!file) continue;
    // An absolute name would replace the folder in folder / name, and ".." would climb out of it.
    if (!IsSafeLeafName(file->name)) {
      prompt.error("The attached file name \"" + PrintableName(file->name) +
                   "\" is not a plain file name; it was not extracted.");
      continue;
    }
    status.message("Extracting " + file->name);
    // A file that fails is reported and the loop goes on. Files are written before the pages, so a
    // page replaces an attached file of the same name.
    if (!HexToFile(file->hex, folder / file->name))
      prompt.error("Error extracting " + file->name + " from template package. Sorry.");
  }

  const templateEntryVars entry = PreviewEntryValues();
  const templateGlobalVars site = PreviewSiteValues();
  auto writePage = [&](const std::string& name, const std::vector<int>& slices, int t) {
    std::string page;
    for (int s : slices) AppendSlice(page, package, t, s, entry);
    // Variables are replaced first and commands resolved last: the command pass removes names it
    // does not know, and would take unreplaced variables with them.
    page = ResolveCommands(SubstitutePageVariables(page, PreviewPageValues(t), site));
    status.message("Building " + name);
    WriteFileAtomically(folder / name, page);
  };
  for (int t = 1; t <= 6; ++t) {
    const std::string digit = std::to_string(t);
    writePage(digit + "article.html", {kStartOfPage, kArticleSlice, kEndOfPage}, t);
    // The one sample entry is repeated three times, so that what the template puts between entries
    // shows.
    writePage(digit + "entries.html",
              {kStartOfPage, kBeforeEntries, kEachEntry, kEachEntry, kEachEntry, kAfterEntries,
               kEndOfPage},
              t);
  }

  std::string index = "<HTML><BODY><B>Preview of " + previewName + "<P></B>";
  for (const PreviewPageLink& link : PreviewPageLinks())
    index += "<A HREF=\"" + link.file + "\">" + link.label + "</A><P>";
  index += "</BODY></HTML>";
  status.message("Building index.html");
  // Written last: if a page fails to write, the exception leaves before a new index is made.
  WriteFileAtomically(folder / "index.html", index);
  status.message("Building Preview Pages - complete");
  return folder / "index.html";
}

void OpenTemplatePreview(const fs::path& index, Prompt& prompt,
                         const std::function<void(const fs::path&)>& open) {
  std::error_code ec;
  // The form with ec reports a missing file as false instead of throwing, so it too reaches the
  // message below.
  if (!index.empty() && fs::is_regular_file(index, ec)) {
    open(index);
    return;
  }
  prompt.information("Error: Index File is missing. Preview failed.\n\n" + index.string());
}

}  // namespace lark
