// The values of entries and the site, and the lists built while walking the entries.
#include <gtest/gtest.h>

#include "generator/entry_render.h"

#include "generator/entry_kinds.h"
#include "generator/page_plan.h"
#include "generator/site_lists.h"

namespace lark {
namespace {

// Checks the values rendered for one entry and for the whole site, and the lists that grow while
// entries are walked. Each rendering test sets options on a Fixture, then calls the code under
// test and compares the exact HTML. SiteLists writes into the templateGlobalVars given to its
// constructor, so the tests read results from that record. Static, navigation and month links are
// read straight after addEntry, while the article index and category links are read after finish.
// The tests feed entries newest first, and the expected lists keep that order.
struct Fixture {
  BlogOptionsRec options;
  LocaleNames names{"C.UTF-8"};
  PagePlan plan{"", ".html", ArchiveMode::Monthly};
  Fixture() { ApplyOptionFallbacks(options); }
  RenderContext rc() { return RenderContext{options, plan, names}; }
};

// The defaults let a test leave out the title and page name where neither matters. Plain blog
// entries need no page name because their address comes from the month and key: key 42 in May 2008
// gives 200805.html#e42.
BlogRec Make(int32_t key, int32_t type, DateTime when, std::string title = "T",
             std::string page = {}) {
  BlogRec e;
  e.BlogKey = key;
  e.BlogPageType = type;
  e.BlogDateTime = when;
  e.BlogTitle = std::move(title);
  e.BlogPageName = std::move(page);
  return e;
}

TEST(EntryRecordTest, BlogEntryCarriesFormattedBodyAndRelatedLink) {
  Fixture f;
  f.options.HtmlFormatting = 1;
  f.options.EntryDateFormat = 2;
  BlogRec e = Make(42, kBlogEntry, {2008, 5, 12, 9, 15, 0}, "Hello");
  // With HtmlFormatting on, the two CR LF pairs between the letters become a single <P>, not two
  // line breaks.
  e.BlogText = "a\r\n\r\nb";
  e.BlogCoolURL = "http://example.org/";
  e.BlogTeaser = " t ";
  e.BlogExtra1 = "x1";
  e.BlogTitle2 = "t2";
  RenderContext rc = f.rc();
  templateEntryVars r = FillEntryRecord(e, rc);
  EXPECT_EQ(r.id, "42");
  EXPECT_EQ(r.title, "Hello");
  EXPECT_EQ(r.date, "2008-05-12");
  EXPECT_EQ(r.dateWords, "May 12, 2008");
  EXPECT_EQ(r.text, "a<P>b");
  // The test sets no caption, so "See page" is what the default options and the fallbacks supply.
  EXPECT_EQ(r.urlRelated,
            "<A HREF=\"http://example.org/\" target=\"_blank\" class=\"entrylink\">See page</A>");
  EXPECT_EQ(r.teaser, " t ");  // values are taken as stored
  EXPECT_EQ(r.customField1, "x1");
  EXPECT_EQ(r.customTitle2, "t2");
  EXPECT_EQ(r.permalinkHref, "200805.html#e42");

  // Without a related address the value must be empty, not an anchor with an empty HREF.
  e.BlogCoolURL.clear();
  EXPECT_EQ(FillEntryRecord(e, rc).urlRelated, "");
}

TEST(EntryRecordTest, ArticleShowsTeaserOrSummaryAndReadLink) {
  Fixture f;
  f.options.HtmlFormatting = 1;
  // The plan is replaced before rc() is called, so the context is built with the new one. Prefix
  // and extension both show in the address: "p-" + "about" + ".htm".
  f.plan = PagePlan("p-", ".htm", ArchiveMode::Monthly);
  BlogRec e = Make(7, kArticlePage, {2008, 5, 1}, "About", "about");
  // The summary loses its tags, so "<b>Body</b>" comes out as plain "Body".
  e.BlogText = "<b>Body</b>\r\nmore";
  e.BlogCoolURL = "http://example.org/";
  const std::string link = " <A HREF=\"p-about.htm\" class=\"entrylink\">(Read Article)</A>";
  RenderContext rc = f.rc();
  struct Case {
    const char* teaser;
    std::string text;
  };
  // The line break the formatting makes of CR LF leaves a space in the summary.
  for (const Case& c : {Case{"", "Body more" + link}, Case{"x", "Body more" + link},
                        Case{"xy", "xy" + link}}) {
    // A teaser counts only from two characters on: "" and "x" fall back to the summary of the
    // text, while "xy" is shown itself.
    e.BlogTeaser = c.teaser;
    templateEntryVars r = FillEntryRecord(e, rc);
    EXPECT_EQ(r.text, c.text) << "teaser \"" << c.teaser << "\"";
    // An article gets no related link even though BlogCoolURL is set above; a blog entry with the
    // same address does.
    EXPECT_EQ(r.urlRelated, "");
    // An article has a page of its own, so its permalink carries no #e fragment.
    EXPECT_EQ(r.permalinkHref, "p-about.htm");
  }
}

TEST(SiteRecordTest, LinksAndNavigationBarFollowTheOptions) {
  Fixture f;
  RenderContext rc = f.rc();
  templateGlobalVars s = BuildSiteRecord(f.options, f.plan);
  EXPECT_EQ(s.indexLink, "<A HREF=\"index.html\" class=\"menulink\">Blog Home</A>");
  EXPECT_EQ(s.indexHref, "index.html");
  EXPECT_EQ(s.monthIndexHref, "bymonth.html");
  // The link value is filled although the bar below has no such button: RecentEntriesInNavBar
  // governs the bar, not this value.
  EXPECT_EQ(s.recentLink, "<A HREF=\"recent.html\" class=\"navbtn\">Recent Entries</A>");
  EXPECT_EQ(s.parentSiteLink, "");
  // Column and row hold the same buttons and differ only in the separator, <BR> or " | ", which
  // stands between buttons and not after the last.
  EXPECT_EQ(s.navbarColumn,
            "<A HREF=\"index.html\" class=\"navbtn\">Blog Home</A><BR>"
            "<A HREF=\"bymonth.html\" class=\"navbtn\">Archives</A>");
  EXPECT_EQ(s.navbarRow,
            "<A HREF=\"index.html\" class=\"navbtn\">Blog Home</A> | "
            "<A HREF=\"bymonth.html\" class=\"navbtn\">Archives</A>");

  f.options.ParentSiteUrl = "http://home.example/";
  f.options.RecentEntriesInNavBar = 1;
  f.options.ArticleIndexLink = 1;
  f.options.CategoryIndexInNavBar = 1;
  // Run again because the options changed after the constructor applied the fallbacks. The caption
  // is then expected to read "Main Site" although the test never sets one.
  ApplyOptionFallbacks(f.options);
  s = BuildSiteRecord(f.options, f.plan);
  EXPECT_EQ(f.options.ParentSiteCaption, "Main Site");
  EXPECT_EQ(s.parentSiteLink, "<A HREF=\"http://home.example/\" class=\"menulink\">Main Site</A>");
  // With every button present this fixes their order: parent site, home, archives, recent entries,
  // articles, categories.
  EXPECT_EQ(s.navbarRow,
            "<A HREF=\"http://home.example/\" class=\"navbtn\">Main Site</A> | "
            "<A HREF=\"index.html\" class=\"navbtn\">Blog Home</A> | "
            "<A HREF=\"bymonth.html\" class=\"navbtn\">Archives</A> | "
            "<A HREF=\"recent.html\" class=\"navbtn\">Recent Entries</A> | "
            "<A HREF=\"articles.html\" class=\"navbtn\">Articles</A> | "
            "<A HREF=\"category.html\" class=\"navbtn\">Category Index</A>");
  EXPECT_EQ(MenuTreeTop(s), s.parentSiteLink + " : " + s.indexLink);

  f.options.ArchiveByCategory = 3;  // categories ignored: no category button
  s = BuildSiteRecord(f.options, f.plan);
  // CategoryIndexInNavBar is still 1 here, so ArchiveByCategory alone takes the button away.
  EXPECT_EQ(s.navbarRow.find("category.html"), std::string::npos);
  (void)rc;
}

TEST(SiteListsTest, StaticPagesGoToListsAndNavigationBar) {
  Fixture f;
  templateGlobalVars s = BuildSiteRecord(f.options, f.plan);
  // Kept because addEntry appends to the same bar; the final check is this text plus the two new
  // buttons.
  const std::string navbarBefore = s.navbarColumn;
  RenderContext rc = f.rc();
  SiteLists lists(rc, s);
  // The spaces around title and page name are trimmed, giving "Contact" and contact.html.
  BlogRec a = Make(1, kStaticPage, {2008, 5, 2}, " Contact ", " contact ");
  a.BlogText = "a long enough body";
  BlogRec b = Make(2, kStaticPage, {2008, 5, 1}, "Elsewhere", "elsewhere");
  // A four-character body together with a related address sends the link straight to that address,
  // trimmed, instead of to elsewhere.html.
  b.BlogText = "abcd";
  b.BlogCoolURL = " http://x.example/ ";
  lists.addEntry(a);
  lists.addEntry(b);
  const std::string ia = "<A HREF=\"contact.html\" class=\"menulink\">Contact</A>";
  const std::string ib = "<A HREF=\"http://x.example/\" class=\"menulink\">Elsewhere</A>";
  EXPECT_EQ(s.staticLinksColumn, ia + "<BR>" + ib);
  EXPECT_EQ(s.staticLinksRow, ia + " | " + ib);
  // The same pages use class navbtn in the bar and menulink in the static link lists.
  EXPECT_EQ(s.navbarColumn, navbarBefore +
                                "<BR><A HREF=\"contact.html\" class=\"navbtn\">Contact</A>"
                                "<BR><A HREF=\"http://x.example/\" class=\"navbtn\">Elsewhere</A>");
  // Static pages are not archived: no month is listed for them.
  EXPECT_EQ(s.monthLinksColumn, "");
}

TEST(SiteListsTest, MonthsAreListedOnceNewestFirst) {
  Fixture f;
  templateGlobalVars s;
  RenderContext rc = f.rc();
  SiteLists lists(rc, s);
  // Three May entries of different types must yield one May line, and the two April ones a single
  // April line.
  lists.addEntry(Make(1, kBlogEntry, {2008, 5, 20}));
  lists.addEntry(Make(2, kStaticPage, {2008, 5, 10}));
  lists.addEntry(Make(3, kArticlePage, {2008, 5, 2}, "A", "a"));
  lists.addEntry(Make(4, kHiddenPage, {2008, 4, 25}));
  lists.addEntry(Make(5, kBlogEntry, {2008, 4, 2}));
  // Unlike the static links, each month is followed by <BR>, the last one included.
  EXPECT_EQ(s.monthLinksColumn,
            "<A HREF=\"200805.html\" class=\"entrylink\">May 2008</A><BR>"
            "<A HREF=\"200804.html\" class=\"entrylink\">April 2008</A><BR>");
  // In the row each link ends with a space and " | " goes between months, hence two spaces before
  // the bar and one left at the end.
  EXPECT_EQ(s.monthLinksRow,
            "<A HREF=\"200805.html\" class=\"entrylink\">May 2008</A>  | "
            "<A HREF=\"200804.html\" class=\"entrylink\">April 2008</A> ");
}

TEST(SiteListsTest, ArticleIndexByGroupingAndStyle) {
  // Builds the expected link for an article whose title and page name are the same word, as they
  // are for all three articles below.
  auto item = [](const char* n) {
    return std::string("<A HREF=\"") + n + ".html\" class=\"entrylink\">" + n + "</A>";
  };
  const std::string a1 = item("a1"), a2 = item("a2"), a3 = item("a3");
  struct Case {
    int grouping, style;
    std::string body;
  };
  // Grouping 1 puts a month heading above each group and <p> between groups; grouping 0 makes one
  // run. Style 0 separates by <br>, 1 by <p>, 2 makes a bulleted list and 3 a numbered one. With
  // grouping, each month opens and closes its own list.
  const Case cases[] = {
      {1, 2, "May 2008<br><ul><li>" + a1 + "<li>" + a2 + "</ul><p>April 2008<br><ul><li>" + a3 +
                 "</ul>"},
      {1, 3, "May 2008<br><ol><li>" + a1 + "<li>" + a2 + "</ol><p>April 2008<br><ol><li>" + a3 +
                 "</ol>"},
      {1, 0, "May 2008<br><br>" + a1 + "<br>" + a2 + "<p>April 2008<br><br>" + a3},
      {0, 0, a1 + "<br>" + a2 + "<br>" + a3},
      {0, 1, a1 + "<p>" + a2 + "<p>" + a3},
      {0, 2, "<ul><li>" + a1 + "<li>" + a2 + "<li>" + a3 + "</ul>"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.options.ArticleIndexGrouping = c.grouping;
    f.options.ArticleListStyle = c.style;
    templateGlobalVars s;
    RenderContext rc = f.rc();
    SiteLists lists(rc, s);
    lists.addEntry(Make(1, kArticlePage, {2008, 5, 20}, "a1", "a1"));
    lists.addEntry(Make(2, kArticlePage, {2008, 5, 2}, "a2", "a2"));
    // A blog entry between the articles must leave no trace in the article index.
    lists.addEntry(Make(3, kBlogEntry, {2008, 4, 20}));
    lists.addEntry(Make(4, kArticlePage, {2008, 4, 2}, "a3", "a3"));
    // The index is compared only after finish; the list styles expect the last list to be closed
    // by then.
    lists.finish({});
    EXPECT_EQ(s.articleIndexBody, c.body) << "grouping " << c.grouping << " style " << c.style;
    // These two link lists come out the same in every case, since neither grouping nor style
    // touches them.
    EXPECT_EQ(s.articleLinksColumn, a1 + "<br>" + a2 + "<br>" + a3);
    EXPECT_EQ(s.articleLinksRow, a1 + " | " + a2 + " | " + a3);
  }
}

TEST(SiteListsTest, ArticleIndexTeasers) {
  Fixture f;
  f.options.ArticleIndexTeasers = 1;
  templateGlobalVars s;
  RenderContext rc = f.rc();
  SiteLists lists(rc, s);
  BlogRec a = Make(1, kArticlePage, {2008, 5, 20}, "A", "a");
  // The teaser is trimmed before it follows the dash.
  a.BlogTeaser = "  short  ";
  BlogRec b = Make(2, kArticlePage, {2008, 5, 19}, "B", "b");
  // A teaser of spaces only counts as none, so no " - " is written after the link.
  b.BlogTeaser = "   ";
  lists.addEntry(a);
  lists.addEntry(b);
  lists.finish({});
  EXPECT_EQ(s.articleIndexBody,
            "<A HREF=\"a.html\" class=\"entrylink\">A</A> - short<br>"
            "<A HREF=\"b.html\" class=\"entrylink\">B</A>");
}

TEST(SiteListsTest, CategoryEntriesByArchiveOption) {
  // Which entry types each "Archive by Category " value lists.
  const int32_t types[] = {kBlogEntry,  kArticlePage,       kStaticPage,   kHiddenPage,
                           kHomePage,   kRecentEntriesPage, kRedirectPage, kFreeFormatPage};
  // Rows are option values 0 to 3, columns follow the order of types. Option 0 lists articles and
  // the others, 1 articles only, 2 all but articles, 3 nothing. Static, hidden, home and
  // recent-entries pages are listed under no option.
  const bool expected[4][8] = {
      {true, true, false, false, false, false, true, true},
      {false, true, false, false, false, false, false, false},
      {true, false, false, false, false, false, true, true},
      {false, false, false, false, false, false, false, false},
  };
  for (int option = 0; option < 4; ++option)
    for (int t = 0; t < 8; ++t)
      EXPECT_EQ(OnCategoryPages(option, types[t]), expected[option][t])
          << "option " << option << " type " << types[t];
}

TEST(SiteListsTest, CategoryEntryListsUseTheirOwnAddresses) {
  Fixture f;
  f.options.CategoryIndexTeasers = 1;
  templateGlobalVars s;
  RenderContext rc = f.rc();
  SiteLists lists(rc, s);
  BlogRec entry = Make(10, kBlogEntry, {2008, 5, 12}, "Entry");
  entry.BlogCategory = 1;
  // A second category puts the entry in both lists, with the same link and teaser.
  entry.BlogCategory2 = 2;
  entry.BlogTeaser = " tease ";
  BlogRec redirect = Make(11, kRedirectPage, {2008, 5, 11}, "Away", "away");
  redirect.BlogCategory = 1;
  // A free-format page name already carries its extension, so the address is the trimmed name with
  // no ".html" added.
  BlogRec free = Make(12, kFreeFormatPage, {2008, 5, 10}, "Feed", " feed.xml ");
  free.BlogCategory = 1;
  BlogRec zero = Make(13, kBlogEntry, {2008, 5, 9}, "Zero");
  zero.BlogCategory = 0;   // 0 or more counts for the first key
  zero.BlogCategory2 = 0;  // but not for the others
  BlogRec staticPage = Make(14, kStaticPage, {2008, 5, 8}, "Static", "static");
  staticPage.BlogCategory = 1;
  for (const BlogRec* e : {&entry, &redirect, &free, &zero, &staticPage}) lists.addEntry(*e);
  // The static page also has category 1 but is absent, because its type is not listed on category
  // pages.
  EXPECT_EQ(lists.categoryEntries(1),
            "<a href=\"200805.html#e10\" class=\"entrylink\">Entry</a> - tease<br>\n"
            "<a href=\"away.html\" class=\"entrylink\">Away</a><br>\n"
            "<a href=\"feed.xml\" class=\"entrylink\">Feed</a><br>\n");
  EXPECT_EQ(lists.categoryEntries(2),
            "<a href=\"200805.html#e10\" class=\"entrylink\">Entry</a> - tease<br>\n");
  // The entry appears once: its first key brings it here and the second key of 0 adds nothing.
  EXPECT_EQ(lists.categoryEntries(0), "<a href=\"200805.html#e13\" class=\"entrylink\">Zero</a><br>\n");
  // A key no entry used gives an empty string.
  EXPECT_EQ(lists.categoryEntries(99), "");
}

TEST(SiteListsTest, CategoryLinksAfterTheWalk) {
  Fixture f;
  f.options.CategoryIndexTeasers = 1;
  std::vector<CategoryRow> categories(2);
  // Name, title and teaser carry outer spaces to show that all three are trimmed in the link.
  categories[0].CategoryKey = 1;
  categories[0].CategoryName = " travel ";
  categories[0].CategoryTitle = " Travel ";
  categories[0].CategoryTeaser = " trips ";
  categories[1].CategoryKey = 2;
  categories[1].CategoryName = "food";
  categories[1].CategoryTitle = "Food";
  {
    templateGlobalVars s;
    RenderContext rc = f.rc();
    SiteLists lists(rc, s);
    // No entry was added, so the category links come from the table passed to finish alone.
    lists.finish(categories);
    EXPECT_EQ(s.categoryIndexLink, "<A HREF=\"category.html\" class=\"menulink\">Category Index</A>");
    const std::string t = "<a href=\"travel.html\" class=\"entrylink\">Travel</a> - trips\n";
    const std::string fo = "<a href=\"food.html\" class=\"entrylink\">Food</a>\n";
    // Each link ends in a newline and the separator comes after it, between links only.
    EXPECT_EQ(s.categoryLinksColumn, t + "<br>" + fo);
    EXPECT_EQ(s.categoryLinksRow, t + " | " + fo);
  }
  f.options.ArchiveByCategory = 3;
  // A new record and a new SiteLists, so that values from the first part cannot linger and hide a
  // missing check.
  templateGlobalVars s;
  RenderContext rc = f.rc();
  SiteLists lists(rc, s);
  lists.finish(categories);
  EXPECT_EQ(s.categoryIndexLink, "");
  EXPECT_EQ(s.categoryLinksColumn, "");
  EXPECT_EQ(s.categoryLinksRow, "");
}

TEST(CategoryListStyleTest, Styles) {
  const std::string list = "x<br>\ny<br>\n";
  struct Case {
    int style;
    bool entryList;
    std::string in, out;
  };
  // For an entry list in style 2, the final "<br>\n" is cut first, leaving "x<br>\ny"; the
  // remaining <br> becomes <li> and the whole is wrapped in <ul><li> and </ul>. Without the cut
  // there would be an empty last item. Other lists have no break at the end, so nothing is cut
  // from them. An empty list stays empty, with no bare <ul>.
  const Case cases[] = {
      {0, true, list, list},
      {1, true, list, "x<p>\ny<p>\n"},
      {2, true, list, "<ul><li>x<li>\ny</ul>"},
      {3, true, list, "<ol><li>x<li>\ny</ol>"},
      {2, true, "x<BR>\n", "<ul><li>x</ul>"},   // the end is cut whatever its case
      {2, true, "", ""},
      {2, false, "a\n<br>b\n", "<ul><li>a\n<li>b\n</ul>"},
      {2, false, "a<BR>b", "<ul><li>a<BR>b</ul>"},  // only lower-case breaks are replaced
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplyCategoryListStyle(c.in, c.style, c.entryList), c.out)
        << "style " << c.style << " input " << c.in;
}

}  // namespace
}  // namespace lark
