/*
 * Builds the page of one entry and hands it to a sink. An article is made in two halves:
 * MakeArticlePage formats it from read-only inputs and touches neither log nor sink, so it can run
 * ahead on another thread, and BuildArticlePage then settles name clashes and writes. Static pages
 * do both in one go, while redirect and free-format pages use no template.
 */
#include "generator/entry_pages.h"

#include "base/text.h"
#include "generator/archive_pages.h"
#include "generator/entry_text.h"
#include "generator/feed_text.h"
#include "generator/head_tags.h"
#include "templates/expand.h"

namespace lark {

namespace {

// The page of a redirect entry: no template, only the address put in.
std::string RedirectPage(const std::string& url) {
  // The script replaces this page in the browser's history, so the Back button does not land here
  // again; the two-second refresh and the plain link serve browsers that run no script.
  return "<html><head><title>Loading page...</title><meta http-equiv=\"refresh\" "
         "content=\"2;URL=" + url + "\"><script>url='" + url +
         "'; if(document.images) { top.location.replace(url); }else { "
         "top.location.href=url; }</script></head><body>Loading <a href=\"" + url +
         "\">page</a>...</body></html>";
}

// text is the entry's (BlogText may be packed while the page is prepared ahead).
void SetEntryMetaTags(const EntryPageInputs& in, templatePageVars& page, const BlogRec& e,
                      std::string_view text) {
  const BlogOptionsRec& o = in.rc.options;
  page.metaKeywords = !e.BlogKeywords.empty()    ? e.BlogKeywords
                      : !o.DefaultKeywords.empty() ? o.DefaultKeywords
                                                   : page.title;
  // With the search and sharing tags, a page without a description of its own is
  // described by its entry's first lines: its title alone tells a search engine nothing.
  std::string summary;
  if (o.HeadTags == 1 && e.BlogMetaDesc.empty())
    summary = SummarizeText(FormatEntryText(text, EntryFormatOf(o.HtmlFormatting)));
  // The first text that is not empty wins, so the blog's default description is reached only by an
  // entry without a title.
  page.metaDescription = !e.BlogMetaDesc.empty() ? e.BlogMetaDesc
                         : !summary.empty()       ? summary
                         : !page.title.empty()    ? page.title
                                                  : o.DefaultDescription;
  // Has to follow the lines above: SetHeadTags copies page.title and page.metaDescription as they
  // stand at the call.
  if (o.HeadTags == 1) SetHeadTags(o, page, in.rc.plan.entryPage(e), FirstPicture(text), true);
}

// The article page's own values, but those of a clash with an index page.
templatePageVars ArticlePageVars(const EntryPageInputs& in, const BlogRec& e,
                                 std::string_view text) {
  const BlogOptionsRec& o = in.rc.options;
  const PagePlan& plan = in.rc.plan;
  templatePageVars page;
  page.title = e.BlogTitle;
  page.pageKind = kPageKindArticle;
  std::string link, href;
  auto category = in.categoryIndex.find(e.BlogCategory);
  // The trail leads to the category's page when there is one. Option 3 makes no category pages,
  // and the entry's key may be missing from the index; both cases fall back to the archive page of
  // the period that holds the entry's date.
  if (o.ArchiveByCategory != 3 && category != in.categoryIndex.end()) {
    const CategoryRow& c = in.categories[category->second];
    href = plan.pageName(Trim(c.CategoryName));
    link = MenuLink(href, Trim(c.CategoryTitle)) + "\n";
  } else {
    const PeriodKind kind = plan.entryPeriodKind();
    const Period period = PeriodOf(kind, e.BlogDateTime, in.rc.names);
    href = plan.periodPage(kind, period.number);
    link = MenuLink(href, period.label);
  }
  page.menuTree = MenuTreeTop(in.site) + " : " + link;
  page.parentLink = link;
  page.parentHref = href;
  SetEntryMetaTags(in, page, e, text);
  return page;
}

// A page named like an index page takes its place (and its kind).
EntryPageOutcome ClashWithIndex(const BlogOptionsRec& o, const BlogRec& e, templatePageVars& page,
                                Log& log) {
  EntryPageOutcome outcome;
  const std::string name = Trim(e.BlogPageName);
  if (EqualsNoCase(name, o.IndexPageName)) {
    page.pageKind = kPageKindHome;
    outcome.homeOverwritten = true;
    log.green("*** This page will overwrite the Blog Index Page ***");
    return outcome;
  }
  // Only an article takes on the kind of the two other index pages; a static or hidden page with
  // such a name keeps its own.
  if (e.BlogPageType != kArticlePage) return outcome;
  if (EqualsNoCase(name, o.ArchiveIndexPageName)) {
    page.pageKind = kPageKindIndex;
    log.green("*** This page will overwrite the Blog Index by Month Page ***");
  } else if (EqualsNoCase(name, o.ArticleIndexPageName)) {
    page.pageKind = kPageKindIndex;
    log.green("*** This page will overwrite the Blog Article Index Page ***");
  }
  return outcome;
}

}  // namespace

PageText TemplatePageText(const TemplatePackage& package, int templateNo,
                          const templateEntryVars& entry) {
  PageText text;
  text.append(package, templateNo, kStartOfPage, entry);
  text.append(package, templateNo, kArticleSlice, entry);
  text.append(package, templateNo, kEndOfPage, entry);
  return text;
}

void SetHeadTags(const BlogOptionsRec& o, templatePageVars& page, const std::string& name,
                 const std::string& picture, bool article) {
  HeadTagsInput in;
  in.base = SiteBase(o.BlogUrl);
  in.address = name;
  in.title = page.title;
  in.description = page.metaDescription;
  in.siteName = o.BlogTitle;
  in.picture = picture;
  in.article = article;
  page.canonicalHref = CanonicalAddress(in);
  page.headTags = HeadTags(in);
}

ArticlePage MakeArticlePage(const EntryPageInputs& in, const BlogRec& e, std::string_view text) {
  const BlogOptionsRec& o = in.rc.options;
  ArticlePage made;
  made.record = FillEntryRecord(e, text, in.rc);
  made.archivePart = ArchivePages::EntryPart(in.package, e, made.record);
  // The full text goes into a copy, so that made.record keeps the short form with its link that
  // the lists show and archivePart was built from. The related link is added to the copy as well,
  // because FillEntryRecord leaves it empty for an article.
  templateEntryVars body = made.record;
  body.text = FormatEntryText(text, EntryFormatOf(o.HtmlFormatting));
  body.urlRelated = RelatedLink(e, o);
  made.text = TemplatePageText(in.package, kArticlePagesTemplate, body);
  made.page = ArticlePageVars(in, e, text);
  made.name = in.rc.plan.entryPage(e);
  return made;
}

EntryPageOutcome BuildArticlePage(const EntryPageInputs& in, const BlogRec& e, ArticlePage* made,
                                  PageSink& sink, Log& log) {
  ArticlePage here;
  if (!made) {
    // Not made ahead, so the article is built now and e.BlogText must already hold the readable
    // text.
    here = MakeArticlePage(in, e, e.BlogText);
    made = &here;
  }
  // A clash changes the page's kind, so it is settled before the page is handed over.
  const EntryPageOutcome outcome = ClashWithIndex(in.rc.options, e, made->page, log);
  // Text and page are given away here; afterwards a caller can count only on the record,
  // archivePart and name of made.
  sink.writeTemplatePage(made->name, std::move(made->text), std::move(made->page), in.site);
  return outcome;
}

EntryPageOutcome BuildStaticPage(const EntryPageInputs& in, const BlogRec& e, ArticlePage*,
                                 PageSink& sink, Log& log) {
  templatePageVars page;
  page.title = e.BlogTitle;
  page.pageKind = e.BlogPageType == kHiddenPage ? kPageKindHidden : kPageKindStatic;
  page.menuTree = MenuTreeTop(in.site);
  page.parentLink = in.site.indexLink;
  page.parentHref = in.site.indexHref;
  SetEntryMetaTags(in, page, e, e.BlogText);
  const EntryPageOutcome outcome = ClashWithIndex(in.rc.options, e, page, log);
  // No copy with the full text is needed as for an article: for other types FillEntryRecord
  // already puts in the whole formatted text and the related link.
  sink.writeTemplatePage(in.rc.plan.entryPage(e),
                         TemplatePageText(in.package, kStaticPagesTemplate, FillEntryRecord(e, in.rc)),
                         page, in.site);
  return outcome;
}

EntryPageOutcome BuildRedirectPage(const EntryPageInputs& in, const BlogRec& e, ArticlePage*,
                                   PageSink& sink, Log& log) {
  const std::string url = Trim(e.BlogCoolURL);
  // After trimming, an address of one character or none counts as missing: the error is logged, no
  // page is written and the builder returns normally.
  if (CharCount(url) <= 1) {
    log.red("*** Error: no URL specified for redirect page ***");
    return {};
  }
  sink.writePage(in.rc.plan.entryPage(e), RedirectPage(url));
  return {};
}

EntryPageOutcome BuildFreeFormatPage(const EntryPageInputs& in, const BlogRec& e, ArticlePage*,
                                     PageSink& sink, Log&) {
  // The entry's text is the whole page and goes out without formatting, menu values or head tags.
  sink.writePage(in.rc.plan.entryPage(e), e.BlogText);
  return {};
}

}  // namespace lark
