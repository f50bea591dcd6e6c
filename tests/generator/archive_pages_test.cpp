// Archive pages: which slices each page is made of, with which entry's values, and the
// links between neighbouring periods, in all three archive modes.
#include <gtest/gtest.h>

#include <map>

#include "generator/archive_pages.h"
#include "generator/entry_render.h"

namespace lark {
namespace {

// Collects the pages instead of writing them.
struct PageRecorder final : PageSink {
  // A name written twice appears twice in `order`, while `pages` keeps only its last text, so
  // comparing `order` checks the sequence and catches a page written more than once.
  void writePage(const std::string& name, std::string_view text) override {
    order.push_back(name);
    pages[name] = std::string(text);
  }
  // A refused page is noted here alone and must not turn up in `order` or `pages`.
  void pageTooLarge(const std::string& name) override { tooLarge.push_back(name); }
  std::vector<std::string> order;
  std::vector<std::string> tooLarge;
  std::map<std::string, std::string> pages;
};

// Template 4's slices name themselves and the entry they were expanded with; the last
// one shows the page's own values.
TemplatePackage MarkerPackage() {
  TemplatePackage p;
  // Templates are numbered from 1 and `tables` is indexed from 0, hence the - 1; the slice numbers
  // below are used as indices unchanged.
  SliceTable& t = p.tables[kArchiveEntriesTemplate - 1];
  t[1] = "(1:[%entry.title%])";
  t[2] = "(2:[%entry.title%]=[%entry.text%])";
  t[3] = "(3:[%entry.title%])";
  t[4] = "(4:[%entry.title%])";
  t[5] = "(5:[%entry.title%])";
  // Each page value follows a bar, so the tests can take the text before the first bar as the
  // sequence of slices and let Field() cut out single values.
  t[6] =
      "(6:[%entry.title%])|title=[%thispage.title%]|kind=[%ISENTRYPAGE%]"
      "|prior=[%linkto.prior.css%]|priorHref=[%linkto.prior.href%]"
      "|next=[%linkto.next.css%]|nextHref=[%linkto.next.href%]"
      "|parent=[%linkto.parent.css%]|parentHref=[%linkto.parent.href%]"
      "|menu=[%thispage.menutree.css%]|keys=[%thispage.metatag.keywords%]"
      "|desc=[%thispage.metatag.description%]";
  return p;
}

// Holds what ArchivePages is built from. `options` may still be changed between construction and
// run(), because the RenderContext is made in run(); `site` is made in the constructor and does
// not see such a change.
struct ArchiveRun {
  BlogOptionsRec options;
  LocaleNames names{"C.UTF-8"};
  PagePlan plan;
  TemplatePackage package = MarkerPackage();
  templateGlobalVars site;
  PageRecorder out;

  // The mode reaches the run through the plan; the archive setting in `options` is not set to
  // match it here.
  explicit ArchiveRun(ArchiveMode mode, std::string prefix = "")
      : plan(std::move(prefix), ".html", mode) {
    // The fallbacks have to be in place before BuildSiteRecord reads the options, or `site` would
    // be built without them.
    ApplyOptionFallbacks(options);
    site = BuildSiteRecord(options, plan);
  }

  // Entries oldest first, as the second pass hands them over.
  void run(const std::vector<BlogRec>& entries) {
    // `entries` must hold at least one entry, since front() and back() are taken without a check.
    RenderContext rc{options, plan, names};
    ArchivePages archive(rc, package, site, out);
    // The oldest entry opens the first period whatever its type, even when the loop below then
    // leaves it out.
    archive.begin(entries.front(), FillEntryRecord(entries.front(), rc));
    // Only blog entries and articles are added. A static page can open or close the run but gets
    // no slice 4 of its own.
    for (const BlogRec& e : entries)
      if (e.BlogPageType == kBlogEntry || e.BlogPageType == kArticlePage)
        archive.add(e, FillEntryRecord(e, rc));
    // The last entry fills the closing slices of the periods still open, as no later entry is
    // there to do it.
    archive.end(FillEntryRecord(entries.back(), rc));
  }
  // A missing name fails the test without ending it: operator[] then inserts an empty page, so the
  // returned reference is valid. References stay valid while other pages are added to the map.
  const std::string& page(const std::string& name) {
    EXPECT_EQ(out.pages.count(name), 1u) << name;
    return out.pages[name];
  }
};

// The key shows up again in the anchors: key 3 gives the page name "p3" and, on an archive page,
// the anchor "e3".
BlogRec Entry(int32_t key, DateTime when, std::string title, int32_t type = kBlogEntry) {
  BlogRec e;
  e.BlogKey = key;
  e.BlogDateTime = when;
  e.BlogTitle = std::move(title);
  e.BlogPageType = type;
  e.BlogPageName = "p" + std::to_string(key);
  return e;
}

// Returns the text between "|name=" and the next bar. The bar in front and the equals sign behind
// keep "prior" from matching "priorHref", and "<missing>" tells an absent field from an empty one.
std::string Field(const std::string& page, const std::string& name) {
  std::size_t at = page.find("|" + name + "=");
  if (at == std::string::npos) return "<missing>";
  // Steps over the name, the bar and the equals sign: 6 characters for "next".
  at += name.size() + 2;
  // The last field, "desc", has no bar after it and runs to the end of the page.
  std::size_t end = page.find('|', at);
  return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(ArchivePagesTest, MonthlyPagesLinkToTheirNeighbours) {
  ArchiveRun r(ArchiveMode::Monthly);
  r.run({Entry(1, {2008, 4, 10}, "a1"), Entry(2, {2008, 4, 20}, "a2"),
         Entry(3, {2008, 5, 5}, "m1")});
  // The two April entries share one page, which is finished when the first May entry arrives.
  EXPECT_EQ(r.out.order, (std::vector<std::string>{"200804.html", "200805.html"}));

  const std::string& april = r.page("200804.html");
  // Slices 5 and 6 of a month page carry the first entry of the following month.
  EXPECT_EQ(april.substr(0, april.find('|')),
            "(1:a1)(3:a1)<A name=\"e1\"></A>(4:a1)<A name=\"e2\"></A>(4:a2)(5:m1)(6:m1)");
  EXPECT_EQ(Field(april, "title"), "April 2008");
  EXPECT_EQ(Field(april, "kind"), "TRUE");
  EXPECT_EQ(Field(april, "prior"), "");
  EXPECT_EQ(Field(april, "priorHref"), "");
  EXPECT_EQ(Field(april, "next"), "<a href=\"200805.html\" class=\"menulink\">May 2008</a> ");
  EXPECT_EQ(Field(april, "nextHref"), "200805.html");
  // A month page is its own parent in the links, unlike its menu path, which holds the index link
  // alone.
  EXPECT_EQ(Field(april, "parent"), "<a href=\"200804.html\" class=\"menulink\">April 2008</a> ");
  EXPECT_EQ(Field(april, "parentHref"), "200804.html");
  EXPECT_EQ(Field(april, "menu"), r.site.indexLink);
  // With no default keywords or description in the options, both tags fall back to the page title.
  EXPECT_EQ(Field(april, "keys"), "April 2008");
  EXPECT_EQ(Field(april, "desc"), "April 2008");

  const std::string& may = r.page("200805.html");
  // The newest month page closes with the newest entry.
  EXPECT_EQ(may.substr(0, may.find('|')), "(1:m1)(3:m1)<A name=\"e3\"></A>(4:m1)(5:m1)(6:m1)");
  EXPECT_EQ(Field(may, "priorHref"), "200804.html");
  EXPECT_EQ(Field(may, "prior"), "<a href=\"200804.html\" class=\"menulink\">April 2008</a> ");
  EXPECT_EQ(Field(may, "next"), "");
  EXPECT_EQ(Field(may, "parentHref"), "200805.html");
}

TEST(ArchivePagesTest, AMonthThatWouldGrowPastTheLimitIsReportedAndTheNextIsWritten) {
  ArchiveRun r(ArchiveMode::Monthly);
  // Its title holds a thousand copies of its side bar text of 64 KB: one entry's slice
  // is a whole page's worth.
  BlogRec big = Entry(3, {2008, 2, 20}, "");
  // The title itself is only 1024 tags of 17 characters, about 17 KB; it reaches the limit when
  // the tags are expanded, so the size has to be watched during expansion and not on the stored
  // entry.
  for (int i = 0; i < 1024; ++i) big.BlogTitle += "[%entry.sidebar%]";
  big.BlogSidebar = std::string(kMaxPageBytes / 1024, 'y');
  r.run({Entry(1, {2008, 1, 10}, "j1"), Entry(2, {2008, 2, 5}, "f1"), big,
         Entry(4, {2008, 3, 5}, "m1")});
  // The whole February page is given up, including the slices of the small entry "f1" that came
  // before the big one.
  EXPECT_EQ(r.out.tooLarge, std::vector<std::string>{"200802.html"});
  EXPECT_EQ(r.out.order, (std::vector<std::string>{"200801.html", "200803.html"}));
  const std::string& march = r.page("200803.html");
  EXPECT_EQ(march.substr(0, march.find('|')), "(1:m1)(3:m1)<A name=\"e4\"></A>(4:m1)(5:m1)(6:m1)");
  // February still counts as the prior period, although its page was refused.
  EXPECT_EQ(Field(march, "priorHref"), "200802.html");
}

TEST(ArchivePagesTest, OldestEntryOfAnyTypeOpensAnEmptyMonth) {
  ArchiveRun r(ArchiveMode::Monthly);
  r.run({Entry(1, {2008, 1, 3}, "static", kStaticPage), Entry(2, {2008, 5, 5}, "m1")});
  ASSERT_EQ(r.out.order, (std::vector<std::string>{"200801.html", "200805.html"}));
  const std::string& january = r.page("200801.html");
  // There is no slice 4, because run() does not add the static page; it only supplies slices 1 and
  // 3, and the next month's first entry supplies 5 and 6.
  EXPECT_EQ(january.substr(0, january.find('|')), "(1:static)(3:static)(5:m1)(6:m1)");
  EXPECT_EQ(Field(january, "nextHref"), "200805.html");
  EXPECT_EQ(Field(r.page("200805.html"), "priorHref"), "200801.html");
}

TEST(ArchivePagesTest, WeeklyModeListsWeeksOnMonthPages) {
  ArchiveRun r(ArchiveMode::Weekly, "p-");
  r.options.TitleWeeklyEntries = "Weeks";
  // 30 April and 2 May 2008 share the week that belongs to May (1 May is a Thursday).
  r.run({Entry(1, {2008, 4, 30}, "w1"), Entry(2, {2008, 5, 2}, "w2"),
         Entry(3, {2008, 5, 12}, "w3"), Entry(4, {2008, 6, 1}, "w4")});
  // When a new entry ends both a month and a week, the month page is written first. "w2" ends
  // April but not its week, so week 1 follows only when "w3" arrives; "w4" ends May and then week
  // 3.
  EXPECT_EQ(r.out.order,
            (std::vector<std::string>{"p-200804.html", "p-2008051w.html", "p-200805.html",
                                      "p-2008053w.html", "p-200806.html", "p-2008055w.html"}));

  // Week 1 has an entry in April and one in May, so the same link is expected on both month pages.
  // The digit before the "w" is the week within the month: 12 to 18 May holds the third Thursday,
  // giving 2008053w.
  const std::string weekLink1 =
      "<A HREF=\"p-2008051w.html\" class=\"entrylink\">2008-04-28 to 2008-05-04</A><BR>";
  const std::string& april = r.page("p-200804.html");
  // In this mode a month page has the list in slice 2 and no slices 3, 4 or 5; the entries
  // themselves are on the week pages.
  EXPECT_EQ(april.substr(0, april.find('|')), "(1:w1)(2:Weeks=" + weekLink1 + ")(6:w2)");
  const std::string& may = r.page("p-200805.html");
  EXPECT_EQ(may.substr(0, may.find('|')),
            "(1:w2)(2:Weeks=" + weekLink1 +
                "<A HREF=\"p-2008053w.html\" class=\"entrylink\">2008-05-12 to 2008-05-18</A><BR>"
                ")(6:w4)");
  // Sunday 1 June is in May's fifth week, listed on June's page.
  const std::string& june = r.page("p-200806.html");
  EXPECT_EQ(june.substr(0, june.find('|')),
            "(1:w4)(2:Weeks=<A HREF=\"p-2008055w.html\" class=\"entrylink\">2008-05-26 to "
            "2008-06-01</A><BR>)(6:w4)");

  const std::string& week1 = r.page("p-2008051w.html");
  EXPECT_EQ(week1.substr(0, week1.find('|')),
            "(1:w1)(3:w1)<A name=\"e1\"></A>(4:w1)<A name=\"e2\"></A>(4:w2)(5:w3)(6:w3)");
  EXPECT_EQ(Field(week1, "title"), "2008-04-28 to 2008-05-04");
  EXPECT_EQ(Field(week1, "prior"), "");
  EXPECT_EQ(Field(week1, "nextHref"), "p-2008053w.html");
  EXPECT_EQ(Field(week1, "parentHref"), "p-2008051w.html");
  // The week page's menu path ends with the month that was current when it began.
  EXPECT_EQ(Field(week1, "menu"),
            r.site.indexLink + " : <a href=\"p-200804.html\" class=\"menulink\">April 2008</a>");
  const std::string& week5 = r.page("p-2008055w.html");
  EXPECT_EQ(Field(week5, "priorHref"), "p-2008053w.html");
  EXPECT_EQ(Field(week5, "next"), "");
  // "w4" opens June before it opens the week, so the path names June even though the file name
  // counts the week to May.
  EXPECT_EQ(Field(week5, "menu"),
            r.site.indexLink + " : <a href=\"p-200806.html\" class=\"menulink\">June 2008</a>");
}

TEST(ArchivePagesTest, DailyModeListsDaysOnMonthPages) {
  ArchiveRun r(ArchiveMode::Daily);
  r.run({Entry(1, {2008, 5, 2, 9}, "d1"), Entry(2, {2008, 5, 2, 18}, "d2"),
         Entry(3, {2008, 5, 3}, "d3")});
  // The two entries of 2 May share a day page, finished when "d3" arrives. At the end of the run
  // the month page comes before the last day page.
  EXPECT_EQ(r.out.order,
            (std::vector<std::string>{"20080502.html", "200805.html", "20080503.html"}));
  const std::string& may = r.page("200805.html");
  // No list title is set in this test, so the default "Daily Entries" is shown.
  EXPECT_EQ(may.substr(0, may.find('|')),
            "(1:d1)(2:Daily Entries="
            "<A HREF=\"20080502.html\" class=\"entrylink\">2008-05-02</A><BR>"
            "<A HREF=\"20080503.html\" class=\"entrylink\">2008-05-03</A><BR>)(6:d3)");
  const std::string& day = r.page("20080502.html");
  EXPECT_EQ(day.substr(0, day.find('|')),
            "(1:d1)(3:d1)<A name=\"e1\"></A>(4:d1)<A name=\"e2\"></A>(4:d2)(5:d3)(6:d3)");
  EXPECT_EQ(Field(day, "title"), "2008-05-02");
  EXPECT_EQ(Field(day, "next"), "<a href=\"20080503.html\" class=\"menulink\">2008-05-03</a> ");
  EXPECT_EQ(Field(r.page("20080503.html"), "priorHref"), "20080502.html");
}

TEST(ArchivePagesTest, ListPageMetaTags) {
  BlogOptionsRec o;
  templatePageVars page;
  page.title = "May 2008";
  SetListPageMetaTags(page, o);
  EXPECT_EQ(page.metaKeywords, "May 2008");
  EXPECT_EQ(page.metaDescription, "May 2008");
  o.DefaultKeywords = "k";
  o.DefaultDescription = "d";
  // The same page record is used for each call, so a call must replace what the one before it
  // left. Default keywords take the title's place at once, but the default description is ignored
  // until ArchiveMetaDescription is on.
  SetListPageMetaTags(page, o);
  EXPECT_EQ(page.metaKeywords, "k");
  EXPECT_EQ(page.metaDescription, "May 2008");
  o.ArchiveMetaDescription = 1;
  SetListPageMetaTags(page, o);
  // With the option on, the default description goes in front of the title, separated by a space.
  EXPECT_EQ(page.metaDescription, "d May 2008");
}

}  // namespace
}  // namespace lark
