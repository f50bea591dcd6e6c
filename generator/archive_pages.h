// The archive pages: one page per month in every mode, and per week or per day by the
// archive mode. They are built oldest entry first as three pages under construction
// (month, week, day), each started when its period begins and closed and written when
// the next one begins or the walk ends, with links to the neighbouring periods.
#pragma once
#include <optional>
#include <string>

#include "generator/entry_render.h"
#include "generator/page_sink.h"
#include "generator/periods.h"
#include "templates/package.h"
#include "templates/template_vars.h"

namespace lark {

// The meta tags of list pages: the default keywords or the title; the title, with the
// default description in front when the blog asks for it.
void SetListPageMetaTags(templatePageVars& page, const BlogOptionsRec& options);

class ArchivePages {
 public:
  ArchivePages(const RenderContext& rc, const TemplatePackage& package,
               const templateGlobalVars& site, PageSink& sink);

  // The periods of the oldest entry, whatever its type, open the first pages.
  void begin(const BlogRec& oldest, const templateEntryVars& record);
  // One blog entry or article, oldest first: pages whose period ends are closed with
  // this entry's record, new ones started with it, then the entry is added: as part, when
  // given, which EntryPart made of the same entry and record.
  void add(const BlogRec& entry, const templateEntryVars& record, const PageText* part = nullptr);
  // What an entry adds to its archive page, made apart (on another thread than the walk).
  static PageText EntryPart(const TemplatePackage& package, const BlogRec& entry,
                            const templateEntryVars& record);
  // Closes the pages still open with the record of the blog's newest entry.
  void end(const templateEntryVars& newest);

  // `<a href="address" class="menulink">label</a> ` and the page address of a period.
  std::string periodLink(PeriodKind kind, const Period& period) const;

 private:
  struct Track {
    Period current, prior;
    std::optional<Period> next;
    templatePageVars vars;
    PageText text;
    // The size of the last page of this kind: the next one is made in room for about as
    // much, instead of growing by doubling (which copies every page about twice).
    std::size_t lastSize = 0;
  };

  bool hasPages(PeriodKind kind) const;
  Track& track(PeriodKind kind);
  void advance(PeriodKind kind, const BlogRec& entry, const templateEntryVars& record);
  void start(PeriodKind kind, const templateEntryVars& record);
  void close(PeriodKind kind, const templateEntryVars& record);
  void addToPage(PeriodKind kind, const BlogRec& entry, const templateEntryVars& record,
                 const PageText* part);

  const RenderContext& rc_;
  const TemplatePackage& package_;
  const templateGlobalVars& site_;
  PageSink& sink_;
  Track month_, week_, day_;
  // The month page's links to its weeks or days, and the last one listed.
  std::string subLinks_;
  int32_t lastSubListed_ = 0;
};

}  // namespace lark
