// The site's search: the index of what a reader can reach, the files a run writes for it
// only when the blog asks, and the search page finding an entry by a word of its text in
// a real browser (headless Chromium).
#include <gtest/gtest.h>

#include "generator/site_search.h"

#include "generator/entry_kinds.h"
#include "store/output_folder.h"
#include "templates/builtin_package.h"
#include "tests/generator/site_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/headless_browser.h"
#include "tests/support/temp_dir.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Checks search at two levels: a SiteSearch object on its own, whose script is parsed back by
// Python's JSON reader, and whole runs on small blogs. Site gives each blog its own temporary
// folder. Options and entries go in through its blog member first, then run() builds the blog
// file, generates the site and leaves it in folder(). The browser part opens the generated search
// page with the query in the address and reads the results out of the finished DOM.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(SiteSearch, TheIndexHoldsTitleAddressDateAndSummaryNewestFirst) {
  for (int32_t type : {kBlogEntry, kArticlePage, kStaticPage})
    EXPECT_TRUE(EntryKindOf(type).searched) << type;
  for (int32_t type : {kHiddenPage, kHomePage, kRecentEntriesPage, kRedirectPage, kFreeFormatPage})
    EXPECT_FALSE(EntryKindOf(type).searched) << type;

  SiteSearch search;
  // The older entry is added first, so the newest-first output below shows a sort and not the
  // order of the calls. Its title also has outer spaces to trim and quotes to escape.
  search.add(" Old \"one\" ", "200804.html#e1", {2008, 4, 10, 12, 0, 0}, "<p>Reed warbler</p>");
  // The length is passed because a string made from the bare literal would end at the zero byte.
  // That byte must come out as U+FFFD.
  search.add("New</script>", "my page.html", {2008, 5, 1, 9, 0, 0}, std::string("nul\0", 4));
  TempDir dir;
  WriteFileBytes(dir / "index.js", search.indexScript());
  // Cuts off the assignment in front and the two characters ";\n" behind, so that what is left
  // must parse as plain JSON. ascii() keeps the printed text free of any terminal encoding.
  const ShellRun read = Shell(
      "/usr/bin/python3 -c \"import sys, json\n"
      "text = open(sys.argv[1], encoding='utf-8').read()\n"
      "head = 'window.larkSearchDocs = '\n"
      "assert text.startswith(head) and text.endswith(';\\n'), text\n"
      "for d in json.loads(text[len(head):-2]): print(ascii(d))\" '" +
      (dir / "index.js").string() + "'");
  EXPECT_EQ(read.output,
            "{'t': 'New</script>', 'u': 'my%20page.html', 'd': '2008-05-01', 's': 'nul\\ufffd'}\n"
            "{'t': 'Old \"one\"', 'u': '200804.html#e1', 'd': '2008-04-10', 's': 'Reed warbler'}\n");
  // The index may sit in a page's script without ending it.
  EXPECT_FALSE(Contains(search.indexScript(), "</script>"));
}

// Member order matters: dir is made before the paths and the builder that depend on it, and
// destroyed after them.
struct Site {
  TempDir dir;
  fs::path home = dir.path();
  fs::path blogFile = home / "myblog.zdb";
  BlogBuilder blog{blogFile, home};
  fs::path folder() const { return OutputFolder(home, blogFile); }
  void run() {
    blog.build();
    Generation gen(home, blogFile);
    EXPECT_TRUE(gen.run());
  }
};

// "warbler" and "cuckoo" each stand in one visible entry and in the hidden one, so a search that
// let the hidden page through would show it.
void FillBlog(BlogBuilder& b, bool search) {
  b.options([search](BlogOptionsRec& o) { o.SiteSearch = search ? 1 : 0; });
  b.entry(Entry("Spring walk").at(2008, 4, 10).text("A reed warbler sang by the river."));
  b.entry(Entry("Kitchen").at(2008, 4, 22).text("Soup with leeks."));
  b.entry(Entry("Birds I saw", kArticlePage).at(2008, 5, 1).page("birds").text("<p>One cuckoo.</p>"));
  b.entry(Entry("Hidden notes", kHiddenPage).at(2008, 5, 2).page("hidden").text("warbler cuckoo secret"));
}

TEST(SiteSearch, FilesOnlyWhenChosenAndTheBrowserFindsAnEntryByAWordOfItsText) {
  Site off;
  ASSERT_TRUE(EnsureDefaultTemplateFile(off.home));
  FillBlog(off.blog, false);
  off.run();
  for (const char* name : {"search.html", "search-index.js", "lunr.min.js"})
    EXPECT_FALSE(fs::exists(off.folder() / name)) << name;
  EXPECT_FALSE(Contains(ReadFileBytes(off.folder() / "index.html"), "search"));

  Site on;
  ASSERT_TRUE(EnsureDefaultTemplateFile(on.home));
  FillBlog(on.blog, true);
  on.run();
  const fs::path folder = on.folder();
  EXPECT_EQ(ReadFileBytes(folder / "lunr.min.js"), std::string(LunrScript()));
  // The comparison above would also hold if both sides were empty; this one would not.
  EXPECT_TRUE(Contains(ReadFileBytes(folder / "lunr.min.js"), "lunr"));
  const std::string index = ReadFileBytes(folder / "search-index.js");
  EXPECT_FALSE(Contains(index, "secret")) << "a hidden page is found by no one";
  EXPECT_TRUE(Contains(ReadFileBytes(folder / "index.html"),
                       "<A HREF=\"search.html\" class=\"navbtn\">Search</A>"));

  // Skipping returns from the test here, after the checks on the written files have run.
  if (!ChromiumInstalled()) GTEST_SKIP() << "chromium is not installed";
  struct Case {
    const char* query;
    std::vector<std::string> found, notFound;
  };
  // "leeks" and "warbler" are in two entries of the same month page, so finding nothing shows that
  // the words must meet in one entry, not just on one page. "the" is in the first entry's text and
  // still finds nothing.
  const Case cases[] = {
      {"warbler", {"200804.html#e"}, {"birds.html", "hidden.html"}},
      {"Cuckoo", {"birds.html"}, {"200804.html#e", "hidden.html"}},
      {"sang river", {"200804.html#e"}, {"birds.html"}},  // every word, stemmed ("sang")
      {"leeks warbler", {}, {"200804.html#e", "birds.html"}},
      {"the", {}, {"200804.html#e", "birds.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    TempDir work;
    const BrowserRun run = DumpDom(folder / ("search.html?q=" + std::string(c.query)), work.path());
    ASSERT_TRUE(run.started) << run.console;
    const std::size_t list = run.dom.find("id=\"larksearchresults\"");
    ASSERT_NE(list, std::string::npos) << run.dom;
    // Keeps just the result list, so links elsewhere on the page cannot count as hits.
    const std::string results = run.dom.substr(list, run.dom.find("</ol>", list) - list);
    for (const std::string& f : c.found) EXPECT_TRUE(Contains(results, "href=\"" + f)) << results;
    for (const std::string& n : c.notFound) EXPECT_FALSE(Contains(results, "href=\"" + n)) << results;
    // A script that failed would also leave an empty list, which the cases expecting no hits would
    // accept.
    EXPECT_FALSE(Contains(run.console, "Uncaught")) << run.console;
  }
}

TEST(SiteSearch, SummariesAreOfTheTextAsItsPageShowsIt) {
  Site site;
  WriteTestPackage(site.home / "@default.tem");
  site.blog.options([](BlogOptionsRec& o) {
    o.SiteSearch = 1;
    o.HtmlFormatting = 2;  // Markdown
  });
  site.blog.entry(Entry("Marsh").at(2008, 4, 10).text("**Reed** warbler\r\n\r\n# Later\r\n\r\ncuckoo"));
  site.run();
  const std::string index = ReadFileBytes(site.folder() / "search-index.js");
  // md4c's markup gone, its line breaks between blocks kept as the spaces they read as.
  EXPECT_TRUE(Contains(index, "\"s\":\"Reed warbler\\nLater\\ncuckoo\\n\"")) << index;
}

}  // namespace
}  // namespace lark::test
