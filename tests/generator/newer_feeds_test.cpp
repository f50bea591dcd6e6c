// The Atom and JSON feeds beside the RSS ones, what every feed does with characters XML
// forbids, and the UTC offset each date carries: read back by real readers (feedparser,
// xmllint, Python's json).
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "generator/feed_text.h"
#include "generator/rss_feed.h"
#include "tests/generator/site_fixture.h"
#include "tests/support/fakes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// Builds feeds from hand-made items and checks them both as text and through outside readers.
// Options and Item supply the input; Build drives RssFeeds through setRandom, StartFeeds,
// AddFeedItem and BuildFeedFiles in that order, and returns the files together with the log of the
// run. Tests search the text directly or write the files to a temporary folder and start python3
// with feedparser, or xmllint, which must be installed. The helpers that escape text and format
// dates and addresses are also tested on their own.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

BlogOptionsRec Options() {
  BlogOptionsRec o;
  o.BlogTitle = "Field Notes";
  // There is no slash at the end, yet the expected links read /blog/index.html, so the join must
  // add it.
  o.BlogUrl = "http://www.example.com/blog";
  o.IndexPageName = "index";
  o.RssDescription = "Notes & more";
  o.RssItemEntries = 10;
  // This option works the other way round from the two below: 1 leaves the RSS 0.91 feed out and 0
  // makes it.
  o.Rss091Feed = 1;
  o.Rss091PageName = "index.rss";
  o.Rss20PageName = "rss.xml";
  o.CoolLinkCaption = "See page";
  o.AtomFeed = 1;
  o.JsonFeed = 1;
  return o;
}

// An article's address holds a space on purpose, "page 3.html", so that feeds must encode it as
// page%203.html. Other types point into the May 2008 page whatever their date.
FeedItem Item(int32_t key, std::string title, DateTime date, int32_t type = kBlogEntry) {
  FeedItem i;
  i.type = type;
  i.key = key;
  i.title = std::move(title);
  i.address = type == kArticlePage ? "page " + std::to_string(key) + ".html"
                                   : "200805.html#e" + std::to_string(key);
  i.date = date;
  i.summary = "Summary of " + std::to_string(key);
  // The link is relative so that a test can see it resolved against the site's address.
  i.formattedText = "<p>Text of <a href=\"other.html\">" + std::to_string(key) + "</a></p>";
  i.formattedSummary = "Text of " + std::to_string(key);
  return i;
}

// Holds what outlives a run: the finished files and the messages logged while making them.
struct Built {
  test::RecordingLog log;
  std::vector<FeedFile> files;
  // Returns null when no file has that name, which tests use to ask whether a feed was made. The
  // pointer leads into files and is valid only as long as this object is.
  const FeedFile* find(const std::string& name) const {
    for (const FeedFile& f : files)
      if (f.name == name) return &f;
    return nullptr;
  }
};

std::unique_ptr<Built> Build(BlogOptionsRec options, const std::vector<FeedItem>& items,
                             const Clock& clock, const std::string& prefix = "") {
  auto b = std::make_unique<Built>();
  const PagePlan plan(prefix, ".html", ArchiveMode::Monthly);
  RssFeeds feeds(options, plan, b->log, clock);
  // A constant in place of a random number keeps the output the same from run to run.
  feeds.setRandom([] { return 77; });
  // Takes the date of the first item, so callers must pass the items newest first. An empty list
  // passes a default DateTime instead of reading a front() that is not there.
  feeds.StartFeeds(items.empty() ? DateTime{} : items.front().date);
  for (const FeedItem& item : items) feeds.AddFeedItem(item);
  b->files = feeds.BuildFeedFiles();
  return b;
}

TEST(FeedText, CharactersXmlForbidsBecomeTheReplacementCharacterAndAreCounted) {
  // The three UTF-8 bytes of U+FFFD, the replacement character.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in, xml;
    int replaced;
  };
  // The input with a zero byte gives its length, 8, because a string built from a bare literal
  // would end at the zero. EF BF BE and EF BF BF are U+FFFE and U+FFFF, valid UTF-8 but forbidden
  // in XML. Bytes that are not valid UTF-8 are converted, not replaced, so they add nothing to the
  // count: E9 becomes C3 A9.
  const Case cases[] = {
      {"plain", "plain", 0},
      {"tab\tline\nreturn\r", "tab\tline\nreturn\r", 0},
      {std::string("nul\0here", 8), "nul" + fffd + "here", 1},
      {"bell\x07 vt\x0B ff\x0C esc\x1B", "bell" + fffd + " vt" + fffd + " ff" + fffd + " esc" + fffd, 4},
      {"\xEF\xBF\xBE and \xEF\xBF\xBF", fffd + " and " + fffd, 2},
      {"\xEF\xBF\xBD stays", fffd + " stays", 0},            // U+FFFD itself is fine
      {"del \x7F kept", "del \x7F kept", 0},                 // XML 1.0 allows DEL
      {"caf\xE9 \x81", "caf\xC3\xA9 \xC2\x81", 0},           // Windows-1252, a hole as C1
      {"\xC3", "\xC3\x83", 0},                               // a cut sequence, byte by byte
      {"<a & 'b'>", "&lt;a &amp; &apos;b&apos;&gt;", 0},
  };
  for (const Case& c : cases) {
    // Set to 0 for each case, so the number checked belongs to this input alone.
    int replaced = 0;
    EXPECT_EQ(EscapeXml(c.in, &replaced), c.xml) << c.in;
    EXPECT_EQ(replaced, c.replaced) << c.in;
  }
}

TEST(FeedText, JsonStringsDatesAndAddresses) {
  struct Json {
    std::string in, out;
  };
  // Only the "<" of "</script>" is escaped, which is enough to keep a closing tag out of the text.
  // The zero byte becomes U+FFFD here as well.
  for (const Json& c : std::vector<Json>{
           {"say \"hi\"\\", "say \\\"hi\\\"\\\\"},
           {"a\nb\rc\td", "a\\nb\\rc\\td"},
           {std::string("x\0y", 3), "x\xEF\xBF\xBDy"},
           {"</script>", "\\u003c/script>"},
           {"caf\xE9", "caf\xC3\xA9"},
       })
    EXPECT_EQ(EscapeJson(c.in), c.out) << c.in;

  // The offset is in minutes and only labels the time, which is not shifted: 120 gives +02:00 and
  // -330 gives -05:30. Zero is written +00:00, not Z.
  EXPECT_EQ(Rfc3339Date({2008, 7, 1, 9, 5, 3}, 120), "2008-07-01T09:05:03+02:00");
  EXPECT_EQ(Rfc3339Date({2009, 1, 4, 0, 0, 1}, -330), "2009-01-04T00:00:01-05:30");
  EXPECT_EQ(Rfc3339Date({2012, 2, 29, 23, 59, 59}, 0), "2012-02-29T23:59:59+00:00");

  struct Address {
    std::string in, out;
  };
  // The "#" must survive or links into a month page would lose their anchor. Encoding "%20" again
  // would turn it into "%2520" and break the address.
  for (const Address& c : std::vector<Address>{
           {"200805.html#e7", "200805.html#e7"},
           {"my page.html", "my%20page.html"},
           {"caf\xC3\xA9.html", "caf%C3%A9.html"},
           {"caf\xE9.html", "caf%C3%A9.html"},  // Windows-1252 made UTF-8 first
           {"a%20b.html", "a%20b.html"},         // already encoded: left alone
           {"q\"<>.html", "q%22%3C%3E.html"},
       })
    EXPECT_EQ(EncodeAddress(c.in), c.out) << c.in;

  // Outer spaces go and a slash is added only where it is missing. The last input, "x", comes back
  // without one.
  EXPECT_EQ(SiteBase("  http://x.test/blog "), "http://x.test/blog/");
  EXPECT_EQ(SiteBase("http://x.test/"), "http://x.test/");
  EXPECT_EQ(SiteBase("x"), "x");
}

// A zone with summer time, read through the system's own rules as the program reads it.
class BerlinTime : public ::testing::Test {
 protected:
  // TZ is already set when this runs, since tz_ is initialised with the object; tzset makes the C
  // library take it up.
  void SetUp() override { ::tzset(); }
  // The order matters: tz_ must go first so that tzset reads the variable without Berlin in it.
  // The other way round, later tests would still run on Berlin time.
  void TearDown() override {
    tz_.reset();
    ::tzset();
  }
  std::unique_ptr<test::ScopedEnv> tz_ = std::make_unique<test::ScopedEnv>("TZ", "Europe/Berlin");
};

TEST_F(BerlinTime, EachDateCarriesTheOffsetInForceOnThatDate) {
  SystemClock clock;
  // Checked first and with ASSERT, so that a machine without zone data stops here with a clear
  // message and not in the date checks below.
  ASSERT_EQ(clock.utcOffsetMinutes({2008, 7, 1, 12, 0, 0}), 120) << "no zone data for Europe/Berlin";
  ASSERT_EQ(clock.utcOffsetMinutes({2008, 1, 15, 12, 0, 0}), 60);

  // Summer newest; the feeds are the same whatever the season of the run.
  const std::vector<FeedItem> items = {Item(2, "Summer", {2008, 7, 1, 9, 30, 0}),
                                       Item(1, "Winter", {2008, 1, 15, 9, 30, 0})};
  auto b = Build(Options(), items, clock);
  const std::string& rss = b->find("rss.xml")->text;
  // The lastBuildDate tag right after it shows that this is the channel's date, taken from the
  // newest item. The day has no leading zero.
  EXPECT_TRUE(Contains(rss, "<pubDate>Tue, 1 Jul 2008 09:30:00 +0200</pubDate>\r\n<lastBuildDate>"))
      << rss;
  EXPECT_TRUE(Contains(rss, "<title>Summer</title>")) << rss;
  EXPECT_TRUE(Contains(rss, "<pubDate>Tue, 15 Jan 2008 09:30:00 +0100</pubDate>")) << rss;
  const std::string& atom = b->find("atom.xml")->text;
  // Both items are at 09:30 local time, so only the offset differs: +02:00 in July, +01:00 in
  // January.
  EXPECT_TRUE(Contains(atom, "<updated>2008-07-01T09:30:00+02:00</updated>")) << atom;
  EXPECT_TRUE(Contains(atom, "<published>2008-01-15T09:30:00+01:00</published>")) << atom;
  const std::string& json = b->find("feed.json")->text;
  EXPECT_TRUE(Contains(json, "\"date_published\": \"2008-07-01T09:30:00+02:00\"")) << json;
  EXPECT_TRUE(Contains(json, "\"date_published\": \"2008-01-15T09:30:00+01:00\"")) << json;

  // The same in UTC, as a reader sees it.
  test::TempDir dir;
  test::WriteFileBytes(dir / "rss.xml", rss);
  test::WriteFileBytes(dir / "atom.xml", atom);
  // feedparser gives published_parsed in UTC, so the offset must be right for the printed time to
  // be: 09:30 +0200 is 07:30 and 09:30 +0100 is 08:30.
  const test::ShellRun read = test::Shell("/usr/bin/python3 -c \"import sys, time, feedparser\n"
                       "for p in sys.argv[1:]:\n"
                       "    for e in feedparser.parse(p).entries:\n"
                       "        print(e.title, time.strftime('%Y-%m-%d %H:%M', e.published_parsed))\" '" +
                       (dir / "rss.xml").string() + "' '" + (dir / "atom.xml").string() + "'");
  // The two lines appear twice because the RSS file is read first and the Atom file second.
  EXPECT_EQ(read.output,
            "Summer 2008-07-01 07:30\nWinter 2008-01-15 08:30\n"
            "Summer 2008-07-01 07:30\nWinter 2008-01-15 08:30\n");
}

TEST(NewerFeeds, MadeOnlyWhenChosenWithTheSameItemsAndLimit) {
  test::FixedClock clock;
  std::vector<FeedItem> items;
  // Keys run from 12 down to 1 with the key as the day in May, newest first. Every third one is an
  // article, so both types fall within the limit.
  for (int k = 12; k >= 1; --k)
    items.push_back(Item(k, "Entry " + std::to_string(k), {2008, 5, k, 12, 0, 0},
                         k % 3 ? kBlogEntry : kArticlePage));
  // Placed third, well inside the limit of five, so a static page that was listed or used up a
  // place would show in the checks below.
  items.insert(items.begin() + 2, Item(99, "A static page", {2008, 5, 11, 0, 0, 0}, kStaticPage));

  struct Case {
    int atom, json;
    std::vector<std::string> names;
  };
  // The RSS 2.0 file is made in each case, and the order of names is the order of the files. The
  // prefix "my-" goes on each of them.
  const Case cases[] = {
      {0, 0, {"my-rss.xml"}},
      {1, 0, {"my-rss.xml", "my-atom.xml"}},
      {0, 1, {"my-rss.xml", "my-feed.json"}},
      {1, 1, {"my-rss.xml", "my-atom.xml", "my-feed.json"}},
  };
  for (const Case& c : cases) {
    BlogOptionsRec o = Options();
    o.AtomFeed = c.atom;
    o.JsonFeed = c.json;
    // Five items leave entries 12, 11, 10, 9 and 8; entry 8 shows that the static page did not
    // take a place, and entry 7 must be absent.
    o.RssItemEntries = 5;
    auto b = Build(o, items, clock, "my-");
    std::vector<std::string> names;
    for (const FeedFile& f : b->files) names.push_back(f.name);
    EXPECT_EQ(names, c.names);
    // Counts occurrences by searching again from one character past the last hit.
    auto count = [](const std::string& text, const std::string& what) {
      int n = 0;
      for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
      return n;
    };
    if (const FeedFile* atom = b->find("my-atom.xml")) {
      EXPECT_EQ(count(atom->text, "<entry>"), 5);
      EXPECT_TRUE(Contains(atom->text, "<title>Entry 8</title>"));
      EXPECT_FALSE(Contains(atom->text, "Entry 7<"));
      EXPECT_FALSE(Contains(atom->text, "static"));
    }
    if (const FeedFile* json = b->find("my-feed.json")) {
      // Each item writes one "id" key, so this counts items.
      EXPECT_EQ(count(json->text, "\"id\": "), 5);
      // The feed names its own address, prefix included.
      EXPECT_TRUE(Contains(json->text, "\"feed_url\": \"http://www.example.com/blog/my-feed.json\""));
      EXPECT_FALSE(Contains(json->text, "static"));
    }
  }
}

// Every feed, with the blog's options: written where a reader can read it.
fs::path WriteAll(const test::TempDir& dir, const Built& b) {
  for (const FeedFile& f : b.files) test::WriteFileBytes(dir / f.name, f.text);
  return dir.path();
}

TEST(NewerFeeds, FeedparserReadsAtomAsAtom10AndTheJsonFeedHasItsRequiredFields) {
  test::FixedClock clock;  // +02:00
  // Each round builds the feeds again: 0 carries the whole entry, 1 only its summary.
  for (int itemText : {0, 1}) {
    SCOPED_TRACE(itemText ? "teaser only" : "full entry");
    BlogOptionsRec o = Options();
    o.RssItemText = itemText;
    // The title has characters that are markup in XML and HTML; readers must return it exactly as
    // typed, "<b>" included.
    FeedItem related = Item(7, "Tom & Jerry's <b>", {2008, 5, 5, 14, 7, 0});
    related.relatedUrl = "http://x.test/a?b=1&c=2";
    auto b = Build(o, {related, Item(3, "About me", {2008, 4, 1, 9, 0, 0}, kArticlePage)}, clock);
    test::TempDir dir;
    WriteAll(dir, *b);

    // A bozo value of False means feedparser found nothing malformed in the XML.
    const test::ShellRun atom = test::Shell(
        "/usr/bin/python3 -c \"import sys, time, feedparser\n"
        "d = feedparser.parse(sys.argv[1])\n"
        "print(d.version, d.bozo, d.feed.title, d.feed.link, d.feed.id, d.feed.get('subtitle'))\n"
        "for e in d.entries:\n"
        "    print(e.title, '|', e.link, '|', e.id, '|', time.strftime('%Y-%m-%d %H:%M', e.published_parsed), '|',\n"
        "          e.content[0].value if 'content' in e else e.summary)\" '" +
        (dir / "atom.xml").string() + "'");
    EXPECT_EQ(atom.status, 0) << atom.output;
    EXPECT_TRUE(Contains(atom.output,
                         "atom10 False Field Notes http://www.example.com/blog/index.html "
                         "http://www.example.com/blog/index.html Notes & more\n"))
        << atom.output;
    // The fixed clock's offset is +02:00, so 14:07 local time is read back as 12:07 UTC.
    EXPECT_TRUE(Contains(atom.output,
                         "Tom & Jerry's <b> | http://www.example.com/blog/200805.html#e7 | "
                         "http://www.example.com/blog/200805.html#e7 | 2008-05-05 12:07 | "))
        << atom.output;
    // Link and id both hold the encoded address, with %20 for the space.
    EXPECT_TRUE(Contains(atom.output,
                         "About me | http://www.example.com/blog/page%203.html | "
                         "http://www.example.com/blog/page%203.html | 2008-04-01 07:00 | "))
        << atom.output;
    if (itemText == 0) {
      // The entry's HTML, its relative link resolved against the site, the related link.
      EXPECT_TRUE(Contains(atom.output, "href=\"http://www.example.com/blog/other.html\""))
          << atom.output;
      EXPECT_TRUE(Contains(atom.output, "See page</a>")) << atom.output;
    } else {
      // The newline straight after the summary shows that nothing follows it, not even the related
      // link.
      EXPECT_TRUE(Contains(atom.output, "| Text of 7\n")) << atom.output;
    }

    // A failed assert in the script ends Python with a non-zero status, which the check on status
    // catches. Each item must have exactly one of content_html and content_text.
    const test::ShellRun json = test::Shell(
        "/usr/bin/python3 -c \"import sys, json\n"
        "f = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "assert f['version'] == 'https://jsonfeed.org/version/1.1', f['version']\n"
        "assert isinstance(f['title'], str) and f['title']\n"
        "assert isinstance(f['items'], list)\n"
        "print(f['title'], f['home_page_url'], f['feed_url'])\n"
        "for i in f['items']:\n"
        "    assert isinstance(i['id'], str) and i['id']\n"
        "    assert ('content_html' in i) != ('content_text' in i), i\n"
        "    print(i['id'], '|', i['title'], '|', i['date_published'], '|', i.get('content_html', i.get('content_text')))\" '" +
        (dir / "feed.json").string() + "'");
    EXPECT_EQ(json.status, 0) << json.output;
    EXPECT_TRUE(Contains(json.output,
                         "Field Notes http://www.example.com/blog/index.html "
                         "http://www.example.com/blog/feed.json\n"))
        << json.output;
    // JSON dates are printed as written, so the local time with its offset appears here, not the
    // UTC time seen in the Atom output.
    EXPECT_TRUE(Contains(json.output, "http://www.example.com/blog/200805.html#e7 | Tom & Jerry's <b> | "
                                      "2008-05-05T14:07:00+02:00 | " +
                                          std::string(itemText == 0 ? "<p>Text of" : "Text of 7\n")))
        << json.output;
  }
}

TEST(NewerFeeds, HostileCharactersAreReplacedInEveryFeedAndTheEntryIsNamed) {
  test::FixedClock clock;
  BlogOptionsRec o = Options();
  // 0 turns the RSS 0.91 feed on, so that its file can be checked with the others.
  o.Rss091Feed = 0;
  // The length of 10 keeps the zero byte: 3 + 1 + 5 + 1 characters.
  FeedItem hostile = Item(42, std::string("Bad\0title\x0B", 10), {2008, 5, 5, 14, 7, 0});
  hostile.formattedText = "<p>pasted \x01\x02 from a terminal \xEF\xBF\xBF</p>";
  hostile.summary = "nul \0 here";
  // Assigning a plain literal ends at its first zero byte, so a real one has to be appended with
  // an explicit length of 1.
  hostile.summary += std::string("\0", 1);
  // The literal is split because a hex escape takes every hex digit that follows, and all four
  // letters of "feed" are hex digits.
  hostile.formattedSummary = "form\x0C" "feed";
  const FeedItem clean = Item(41, "Clean caf\xE9", {2008, 5, 4, 14, 7, 0});
  auto b = Build(o, {hostile, clean}, clock);

  // One red line, naming the entry, for all four feeds.
  const std::vector<std::string> red = b->log.texts(LogColor::Red);
  // The entry has forbidden characters in several fields and goes into four feeds, yet must be
  // reported once. The clean entry's E9 byte is converted and causes no warning.
  ASSERT_EQ(red.size(), 1u) << ::testing::PrintToString(red);
  EXPECT_TRUE(red[0].starts_with("*** Warning: entry 42 \"Bad\xEF\xBF\xBDtitle\xEF\xBF\xBD\" holds "
                                 "characters that feeds cannot carry"))
      << red[0];

  test::TempDir dir;
  WriteAll(dir, *b);
  for (const char* name : {"index.rss", "rss.xml", "atom.xml"}) {
    SCOPED_TRACE(name);
    const test::ShellRun lint = test::Shell("xmllint --noout '" + (dir / name).string() + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    // xmllint prints nothing for well-formed input, so this also catches warnings that leave the
    // status at 0.
    EXPECT_EQ(lint.output, "");
    EXPECT_TRUE(Contains(b->find(name)->text, "Bad\xEF\xBF\xBDtitle"));
  }
  // ascii() prints other characters as escapes, so the comparison does not depend on the console's
  // encoding.
  const test::ShellRun json = test::Shell("/usr/bin/python3 -c \"import sys, json\n"
                       "f = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                       "print(ascii(f['items'][0]['title']), ascii(f['items'][1]['title']))\" '" +
                       (dir / "feed.json").string() + "'");
  EXPECT_EQ(json.output, "'Bad\\ufffdtitle\\ufffd' 'Clean caf\\xe9'\n");

  // The channel's own texts are scrubbed too, and said to be.
  BlogOptionsRec channel = Options();
  channel.RssDescription = "bad\x1F";
  // Only the clean item is passed, so the single red line can come from nothing but the channel's
  // description.
  auto c = Build(channel, {clean}, clock);
  ASSERT_EQ(c->log.texts(LogColor::Red).size(), 1u);
  EXPECT_TRUE(Contains(c->log.texts(LogColor::Red)[0], "the channel's title or description"));
  EXPECT_TRUE(Contains(c->find("atom.xml")->text, "<subtitle>bad\xEF\xBF\xBD</subtitle>"));
}

}  // namespace
}  // namespace lark
