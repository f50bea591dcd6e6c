// The pages of single entries: an article's page, a static or hidden page, a redirect
// page and a free-format page. Each is built from the run's read-only inputs and goes to
// a sink; the builders never see the run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/log.h"
#include "generator/entry_render.h"
#include "generator/page_sink.h"
#include "store/blog_rec.h"
#include "store/category_rows.h"
#include "templates/package.h"
#include "templates/template_vars.h"

namespace lark {

// What the pages of single entries read: fixed once the run's inputs are gathered, read
// by the walk and by the threads that prepare articles ahead of it.
struct EntryPageInputs {
  const RenderContext& rc;
  const TemplatePackage& package;
  const templateGlobalVars& site;  // the fields no page changes
  const std::vector<CategoryRow>& categories;
  const std::unordered_map<int32_t, std::size_t>& categoryIndex;  // key -> place in categories
};

// An article made from its entry and text, everything but the hand-over: on any thread.
struct ArticlePage {
  templateEntryVars record;  // as the lists show it
  PageText archivePart;      // see ArchivePages::EntryPart
  std::string name;
  PageText text;
  templatePageVars page;
};
ArticlePage MakeArticlePage(const EntryPageInputs& in, const BlogRec& e, std::string_view text);

// What a page built for an entry did besides its page.
struct EntryPageOutcome {
  bool homeOverwritten = false;  // it took the name of the home page
};

// Builds the entry's page into sink. made is the entry's article made ahead, or nullptr
// (only an article's builder reads it). The entry's text is in e.BlogText.
using EntryPageBuilder = EntryPageOutcome (*)(const EntryPageInputs& in, const BlogRec& e,
                                              ArticlePage* made, PageSink& sink, Log& log);
EntryPageOutcome BuildArticlePage(const EntryPageInputs& in, const BlogRec& e, ArticlePage* made,
                                  PageSink& sink, Log& log);
EntryPageOutcome BuildStaticPage(const EntryPageInputs& in, const BlogRec& e, ArticlePage* made,
                                 PageSink& sink, Log& log);
EntryPageOutcome BuildRedirectPage(const EntryPageInputs& in, const BlogRec& e, ArticlePage* made,
                                   PageSink& sink, Log& log);
EntryPageOutcome BuildFreeFormatPage(const EntryPageInputs& in, const BlogRec& e,
                                     ArticlePage* made, PageSink& sink, Log& log);

// The page after the entry passes over the start, the body and the end slices.
PageText TemplatePageText(const TemplatePackage& package, int templateNo,
                          const templateEntryVars& entry);
// The search and sharing tags of a page named name (its address in the site).
void SetHeadTags(const BlogOptionsRec& o, templatePageVars& page, const std::string& name,
                 const std::string& picture, bool article);

}  // namespace lark
