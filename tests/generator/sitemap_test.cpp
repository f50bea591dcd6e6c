// What a site tells search engines: sitemap.xml (checked against the pages a reader can
// reach by following links from the home page), robots.txt, the head tags of pages, and
// that a blog which chose none of it gets the site it always got.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <sstream>

#include <SQLiteCpp/Database.h>

#include "generator/head_tags.h"
#include "generator/page_tracking.h"
#include "generator/sitemap.h"
#include "store/output_folder.h"
#include "templates/builtin_package.h"
#include "tests/generator/site_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Runs whole generations and single functions, and holds the output against independent readers:
// Python's XML parser in ReadSitemap, a walk along the links in Crawl, and the xmllint and tidy
// programs. Site keeps one blog in a temporary folder; options and entries go in before run(),
// which builds the blog file and may be called again to generate the same blog a second time.
// Sitemaps are compared as page names with dates, head tags as whole text, and the effect of the
// options as two complete sites, file by file.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// "loc lastmod" per address of a sitemap or sitemap index, as Python's XML reader sees it.
std::vector<std::string> ReadSitemap(const fs::path& file) {
  const ShellRun r = Shell(
      "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E\n"
      "ns = '{http://www.sitemaps.org/schemas/sitemap/0.9}'\n"
      "root = E.parse(sys.argv[1]).getroot()\n"
      "print(root.tag[len(ns):])\n"
      "for u in root:\n"
      "    m = u.find(ns + 'lastmod')\n"
      "    print(u.find(ns + 'loc').text, m.text if m is not None else '-')\" '" +
      file.string() + "'");
  // The output includes standard error, so after a failure the lines hold Python's message instead
  // of addresses.
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The pages reached from the home page by following links inside the site.
std::set<std::string> Crawl(const fs::path& folder, const std::string& home) {
  // The home page counts as seen from the start, so links back to it do not queue it again.
  std::set<std::string> seen{home};
  std::deque<std::string> todo{home};
  while (!todo.empty()) {
    const std::string page = todo.front();
    todo.pop_front();
    for (std::string href : Hrefs(ReadFileBytes(folder / page))) {
      // A colon is taken as the mark of a scheme, as in "http:" or "mailto:", which leads out of
      // the site.
      if (href.find(':') != std::string::npos) continue;
      // "food.html#e3" becomes "food.html". Without a '#', find() gives npos and the whole address
      // stays; a bare "#e3" becomes empty and drops out at the next test.
      href = href.substr(0, href.find('#'));
      if (!href.ends_with(".html") || !fs::exists(folder / href)) continue;
      // insert() reports true just the first time a name goes in, so pages that link to each other
      // are read once and the loop ends.
      if (seen.insert(href).second) todo.push_back(href);
    }
  }
  return seen;
}

// The Generation is made at the first run, once the blog file exists, and kept for later ones.
// Callers of run() therefore get the same object back, and its log and result have to be read
// before the next run.
struct Site {
  TempDir dir;
  fs::path home = dir.path();
  fs::path blogFile = home / "myblog.zdb";
  BlogBuilder blog{blogFile, home};
  std::unique_ptr<Generation> gen;

  fs::path folder() const { return OutputFolder(home, blogFile); }
  Generation& run() {
    blog.build();
    if (!gen) gen = std::make_unique<Generation>(home, blogFile);
    EXPECT_TRUE(gen->run());
    return *gen;
  }
};

// Every kind of entry, three categories (one of them empty), and an oldest entry that is
// not listed anywhere, whose month's page lists nothing.
void FillBlog(BlogBuilder& b) {
  // The keys are taken in the order the categories were added: 0 is Travel, 1 is Food. No entry
  // below goes into Empty.
  b.category("Travel", "travel").category("Food", "food").category("Empty", "empty");
  const int32_t travel = b.categoryKeys()[0], food = b.categoryKeys()[1];
  // The one entry of March 2008, and a static page, which is what leaves 200803.html without
  // anything to list.
  b.entry(Entry("Old static", kStaticPage).at(2008, 3, 2).page("colophon").text("How this is made."));
  b.entry(Entry("First trip").at(2008, 4, 10).text("Off we go.").category(travel));
  b.entry(Entry("Lunch").at(2008, 4, 22, 13, 5).text("Soup.").category(food));
  b.entry(Entry("About me", kArticlePage).at(2008, 5, 1).page("about").text("Who I am.").category(travel));
  // The newest plain blog entry, in both categories. Entries given no hour get noon, as the dates
  // checked below show; this one has 19:00, so its date can be told from theirs.
  b.entry(Entry("Dinner").at(2008, 5, 12, 19).text("Fish.").category(food, travel));
  b.entry(Entry("Secret", kHiddenPage).at(2008, 5, 13).page("secret").text("Nobody."));
  b.entry(Entry("Elsewhere", kRedirectPage).at(2008, 5, 14).page("moved").url("http://else.test/").category(food));
  b.entry(Entry("Raw", kFreeFormatPage).at(2008, 5, 15).page("raw").text("raw text").category(food));
  b.entry(Entry("Welcome", kHomePage).at(2008, 5, 16).text("Hello."));
}

TEST(Sitemap, ListsExactlyThePagesAReaderCanReachWithTheirEntriesDates) {
  // The expected dates and the link walk are the same for all three archive modes; a change to how
  // one mode links its archive pages shows up here.
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE("archive by date " + std::to_string(mode));
    Site site;
    WriteTestPackage(site.home / "@default.tem");
    site.blog.options([mode](BlogOptionsRec& o) {
      // Given without a closing slash, while the addresses in the sitemap must have one before the
      // page name.
      o.BlogUrl = "http://example.com/blog";
      o.ArchiveByDate = mode;
      o.SitemapFile = 1;
    });
    FillBlog(site.blog);
    Generation& gen = site.run();
    EXPECT_TRUE(gen.log.texts(LogColor::Red).empty())
        << ::testing::PrintToString(gen.log.texts(LogColor::Red));

    const fs::path folder = site.folder();
    const ShellRun lint = Shell("xmllint --noout '" + (folder / "sitemap.xml").string() + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    const std::vector<std::string> lines = ReadSitemap(folder / "sitemap.xml");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "urlset");
    std::set<std::string> listed;
    std::map<std::string, std::string> lastmod;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::string loc = lines[i].substr(0, lines[i].find(' '));
      ASSERT_TRUE(loc.starts_with("http://example.com/blog/")) << loc;
      const std::string page = loc.substr(24);
      // Sets hide repeats, so a page listed twice has to be caught while inserting.
      EXPECT_TRUE(listed.insert(page).second) << page << " twice";
      // What follows the space is the date, or "-" for a page without one.
      lastmod[page] = lines[i].substr(lines[i].find(' ') + 1);
    }
    // The home page must come first in the sitemap.
    EXPECT_EQ(lines[1].substr(0, lines[1].find(' ')), "http://example.com/blog/index.html");

    std::set<std::string> reachable = Crawl(folder, "index.html");
    EXPECT_FALSE(reachable.count("secret.html"));
    // The oldest entry's month lists nothing, but the next month's page links to it.
    EXPECT_TRUE(reachable.count("200803.html"));
    // A redirect only sends the reader on, and a free-format page may be any file.
    reachable.erase("moved.html");
    reachable.erase("raw.html");
    // Fails both ways: for a listed page no link leads to, and for a linked page the sitemap
    // leaves out.
    EXPECT_EQ(listed, reachable);

    // Dates with the offset the clock gives (+02:00): an entry's own, a list's newest.
    EXPECT_EQ(lastmod["about.html"], "2008-05-01T12:00:00+02:00");
    EXPECT_EQ(lastmod["colophon.html"], "2008-03-02T12:00:00+02:00");
    // The date of "Dinner", the newest entry in the list, and not that of the "Welcome" home page
    // entry of 16 May.
    EXPECT_EQ(lastmod["index.html"], "2008-05-12T19:00:00+02:00");
    // The category lists show the free-format page too.
    EXPECT_EQ(lastmod["food.html"], "2008-05-15T12:00:00+02:00");
    // The page lists nothing, yet has the date of that month's static entry.
    EXPECT_EQ(lastmod["200803.html"], "2008-03-02T12:00:00+02:00");
    // A category without entries is still linked and so still listed, but there is no entry to
    // take a date from.
    EXPECT_EQ(lastmod["empty.html"], "-");
    EXPECT_EQ(lastmod["200804.html"], "2008-04-22T13:05:00+02:00");

    EXPECT_EQ(ReadFileBytes(folder / "robots.txt"),
              "User-agent: *\nAllow: /\n\nSitemap: http://example.com/blog/sitemap.xml\n");
  }
}

TEST(Sitemap, PastTheLimitOfOneFileAnIndexNamesTheParts) {
  std::vector<SitemapPage> pages;
  // The day is the page's number, so dates rise with position and the newest page of a part is its
  // last dated one. The space in the name tests the escaping.
  for (int i = 1; i <= 5; ++i)
    pages.push_back({"p " + std::to_string(i) + ".html", DateTime{2008, 5, i, 8, 0, 0}});
  pages.push_back({"undated.html", std::nullopt});
  // The offset is in minutes: -300 gives the "-05:00" at the end of the dates below. The clock's
  // own time of 12 May must not show up in them.
  FixedClock clock({2008, 5, 12, 14, 30, 5}, -300);

  struct Case {
    std::size_t count, perFile;
    std::vector<std::string> names;
  };
  // Six pages at six a file just fit, so there is no index. At five a file they split 5 and 1, at
  // two a file 2, 2 and 2. No pages at all still give one valid, empty urlset.
  const Case cases[] = {
      {6, 6, {"sitemap.xml"}},
      {6, 5, {"sitemap.xml", "sitemap-1.xml", "sitemap-2.xml"}},
      {6, 2, {"sitemap.xml", "sitemap-1.xml", "sitemap-2.xml", "sitemap-3.xml"}},
      {0, 2, {"sitemap.xml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " pages, " + std::to_string(c.perFile) + " a file");
    const std::vector<SitemapPage> some(pages.begin(), pages.begin() + c.count);
    // The limit is passed in, so a handful of pages is enough to reach it.
    const std::vector<FeedFile> files = SitemapFiles(some, "http://x.test/", clock, c.perFile);
    std::vector<std::string> names;
    TempDir dir;
    for (const FeedFile& f : files) {
      names.push_back(f.name);
      WriteFileBytes(dir / f.name, f.text);
      const ShellRun lint = Shell("xmllint --noout '" + (dir / f.name).string() + "'");
      EXPECT_EQ(lint.status, 0) << f.name << lint.output;
    }
    EXPECT_EQ(names, c.names);

    // Every page once, in its order, whichever file holds it.
    std::vector<std::string> all;
    const std::vector<std::string> top = ReadSitemap(dir / "sitemap.xml");
    if (names.size() == 1) {
      EXPECT_EQ(top[0], "urlset");
      all.assign(top.begin() + 1, top.end());
    } else {
      EXPECT_EQ(top[0], "sitemapindex");
      // Both have one leading item, the root's name here and "sitemap.xml" there, so equal sizes
      // mean one line per part, and index i means the same part in both.
      ASSERT_EQ(top.size(), names.size());
      for (std::size_t i = 1; i < names.size(); ++i) {
        // The space after the name ends the address, so nothing longer can match.
        EXPECT_TRUE(top[i].starts_with("http://x.test/" + names[i] + " ")) << top[i];
        const std::vector<std::string> part = ReadSitemap(dir / names[i]);
        EXPECT_EQ(part[0], "urlset");
        // The root's line is not a page, hence the one less.
        EXPECT_LE(part.size() - 1, c.perFile);
        all.insert(all.end(), part.begin() + 1, part.end());
      }
      // A part's date is its newest page's.
      EXPECT_EQ(top[1], "http://x.test/sitemap-1.xml 2008-05-" +
                            std::string(c.perFile == 2 ? "02" : "05") + "T08:00:00-05:00");
    }
    // Has to stop the test on a mismatch, because the loop below indexes up to count.
    ASSERT_EQ(all.size(), c.count);
    for (std::size_t i = 0; i < c.count; ++i) {
      // Index 0 is "p 1.html" of 1 May, with the space as %20. Index 5 is the undated page, which
      // ReadSitemap shows with "-".
      const std::string want = i < 5 ? "http://x.test/p%20" + std::to_string(i + 1) +
                                           ".html 2008-05-0" + std::to_string(i + 1) + "T08:00:00-05:00"
                                     : "http://x.test/undated.html -";
      EXPECT_EQ(all[i], want);
    }
  }
}

TEST(HeadTags, PicturesAddressesAndTheTagsOfAPage) {
  struct Picture {
    std::string html, src;
  };
  // The first src that is not empty wins. Tag and attribute names match in either case, data-src
  // does not pass for src, quotes may be double, single or absent, and a value whose quote is not
  // closed gives no picture.
  for (const Picture& c : std::vector<Picture>{
           {"<p>no picture</p>", ""},
           {"<IMG SRC=\"me.jpg\" alt=x><img src=\"two.jpg\">", "me.jpg"},
           {"<img data-src=\"lazy.jpg\" src='real.jpg'>", "real.jpg"},
           {"<img alt=\"a\" src = bare.png width=3>", "bare.png"},
           {"<img src=\"\"><img src=\"second.gif\">", "second.gif"},
           {"<img src=\"broken", ""},
       })
    EXPECT_EQ(FirstPicture(c.html), c.src) << c.html;

  struct Address {
    std::string base, address, absolute;
  };
  // A plain name is added to the blog's folder, a leading "/" starts from the host, "//" borrows
  // just the scheme, and a whole address stays as it is. With an empty base the address comes back
  // unchanged.
  for (const Address& c : std::vector<Address>{
           {"http://x.test/blog/", "me.jpg", "http://x.test/blog/me.jpg"},
           {"http://x.test/blog/", "/pics/me.jpg", "http://x.test/pics/me.jpg"},
           {"https://x.test/blog/", "//cdn.test/me.jpg", "https://cdn.test/me.jpg"},
           {"http://x.test/blog/", "https://other.test/a.png", "https://other.test/a.png"},
           {"", "me.jpg", "me.jpg"},
       })
    EXPECT_EQ(AbsoluteAddress(c.base, c.address), c.absolute) << c.address;

  HeadTagsInput in;
  in.base = "http://x.test/blog/";
  in.address = "about me.html";
  in.title = "Tom & \"Jerry\"";
  // The carriage return and the line feed each turn into a space, hence the two spaces in "are
  // really" below, and the angle brackets are escaped.
  in.description = "Who <we> are\r\nreally";
  in.siteName = "Field Notes";
  in.picture = "me.jpg";
  in.article = true;
  EXPECT_EQ(CanonicalAddress(in), "http://x.test/blog/about%20me.html");
  EXPECT_EQ(HeadTags(in),
            "<link rel=\"canonical\" href=\"http://x.test/blog/about%20me.html\">\n"
            "<meta property=\"og:type\" content=\"article\">\n"
            "<meta property=\"og:title\" content=\"Tom &amp; &quot;Jerry&quot;\">\n"
            "<meta property=\"og:description\" content=\"Who &lt;we&gt; are  really\">\n"
            "<meta property=\"og:url\" content=\"http://x.test/blog/about%20me.html\">\n"
            "<meta property=\"og:site_name\" content=\"Field Notes\">\n"
            "<meta property=\"og:image\" content=\"http://x.test/blog/me.jpg\">\n"
            "<meta name=\"twitter:card\" content=\"summary_large_image\">\n"
            "<meta name=\"twitter:title\" content=\"Tom &amp; &quot;Jerry&quot;\">\n"
            "<meta name=\"twitter:description\" content=\"Who &lt;we&gt; are  really\">\n"
            "<meta name=\"twitter:image\" content=\"http://x.test/blog/me.jpg\">\n");

  // Without a blog address there is nothing whole to point at: no canonical, no url, no
  // picture another site could fetch.
  in.base = "";
  in.article = false;
  in.description.clear();
  EXPECT_EQ(CanonicalAddress(in), "");
  // The picture is still set, but it cannot be made absolute, so the card falls back from
  // "summary_large_image" to "summary". The empty description leaves out both of its tags.
  EXPECT_EQ(HeadTags(in),
            "<meta property=\"og:type\" content=\"website\">\n"
            "<meta property=\"og:title\" content=\"Tom &amp; &quot;Jerry&quot;\">\n"
            "<meta property=\"og:site_name\" content=\"Field Notes\">\n"
            "<meta name=\"twitter:card\" content=\"summary\">\n"
            "<meta name=\"twitter:title\" content=\"Tom &amp; &quot;Jerry&quot;\">\n");
}

// The built-in package, the example-like blog, once with the options as a new blog has
// them and once with all four chosen.
std::map<std::string, std::string> Generate(bool chosen) {
  // A new Site for each call, so neither result rests on pages tracked by an earlier run.
  Site site;
  EXPECT_TRUE(EnsureDefaultTemplateFile(site.home));
  site.blog.options([chosen](BlogOptionsRec& o) {
    o.BlogUrl = "http://example.com/blog/";
    // The blog address is set before this return, so the two sites differ by the four options
    // alone.
    if (!chosen) return;
    o.AtomFeed = o.JsonFeed = o.SitemapFile = o.HeadTags = 1;
  });
  FillBlog(site.blog);
  // Has a relative picture and no meta description, so the picture's address and the description
  // must both be worked out from the text.
  site.blog.entry(Entry("Pictured", kArticlePage).at(2008, 5, 2).page("pictured")
                      .text("<p>Look: <img src=\"bird.jpg\" alt=\"a bird\"></p><p>More words.</p>"));
  site.run();
  // The bytes are read into memory here because the temporary folder belongs to the local Site.
  return ReadSite(site.folder());
}

TEST(SearchAndFeedOptions, OffTheyChangeNothingAndOnEachAddsItsOwnPart) {
  BlogOptionsRec fresh;
  EXPECT_EQ(fresh.AtomFeed + fresh.JsonFeed + fresh.SitemapFile + fresh.HeadTags, 0);
  const auto off = Generate(false);
  const auto on = Generate(true);

  std::set<std::string> added;
  for (const auto& [name, bytes] : on)
    if (!off.count(name)) added.insert(name);
  // Three options account for these four files, robots.txt coming with the sitemap; HeadTags adds
  // no file and shows up inside the pages instead.
  EXPECT_EQ(added, (std::set<std::string>{"atom.xml", "feed.json", "robots.txt", "sitemap.xml"}));
  for (const auto& [name, bytes] : off) {
    EXPECT_TRUE(on.count(name)) << name;
    for (const char* mark : {"og:", "twitter:", "rel=\"canonical\"", "atom.xml", "feed.json"})
      EXPECT_FALSE(Contains(bytes, mark)) << name << " holds " << mark;
  }
  // Pictures, style sheets and feeds are the same bytes either way, but for the RSS
  // feed, whose dates now carry their own offset in both runs.
  for (const char* same : {"default.css", "rss.xml", "raw.html", "moved.html"})
    EXPECT_EQ(off.at(same), on.at(same)) << same;

  const std::string& article = on.at("pictured.html");
  EXPECT_TRUE(Contains(article, "<link rel=\"canonical\" href=\"http://example.com/blog/pictured.html\">\n"))
      << article;
  EXPECT_TRUE(Contains(article, "<meta property=\"og:image\" content=\"http://example.com/blog/bird.jpg\">"));
  // With no meta description of its own, the entry's first words describe it.
  EXPECT_TRUE(Contains(article, "<meta name=\"description\" content=\"Look: More words.\">"))
      << article;
  EXPECT_TRUE(Contains(article, "<meta property=\"og:description\" content=\"Look: More words.\">\n"));
  // The description made from the text belongs to the head tags option; without it the page has
  // none.
  EXPECT_FALSE(Contains(off.at("pictured.html"), "content=\"Look:"));
  const std::string& home = on.at("index.html");
  // One unbroken string, so it also fixes the order: the Atom link, the JSON feed link, the
  // canonical address, then the og tags. The blog was given no title, hence the placeholder.
  EXPECT_TRUE(Contains(home, "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Please "
                             "enter a Title\" href=\"atom.xml\">\n<link rel=\"alternate\" type=\""
                             "application/feed+json\" title=\"Please enter a Title\" href=\"feed.json\">\n"
                             "<link rel=\"canonical\" href=\"http://example.com/blog/index.html\">\n"
                             "<meta property=\"og:type\" content=\"website\">\n"))
      << home;
  // The home page has no picture, unlike the article, so it gets the small card.
  EXPECT_TRUE(Contains(home, "<meta name=\"twitter:card\" content=\"summary\">\n"));
  EXPECT_TRUE(Contains(home, "\">\n</head>"));

  // Every page of the built-in package still passes the HTML checker with its new tags.
  TempDir dir;
  // One page of each layout: home, article, category and month.
  for (const char* page : {"index.html", "pictured.html", "food.html", "200805.html"}) {
    WriteFileBytes(dir / page, on.at(page));
    const ShellRun tidy = Shell("tidy -q -e '" + (dir / page).string() + "'");
    // tidy exits with 1 for warnings and 2 for errors, so 0 means that it found neither.
    EXPECT_EQ(tidy.status, 0) << page << "\n" << tidy.output;
  }
}

// The new files are tracked like pages: published, then generated again unchanged, the
// run reports and writes nothing (no date of the run, no random number in any of them).
TEST(SearchAndFeedOptions, AnUnchangedRunAfterPublishingSendsNothingNew) {
  Site site;
  ASSERT_TRUE(EnsureDefaultTemplateFile(site.home));
  site.blog.options([](BlogOptionsRec& o) {
    o.BlogUrl = "http://example.com/blog/";
    o.AtomFeed = o.JsonFeed = o.SitemapFile = o.HeadTags = o.SiteSearch = 1;
  });
  FillBlog(site.blog);
  Generation& first = site.run();
  // Checked before the second run, since first and again refer to the same Generation.
  for (const char* name : {"atom.xml", "feed.json", "sitemap.xml", "robots.txt", "search.html",
                           "search-index.js", "lunr.min.js"})
    EXPECT_TRUE(first.log.contains("..." + std::string(name) + " is new.")) << name;
  {
    // The inner scope closes this connection before the next run opens the blog file.
    SQLite::Database db(site.blogFile.string(), SQLite::OPEN_READWRITE);
    ScriptedPrompt yes;
    RecordingStatus status;
    ASSERT_TRUE(MarkAllAsPublished(db, yes, status));
  }
  // Nothing was edited in between, so a file that differs now would have to hold something that
  // changes from run to run.
  Generation& again = site.run();
  for (const std::string& line : again.log.texts()) {
    EXPECT_FALSE(Contains(line, " is new.")) << line;
    EXPECT_FALSE(Contains(line, " has changes.")) << line;
  }
  EXPECT_TRUE(again.log.contains("Added or Changed: 0 pages, 0 files and pictures "));
}

}  // namespace
}  // namespace lark::test
