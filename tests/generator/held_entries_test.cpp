// Entries dated in the future while the blog holds them: absent from every page, list
// and feed until the run's clock passes their time, then there as if never held; and
// a blog that does not hold them gets every entry at once.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "generator/held_entries.h"
#include "store/blog_db.h"
#include "store/due_check.h"
#include "store/output_folder.h"
#include "tests/generator/site_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

constexpr char kMark[] = "Zeppelinfield";  // in the held entries' titles and texts only

// Every file of the site, sub-folders included, by its path inside the folder.
std::map<std::string, std::string> WholeSite(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      files[e.path().lexically_relative(folder).generic_string()] = ReadFileBytes(e.path());
  return files;
}

std::set<std::string> FilesWith(const std::map<std::string, std::string>& site,
                                const std::string& text) {
  std::set<std::string> out;
  for (const auto& [name, bytes] : site)
    if (bytes.find(text) != std::string::npos) out.insert(name);
  return out;
}

struct HeldSite {
  TempDir dir;
  fs::path home = dir.path();
  fs::path blogFile = home / "myblog.zdb";
  BlogBuilder blog{blogFile, home};

  explicit HeldSite(int hold) {
    WriteTestPackage(home / "@default.tem");
    blog.options([hold](BlogOptionsRec& o) {
      o.BlogUrl = "http://example.com/blog";
      o.HoldFutureEntries = hold;
      o.Rss091Feed = 0;  // 0: the RSS 0.91 feed is made
      o.AtomFeed = 1;
      o.JsonFeed = 1;
      o.SitemapFile = 1;
      o.SiteSearch = 1;
      o.RecentEntriesInNavBar = 1;
      o.ArticleIndexLink = 1;
    });
    blog.category("Travel", "travel");
    const int32_t travel = blog.categoryKeys()[0];
    blog.entry(Entry("First trip").at(2008, 4, 10).text("Off we go.").category(travel));
    blog.entry(Entry("About me", kArticlePage).at(2008, 5, 1).page("about").text("Who I am.").category(travel));
    blog.entry(Entry("Dinner").at(2008, 5, 12, 9).text("Fish.").category(travel));
    // Due at 2008-05-12 14:30:06, one second after the fixture clock's time.
    blog.entry(Entry(std::string(kMark) + " post").at(2008, 5, 12, 14, 30, 6)
                   .text(std::string("Up the ") + kMark + ".").category(travel));
    blog.entry(Entry(std::string(kMark) + " article", kArticlePage).at(2008, 6, 3)
                   .page("airship").text(std::string("All about the ") + kMark + ".").category(travel));
    blog.build();
  }
  fs::path folder() const { return OutputFolder(home, blogFile); }
};

TEST(HeldEntries, StayOffEveryPageListAndFeedUntilTheirTimeThenAppearAsIfNeverHeld) {
  HeldSite held(1);
  Generation gen(held.home, held.blogFile);
  ASSERT_TRUE(gen.run());  // the fixture clock: 2008-05-12 14:30:05
  std::map<std::string, std::string> before = WholeSite(held.folder());
  EXPECT_EQ(FilesWith(before, kMark), std::set<std::string>{});
  EXPECT_FALSE(before.count("airship.html"));
  EXPECT_FALSE(before.count("200806.html"));
  EXPECT_EQ(FilesWith(before, "airship"), std::set<std::string>{});

  // One second later the post is due; the article (June) is still held.
  gen.clock.set({2008, 5, 12, 14, 30, 6});
  ASSERT_TRUE(gen.run());
  const std::map<std::string, std::string> between = WholeSite(held.folder());
  EXPECT_FALSE(FilesWith(between, kMark).empty());
  EXPECT_FALSE(between.count("airship.html"));
  EXPECT_EQ(FilesWith(between, "airship"), std::set<std::string>{});

  gen.clock.set({2008, 6, 3, 12, 0, 0});
  ASSERT_TRUE(gen.run());
  const std::map<std::string, std::string> after = WholeSite(held.folder());
  const std::set<std::string> marked = FilesWith(after, kMark);
  // Every kind of page, list and feed shows them now.
  for (const char* kind : {"index.html", "recent.html", "articles.html", "archive.html",
                           "200805.html", "200806.html", "travel.html", "airship.html",
                           "rss.xml", "index.rss", "atom.xml", "feed.json", "search-index.js"})
    EXPECT_TRUE(marked.count(kind)) << kind << " among " << ::testing::PrintToString(marked);
  EXPECT_TRUE(FilesWith(after, "http://example.com/blog/airship.html").count("sitemap.xml"));

  // The same site as a blog that never held anything, generated at the same time.
  HeldSite open(0);
  Generation openGen(open.home, open.blogFile);
  openGen.clock.set({2008, 6, 3, 12, 0, 0});
  ASSERT_TRUE(openGen.run());
  EXPECT_EQ(after, WholeSite(open.folder()));
}

TEST(HeldEntries, ABlogThatDoesNotHoldPublishesFutureEntriesAtOnce) {
  HeldSite open(0);
  Generation gen(open.home, open.blogFile);
  ASSERT_TRUE(gen.run());
  const std::map<std::string, std::string> site = WholeSite(open.folder());
  EXPECT_TRUE(site.count("airship.html"));
  EXPECT_TRUE(FilesWith(site, kMark).count("index.html"));
}

TEST(HeldEntries, APublishedPageOfAnEntryMovedIntoTheFutureBecomesAnOrphan) {
  HeldSite held(0);
  Generation gen(held.home, held.blogFile);
  ASSERT_TRUE(gen.run());
  ASSERT_TRUE(fs::exists(held.folder() / "airship.html"));
  {
    BlogDb db(held.home);
    db.OpenBlogFile(held.blogFile, gen.prompt);
    db.options().HoldFutureEntries = 1;
    db.SaveOptions();
  }
  ASSERT_TRUE(gen.run());
  EXPECT_FALSE(fs::exists(held.folder() / "airship.html"));
  EXPECT_EQ(FilesWith(WholeSite(held.folder()), kMark), std::set<std::string>{});
}

TEST(HeldEntries, ARunThatEndedRecordsTheTimeItsEntriesWereTakenAt) {
  HeldSite held(1);
  Generation gen(held.home, held.blogFile);
  gen.clock.set({2008, 5, 20, 8, 15, 0});
  ASSERT_TRUE(gen.run());
  BlogDb db(held.home);
  db.OpenBlogFile(held.blogFile, gen.prompt);
  EXPECT_EQ(LastDueCheck(db), (DateTime{2008, 5, 20, 8, 15, 0}));
}

TEST(HeldEntries, TheRuleAndTheFilter) {
  BlogOptionsRec holding;
  holding.HoldFutureEntries = 1;
  BlogOptionsRec open;
  const DateTime now{2027, 1, 4, 12, 0, 0};
  struct Case {
    const BlogOptionsRec* options;
    DateTime when;
    bool held;
  } cases[] = {
      {&holding, {2027, 1, 4, 12, 0, 1}, true},
      {&holding, {2027, 1, 4, 12, 0, 0}, false},  // its time has come
      {&holding, {2026, 12, 31, 23, 59, 59}, false},
      {&open, {2030, 1, 1, 0, 0, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EntryIsHeld(*c.options, c.when, now), c.held) << c.when.toStorage();

  // The packed texts stay beside their entries.
  std::vector<BlogRec> entries(4);
  std::vector<std::string> texts = {"a", "b", "c", "d"};
  entries[0].BlogDateTime = {2027, 2, 1, 0, 0, 0};
  entries[1].BlogDateTime = {2027, 1, 1, 0, 0, 0};
  entries[2].BlogDateTime = {2027, 1, 5, 0, 0, 0};
  entries[3].BlogDateTime = {2026, 1, 1, 0, 0, 0};
  for (int i = 0; i < 4; ++i) entries[i].BlogKey = i;
  DropHeldEntries(holding, now, entries, texts);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].BlogKey, 1);
  EXPECT_EQ(entries[1].BlogKey, 3);
  EXPECT_EQ(texts, (std::vector<std::string>{"b", "d"}));
}

}  // namespace
}  // namespace lark::test
