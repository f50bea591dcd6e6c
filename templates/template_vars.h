// The three value records with which every template page is expanded: the entry's
// values, the page's values and the site's values. Plain records passed by copy; a
// field that was not set is empty.
#pragma once
#include <array>
#include <string>

namespace lark {

// The values of one entry, or of the pseudo-entry that carries a list page's body.
struct templateEntryVars {
  std::string id;               // BlogKey in decimal
  std::string title;
  std::string date;             // short form
  std::string dateWords;        // long form
  std::string text;             // the body as shown on the page
  std::string urlRelated;       // a complete link, or empty
  std::string teaser;
  std::string keywords;
  std::string sidebar;
  std::string customField1, customField2;  // BlogExtra1, BlogExtra2
  std::string customTitle1, customTitle2;  // BlogTitle1, BlogTitle2
  std::string metaDescription;
  std::string permalinkHref;    // relative address of the entry's permanent place
};

// Page kinds that switch the flag variables; any other value sets none of them.
enum PageKind : int {
  kPageKindNone = 0,
  kPageKindHome = 2,
  kPageKindIndex = 3,
  kPageKindEntry = 4,
  kPageKindArticle = 5,
  kPageKindStatic = 6,
  kPageKindHidden = 7,
};

// The values of the page being written.
struct templatePageVars {
  std::string title;
  std::string menuTree;         // links from the top of the site down to the parent, " : "
  int pageKind = kPageKindNone;
  std::string priorLink, priorHref;
  std::string nextLink, nextHref;
  std::string parentLink, parentHref;
  std::string metaKeywords;
  std::string metaDescription;
  // Filled only when the blog asks for the search and sharing tags (generator/head_tags.h).
  std::string canonicalHref;    // the page's absolute address
  std::string headTags;         // canonical link, Open Graph and Twitter card tags
};

// The site-wide values: one master copy per run, copied to every page.
struct templateGlobalVars {
  std::string blogTitle;
  std::string blogUrl;
  std::string about;
  std::string monthLinksColumn, monthLinksRow;
  std::string staticLinksColumn, staticLinksRow;
  std::string navbarColumn, navbarRow;
  std::string articleLinksColumn, articleLinksRow;
  std::string articleIndexBody;  // the article index page's body; no variable shows it
  std::string parentSiteLink;
  std::string indexLink, indexHref;
  std::string articleIndexLink, articleIndexHref;
  std::string monthIndexLink, monthIndexHref;
  std::string rss20Href, rss091Href;  // the feeds' addresses, as the run's plan names them
  std::array<std::string, 10> customTags;  // "Custom Tag 1" to "Custom Tag 10" at 0 to 9
  std::string categoryIndexLink;
  std::string categoryLinksColumn, categoryLinksRow;
  std::string recentLink, recentHref;
  // The newer feeds' addresses and the head's links to every feed; empty unless made.
  std::string atomHref, jsonFeedHref;
  std::string feedHeadLinks;
  std::string searchHref;  // the search page, when the site has one
};

}  // namespace lark
