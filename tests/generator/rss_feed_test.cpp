// The feeds: exact text, the option checks and limits, escaping and dates, writing through
// the page tracking, and a real feed reader's view of what we write.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "generator/page_plan.h"
#include "generator/page_tracking.h"
#include "generator/rss_feed.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// Options that give both feeds: Rss091Feed is worded as a refusal, so 0 means the 0.91 feed is
// made. RssItemText 0 puts the full formatted text into the RSS 2.0 items. The ampersand in the
// description is there to be escaped. Tests change fields in their own copy.
BlogOptionsRec FeedOptions() {
  BlogOptionsRec o;
  o.BlogTitle = "Field Notes";
  o.BlogUrl = "http://www.example.com/blog";
  o.IndexPageName = "index";
  o.RssDescription = "Notes & more";
  o.RssItemEntries = 10;
  o.RssItemText = 0;
  o.Rss091Feed = 0;
  o.Rss091PageName = "index.rss";
  o.Rss20PageName = "rss.xml";
  o.CoolLinkCaption = "See page";
  return o;
}

// The three text fields differ, so a test can tell which one a feed used: summary goes to RSS
// 0.91, formattedText to RSS 2.0, and formattedSummary to RSS 2.0 in teaser mode. The title and
// the related address hold markup characters that must come out escaped.
FeedItem BlogEntryItem() {
  FeedItem i;
  i.type = kBlogEntry;
  i.title = "Tom & Jerry's <b>";
  i.address = "my-200805.html#e7";
  i.date = {2008, 5, 5, 14, 7, 0};
  i.summary = "Tom chases Jerry";
  i.formattedText = "Tom<br>\r\nchases";
  i.formattedSummary = "Tom chases";
  i.relatedUrl = "http://x.test/a?b=1&c=2";
  return i;
}

// Has no related address, so its RSS 2.0 description must end with the text and carry no link.
FeedItem ArticleItem() {
  FeedItem i;
  i.type = kArticlePage;
  i.title = "About";
  i.address = "my-about.html";
  i.date = {2008, 4, 1, 9, 0, 0};
  i.summary = "All about me";
  i.formattedText = "<p>All about me</p>";
  i.formattedSummary = "All about me";
  return i;
}

// A blog entry in all but type and title, so that an item left out of a feed can only have been
// left out for its type or for the limit.
FeedItem OfType(int32_t type, std::string title = "x") {
  FeedItem i = BlogEntryItem();
  i.type = type;
  i.title = std::move(title);
  return i;
}

// Steps one character past the start of a match, so overlapping matches would count too; the tags
// counted here cannot overlap.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What remains of a build once its RssFeeds is gone: the log lines and the finished files.
struct Built {
  test::RecordingLog log;
  std::vector<FeedFile> files;
  // RSS 2.0 is the last file whether or not the 0.91 feed was made. There must be at least one
  // file.
  const std::string& rss20() const { return files.back().text; }
};

// Runs a whole feed build as the run's last pass does.
std::unique_ptr<Built> Build(BlogOptionsRec& options, const std::vector<FeedItem>& items,
                             const std::string& prefix = "my-", DateTime newest = {2008, 5, 5, 14, 7, 0}) {
  // RssFeeds logs into this object, so it is made first and outlives the feeds.
  auto b = std::make_unique<Built>();
  // The run is a week later than the default newest date, so a channel dated by the clock by
  // mistake would show. The offset is in minutes: 120 comes out as +0200.
  test::FixedClock clock({2008, 5, 12, 14, 30, 5}, 120);
  const PagePlan plan(prefix, ".html", ArchiveMode::Monthly);
  RssFeeds feeds(options, plan, b->log, clock);
  feeds.setRandom([] { return 4242; });
  // StartFeeds settles the channel's address and dates, so it comes before the items, and the
  // files are built after the last item.
  feeds.StartFeeds(newest);
  for (const FeedItem& item : items) feeds.AddFeedItem(item);
  b->files = feeds.BuildFeedFiles();
  return b;
}

// The static page in the middle must leave no trace: both files hold two items, in the order they
// were added.
TEST(RssFeedTest, BothFeedsHaveExactlyTheExpectedText) {
  BlogOptionsRec options = FeedOptions();
  auto b = Build(options, {BlogEntryItem(), OfType(kStaticPage), ArticleItem()});
  ASSERT_EQ(b->files.size(), 2u);
  EXPECT_TRUE(b->log.lines.empty());
  EXPECT_EQ(b->files[0].name, "my-index.rss");
  EXPECT_EQ(b->files[1].name, "my-rss.xml");

  // Both feeds share this part. Its dates are the newest entry's 5 May and not the run's 12 May.
  // The link joins the blog address, a slash, the prefix and the index page's file name.
  const std::string channel =
      "<channel>\r\n"
      "<title>Field Notes</title>\r\n"
      "<link>http://www.example.com/blog/my-index.html</link>\r\n"
      "<description>Notes &amp; more</description>\r\n"
      "<language>en-us</language>\r\n"
      "<pubDate>Mon, 5 May 2008 14:07:00 +0200</pubDate>\r\n"
      "<lastBuildDate>Mon, 5 May 2008 14:07:00 +0200</lastBuildDate>\r\n";
  // RSS 0.91 carries the DOCTYPE but no generator, and its items have only a title, a link and the
  // plain summary.
  EXPECT_EQ(b->files[0].text,
            "<?xml version=\"1.0\" ?>\r\n"
            "<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
            "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\">\r\n"
            "<rss version=\"0.91\">\r\n" +
                channel +
                "<item>\r\n"
                "<title>Tom &amp; Jerry&apos;s &lt;b&gt;</title>\r\n"
                "<link>http://www.example.com/blog/my-200805.html#e7</link>\r\n"
                "<description>Tom chases Jerry</description>\r\n"
                "</item>\r\n"
                "<item>\r\n"
                "<title>About</title>\r\n"
                "<link>http://www.example.com/blog/my-about.html</link>\r\n"
                "<description>All about me</description>\r\n"
                "</item>\r\n"
                "</channel>\r\n"
                "</rss>\r\n");
  // RSS 2.0 adds guid, date and HTML text. The description opens with a BASE HREF, against which
  // relative addresses in the HTML resolve. The HTML is escaped once as a whole, so the ampersand
  // in the related address becomes a single entity, and the line break inside the text is kept.
  EXPECT_EQ(b->files[1].text,
            "<?xml version=\"1.0\" ?>\r\n"
            "<rss version=\"2.0\">\r\n" +
                channel +
                "<generator>Larkpage ( https://larkpage.example/ )</generator>\r\n"
                "<item>\r\n"
                "<title>Tom &amp; Jerry&apos;s &lt;b&gt;</title>\r\n"
                "<link>http://www.example.com/blog/my-200805.html#e7</link>\r\n"
                "<guid>http://www.example.com/blog/my-200805.html#e7</guid>\r\n"
                "<pubDate>Mon, 5 May 2008 14:07:00 +0200</pubDate>\r\n"
                "<description>&lt;BASE HREF=&quot;http://www.example.com/blog/&quot;&gt;"
                "Tom&lt;br&gt;\r\nchases"
                " &lt;A HREF=&quot;http://x.test/a?b=1&amp;c=2&quot; target=&quot;_blank&quot;&gt;"
                "See page&lt;/A&gt;</description>\r\n"
                "</item>\r\n"
                "<item>\r\n"
                "<title>About</title>\r\n"
                "<link>http://www.example.com/blog/my-about.html</link>\r\n"
                "<guid>http://www.example.com/blog/my-about.html</guid>\r\n"
                "<pubDate>Tue, 1 Apr 2008 09:00:00 +0200</pubDate>\r\n"
                "<description>&lt;BASE HREF=&quot;http://www.example.com/blog/&quot;&gt;"
                "&lt;p&gt;All about me&lt;/p&gt;</description>\r\n"
                "</item>\r\n"
                "</channel>\r\n"
                "</rss>\r\n");
}

// A channel title or link given in the options replaces the blog's title and the index page's
// address, and the title is escaped like other text.
TEST(RssFeedTest, TeaserModeUsesThePlainSummaryAndTheChannelOptionsWin) {
  BlogOptionsRec options = FeedOptions();
  options.RssItemText = 1;
  options.Rss091Feed = 1;  // "Do not create RSS 0.91 feed"
  options.RssChannelTitle = "Channel <One>";
  options.RssChannelLink = "http://feeds.test/home";
  auto b = Build(options, {BlogEntryItem()}, "");
  ASSERT_EQ(b->files.size(), 1u);
  EXPECT_EQ(b->files[0].name, "rss.xml");
  const std::string& feed = b->rss20();
  EXPECT_NE(feed.find("<title>Channel &lt;One&gt;</title>\r\n<link>http://feeds.test/home</link>\r\n"),
            std::string::npos);
  // The closing tags follow the teaser directly, which also shows that the entry's related link is
  // left out in this mode.
  EXPECT_NE(feed.find("<description>Tom chases</description>\r\n</item>\r\n"), std::string::npos);
  EXPECT_EQ(feed.find("BASE HREF"), std::string::npos);
}

// The blog address is checked first, then the channel link. Without a link option the link is
// built from the blog address, so one bad address warns twice.
TEST(RssFeedTest, AddressChecksWarnAndTheValuesAreUsedAsTheyAre) {
  const std::string urlHelp =
      "*** Please visit the OPTIONS page for BASIC OPTIONS and enter a valid BLOG URL. For example ";
  const std::string linkHelp =
      "*** Please visit the OPTIONS page for RSS OPTIONS and enter a valid RSS CHANNEL LINK. For "
      "example ";
  struct Case {
    std::string url, channelLink, base, link;
    bool warnUrl, warnLink;
  };
  const Case cases[] = {
      {"ab", "", "ab/", "ab/index.html", true, true},
      {"x", "", "x", "xindex.html", true, true},
      {"", "", "", "index.html", true, true},
      {"https://secure.test/blog", "", "https://secure.test/blog/",
       "https://secure.test/blog/index.html", false, false},
      {"HTTPS://secure.test", "https://secure.test/feed.html", "HTTPS://secure.test/",
       "https://secure.test/feed.html", false, false},
      {"https:/broken.test", "", "https:/broken.test/", "https:/broken.test/index.html", true, true},
      {"ftp://files.test/", "", "ftp://files.test/", "ftp://files.test/index.html", true, true},
      {"  http://ok.test/blog/  ", "", "http://ok.test/blog/", "http://ok.test/blog/index.html",
       false, false},
      {"HTTP://OK.TEST", "", "HTTP://OK.TEST/", "HTTP://OK.TEST/index.html", false, false},
      {"http://ok.test/", "feeds.test/x", "http://ok.test/", "feeds.test/x", false, true},
      {"", "http://ok.test/index.html", "", "http://ok.test/index.html", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("url \"" + c.url + "\", channel link \"" + c.channelLink + "\"");
    BlogOptionsRec options = FeedOptions();
    options.BlogUrl = c.url;
    options.RssChannelLink = c.channelLink;
    // Build is not used here, because base() and channelLink() are read from the RssFeeds object
    // itself.
    test::RecordingLog log;
    test::FixedClock clock;
    const PagePlan plan("", ".html", ArchiveMode::Monthly);
  RssFeeds feeds(options, plan, log, clock);
    feeds.StartFeeds({2008, 5, 5, 14, 7, 0});
    EXPECT_EQ(feeds.base(), c.base);
    EXPECT_EQ(feeds.channelLink(), c.link);
    std::vector<std::string> expected;
    if (c.warnUrl) {
      expected.push_back("*** Warning: RSS feed files will not validate - data missing");
      expected.push_back(urlHelp + "http://www.example.com/blog/");
    }
    // Must be added second, since the lines are compared in order.
    if (c.warnLink) {
      expected.push_back("*** Warning: RSS feed files will not validate - data missing");
      expected.push_back(linkHelp + "http://www.example.com/blog/index.html");
    }
    EXPECT_EQ(log.texts(LogColor::Red), expected);
    // Counts the lines of every colour, so an extra line that is not red fails too.
    EXPECT_EQ(log.texts().size(), expected.size());
    // The feeds are built all the same, with relative item links for an empty base.
    FeedItem item = BlogEntryItem();
    item.address = "200805.html#e7";
    feeds.AddFeedItem(item);
    // Even a bad base is put before the item's address unchanged: x gives x200805.html#e7.
    EXPECT_NE(feeds.BuildFeedFiles().back().text.find("<link>" + c.base + "200805.html#e7</link>"),
              std::string::npos);
  }
}

TEST(RssFeedTest, ItemLimitIsClampedWithTheFallbacksAndCountsOnlyEntriesAndArticles) {
  struct Case {
    int option, entries, items, stored;
  };
  // The limit runs from 1 to 100: 0 and -3 become 1, and 500 becomes 100, which cuts 120 entries
  // to 100. With 3 entries under a limit of 10, all 3 are written and the option stays 10.
  const Case cases[] = {{0, 5, 1, 1}, {-3, 5, 1, 1}, {500, 120, 100, 100}, {10, 3, 3, 10}, {2, 5, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.option) + ", " + std::to_string(c.entries) + " entries");
    BlogOptionsRec options = FeedOptions();
    options.RssItemEntries = c.option;
    // Corrects the option in place, so it has to run before Build for the feeds to see the clamped
    // limit.
    ApplyOptionFallbacks(options);
    std::vector<FeedItem> items;
    // Entries and articles take turns, which shows that both draw on the same limit.
    for (int i = 0; i < c.entries; ++i) items.push_back(OfType(i % 2 ? kArticlePage : kBlogEntry));
    auto b = Build(options, items);
    EXPECT_EQ(options.RssItemEntries, c.stored);
    EXPECT_EQ(Count(b->files[0].text, "<item>"), c.items);
    EXPECT_EQ(Count(b->files[1].text, "<item>"), c.items);
  }

  // Other kinds of entry never become items and leave room for the ones that do.
  BlogOptionsRec options = FeedOptions();
  options.RssItemEntries = 2;
  test::RecordingLog log;
  test::FixedClock clock;
  const PagePlan plan("", ".html", ArchiveMode::Monthly);
  RssFeeds feeds(options, plan, log, clock);
  feeds.StartFeeds({2008, 5, 5, 14, 7, 0});
  for (int32_t type : {kStaticPage, kHiddenPage, kHomePage, kRecentEntriesPage, kRedirectPage,
                       kFreeFormatPage}) {
    // The item is added in spite of the refusal: it must neither be written nor use up one of the
    // two places.
    EXPECT_FALSE(feeds.wantsItem(type));
    feeds.AddFeedItem(OfType(type, "not an item"));
  }
  EXPECT_TRUE(feeds.wantsItem(kBlogEntry));
  feeds.AddFeedItem(OfType(kBlogEntry, "first"));
  EXPECT_TRUE(feeds.wantsItem(kArticlePage));
  feeds.AddFeedItem(OfType(kArticlePage, "second"));
  // Both places are taken, so even a wanted type is turned down. The third item is added all the
  // same, because AddFeedItem has to keep the limit for a caller that did not ask first.
  EXPECT_FALSE(feeds.wantsItem(kBlogEntry));
  feeds.AddFeedItem(OfType(kBlogEntry, "third"));
  const std::string rss20 = feeds.BuildFeedFiles().back().text;
  EXPECT_EQ(Count(rss20, "<item>"), 2);
  EXPECT_NE(rss20.find("<title>first</title>"), std::string::npos);
  EXPECT_NE(rss20.find("<title>second</title>"), std::string::npos);
  EXPECT_EQ(rss20.find("not an item"), std::string::npos);
  EXPECT_EQ(rss20.find("third"), std::string::npos);
}

// Valid UTF-8 sequences are kept, and other bytes are read as Windows-1252 one at a time: E9
// becomes C3 A9, and 80 becomes the euro sign, E2 82 AC. ED A0 80 has the shape of a sequence but
// encodes a surrogate, so its three bytes are converted singly.
TEST(RssFeedTest, EscapingMakesUtf8AndReplacesTheFiveMarkupCharacters) {
  struct Case {
    std::string in, out;
  };
  // An entity already in the text is escaped again, so that a reader shows it as it was typed.
  const Case cases[] = {
      {"Tom & Jerry's <b>", "Tom &amp; Jerry&apos;s &lt;b&gt;"},
      {"\"quoted\"", "&quot;quoted&quot;"},
      {"&amp;", "&amp;amp;"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},               // already UTF-8: unchanged
      {"caf\xE9", "caf\xC3\xA9"},                   // a Windows-1252 byte
      {"\x80 \x93quoted\x94", "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"broken \xC3", "broken \xC3\x83"},           // a cut sequence is taken byte by byte
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is not UTF-8
      {"bird \xF0\x9F\x90\xA6", "bird \xF0\x9F\x90\xA6"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeFeedText(c.in), c.out) << c.in;
}

TEST(RssFeedTest, DatesAreRfc822WithTheLocalOffset) {
  struct Case {
    DateTime when;
    int offset;
    const char* text;
  };
  // The offset is in minutes and is only written behind the time, which is not shifted: -330 is 5
  // hours 30 minutes west, or -0530, and 345 gives +0545. The day has no leading zero, while
  // hours, minutes and seconds have two digits.
  const Case cases[] = {
      {{2008, 5, 5, 14, 7, 0}, 120, "Mon, 5 May 2008 14:07:00 +0200"},
      {{2008, 12, 31, 23, 59, 59}, 0, "Wed, 31 Dec 2008 23:59:59 +0000"},
      {{2009, 1, 4, 0, 0, 1}, -330, "Sun, 4 Jan 2009 00:00:01 -0530"},
      {{2012, 2, 29, 8, 5, 9}, 345, "Wed, 29 Feb 2012 08:05:09 +0545"},
      {{2010, 10, 16, 10, 0, 0}, -600, "Sat, 16 Oct 2010 10:00:00 -1000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rfc822Date(c.when, c.offset), c.text);

  // A blog without entries dates its channel with the time of the run.
  BlogOptionsRec options = FeedOptions();
  // A default DateTime stands for having no newest entry; the date expected below is that of
  // Build's clock.
  auto b = Build(options, {}, "", DateTime{});
  EXPECT_NE(b->rss20().find("<pubDate>Mon, 12 May 2008 14:30:05 +0200</pubDate>"), std::string::npos);
}

// The escaped brackets turn into text that looks like a variable, and it must reach the feed as
// that text instead of being looked up. 4242 is the number Build sets.
TEST(RssFeedTest, RandomNumbersAndEscapedVariableBracketsAreResolvedLast) {
  BlogOptionsRec options = FeedOptions();
  FeedItem item = BlogEntryItem();
  item.title = "Lucky [%RANDOM%] and **[**%literal**%**]";
  auto b = Build(options, {item});
  for (const FeedFile& f : b->files) {
    EXPECT_NE(f.text.find("<title>Lucky 4242 and [%literal%]</title>"), std::string::npos) << f.name;
    EXPECT_EQ(f.text.find("RANDOM"), std::string::npos);
  }

  // Without a fixed source the number is one of 0 to 999998, the same within a feed.
  BlogOptionsRec plain = FeedOptions();
  test::RecordingLog log;
  test::FixedClock clock;
  const PagePlan plan("", ".html", ArchiveMode::Monthly);
  // Made by hand because Build sets a fixed number, and this part needs the built-in source.
  RssFeeds feeds(plain, plan, log, clock);
  feeds.StartFeeds({2008, 5, 5, 14, 7, 0});
  FeedItem twice = BlogEntryItem();
  twice.title = "[%RANDOM%]|[%RANDOM%]";
  feeds.AddFeedItem(twice);
  const std::string text = feeds.BuildFeedFiles().back().text;
  // 15 is the length of the text searched for: 6 for the item tag, 2 for the line break and 7 for
  // the title tag. The item tag is part of the search because the channel has a title of its own
  // further up.
  std::size_t at = text.find("<item>\r\n<title>") + 15;
  std::string title = text.substr(at, text.find("</title>", at) - at);
  std::size_t bar = title.find('|');
  ASSERT_NE(bar, std::string::npos);
  // Equal halves show that one number served both places.
  EXPECT_EQ(title.substr(0, bar), title.substr(bar + 1));
  long n = std::stol(title.substr(0, bar));
  EXPECT_GE(n, 0);
  EXPECT_LE(n, 999998);
}

// Works on a real blog file and output folder, because the second run depends on what the first
// run and the publishing left there. The steps are a first run, publishing, and a run without the
// 0.91 feed.
TEST(RssFeedTest, FeedsAreWrittenThroughThePageTracking) {
  test::TempDir dir;
  fs::path out = dir / "out";
  fs::create_directories(out);
  test::BlogBuilder builder(dir / "b.zdb");
  const fs::path& blog = builder.build();

  // One whole run with its own connection and tracker, so only the blog file and the output folder
  // carry over to the next. The marks are cleared before building, and orphans are removed only
  // after FinishFeeds has handed over its files; otherwise this run's own feeds could not be told
  // from leftovers.
  auto generate = [&](BlogOptionsRec options) {
    test::RecordingLog log;
    SQLite::Database db(blog.string(), SQLite::OPEN_READWRITE);
    PageTracker tracker(db, out, log);
    tracker.ClearGeneratedMarks();
    test::FixedClock clock;
    const PagePlan plan("my-", ".html", ArchiveMode::Monthly);
  RssFeeds feeds(options, plan, log, clock);
    feeds.StartFeeds({2008, 5, 5, 14, 7, 0});
    feeds.AddFeedItem(BlogEntryItem());
    feeds.FinishFeeds(tracker);
    tracker.RemoveOrphanPages();
    tracker.FinishRun();
    return log.texts();
  };
  EXPECT_EQ(generate(FeedOptions()),
            (std::vector<std::string>{"...building page my-index.rss", "...my-index.rss is new.",
                                      "...building page my-rss.xml", "...my-rss.xml is new."}));
  const std::string rss20 = test::ReadFileBytes(out / "my-rss.xml");
  // Searching backwards from position 0 can match only at the very start, so this checks how the
  // file begins.
  EXPECT_EQ(rss20.rfind("<?xml version=\"1.0\" ?>\r\n<rss version=\"2.0\">\r\n", 0), 0u);

  // Published, then generated again unchanged: nothing to report. Dropping the 0.91 feed
  // makes its file an orphan.
  {
    // The block closes this connection before the next run opens the blog file again.
    SQLite::Database db(blog.string(), SQLite::OPEN_READWRITE);
    test::ScriptedPrompt prompt;
    test::RecordingStatus status;
    MarkAllAsPublished(db, prompt, status);
  }
  BlogOptionsRec without091 = FeedOptions();
  without091.Rss091Feed = 1;
  // An unchanged page is still announced as being built, but no line calls it new.
  EXPECT_EQ(generate(without091),
            (std::vector<std::string>{"...building page my-rss.xml",
                                      "...Removing orphan page my-index.rss"}));
  EXPECT_EQ(test::ReadFileBytes(out / "my-rss.xml"), rss20);
  EXPECT_FALSE(fs::exists(out / "my-index.rss"));
}

// What Debian's feed parser makes of our feeds: one line per fact, dates in UTC.
std::string ParseWithFeedparser(const test::TempDir& dir, const std::vector<fs::path>& feeds) {
  const fs::path script = dir / "read_feeds.py";
  // A dash stands for a value the feed lacks, which the test relies on for RSS 0.91 items.
  // feedparser turns dates into UTC, so times at +0200 print two hours earlier.
  test::WriteFileBytes(script,
                       "import sys, time, feedparser\n"
                       "def utc(t): return time.strftime('%Y-%m-%d %H:%M:%S', t) if t else '-'\n"
                       "for path in sys.argv[1:]:\n"
                       "    d = feedparser.parse(path)\n"
                       "    print('version', d.version, 'bozo', d.bozo, d.get('bozo_exception', ''))\n"
                       "    print('channel', d.feed.get('title'), '|', d.feed.get('link'), '|',\n"
                       "          d.feed.get('subtitle'), '|', utc(d.feed.get('published_parsed')),\n"
                       "          '|', d.feed.get('generator', '-'))\n"
                       "    for e in d.entries:\n"
                       "        print('item', e.get('title'), '|', e.get('link'), '|', e.get('id', '-'),\n"
                       "              '|', utc(e.get('published_parsed')), '|', e.get('summary'))\n");
  std::string command = "/usr/bin/python3 '" + script.string() + "'";
  for (const fs::path& f : feeds) command += " '" + f.string() + "'";
  // Errors join the output, so a Python without feedparser shows its message in the text a failed
  // check prints.
  command += " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "cannot start /usr/bin/python3";
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  int status = ::pclose(pipe);
  // A failing script does not stop the test here; the status is added to the text, and the
  // searches for expected lines then fail and show it.
  if (status != 0) output += "\n(exit status " + std::to_string(status) + ")";
  return output;
}

TEST(RssFeedTest, ARealFeedReaderReadsBothFeeds) {
  BlogOptionsRec options = FeedOptions();
  FeedItem entry = BlogEntryItem();
  // Both encodings stand in one string, so whole-text detection would spoil one of the words.
  entry.title = "Caf\xC3\xA9 & \xE9t\xE9";  // UTF-8 and a Windows-1252 word
  auto b = Build(options, {entry, ArticleItem()});
  test::TempDir dir;
  for (const FeedFile& f : b->files) test::WriteFileBytes(dir / f.name, f.text);
  const std::string seen =
      ParseWithFeedparser(dir, {dir / "my-index.rss", dir / "my-rss.xml"});

  // 14:07 at +0200 is 12:07 in UTC. The line stays open at the generator, which is a dash for 0.91
  // and a name for 2.0.
  const std::string channel =
      "channel Field Notes | http://www.example.com/blog/my-index.html | Notes & more | "
      "2008-05-05 12:07:00 | ";
  const std::string first = "item Caf\xC3\xA9 & \xC3\xA9t\xC3\xA9 | http://www.example.com/blog/my-200805.html#e7 | ";
  const std::string second = "item About | http://www.example.com/blog/my-about.html | ";
  // bozo False means feedparser found the XML well formed. rss091n is its name for the Netscape
  // form of 0.91, which it knows by the DOCTYPE.
  EXPECT_NE(seen.find("version rss091n bozo False"), std::string::npos) << seen;
  EXPECT_NE(seen.find("version rss20 bozo False"), std::string::npos) << seen;
  EXPECT_NE(seen.find(channel + "-\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find(channel + "Larkpage ( https://larkpage.example/ )\n"), std::string::npos) << seen;
  // RSS 0.91 items carry no date or guid; RSS 2.0 items both.
  EXPECT_NE(seen.find(first + "- | - | Tom chases Jerry\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find(second + "- | - | All about me\n"), std::string::npos) << seen;
  // Stops before the summary, because feedparser rewrites the HTML; its important parts are looked
  // for separately below.
  EXPECT_NE(seen.find(first + "http://www.example.com/blog/my-200805.html#e7 | 2008-05-05 12:07:00 | "),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find(second + "http://www.example.com/blog/my-about.html | 2008-04-01 07:00:00 | "),
            std::string::npos)
      << seen;
  // The entry's HTML arrives as HTML, its related link included.
  EXPECT_NE(seen.find("<p>All about me</p>"), std::string::npos) << seen;
  // feedparser writes tags and attributes in lower case and the ampersand as an entity, so this
  // differs from the A HREF put into the feed.
  EXPECT_NE(seen.find("href=\"http://x.test/a?b=1&amp;c=2\""), std::string::npos) << seen;
  EXPECT_NE(seen.find("See page</a>"), std::string::npos) << seen;
}

}  // namespace
}  // namespace lark
