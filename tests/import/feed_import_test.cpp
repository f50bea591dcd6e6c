// Saved feeds, RSS 2.0 and Atom, brought in as entries.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "tests/import/import_fixture.h"

namespace lark {
namespace {

using test::ImportFixture;
using test::WriteFileBytes;

// Writes saved feeds into the fixture's temporary folder, imports them and compares the entries
// read back from the blog with the expected fields. One test takes RSS 2.0, one takes Atom, and
// the last checks that other documents throw a LarkError and leave no entry behind. The fixture
// opens an empty blog and sets TZ to UTC before each test, so the expected dates are the feed's
// times moved to UTC.
class FeedImport : public ImportFixture {};

TEST_F(FeedImport, RssItems) {
  WriteFileBytes(dir / "feed.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:content="http://purl.org/rss/1.0/modules/content/">
<channel><title>T</title><link>https://e.org/</link><description>d</description>
<item><title>First &amp; best</title><link>https://e.org/1</link><guid>urn:one</guid>
<pubDate>Tue, 10 Jun 2003 04:00:00 +0200</pubDate><category>Cats</category><category>Dogs</category>
<description>&lt;p&gt;Short&lt;/p&gt;</description>
<content:encoded><![CDATA[<p>Long text, ünïcödé</p>]]></content:encoded></item>
<item><title>Second</title><link>https://e.org/2</link>
<pubDate>Wed, 11 Jun 2003 09:30:00 GMT</pubDate>
<description>Only a description</description>
<enclosure url="https://e.org/a.mp3" length="1" type="audio/mpeg"/></item>
</channel></rss>)");
  const ImportReport report = run(ImportFormat::Feed, dir / "feed.xml");
  EXPECT_EQ(report.entries, 2);
  const auto first = entryTitled("First & best");
  ASSERT_TRUE(first);
  // The first item has both content:encoded and a description, so the long form becomes the text
  // and the description the teaser. The second item has only a description, which becomes its text
  // and leaves the teaser empty.
  EXPECT_EQ(first->BlogText, "<p>Long text, ünïcödé</p>");
  EXPECT_EQ(first->BlogTeaser, "<p>Short</p>");
  // 04:00 at +0200 is 02:00 in UTC.
  EXPECT_EQ(first->BlogDateTime, (DateTime{2003, 6, 10, 2, 0, 0}));  // TZ is UTC
  EXPECT_EQ(categoryTitle(first->BlogCategory), "Cats");
  EXPECT_EQ(categoryTitle(first->BlogCategory2), "Dogs");
  const auto second = entryTitled("Second");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->BlogText, "Only a description");
  EXPECT_TRUE(second->BlogTeaser.empty());
  // An enclosure is not brought in, but it must be named in the report together with its item and
  // address.
  EXPECT_TRUE(Reports(report, "the enclosure of \"Second\" (https://e.org/a.mp3)"));
  // The link identifies an item without a guid: nothing doubles on a second import.
  EXPECT_EQ(run(ImportFormat::Feed, dir / "feed.xml").alreadyImported, 2);
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(FeedImport, AtomEntries) {
  WriteFileBytes(dir / "atom.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>T</title><id>urn:feed</id><updated>2003-12-13T18:30:02Z</updated>
<entry><title type="html">A &lt;b&gt;bold&lt;/b&gt; one</title><id>urn:uuid:1225c695</id>
<updated>2003-12-14T10:00:00Z</updated><published>2003-12-13T18:30:02-05:00</published>
<summary>Sum</summary><content type="html">&lt;p&gt;Body&lt;/p&gt;</content>
<category term="travel" label="Travel"/><category term="food"/></entry>
<entry><title>Updated only</title><id>urn:two</id><updated>2004-01-01T00:00:00.5+01:00</updated>
<summary>Just a summary</summary></entry>
</feed>)");
  const ImportReport report = run(ImportFormat::Feed, dir / "atom.xml");
  EXPECT_EQ(report.entries, 2);
  // The title is escaped HTML. Decoding the XML once turns &lt;b&gt; into <b>, and the tags then
  // stay in the title as they are.
  const auto one = entryTitled("A <b>bold</b> one");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->BlogText, "<p>Body</p>");
  EXPECT_EQ(one->BlogTeaser, "Sum");
  // The published date wins over the updated one: 18:30:02 at -05:00 is 23:30:02 UTC on the same
  // day.
  EXPECT_EQ(one->BlogDateTime, (DateTime{2003, 12, 13, 23, 30, 2}));
  EXPECT_EQ(categoryTitle(one->BlogCategory), "Travel");
  // A category's label is preferred, as with Travel; without a label its term is used.
  EXPECT_EQ(categoryTitle(one->BlogCategory2), "food");
  const auto two = entryTitled("Updated only");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->BlogText, "Just a summary");
  // With no published element the updated date is used. Midnight at +01:00 falls on the evening
  // before in UTC, and the half second is dropped.
  EXPECT_EQ(two->BlogDateTime, (DateTime{2003, 12, 31, 23, 0, 0}));
}

TEST_F(FeedImport, OtherDocumentsAreRefused) {
  struct Case {
    const char* bytes;
    const char* reason;
  } cases[] = {
      {"<html><body>no feed</body></html>", "neither an RSS 2.0 nor an Atom feed"},
      {"<rss><channel><item><title>open", "line"},
      {"", "line"},
  };
  // The cases share one blog and one file name, so the check for no entries at the end of each
  // round also covers the rounds before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteFileBytes(dir / "feed.xml", c.bytes);
    try {
      run(ImportFormat::Feed, dir / "feed.xml");
      // Reached only when run() returns normally; without it an accepted document would pass the
      // test unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const LarkError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_TRUE(entries().empty());
  }
}

}  // namespace
}  // namespace lark
