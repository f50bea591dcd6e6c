/*
 * Fills the records the templates draw on: one for an entry and one for the site's fixed links.
 * FillEntryRecord gives an article a short lead with a link to its own page, and other entries
 * their whole text. BuildSiteRecord makes the site's links from the options and the plan's page
 * names, and MenuTreeTop later starts a page's menu trail from them.
 */
#include "generator/entry_render.h"

#include <vector>

#include "generator/entry_dates.h"
#include "generator/entry_text.h"
#include "base/text.h"

namespace lark {

namespace {

std::string Anchor(const std::string& address, const char* cls, const std::string& caption) {
  return "<A HREF=\"" + address + "\" class=\"" + cls + "\">" + caption + "</A>";
}

}  // namespace

std::string RelatedLink(const BlogRec& entry, const BlogOptionsRec& options) {
  if (entry.BlogCoolURL.empty()) return {};
  return "<A HREF=\"" + entry.BlogCoolURL + "\" target=\"_blank\" class=\"entrylink\">" +
         options.CoolLinkCaption + "</A>";
}

templateEntryVars FillEntryRecord(const BlogRec& e, const RenderContext& rc) {
  return FillEntryRecord(e, e.BlogText, rc);
}

templateEntryVars FillEntryRecord(const BlogRec& e, std::string_view text, const RenderContext& rc) {
  // The text comes apart from the entry because e.BlogText may still be packed, so the body must
  // be read from the parameter here.
  templateEntryVars r;
  r.id = std::to_string(e.BlogKey);
  r.title = e.BlogTitle;
  EntryDates dates = FormatEntryDates(e.BlogDateTime, rc.options.EntryDateFormat, rc.names);
  r.date = std::move(dates.date);
  r.dateWords = std::move(dates.dateWords);
  if (e.BlogPageType == kArticlePage) {
    // A teaser of fewer than two characters counts as none, and the lead is then cut from the
    // formatted text.
    std::string lead = CharCount(e.BlogTeaser) < 2
                           ? SummarizeText(FormatEntryText(text, EntryFormatOf(rc.options.HtmlFormatting)))
                           : e.BlogTeaser;
    r.text = lead + " " +
             Anchor(rc.plan.entryPage(e), "entrylink", rc.options.ReadArticleCaption);
  } else {
    r.text = FormatEntryText(text, EntryFormatOf(rc.options.HtmlFormatting));
    // Set only for entries shown in full; MakeArticlePage adds an article's related link on the
    // article's own page.
    r.urlRelated = RelatedLink(e, rc.options);
  }
  r.teaser = e.BlogTeaser;
  r.keywords = e.BlogKeywords;
  r.sidebar = e.BlogSidebar;
  r.customField1 = e.BlogExtra1;
  r.customField2 = e.BlogExtra2;
  r.customTitle1 = e.BlogTitle1;
  r.customTitle2 = e.BlogTitle2;
  r.metaDescription = e.BlogMetaDesc;
  // This address may end in a '#' part, so it serves as a link but not as a file name.
  r.permalinkHref = rc.plan.entryAddress(e);
  return r;
}

templateGlobalVars BuildSiteRecord(const BlogOptionsRec& o, const PagePlan& plan) {
  templateGlobalVars s;
  s.blogTitle = o.BlogTitle;
  s.blogUrl = o.BlogUrl;
  s.about = o.About;

  std::string parentButton;
  if (!o.ParentSiteUrl.empty()) {
    s.parentSiteLink = Anchor(o.ParentSiteUrl, "menulink", o.ParentSiteCaption);
    parentButton = Anchor(o.ParentSiteUrl, "navbtn", o.ParentSiteCaption);
  }
  s.indexHref = plan.pageName(o.IndexPageName);
  s.indexLink = Anchor(s.indexHref, "menulink", o.IndexPageCaption);
  s.articleIndexHref = plan.pageName(o.ArticleIndexPageName);
  s.articleIndexLink = Anchor(s.articleIndexHref, "menulink", o.ArticleIndexCaption);
  s.monthIndexHref = plan.pageName(o.ArchiveIndexPageName);
  s.monthIndexLink = Anchor(s.monthIndexHref, "menulink", o.ArchiveIndexCaption);
  s.recentHref = plan.pageName(o.RecentEntriesPageName);
  s.recentLink = Anchor(s.recentHref, "navbtn", o.RecentEntriesLinkCaption);
  s.rss20Href = plan.feedName(o.Rss20PageName);
  s.rss091Href = plan.feedName(o.Rss091PageName);
  s.customTags = o.CustomTags;

  std::vector<std::string> buttons;
  if (!parentButton.empty()) buttons.push_back(parentButton);
  // Home and archive links are made again with the button class, since those above carry the menu
  // class; recentLink already has it and is reused.
  buttons.push_back(Anchor(s.indexHref, "navbtn", o.IndexPageCaption));
  buttons.push_back(Anchor(s.monthIndexHref, "navbtn", o.ArchiveIndexCaption));
  if (o.RecentEntriesInNavBar == 1) buttons.push_back(s.recentLink);
  if (o.ArticleIndexLink == 1)
    buttons.push_back(Anchor(s.articleIndexHref, "navbtn", o.ArticleIndexCaption));
  // Option 3 makes no category pages, so a button to their index would lead nowhere.
  if (o.ArchiveByCategory != 3 && o.CategoryIndexInNavBar == 1)
    buttons.push_back(
        Anchor(plan.pageName(o.CategoryIndexPageName), "navbtn", o.CategoryIndexCaption));
  // Separators go before each button but the first, so three buttons A, B and C give "A | B | C"
  // in the row, and line breaks take the place of the bars in the column.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) {
      s.navbarColumn += "<BR>";
      s.navbarRow += " | ";
    }
    s.navbarColumn += buttons[i];
    s.navbarRow += buttons[i];
  }
  return s;
}

std::string MenuTreeTop(const templateGlobalVars& site) {
  // Without a parent site the trail starts at the blog's home page, with no stray separator in
  // front.
  if (site.parentSiteLink.empty()) return site.indexLink;
  return site.parentSiteLink + " : " + site.indexLink;
}

std::string MenuLink(const std::string& address, const std::string& label) {
  return "<a href=\"" + address + "\" class=\"menulink\">" + label + "</a>";
}

}  // namespace lark
