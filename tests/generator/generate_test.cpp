// Whole generation runs on real blog files: which files a blog gets and under which
// names, what each kind of page is made of, the log of a run, the failures it survives,
// and that every link between the generated pages resolves.
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <optional>
#include <set>

#include "base/errors.h"
#include "base/job_stopped.h"
#include "generator/html_gen.h"
#include "store/output_folder.h"
#include "generator/page_tracking.h"
#include "store/blog_db.h"
#include "templates/builtin_package.h"
#include "tests/generator/site_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Keeps the names and drops the bytes, so a test can compare a whole site with a list of names.
// Since whole sets are compared, one file too many fails a test just as one file missing does, and
// the order in which the expected names are written doesn't matter.
std::set<std::string> Names(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The search resumes one character after the start of each match, so overlapping matches count
// separately: "aa" in "aaa" gives 2. An empty part matches at each position and at the end, which
// gives the length plus one.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// A program folder holding the test package as "@default.tem", and a blog file in it.
struct Site {
  // The order of these members matters, as each initializer uses the ones above it: home comes
  // from dir, blogFile from home, and the builder from both. Destruction runs the other way, so
  // the generation and the builder are gone before the temporary folder object is.
  TempDir dir;
  fs::path home = dir.path();
  fs::path blogFile = home / "myblog.zdb";
  BlogBuilder blog{blogFile, home};
  std::unique_ptr<Generation> gen;

  Site() {
    WriteTestPackage(home / "@default.tem");
    blog.options([](BlogOptionsRec& o) { o.BlogUrl = "http://example.com/blog/"; });
  }
  fs::path folder() const { return OutputFolder(home, blogFile); }
  // Builds the blog on each call but creates the Generation only on the first, after the blog file
  // has been built. A second call therefore runs the same object again, and a reference kept from
  // the first call shows the results of the second. Success is expected here, so a test of a run
  // that fails has to make its own Generation.
  Generation& run() {
    blog.build();
    if (!gen) gen = std::make_unique<Generation>(home, blogFile);
    EXPECT_TRUE(gen->run());
    return *gen;
  }
  std::map<std::string, std::string> files() const { return ReadSite(folder()); }
  // A missing file is reported by name and read as an empty string, so the test goes on to its
  // other checks. The failure recorded here matters for checks that a text is absent, because an
  // empty string would pass those by itself.
  std::string page(const std::string& name) const {
    fs::path p = folder() / name;
    EXPECT_TRUE(fs::exists(p)) << name;
    return fs::exists(p) ? ReadFileBytes(p) : std::string();
  }
};

// The example blog: two categories, an article "about", entries in April and May 2008
// and one picture.
void FillExampleBlog(BlogBuilder& b) {
  // The order of the entry calls is part of the fixture: anchors in the generated pages number the
  // entries as they were added, so "Dinner", the fourth, is reached as #e4. Changing the order or
  // adding an entry in between breaks the tests that expect such links.
  b.category("Travel", "travel").category("Food", "food");
  // The keys can be read only after the categories above were added; they come in the order of
  // adding, Travel first.
  const int32_t travel = b.categoryKeys()[0], food = b.categoryKeys()[1];
  b.entry(Entry("First trip").at(2008, 4, 10).text("Off we go.").category(travel));
  b.entry(Entry("Lunch").at(2008, 4, 22).text("Soup.").category(food));
  b.entry(Entry("About me", kArticlePage).at(2008, 5, 1).page("about").text("Who I am."));
  b.entry(Entry("Dinner").at(2008, 5, 12, 19).text("Fish.").category(food, travel));
  // The space after \xE0 ends the hex escape. A hex digit in its place would be taken as part of
  // the escape and change the bytes.
  b.picture("me.jpg", std::string("\xFF\xD8\xFF\xE0 picture bytes"));
}

// Doesn't use Site, because Site puts the small test package in place of the built-in one. The
// names expected here therefore include the built-in package's own pictures and style sheet beside
// the pages made from the entries.
TEST(GenerateTest, ExampleBlogWithTheBuiltInPackageGetsExactlyItsFiles) {
  TempDir dir;
  ASSERT_TRUE(EnsureDefaultTemplateFile(dir.path()));
  BlogBuilder b(dir / "myblog.zdb", dir.path());
  FillExampleBlog(b);
  b.build();
  Generation gen(dir.path(), dir / "myblog.zdb");
  ASSERT_TRUE(gen.run());
  EXPECT_EQ(Names(ReadSite(dir.path() / "HTML" / "myblog")),
            (std::set<std::string>{"clear.gif", "xml.gif", "tag.gif", "leftside.jpg",
                                   "default.css", "archive.html", "articles.html", "travel.html",
                                   "food.html", "category.html", "200804.html", "200805.html",
                                   "about.html", "index.html", "rss.xml", "recent.html",
                                   "me.jpg"}));
  EXPECT_TRUE(gen.prompt.errors.empty());
  EXPECT_EQ(BrokenLinks(dir.path() / "HTML" / "myblog"), std::vector<std::string>{});
}

// Compares the complete log, so a new, missing or moved line fails. The index pages come first,
// then the month and single-entry pages, then home page, feed and recent entries, and the pictures
// last. about.html (May 1) stands between the two months, before 200805.html with the entry of May
// 12.
TEST(GenerateTest, ExampleBlogRunLogsEveryStepInOrder) {
  Site s;
  FillExampleBlog(s.blog);
  Generation& gen = s.run();
  EXPECT_EQ(Names(s.files()),
            (std::set<std::string>{"style.css", "dot.gif", "archive.html", "articles.html",
                                   "travel.html", "food.html", "category.html", "200804.html",
                                   "200805.html", "about.html", "index.html", "rss.xml",
                                   "recent.html", "me.jpg"}));
  // Appending an empty path adds the trailing separator with which the log writes the folder.
  const std::string folder = (s.folder() / "").string();
  // The two totals follow from the lines above them. Eleven pages: archive, articles, travel,
  // food, category, 200804, about, 200805, index, rss and recent. Three files and pictures:
  // style.css, dot.gif and me.jpg. The space at the end of both summary lines is part of the text
  // compared.
  const std::vector<std::string> expected = {
      "Generating HTML",
      "Output Location is " + folder,
      "Loading Template Package...",
      "Loading Template Package complete...",
      "Processing Template Package...",
      "...Extracting Template File style.css",
      "...style.css is new.",
      "...Extracting Template File dot.gif",
      "...dot.gif is new.",
      "Processing Template Package complete...",
      "...building page archive.html",
      "...archive.html is new.",
      "...building page articles.html",
      "...articles.html is new.",
      "...building page travel.html",
      "...travel.html is new.",
      "...building page food.html",
      "...food.html is new.",
      "...building page category.html",
      "...category.html is new.",
      "...building page 200804.html",
      "...200804.html is new.",
      "...building page about.html",
      "...about.html is new.",
      "...building page 200805.html",
      "...200805.html is new.",
      "...building page index.html",
      "...index.html is new.",
      "...building page rss.xml",
      "...rss.xml is new.",
      "...building page recent.html",
      "...recent.html is new.",
      "processing picture me.jpg",
      "...me.jpg is new.",
      "Output Location: " + folder,
      "Added or Changed: 11 pages, 3 files and pictures ",
      "Removed: 0 pages ",
      "Done!",
  };
  EXPECT_EQ(gen.log.texts(), expected);
  EXPECT_EQ(gen.log.clears, 1);
  EXPECT_EQ(gen.site.outputFolder, s.folder());
  EXPECT_EQ(gen.site.pageNamePrefix, "");
  EXPECT_EQ(gen.site.pageExtension, ".html");
  EXPECT_EQ(gen.site.homePage, s.folder() / "index.html");
  // The counts of the summary lines.
  EXPECT_EQ(gen.result.counts.pagesChanged, 11);
  // The log gives one number for files and pictures together while the result counts them apart,
  // so the two are added: style.css and dot.gif from the package plus one picture.
  EXPECT_EQ(gen.result.counts.filesChanged + gen.result.counts.picturesChanged, 3);
  EXPECT_EQ(gen.result.counts.pagesRemoved, 0);
  EXPECT_EQ(BrokenLinks(s.folder()), std::vector<std::string>{});
}

// The second and third counts are added to give the files, so {12, 2, 1, 4} reads "12 pages and 3
// files"; the fourth is left out of the line. Seconds are rounded to one decimal, 0.43 to 0.4 and
// 2.06 to 2.1. One takes the singular, zero the plural.
TEST(GenerateTest, SummaryLineCountsPagesAndFiles) {
  struct Case {
    PageCounts counts;
    double seconds;
    std::string line;
  };
  const Case cases[] = {
      {{12, 2, 1, 4}, 0.43, "Generated 12 pages and 3 files in 0.4 s"},
      {{1, 1, 0, 0}, 2.06, "Generated 1 page and 1 file in 2.1 s"},
      {{0, 0, 0, 3}, 0.0, "Generated 0 pages and 0 files in 0.0 s"},
  };
  for (const Case& c : cases) EXPECT_EQ(GenerationSummaryLine(c.counts, c.seconds), c.line);
}

// Every file of the run is heard of as it is reached, and a run that reached its end
// gives its summary; the log keeps its own lines.
TEST(GenerateTest, RunReportsEachFileAndEndsWithItsSummary) {
  Site s;
  FillExampleBlog(s.blog);
  Generation& gen = s.run();
  std::set<std::string> reached;
  // Step numbers must run 1, 2, 3 and so on without a gap, whatever kind of file is reached. The
  // names go into a set, so this loop checks the numbering and the comparison after it checks that
  // the names are those of the files in the folder.
  for (std::size_t i = 0; i < gen.progress.steps.size(); ++i) {
    EXPECT_EQ(gen.progress.steps[i].done, static_cast<int>(i + 1));
    reached.insert(gen.progress.steps[i].current);
  }
  EXPECT_EQ(reached, Names(s.files()));
  ASSERT_EQ(gen.progress.summaries.size(), 1u);
  const PageCounts& n = gen.result.counts;
  const std::string head = "Generated " + std::to_string(n.pagesChanged) + " pages and " +
                           std::to_string(n.filesChanged + n.picturesChanged) + " files in ";
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. The time taken differs from run to run, which is why only the text before it and the
  // closing " s" are compared.
  EXPECT_EQ(gen.progress.summaries[0].rfind(head, 0), 0u) << gen.progress.summaries[0];
  EXPECT_TRUE(gen.progress.summaries[0].ends_with(" s"));
  // The summary goes to the progress receiver alone; the last line of the log must not be that
  // text.
  EXPECT_NE(gen.log.texts().back(), gen.progress.summaries[0]);
}

TEST(GenerateTest, UnchangedRunAfterPublishingReportsAndWritesNothing) {
  Site s;
  FillExampleBlog(s.blog);
  s.run();
  {
    // The inner scope closes this connection before the next run works on the blog file. Marking
    // the pages as published makes the state of the first run the one that the second is compared
    // with; without it the pages would still count as new.
    SQLite::Database db(s.blogFile.string(), SQLite::OPEN_READWRITE);
    ScriptedPrompt yes;
    RecordingStatus status;
    ASSERT_TRUE(MarkAllAsPublished(db, yes, status));
  }
  // Write times are kept because equal bytes alone wouldn't show a file that was written again
  // with the same content. A file that first appears in the second run has no entry here, so the
  // lookup gives a default time and the comparison fails.
  std::map<std::string, fs::file_time_type> before;
  for (const auto& e : fs::directory_iterator(s.folder()))
    before[e.path().filename().string()] = e.last_write_time();

  Generation& gen = s.run();
  for (const std::string& line : gen.log.texts()) {
    EXPECT_FALSE(Contains(line, " is new.")) << line;
    EXPECT_FALSE(Contains(line, " has changes.")) << line;
  }
  EXPECT_TRUE(gen.log.contains("Added or Changed: 0 pages, 0 files and pictures "));
  EXPECT_TRUE(gen.log.contains("Removed: 0 pages "));
  for (const auto& e : fs::directory_iterator(s.folder()))
    EXPECT_EQ(e.last_write_time(), before[e.path().filename().string()])
        << e.path().filename() << " was written again";
}

// Every kind of entry, in every archive mode, with and without prefix and ".htm": no
// link between the generated pages leads nowhere.
TEST(GenerateTest, EveryLinkResolvesInEveryMode) {
  // The cases mix the settings instead of trying each combination. Between them they cover the
  // three date archives, four category modes, both extensions, and prefixes that are empty, need
  // cleaning or can be used as they are.
  struct Case {
    int archive;
    const char* prefix;
    int htm;
    int categoryMode;
  };
  const Case cases[] = {{0, "", 0, 0}, {1, "my/blog:", 0, 1}, {2, " x ", 1, 2},
                        {1, "", 1, 3},  {0, "p-", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("archive " + std::to_string(c.archive) + " prefix \"" + c.prefix + "\" htm " +
                 std::to_string(c.htm) + " categories " + std::to_string(c.categoryMode));
    // Each case gets a fresh site, so pages left by the previous case can't make a link resolve
    // that should be broken.
    Site s;
    s.blog.options([&](BlogOptionsRec& o) {
      o.ArchiveByDate = c.archive;
      o.PageNamePrefix = c.prefix;
      o.HtmlExtension = c.htm;
      o.ArchiveByCategory = c.categoryMode;
      o.ParentSiteUrl = "http://example.com/";
      o.RecentEntriesInNavBar = 1;
      o.ArticleIndexLink = 1;
      o.CategoryIndexInNavBar = 1;
      o.HtmlFormatting = 1;
    });
    FillExampleBlog(s.blog);
    const int32_t travel = s.blog.categoryKeys()[0];
    s.blog.entry(Entry("Old static", kStaticPage).at(2007, 12, 30).page("contact").text("Mail me."));
    s.blog.entry(Entry("Hidden", kHiddenPage).at(2008, 3, 1).page("secret").text("Psst."));
    s.blog.entry(Entry("Elsewhere", kRedirectPage).at(2008, 5, 3).page("away").url("http://x.example/").category(travel));
    // This page name brings its own extension, so links to it must not get ".html" or ".htm"
    // added.
    s.blog.entry(Entry("Feed", kFreeFormatPage).at(2008, 5, 4).page("feed.xml").text("<x/>").category(travel));
    s.blog.entry(Entry("Home", kHomePage).at(2008, 1, 1).text("Welcome home."));
    s.blog.entry(Entry("Recent", kRecentEntriesPage).at(2008, 1, 2).text("Latest."));
    s.blog.entry(Entry("Guide", kArticlePage).at(2008, 6, 1).page("guide").teaser("How to.").category(travel));
    // June 1, 2008 is a Sunday, the last day of a week that began in May. With weekly archives the
    // entry's page belongs to another month than its date, so links built from the date alone
    // would lead nowhere.
    s.blog.entry(Entry("Late").at(2008, 6, 1, 23).text("Sunday night.\r\n\r\nMore.").url("http://y.example/"));
    s.run();
    EXPECT_EQ(BrokenLinks(s.folder()), std::vector<std::string>{});
    // A site with hardly any pages would have no broken links either. The lower limit makes sure
    // that the entries above really led to pages.
    EXPECT_GT(s.files().size(), 15u);
  }
}

TEST(GenerateTest, MarkdownEntriesAreRenderedInPagesFeedsAndTeasers) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) {
    // The value 2 selects Markdown. The test of links in every mode uses 1, so the two tests take
    // different ways through the formatting.
    o.HtmlFormatting = 2;
    o.RssChannelLink = "http://example.com/blog/index.html";
  });
  s.blog.entry(Entry("Notes").at(2008, 5, 12).text("Some **strong** words.\r\n\r\n| A | B |\r\n|---|---|\r\n| 1 | 2 |"));
  // The article has a page of its own and is also listed on the page of its month, so one text is
  // checked in two forms: rendered with its link in guide.html, and as plain words in 200805.html.
  s.blog.entry(Entry("Guide", kArticlePage).at(2008, 5, 1).page("guide").text("A *guide* to [it](http://x.example/)."));
  s.run();
  const std::string month = s.page("200805.html");
  EXPECT_TRUE(Contains(month, "<p>Some <strong>strong</strong> words.</p>")) << month;
  EXPECT_TRUE(Contains(month, "<td>1</td>"));
  EXPECT_FALSE(Contains(month, "**strong**"));
  EXPECT_TRUE(Contains(s.page("guide.html"), "A <em>guide</em> to <a href=\"http://x.example/\">it</a>."));
  // The feed carries the rendered text, escaped as feed text is.
  EXPECT_TRUE(Contains(s.page("rss.xml"), "&lt;strong&gt;strong&lt;/strong&gt;")) << s.page("rss.xml");
  // In the lists an article shows its summary: the rendered text without its tags, so
  // no Markdown marks are left in it.
  EXPECT_TRUE(Contains(month, "A guide to it.")) << month;
  EXPECT_FALSE(Contains(month, "*guide*"));
}

TEST(GenerateTest, PrefixIsCleanedAndCarriedByEveryGeneratedPage) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) {
    // Cleaning drops the outer spaces and turns the slash and the colon into hyphens, so "
    // my/blog: " becomes "my-blog-". The result is put directly before each page name, while the
    // package's files and the picture keep their own names.
    o.PageNamePrefix = " my/blog: ";
    // Zero turns this feed on: my-blog-index.rss is among the files expected below, while the runs
    // that leave the option alone produce only rss.xml.
    o.Rss091Feed = 0;
  });
  FillExampleBlog(s.blog);
  Generation& gen = s.run();
  EXPECT_EQ(gen.site.pageNamePrefix, "my-blog-");
  EXPECT_EQ(gen.site.homePage, s.folder() / "my-blog-index.html");
  // The run cleans its own copy; the blog keeps the prefix as the person typed it.
  EXPECT_EQ(gen.options.PageNamePrefix, " my/blog: ");
  EXPECT_EQ(Names(s.files()),
            (std::set<std::string>{"style.css", "dot.gif", "me.jpg", "my-blog-archive.html",
                                   "my-blog-articles.html", "my-blog-travel.html",
                                   "my-blog-food.html", "my-blog-category.html",
                                   "my-blog-200804.html", "my-blog-200805.html",
                                   "my-blog-about.html", "my-blog-index.html",
                                   "my-blog-rss.xml", "my-blog-index.rss",
                                   "my-blog-recent.html"}));
  EXPECT_TRUE(Contains(s.page("my-blog-index.html"), "href=\"my-blog-rss.xml\""));
  // Dinner was the fourth entry added and is dated May 2008, which gives 200805.html#e4. The
  // address in front comes from the options that Site sets, and the prefix has to appear in feed
  // links too.
  EXPECT_TRUE(Contains(s.page("my-blog-rss.xml"),
                       "<link>http://example.com/blog/my-blog-200805.html#e4</link>"));
  EXPECT_EQ(BrokenLinks(s.folder()), std::vector<std::string>{});
}

// The run fills the empty names with their fallbacks for itself: the open blog's options
// stay as stored, so an option dialog opened after the run shows (and saves) what the
// person set, while the result still names the home page the run wrote.
TEST(GenerateTest, TheRunLeavesTheBlogsOptionsAsTheyWere) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) {
    o.BlogTitle = "";
    o.IndexPageName = "";
    o.RecentEntriesPageName = "";
    // The cleaned prefix is "a-b", without the space at the end. Nothing is put between it and the
    // fallback names, hence a-bindex.html and a-brecent.html below.
    o.PageNamePrefix = "a/b ";
  });
  FillExampleBlog(s.blog);
  s.blog.build();
  BlogOptionsRec stored;
  {
    // Reads the options back from the built file through a separate BlogDb, which is closed again
    // before the run. This gives a copy that the run can't have touched.
    BlogDb blog(s.home);
    ScriptedPrompt prompt;
    blog.OpenBlogFile(s.blogFile, prompt);
    stored = blog.options();
  }
  // Guards the comparison below. If opening the blog already filled the empty name, the copy and
  // the options after the run could agree although the stored value had been replaced.
  ASSERT_EQ(stored.IndexPageName, "");
  Generation& gen = s.run();
  EXPECT_EQ(gen.options, stored);
  EXPECT_EQ(gen.site.homePage, s.folder() / "a-bindex.html");
  EXPECT_TRUE(fs::exists(gen.site.homePage));
  EXPECT_TRUE(fs::exists(s.folder() / "a-brecent.html"));
}

TEST(GenerateTest, HtmExtensionLeavesFeedNamesAlone) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) { o.HtmlExtension = 1; });
  FillExampleBlog(s.blog);
  Generation& gen = s.run();
  EXPECT_EQ(gen.site.pageExtension, ".htm");
  auto names = Names(s.files());
  for (const char* n : {"index.htm", "200805.htm", "about.htm", "travel.htm", "rss.xml"})
    EXPECT_EQ(names.count(n), 1u) << n;
  // The page must be written under one extension only; an index.html beside index.htm would mean
  // that both were in use.
  EXPECT_EQ(names.count("index.html"), 0u);
}

// The week from Monday, May 26 to Sunday, June 1, 2008 has its Thursday on May 29, the fifth
// Thursday of May. Its page is therefore 2008055w.html: year, month, week 5. The entry of June 1
// is shown there (anchor e2), yet June still gets a month page, which links to the week filed
// under May.
TEST(GenerateTest, WeeklyModeWeekBelongsToTheMonthOfItsThursday) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) { o.ArchiveByDate = 1; });
  s.blog.entry(Entry("May").at(2008, 5, 28).text("a"));
  s.blog.entry(Entry("Sunday").at(2008, 6, 1).text("b"));
  s.run();
  auto names = Names(s.files());
  EXPECT_EQ(names.count("2008055w.html"), 1u);
  EXPECT_EQ(names.count("200805.html"), 1u);
  EXPECT_EQ(names.count("200806.html"), 1u);
  const std::string week = s.page("2008055w.html");
  EXPECT_TRUE(Contains(week, "<title>2008-05-26 to 2008-06-01</title>"));
  EXPECT_TRUE(Contains(week, "name=\"e2\""));
  EXPECT_TRUE(Contains(s.page("200806.html"),
                       "<A HREF=\"2008055w.html\" class=\"entrylink\">2008-05-26 to 2008-06-01</A>"));
  EXPECT_EQ(BrokenLinks(s.folder()), std::vector<std::string>{});
}

// Two entries on May 2 share one day page and the entry of May 12 gets another, so three entries
// make two day pages and one month page. Links from the home page must lead to the day page, as in
// 20080512.html#e3, since the month page holds no entries to jump to.
TEST(GenerateTest, DailyModeMakesDayPages) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) { o.ArchiveByDate = 2; });
  s.blog.entry(Entry("One").at(2008, 5, 2, 9).text("a"));
  s.blog.entry(Entry("Two").at(2008, 5, 2, 18).text("b"));
  s.blog.entry(Entry("Three").at(2008, 5, 12).text("c"));
  s.run();
  auto names = Names(s.files());
  for (const char* n : {"200805.html", "20080502.html", "20080512.html"})
    EXPECT_EQ(names.count(n), 1u) << n;
  const std::string month = s.page("200805.html");
  EXPECT_TRUE(Contains(month, "Daily Entries"));
  EXPECT_EQ(Count(month, "class=\"entry\""), 0);  // the entries are on the day pages
  EXPECT_EQ(Count(s.page("20080502.html"), "class=\"entry\""), 2);
  EXPECT_TRUE(Contains(s.page("index.html"), "20080512.html#e3"));
}

// With two entries of one kind the earlier date wins: January 1 over February 1 for the home page,
// January 5 over January 6 for the recent entries. Each one skipped gives a red line, and the run
// still succeeds. The lines follow the dates of the skipped entries, January 6 before February 1,
// not the order of adding.
TEST(GenerateTest, OlderHomePageEntryHeadsTheHomePage) {
  Site s;
  s.blog.entry(Entry("Older head", kHomePage).at(2008, 1, 1).text("Old welcome."));
  s.blog.entry(Entry("Newer head", kHomePage).at(2008, 2, 1).text("New welcome."));
  s.blog.entry(Entry("Recent one", kRecentEntriesPage).at(2008, 1, 5).text("Recent intro."));
  s.blog.entry(Entry("Recent two", kRecentEntriesPage).at(2008, 1, 6).text("Other intro."));
  s.blog.entry(Entry("Post").at(2008, 3, 1).text("p"));
  Generation& gen = s.run();
  EXPECT_EQ(gen.log.texts(LogColor::Red),
            (std::vector<std::string>{"*** Error: Duplicate Recent Entries page will be skipped ***",
                                      "*** Error: Duplicate Home Page entry will be skipped ***"}));
  const std::string home = s.page("index.html");
  EXPECT_TRUE(Contains(home, "<title>Older head</title>"));
  EXPECT_TRUE(Contains(home, "Old welcome."));
  EXPECT_FALSE(Contains(home, "New welcome."));
  const std::string recent = s.page("recent.html");
  EXPECT_TRUE(Contains(recent, "<title>Recent one</title>"));
  EXPECT_TRUE(Contains(recent, "<!--T6-->"));
}

TEST(GenerateTest, PagesNamedLikeIndexPagesReplaceThem) {
  {
    Site s;
    // The name is matched without regard to case, so "INDEX" replaces the home page. The file
    // keeps the case as typed: INDEX.html exists and index.html isn't written, neither as a second
    // file nor as a line in the log.
    s.blog.entry(Entry("Front", kArticlePage).at(2008, 5, 1).page("INDEX").text("Front article."));
    s.blog.entry(Entry("Post").at(2008, 5, 2).text("p"));
    Generation& gen = s.run();
    EXPECT_EQ(gen.log.texts(LogColor::Green),
              std::vector<std::string>{"*** This page will overwrite the Blog Index Page ***"});
    EXPECT_FALSE(gen.log.contains("...building page index.html"));
    const std::string page = s.page("INDEX.html");
    EXPECT_TRUE(Contains(page, "<!--T5-->"));
    EXPECT_TRUE(Contains(page, "This is the home page."));  // page kind 2
    EXPECT_EQ(s.files().count("index.html"), 0u);
  }
  {
    Site s;
    s.blog.entry(Entry("Archive", kArticlePage).at(2008, 5, 1).page("archive").text("All of it."));
    s.blog.entry(Entry("Arts", kArticlePage).at(2008, 5, 3).page("articles").text("Mine."));
    // Replacing these two lists must leave the home page alone; it's still generated, as the check
    // of its template marker shows. Each replaced page gets a green notice of its own, because
    // taking over an index page is allowed and not an error.
    Generation& gen = s.run();
    EXPECT_EQ(gen.log.texts(LogColor::Green),
              (std::vector<std::string>{
                  "*** This page will overwrite the Blog Index by Month Page ***",
                  "*** This page will overwrite the Blog Article Index Page ***"}));
    EXPECT_TRUE(Contains(s.page("archive.html"), "All of it."));
    EXPECT_TRUE(Contains(s.page("articles.html"), "Mine."));
    EXPECT_TRUE(Contains(s.page("index.html"), "<!--T2-->"));
  }
  {
    Site s;  // a static page named like the home page replaces it too
    s.blog.entry(Entry("Start", kStaticPage).at(2008, 5, 1).page("index").text("Static front."));
    Generation& gen = s.run();
    EXPECT_EQ(gen.log.texts(LogColor::Green).size(), 1u);
    EXPECT_TRUE(Contains(s.page("index.html"), "Static front."));
    EXPECT_TRUE(Contains(s.page("index.html"), "<!--T6-->"));
  }
}

TEST(GenerateTest, HomeAndRecentPagesListByIndexEntries) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) {
    // The home page lists one more than the number stored and the recent entries page exactly that
    // number. With 5, the home page shows posts 9 down to 4, six in all, and recent.html shows
    // five.
    o.IndexEntries = 5;  // shown as "6"
    o.RecentEntriesOnHomePage = 1;
  });
  for (int day = 1; day <= 9; ++day)
    s.blog.entry(Entry("Post " + std::to_string(day)).at(2008, 5, day).text("p"));
  // Has the latest date of all, so if static pages were listed it would take a place and push Post
  // 4 off the home page.
  s.blog.entry(Entry("Fixed", kStaticPage).at(2008, 5, 20).page("fixed").text("Not listed."));
  s.run();
  EXPECT_EQ(Count(s.page("index.html"), "class=\"entry\""), 6);
  EXPECT_EQ(Count(s.page("recent.html"), "class=\"entry\""), 5);
  EXPECT_TRUE(Contains(s.page("index.html"), "Post 9"));
  EXPECT_FALSE(Contains(s.page("index.html"), "Post 3"));
}

TEST(GenerateTest, HomePagePriorLinkGoesToTheOldestListedPeriod) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) {
    // The home page lists May and April, so its oldest listed period is April 2008 and the link
    // goes to 200804.html. March isn't listed and must not be the target. The recent entries page
    // is expected to carry the same link.
    o.IndexEntries = 1;  // two entries on the home page
    o.RecentEntriesOnHomePage = 1;
  });
  s.blog.entry(Entry("March").at(2008, 3, 1).text("m"));
  s.blog.entry(Entry("April").at(2008, 4, 1).text("a"));
  s.blog.entry(Entry("May").at(2008, 5, 1).text("b"));
  s.run();
  EXPECT_TRUE(Contains(s.page("index.html"), "<a href=\"200804.html\">April 2008</a> "));
  EXPECT_TRUE(Contains(s.page("recent.html"), "<a href=\"200804.html\">April 2008</a> "));
}

TEST(GenerateTest, IgnoredCategoriesMakeNoCategoryPages) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) {
    // Mode 3 ignores categories even though the entries still have them and the navigation bar
    // option below is on. The bar's category block must then stay empty, since a link in it would
    // lead to a page that isn't made.
    o.ArchiveByCategory = 3;
    o.CategoryIndexInNavBar = 1;
  });
  FillExampleBlog(s.blog);
  s.run();
  auto names = Names(s.files());
  for (const char* n : {"travel.html", "food.html", "category.html"})
    EXPECT_EQ(names.count(n), 0u) << n;
  const std::string index = s.page("index.html");
  EXPECT_TRUE(Contains(index, "<div class=\"cats\"></div>"));
  EXPECT_FALSE(Contains(index, "category.html"));
  // The article links to its month instead of its category.
  EXPECT_TRUE(Contains(s.page("about.html"), "<a href=\"200805.html\">May 2008</a>"));
}

TEST(GenerateTest, CategoryPagesAndArticleLinks) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) { o.CategoryListStyle = 2; });
  // Name, page name and description are padded with spaces to show that they're trimmed before
  // use: the page is travel.html, its title is "Travel", and the description joins the list
  // without a gap.
  s.blog.category(" Travel ", " travel ", " Trips and tours. ");
  const int32_t travel = s.blog.categoryKeys()[0];
  s.blog.entry(Entry("Trip").at(2008, 4, 10).text("a").category(travel));
  s.blog.entry(Entry("Guide", kArticlePage).at(2008, 5, 1).page("guide").text("g").category(travel));
  s.run();
  const std::string page = s.page("travel.html");
  EXPECT_TRUE(Contains(page, "<title>Travel</title>"));
  // The newer entry comes first, Guide of May 1 before Trip of April 10. An article is linked by
  // its own page, while a blog entry has none and is linked by its month page and anchor,
  // 200804.html#e1. The list tags come from the list style set above.
  EXPECT_TRUE(Contains(page,
                       "Trips and tours.<p><ul><li><a href=\"guide.html\" class=\"entrylink\">"
                       "Guide</a><li>\n<a href=\"200804.html#e1\" class=\"entrylink\">Trip</a></ul>"));
  EXPECT_TRUE(Contains(page, "<!--T3-->"));
  // The article's parent is its category.
  const std::string article = s.page("guide.html");
  EXPECT_TRUE(Contains(article, "<!--T5-->"));
  EXPECT_TRUE(Contains(article, "<a href=\"travel.html\">Travel</a>\n"));
  EXPECT_EQ(BrokenLinks(s.folder()), std::vector<std::string>{});
}

TEST(GenerateTest, RedirectAndFreeFormatPages) {
  Site s;
  s.blog.entry(Entry("Away", kRedirectPage).at(2008, 5, 1).page("away").url(" http://x.example/a "));
  // Trimmed, this address is a single character, which is treated as no address at all: the page
  // is left out with a red line, and the pages after it are still made.
  s.blog.entry(Entry("Nowhere", kRedirectPage).at(2008, 5, 2).page("nowhere").url(" x "));
  // The page name is trimmed and, as it has an extension of its own, doesn't get ".html" as
  // "plain" does. The text goes out as typed: the tag isn't replaced and the line end stays, so a
  // free-format page can hold any kind of file.
  s.blog.entry(Entry("Feed", kFreeFormatPage).at(2008, 5, 3).page(" feed.xml ").text("<x>[%entry.title%]</x>\r\n"));
  s.blog.entry(Entry("Plain", kFreeFormatPage).at(2008, 5, 4).page("plain").text("as typed"));
  Generation& gen = s.run();
  EXPECT_EQ(s.page("away.html"),
            "<html><head><title>Loading page...</title><meta http-equiv=\"refresh\" "
            "content=\"2;URL=http://x.example/a\"><script>url='http://x.example/a'; "
            "if(document.images) { top.location.replace(url); }else { top.location.href=url; }"
            "</script></head><body>Loading <a href=\"http://x.example/a\">page</a>..."
            "</body></html>");
  EXPECT_EQ(s.files().count("nowhere.html"), 0u);
  EXPECT_EQ(gen.log.texts(LogColor::Red),
            std::vector<std::string>{"*** Error: no URL specified for redirect page ***"});
  EXPECT_EQ(s.page("feed.xml"), "<x>[%entry.title%]</x>\r\n");
  EXPECT_EQ(s.page("plain.html"), "as typed");
}

// Without entries there are no month pages and without pictures no picture, which leaves the two
// package files, the four index and recent pages, the category list and the feed. The index pages
// must cope with empty lists and not link to a month that has no page.
TEST(GenerateTest, EmptyBlogStillGetsItsIndexPagesAndFeed) {
  Site s;
  Generation& gen = s.run();
  EXPECT_EQ(Names(s.files()),
            (std::set<std::string>{"style.css", "dot.gif", "archive.html", "articles.html",
                                   "category.html", "index.html", "rss.xml", "recent.html"}));
  EXPECT_TRUE(gen.log.contains("Done!"));
  EXPECT_EQ(BrokenLinks(s.folder()), std::vector<std::string>{});
}

TEST(GenerateTest, OutputFolderThatCannotBeMadeStopsTheRun) {
  Site s;
  FillExampleBlog(s.blog);
  // Puts a row into the page table as if the page had been published. The query at the end reads
  // the same row: its PageCRCNew must still be 5, because zero would mark the page as an orphan.
  s.blog.page("index.html", 5, 5, 5);  // published by an earlier run
  s.blog.build();
  // An ordinary file named HTML stands where the parent folder belongs, so the output folder can't
  // be created. The run must stop there, before it loads the package or touches the page rows.
  WriteFileBytes(s.home / "HTML", "a file where the folder should be");
  // Made by hand because Site::run() expects success, and this run has to return false.
  Generation gen(s.home, s.blogFile);
  EXPECT_FALSE(gen.run());
  EXPECT_FALSE(gen.result.site.has_value()) << "no location before the folder exists";
  EXPECT_EQ(gen.prompt.errors,
            std::vector<std::string>{"Cannot create " + (s.folder() / "").string()});
  EXPECT_FALSE(gen.log.contains("Loading Template Package..."));
  EXPECT_FALSE(gen.log.contains("Done!"));
  EXPECT_TRUE(gen.log.contains("*** Generation did not finish."));
  // The published page is not made an orphan by a run that wrote nothing.
  SQLite::Database db(s.blogFile.string());
  SQLite::Statement q(db, "SELECT PageCRCNew FROM tblPages WHERE PageKey = 'index.html'");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 5);
}

TEST(GenerateTest, UnsafeNamesAreRefusedAndTheRunGoesOn) {
  Site s;
  s.blog.entry(Entry("Escape", kArticlePage).at(2008, 5, 1).page("../escape").text("x"));
  s.blog.entry(Entry("Post").at(2008, 5, 2).text("p"));
  Generation& gen = s.run();
  // The name would lead one level up, from HTML/myblog to HTML/escape.html, so that is the place
  // to look for a stray file.
  EXPECT_FALSE(fs::exists(s.home / "HTML" / "escape.html"));
  EXPECT_FALSE(gen.log.texts(LogColor::Red).empty());
  EXPECT_TRUE(gen.log.contains("Done!"));
  EXPECT_EQ(s.files().count("index.html"), 1u);
}

TEST(GenerateTest, APageThatCannotBeWrittenIsARedLineAndTheRunGoesOn) {
  Site s;
  FillExampleBlog(s.blog);
  s.blog.build();
  // A folder in the way of the article page makes its write fail.
  fs::create_directories(s.folder() / "about.html" / "blocker");
  Generation gen(s.home, s.blogFile);
  EXPECT_TRUE(gen.run());
  const auto red = gen.log.texts(LogColor::Red);
  // Exactly one red line: the failure is reported once, for the page concerned, and must not cause
  // further errors in pages that link to it.
  ASSERT_EQ(red.size(), 1u);
  EXPECT_TRUE(Contains(red[0], "about.html")) << red[0];
  EXPECT_TRUE(gen.log.contains("Done!"));
  // The pages after it are written all the same.
  const auto files = s.files();
  for (const char* name : {"200805.html", "index.html", "rss.xml", "recent.html", "me.jpg"})
    EXPECT_EQ(files.count(name), 1u) << name;
}

// A log that asks the run to stop when a given line is written.
class StopAtLine final : public Log {
 public:
  // Keeps a reference to the flag, so the flag has to outlive this log. It must be the same one
  // the JobContext points to, or setting it has no effect on the run.
  StopAtLine(std::string at, std::atomic<bool>& cancel) : at_(std::move(at)), cancel_(cancel) {}
  void line(LogColor color, const std::string& text) override {
    // The line is recorded before the flag is set, so the line that triggers the stop can be found
    // in the log. The run isn't interrupted here; it ends when it next looks at the flag.
    lines.line(color, text);
    if (text == at_) cancel_ = true;
  }
  void clear() override { lines.clear(); }
  RecordingLog lines;

 private:
  std::string at_;
  std::atomic<bool>& cancel_;
};

TEST(GenerateTest, ARunThatStopsPartWayLeavesThePagesItDidNotReachAsTheyWere) {
  Site s;
  FillExampleBlog(s.blog);
  s.run();
  {
    // Publishing comes before the edit: it makes the two checksums of each row equal, so a
    // difference found after the stopped run can only come from that run. The scope closes the
    // connection before the blog is opened again.
    SQLite::Database db(s.blogFile.string(), SQLite::OPEN_READWRITE);
    ScriptedPrompt yes;
    RecordingStatus status;
    ASSERT_TRUE(MarkAllAsPublished(db, yes, status));
    // Every page changes.
    db.exec("UPDATE tblBlog SET BlogTitle = BlogTitle || ' (edited)'");
  }
  // These are the bytes of the first, complete run. The edit above changed only the database, so
  // the folder still holds the published version.
  const auto site = s.files();

  BlogDb blog(s.home);
  ScriptedPrompt prompt;
  blog.OpenBlogFile(s.blogFile, prompt);
  std::atomic<bool> cancel{false};
  // Stopped in the second pass: the index pages are written, the rest is not reached.
  StopAtLine log("...building page 200804.html", cancel);
  RecordingStatus status;
  FixedClock clock;
  JobContext job{log, status, prompt, clock, &cancel};
  std::optional<SiteLocation> location;
  std::vector<std::string> stepsTaken;
  std::string stoppedIn;
  std::string said;
  try {
    GeneratePages(blog, job);
    ADD_FAILURE() << "the run did not stop";
  } catch (const GenerationStopped& stopped) {
    said = stopped.what();
    EXPECT_TRUE(IsJobStopped(stopped));
    // What the run reached is copied out of the exception, because the exception object ends with
    // the catch block and the checks follow after it.
    location = stopped.reached().site;
    for (const auto& phase : stopped.reached().phases) stepsTaken.push_back(phase.name);
    stoppedIn = stopped.reached().stoppedIn;
  }
  // The run that ended went through every step; this one tells where it stopped.
  std::vector<std::string> allSteps;
  for (const auto& phase : s.gen->result.phases) allSteps.push_back(phase.name);
  EXPECT_TRUE(s.gen->result.stoppedIn.empty());
  EXPECT_EQ(allSteps,
            (std::vector<std::string>{"read the page table", "create the output folder",
                                      "load the template package", "gather the run's inputs",
                                      "make the lists and extract the package's files",
                                      "index pages", "archive pages and pages of single entries",
                                      "home page, feeds and recent entries page",
                                      "pictures and extra files", "orphans"}));
  EXPECT_EQ(stoppedIn, "archive pages and pages of single entries");
  // Seven of the ten steps: the six that were finished and the one that was interrupted, which is
  // why the last name equals stoppedIn. The home page, the pictures and the orphans never had
  // their turn.
  ASSERT_EQ(stepsTaken.size(), 7u);
  EXPECT_EQ(stepsTaken.back(), stoppedIn);
  // Where the pages are is known although the run stopped: they can be previewed.
  ASSERT_TRUE(location.has_value());
  EXPECT_EQ(location->homePage, s.folder() / "index.html");
  EXPECT_FALSE(log.lines.contains("Done!"));
  EXPECT_FALSE(log.lines.contains("orphan"));
  // A stop asked for is no error: no red line, and the run's last word says what it kept.
  EXPECT_TRUE(log.lines.texts(LogColor::Red).empty());
  EXPECT_EQ(said.rfind("Stopped: ", 0), 0u) << said;
  EXPECT_NE(said.find(" written and kept; the pages not reached keep their previous state."), std::string::npos)
      << said;

  SQLite::Database db(s.blogFile.string());
  // The two checksums tell what the stopped run did. Different values mean that the page was made
  // anew and awaits publishing; equal values mean that it's still as published. A new checksum of
  // zero would mark an orphan, a file to be deleted at the next publishing.
  SQLite::Statement q(db, "SELECT PageKey, PageCRCNew, PageCRCExisting FROM tblPages");
  int reached = 0;
  std::set<std::string> unchanged;
  while (q.executeStep()) {
    const std::string name = q.getColumn(0).getString();
    SCOPED_TRACE(name);
    // No row became an orphan, so publishing deletes nothing.
    EXPECT_NE(q.getColumn(1).getInt(), 0);
    if (q.getColumn(1).getInt() != q.getColumn(2).getInt()) ++reached;
    else unchanged.insert(name);
  }
  EXPECT_GT(reached, 0) << "the index pages were written before the stop";
  // Not reached: the folder keeps the published version.
  for (const char* name : {"index.html", "200805.html", "about.html"})
    EXPECT_EQ(unchanged.count(name), 1u) << name;
  EXPECT_EQ(ReadFileBytes(s.folder() / "index.html"), site.at("index.html"));
}

TEST(GenerateTest, APageThatWouldGrowPastTheLimitIsARedLineAndIsNotWritten) {
  Site s;
  // Custom tags that name each other, each holding ten copies of the next: the page
  // that shows the first would hold ten thousand copies of the last, 100 MB.
  s.blog.options([](BlogOptionsRec& o) {
    // Slot t holds tag number t + 1, as the slots count from 0 and the tag names from 1. Slots 0
    // to 3 thus make tags 1 to 4, each naming the next one ten times, and slot 4 is tag 5 with
    // 10,000 characters. Ten to the fourth copies of that make 100,000,000 characters.
    for (int t = 0; t < 4; ++t) {
      std::string copies;
      for (int i = 0; i < 10; ++i) copies += "[%custom.tag." + std::to_string(t + 2) + "%]";
      o.CustomTags[static_cast<std::size_t>(t)] = copies;
    }
    o.CustomTags[4] = std::string(10000, 'z');
  });
  s.blog.entry(Entry("Big", kStaticPage).at(2008, 5, 1).page("big").text("[%custom.tag.1%]"));
  s.blog.entry(Entry("Post").at(2008, 5, 2).text("p"));
  Generation& gen = s.run();
  const auto red = gen.log.texts(LogColor::Red);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_TRUE(Contains(red[0], "big.html")) << red[0];
  // The page must be missing altogether; a file cut off at the limit would look like a finished
  // page.
  EXPECT_FALSE(fs::exists(s.folder() / "big.html"));
  EXPECT_TRUE(gen.log.contains("Done!"));
  EXPECT_EQ(s.files().count("index.html"), 1u);
}

TEST(GenerateTest, CancelledRunStopsBeforeWritingPages) {
  Site s;
  FillExampleBlog(s.blog);
  s.blog.build();
  BlogDb blog(s.home);
  ScriptedPrompt prompt;
  blog.OpenBlogFile(s.blogFile, prompt);
  RecordingLog log;
  RecordingStatus status;
  FixedClock clock;
  // The flag is set before the run begins, so the stop can't depend on timing. archive.html is the
  // first page of a normal run, so its missing line shows that no page was started.
  std::atomic<bool> cancel{true};
  JobContext job{log, status, prompt, clock, &cancel};
  EXPECT_THROW(GeneratePages(blog, job), LarkError);
  EXPECT_FALSE(log.contains("...building page archive.html"));
  EXPECT_FALSE(log.contains("Done!"));
}

TEST(GenerateTest, FeedsListTheNewestEntries) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) {
    o.Rss091Feed = 0;
    // With two places the feed takes Newest and Middle. Static is newer than Middle but is no feed
    // item, and it must not use up a place either. The links differ by kind: the blog entry leads
    // to its month page with an anchor, the article to its own page. The limit holds for both
    // feeds.
    o.RssItemEntries = 2;
  });
  s.blog.entry(Entry("Oldest").at(2008, 5, 1).text("a"));
  s.blog.entry(Entry("Middle", kArticlePage).at(2008, 5, 2).page("middle").text("b"));
  s.blog.entry(Entry("Static", kStaticPage).at(2008, 5, 3).page("static").text("s"));
  s.blog.entry(Entry("Newest").at(2008, 5, 4).text("c"));
  s.run();
  const std::string rss = s.page("rss.xml");
  EXPECT_EQ(Count(rss, "<item>"), 2);
  EXPECT_TRUE(Contains(rss, "<link>http://example.com/blog/200805.html#e4</link>"));
  EXPECT_TRUE(Contains(rss, "<link>http://example.com/blog/middle.html</link>"));
  EXPECT_EQ(Count(s.page("index.rss"), "<item>"), 2);
}

// Long texts are stored compressed and unpacked only while their entry is rendered; each
// must still reach every page that shows it, however often and in whichever pass.
TEST(GenerateTest, CompressedTextsReachEveryPageThatShowsThem) {
  Site s;
  s.blog.options([](BlogOptionsRec& o) {
    o.RecentEntriesOnHomePage = 1;
    // Large enough for all the listed entries, so a text missing from the home page can't be
    // explained by the limit.
    o.IndexEntries = 9;
  });
  // The same marker gives the same text each time, so the checks can rebuild the whole string and
  // notice a text that was cut short. 200 repeats of 20 characters make 4,000 besides the marker,
  // long and repetitive enough to be stored compressed.
  auto longText = [](const std::string& marker) {
    std::string text = marker;
    for (int i = 0; i < 200; ++i) text += " filler words repeat";
    return text;
  };
  s.blog.entry(Entry("Head", kHomePage).at(2008, 3, 1).text(longText("HOME-TEXT")));
  s.blog.entry(Entry("April", kBlogEntry).at(2008, 4, 2).text(longText("APRIL-TEXT")));
  s.blog.entry(Entry("Essay", kArticlePage).at(2008, 5, 1).page("essay").text(longText("ESSAY-TEXT")));
  s.blog.entry(Entry("Contact", kStaticPage).at(2008, 5, 2).page("contact").text(longText("STATIC-TEXT")));
  s.blog.entry(Entry("Raw", kFreeFormatPage).at(2008, 5, 3).page("raw").text(longText("RAW-TEXT")));
  s.blog.entry(Entry("May", kBlogEntry).at(2008, 5, 4).text(longText("MAY-TEXT")));
  s.run();
  {
    // Checks the premise of the test: all six texts must be blobs in the table. If they were
    // stored as plain text the page checks would pass without anything being unpacked.
    SQLite::Database db(s.blogFile.string());
    SQLite::Statement q(db, "SELECT count(*) FROM tblBlog WHERE typeof(BlogText) = 'blob'");
    ASSERT_TRUE(q.executeStep());
    ASSERT_EQ(q.getColumn(0).getInt(), 6) << "the texts must be stored compressed";
  }
  EXPECT_TRUE(Contains(s.page("essay.html"), longText("ESSAY-TEXT")));
  EXPECT_TRUE(Contains(s.page("contact.html"), longText("STATIC-TEXT")));
  // Compared as a whole, since a free-format page has no template around its text.
  EXPECT_EQ(s.page("raw.html"), longText("RAW-TEXT"));
  const std::string april = s.page("200804.html"), may = s.page("200805.html");
  EXPECT_TRUE(Contains(april, longText("APRIL-TEXT")));
  EXPECT_TRUE(Contains(may, longText("MAY-TEXT")));
  // Looks for the marker alone, because a month page lists an article by its summary and not by
  // its full text.
  EXPECT_TRUE(Contains(may, "ESSAY-TEXT"));
  const std::string home = s.page("index.html");
  EXPECT_TRUE(Contains(home, longText("HOME-TEXT")));
  EXPECT_TRUE(Contains(home, longText("MAY-TEXT")));
  EXPECT_TRUE(Contains(home, longText("APRIL-TEXT")));
  EXPECT_TRUE(Contains(s.page("recent.html"), longText("MAY-TEXT")));
  EXPECT_TRUE(Contains(s.page("rss.xml"), "MAY-TEXT"));
}

}  // namespace
}  // namespace lark::test
