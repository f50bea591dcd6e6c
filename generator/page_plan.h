// The one source of truth for what a generation run calls its files and how pages link
// to each other: the page name prefix, the page extension, the archive mode, and every
// address built from them. Page writing, lists and feeds all ask the plan.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "generator/periods.h"
#include "store/blog_options_rec.h"
#include "store/blog_rec.h"

namespace lark {

enum class ArchiveMode { Monthly, Weekly, Daily };

// Replaces the empty options that a run needs by their fallbacks, in place, and brings
// the feeds' item count into its range: the one place a run's options are completed.
void ApplyOptionFallbacks(BlogOptionsRec& options);
// Path and name characters ('\\', '/', ':', '*', '"', '<', '>', '|') become '-'; spaces
// are trimmed from both ends.
std::string CleanPageNamePrefix(const std::string& prefix);
// The options a generation run works with: the stored ones with the fallbacks in place
// and the prefix cleaned. The stored options themselves stay as the person set them.
BlogOptionsRec EffectiveOptions(BlogOptionsRec options);

// Where the last run put the site and how it named the pages: what previewing needs.
struct SiteLocation {
  std::filesystem::path outputFolder;
  std::string pageNamePrefix;
  std::string pageExtension;
  std::filesystem::path homePage;  // the generated home page (see PagePlan::homePage)
};

class PagePlan {
 public:
  PagePlan(std::string prefix, std::string extension, ArchiveMode mode);
  // Takes the prefix (cleaned), the extension and the archive mode from the options.
  static PagePlan FromOptions(const BlogOptionsRec& options);

  const std::string& prefix() const { return prefix_; }
  const std::string& extension() const { return extension_; }
  ArchiveMode mode() const { return mode_; }
  // The period whose page carries an entry: day, week or month by the archive mode.
  PeriodKind entryPeriodKind() const;

  // prefix + name + extension: the file name and the relative address of a page.
  std::string pageName(const std::string& name) const { return prefix_ + name + extension_; }
  // Feeds and scripts keep their own extension.
  std::string feedName(const std::string& name) const { return prefix_ + name; }
  // The newer feeds and the site's search: fixed names under the prefix.
  std::string atomFeed() const { return feedName("atom.xml"); }
  std::string jsonFeed() const { return feedName("feed.json"); }
  std::string searchPage() const { return pageName("search"); }
  std::string searchIndex() const { return feedName("search-index.js"); }
  // Files search engines and browsers look for at the top of the site, without the
  // prefix: sitemap.xml (part 0) or its parts sitemap-1.xml, sitemap-2.xml, ...,
  // robots.txt, and the search's script, shared as attached files are.
  static std::string sitemap(std::size_t part);
  static std::string robots() { return "robots.txt"; }
  static std::string searchScript() { return "lunr.min.js"; }
  // The generated home page in folder (what previewing opens).
  std::filesystem::path homePage(const std::filesystem::path& folder,
                                 const std::string& indexPageName) const {
    return folder / pageName(indexPageName);
  }
  // 200805.html, 2008053w.html, 20080512.html.
  std::string periodPage(PeriodKind kind, int32_t number) const;
  std::string entryPeriodPage(const DateTime& when) const;

  // The file of an entry's own page: the trimmed page name with the extension; a
  // free-format page whose name holds a '.' keeps it as it is.
  std::string entryPage(const BlogRec& entry) const;
  // The permanent address: an article's own page, else the entry's anchor on its
  // archive page ("200805.html#e42").
  std::string entryAddress(const BlogRec& entry) const;
  // As entryAddress, but redirect and free-format entries link to their own pages.
  std::string categoryListAddress(const BlogRec& entry) const;

 private:
  std::string prefix_;
  std::string extension_;
  ArchiveMode mode_;
};

}  // namespace lark
