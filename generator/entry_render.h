// The values and links of single entries and of the site as a whole: the entry record,
// the site record with its navigation bar, and the links of article pages.
#pragma once
#include <string>
#include <string_view>

#include "generator/locale_names.h"
#include "generator/page_plan.h"
#include "store/blog_options_rec.h"
#include "store/blog_rec.h"
#include "templates/template_vars.h"

namespace lark {

// What rendering reads of the run: its options (fallbacks applied), names and locale.
struct RenderContext {
  const BlogOptionsRec& options;
  const PagePlan& plan;
  const LocaleNames& names;
};

// The record of one entry as list pages show it: an article shows its teaser (or the
// summary of its body) and a read-article link instead of its body.
templateEntryVars FillEntryRecord(const BlogRec& entry, const RenderContext& rc);
// The same with the entry's text given apart from the record (which may not hold it).
templateEntryVars FillEntryRecord(const BlogRec& entry, std::string_view text,
                                  const RenderContext& rc);

// `<A HREF="url" target="_blank" class="entrylink">caption</A>`, or empty without url.
std::string RelatedLink(const BlogRec& entry, const BlogOptionsRec& options);

// The site record without the lists; the navigation bar holds its fixed part. The
// parent site caption falls back to "Main Site" in the options themselves.
templateGlobalVars BuildSiteRecord(const BlogOptionsRec& options, const PagePlan& plan);

// [parentSiteLink " : "] indexLink: the top of every page's menu path.
std::string MenuTreeTop(const templateGlobalVars& site);

// `<a href="address" class="menulink">label</a>`; period links of archive pages add a
// space after it.
std::string MenuLink(const std::string& address, const std::string& label);

}  // namespace lark
