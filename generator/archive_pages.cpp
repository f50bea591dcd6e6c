/*
 * Turns a walk over blog entries into finished archive pages handed to the page sink. For each
 * kind of period that has pages, a track holds the text and variables of the open page plus the
 * neighbouring periods its links need. The walk needs one begin, then add for each entry in date
 * order, then end; a page reaches the sink only when its period closes. Months are handled before
 * weeks and days, because the shorter periods' pages read the current month.
 */
#include "generator/archive_pages.h"

#include <utility>

namespace lark {

// The title must already be set, since it is the fallback for the keywords and part of the
// description. With the option at 1, a default description "News" and the title "May" give "News
// May".
void SetListPageMetaTags(templatePageVars& page, const BlogOptionsRec& o) {
  page.metaKeywords = o.DefaultKeywords.empty() ? page.title : o.DefaultKeywords;
  page.metaDescription = page.title;
  if (o.ArchiveMetaDescription == 1 && !o.DefaultDescription.empty())
    page.metaDescription = o.DefaultDescription + " " + page.title;
}

ArchivePages::ArchivePages(const RenderContext& rc, const TemplatePackage& package,
                           const templateGlobalVars& site, PageSink& sink)
    : rc_(rc), package_(package), site_(site), sink_(sink) {}

bool ArchivePages::hasPages(PeriodKind kind) const {
  switch (kind) {
    case PeriodKind::Month: return true;
    case PeriodKind::Week: return rc_.plan.mode() == ArchiveMode::Weekly;
    case PeriodKind::Day: return rc_.plan.mode() == ArchiveMode::Daily;
  }
  return false;
}

ArchivePages::Track& ArchivePages::track(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::Week: return week_;
    case PeriodKind::Day: return day_;
    case PeriodKind::Month: break;
  }
  return month_;
}

std::string ArchivePages::periodLink(PeriodKind kind, const Period& period) const {
  return MenuLink(rc_.plan.periodPage(kind, period.number), period.label) + " ";
}

void ArchivePages::begin(const BlogRec& oldest, const templateEntryVars& record) {
  for (PeriodKind kind : {PeriodKind::Month, PeriodKind::Week, PeriodKind::Day}) {
    Track& t = track(kind);
    // The first add with this same entry then finds equal numbers and opens no second page.
    t.current = PeriodOf(kind, oldest.BlogDateTime, rc_.names);
    t.prior = {};
    t.next.reset();
    if (hasPages(kind)) start(kind, record);
  }
}

namespace {
// An entry with key 42 gets an anchor named e42.
std::string EntryAnchor(const BlogRec& entry) {
  return "<A name=\"e" + std::to_string(entry.BlogKey) + "\"></A>";
}
}  // namespace

// Must yield the same anchor and slice, in the same order, as the fallback in addToPage, or a page
// would depend on which path built it.
PageText ArchivePages::EntryPart(const TemplatePackage& package, const BlogRec& entry,
                                 const templateEntryVars& record) {
  PageText part;
  part.appendRaw(EntryAnchor(entry));
  part.append(package, kArchiveEntriesTemplate, kEachEntry, record);
  return part;
}

void ArchivePages::add(const BlogRec& entry, const templateEntryVars& record,
                       const PageText* part) {
  for (PeriodKind kind : {PeriodKind::Month, PeriodKind::Week, PeriodKind::Day})
    advance(kind, entry, record);
  addToPage(rc_.plan.entryPeriodKind(), entry, record, part);
}

void ArchivePages::end(const templateEntryVars& newest) {
  for (PeriodKind kind : {PeriodKind::Month, PeriodKind::Week, PeriodKind::Day}) {
    if (!hasPages(kind)) continue;
    track(kind).next.reset();
    close(kind, newest);
  }
}

void ArchivePages::advance(PeriodKind kind, const BlogRec& entry,
                           const templateEntryVars& record) {
  // A kind of period without pages of its own is never shown nor linked to: nothing
  // reads where it stands, so it is not followed (a week's number costs a date sum).
  if (!hasPages(kind)) return;
  Track& t = track(kind);
  // Labels only change with the number, so the cheap number decides.
  int32_t number = kind == PeriodKind::Month  ? MonthNumber(entry.BlogDateTime)
                   : kind == PeriodKind::Week ? WeekNumber(entry.BlogDateTime)
                                              : DayNumber(entry.BlogDateTime);
  if (number == t.current.number) return;
  Period p = PeriodOf(kind, entry.BlogDateTime, rc_.names);
  // Set before close, which reads it for the link forward. If May's page is open and the entry is
  // from July, May links to July and July's prior becomes May: periods without entries are
  // skipped.
  t.next = p;
  close(kind, record);
  t.prior = std::move(t.current);
  t.current = std::move(p);
  t.next.reset();
  start(kind, record);
}

void ArchivePages::start(PeriodKind kind, const templateEntryVars& record) {
  Track& t = track(kind);
  t.vars = templatePageVars{};
  t.vars.pageKind = kPageKindEntry;
  t.vars.title = t.current.label;
  t.vars.menuTree = MenuTreeTop(site_);
  // Names the month current when this page starts, so a week running into a new month stays under
  // the earlier one.
  if (kind != PeriodKind::Month)
    t.vars.menuTree += " : " + MenuLink(rc_.plan.periodPage(PeriodKind::Month, month_.current.number),
                                        month_.current.label);
  t.vars.parentLink = periodLink(kind, t.current);
  t.vars.parentHref = rc_.plan.periodPage(kind, t.current.number);
  SetListPageMetaTags(t.vars, rc_.options);

  t.text.clear();
  // A last page of 8000 bytes reserves 10000.
  if (t.lastSize > 0) t.text.reserve(t.lastSize + t.lastSize / 4);
  t.text.append(package_, kArchiveEntriesTemplate, kStartOfPage, record);
  // The condition matches the one in close, so the slices before and after the entries come in
  // pairs.
  if (kind != PeriodKind::Month || rc_.plan.mode() == ArchiveMode::Monthly)
    t.text.append(package_, kArchiveEntriesTemplate, kBeforeEntries, record);
  if (kind == PeriodKind::Month) {
    // Resetting the last number too lets a week that spans two months be listed on both month
    // pages.
    subLinks_.clear();
    lastSubListed_ = 0;
  }
}

void ArchivePages::addToPage(PeriodKind kind, const BlogRec& entry,
                             const templateEntryVars& record, const PageText* part) {
  Track& t = track(kind);
  // Comparing with just the last number is enough because entries arrive in date order: three
  // entries of one week add one link.
  if (kind != PeriodKind::Month && t.current.number != lastSubListed_) {
    subLinks_ += "<A HREF=\"" + rc_.plan.periodPage(kind, t.current.number) +
                 "\" class=\"entrylink\">" + t.current.label + "</A><BR>";
    lastSubListed_ = t.current.number;
  }
  // When the part is not taken, the entry is rendered here instead.
  if (part && t.text.appendMadeApart(*part)) return;
  t.text.appendRaw(EntryAnchor(entry));
  t.text.append(package_, kArchiveEntriesTemplate, kEachEntry, record);
}

void ArchivePages::close(PeriodKind kind, const templateEntryVars& record) {
  Track& t = track(kind);
  // Number 0 marks the first period, which gets no link back.
  if (t.prior.number != 0) {
    t.vars.priorLink = periodLink(kind, t.prior);
    t.vars.priorHref = rc_.plan.periodPage(kind, t.prior.number);
  }
  if (t.next) {
    t.vars.nextLink = periodLink(kind, *t.next);
    t.vars.nextHref = rc_.plan.periodPage(kind, t.next->number);
  }
  if (kind == PeriodKind::Month && rc_.plan.mode() != ArchiveMode::Monthly) {
    // Here the month page carries no entries, so its links fill an article slice instead.
    templateEntryVars body;
    body.title = rc_.plan.mode() == ArchiveMode::Daily ? rc_.options.TitleDailyEntries
                                                        : rc_.options.TitleWeeklyEntries;
    body.text = subLinks_;
    t.text.append(package_, kArchiveEntriesTemplate, kArticleSlice, body);
  } else {
    t.text.append(package_, kArchiveEntriesTemplate, kAfterEntries, record);
  }
  t.text.append(package_, kArchiveEntriesTemplate, kEndOfPage, record);
  // Measured before the text is moved away.
  t.lastSize = t.text.text().size();
  sink_.writeTemplatePage(rc_.plan.periodPage(kind, t.current.number), std::move(t.text), t.vars,
                          site_);
  // Brings the moved-from text back to a known empty state.
  t.text.clear();
}

}  // namespace lark
