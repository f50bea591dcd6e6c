// WordPress exports as WordPress writes them (WXR: RSS 2.0 with the wp:, content:,
// excerpt: and dc: namespaces), brought into a blog.
#include <gtest/gtest.h>

#include <atomic>

#include "base/errors.h"
#include "store/entries.h"
#include "store/entry_sources.h"
#include "store/repair.h"
#include "store/stored_files.h"
#include "tests/import/import_fixture.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::ImportFixture;
using test::WriteFileBytes;

// Builds WordPress exports as text, imports them and checks the entries, the report or the error.
// Wxr wraps items in a channel, with the version placed in two namespace addresses and in
// wxr_version; Item and Attachment produce the items, and FullExport joins one of each kind.
// WxrImport writes that export and an uploads folder before each test, but leaves out one
// attachment's file on purpose. Many tests import twice, because an item's stored identifier
// decides whether it is new.
std::string Wxr(const std::string& version, const std::string& items) {
  return R"(<?xml version="1.0" encoding="UTF-8" ?>
<rss version="2.0"
  xmlns:excerpt="http://wordpress.org/export/)" + version + R"(/excerpt/"
  xmlns:content="http://purl.org/rss/1.0/modules/content/"
  xmlns:wfw="http://wellformedweb.org/CommentAPI/"
  xmlns:dc="http://purl.org/dc/elements/1.1/"
  xmlns:wp="http://wordpress.org/export/)" + version + R"(/">
<channel>
  <title>Old Blog</title>
  <link>https://example.com</link>
  <wp:wxr_version>)" + version + R"(</wp:wxr_version>
  <wp:category><wp:term_id>3</wp:term_id><wp:category_nicename>news</wp:category_nicename><wp:category_parent></wp:category_parent><wp:cat_name><![CDATA[News]]></wp:cat_name></wp:category>
  <wp:tag><wp:term_id>7</wp:term_id><wp:tag_slug>traume</wp:tag_slug><wp:tag_name><![CDATA[Träume]]></wp:tag_name></wp:tag>
)" + items + R"(
</channel>
</rss>
)";
}

// One item of the export, filled by position in the order of its fields. The title goes in as
// plain XML, so a caller must escape it, while the content and the excerpt stand in CDATA sections
// and may hold markup. The id also forms the guid, by which a later import recognises the item.
struct Item {
  std::string id, type, status, title, slug, date;
  // "0" stands for an item without a parent; a child page gives the id of its parent here.
  std::string parent = "0";
  std::string content, excerpt, extra;
  std::string toXml() const {
    return "<item><title>" + title + "</title><link>https://example.com/?p=" + id +
           "</link><pubDate>Fri, 01 May 2020 10:20:30 +0000</pubDate>"
           "<dc:creator><![CDATA[admin]]></dc:creator>"
           "<guid isPermaLink=\"false\">https://example.com/?p=" + id + "</guid>"
           "<description></description>"
           "<content:encoded><![CDATA[" + content + "]]></content:encoded>"
           "<excerpt:encoded><![CDATA[" + excerpt + "]]></excerpt:encoded>"
           "<wp:post_id>" + id + "</wp:post_id>"
           "<wp:post_date><![CDATA[" + date + "]]></wp:post_date>"
           "<wp:post_date_gmt><![CDATA[" + date + "]]></wp:post_date_gmt>"
           "<wp:post_name><![CDATA[" + slug + "]]></wp:post_name>"
           "<wp:status><![CDATA[" + status + "]]></wp:status>"
           "<wp:post_parent>" + parent + "</wp:post_parent>"
           "<wp:post_type><![CDATA[" + type + "]]></wp:post_type>" + extra + "</item>\n";
  }
};

// An attachment is an ordinary item whose extra part carries the address of the upload.
std::string Attachment(const std::string& id, const std::string& url) {
  Item a{id, "attachment", "inherit", "att" + id, "att" + id, "2020-05-01 09:00:00"};
  a.extra = "<wp:attachment_url><![CDATA[" + url + "]]></wp:attachment_url>";
  return a.toXml();
}

// One export with every kind of item the mapping has a rule for.
std::string FullExport() {
  // The title is escaped for XML and the slug is percent-encoded: &amp; has to come out as "&",
  // and %c3%b6 as "ö".
  Item post{"1", "post", "publish", "Hello, wörld &amp; all", "hello-w%c3%b6rld", "2020-05-01 10:20:30"};
  // A CDATA section cannot hold "]]>": WordPress splits it over two sections.
  post.content =
      "<p>Größe: <img src=\"https://example.com/wp-content/uploads/2020/05/photo-300x200.jpg\"></p>\n"
      "<a href=\"https://example.com/wp-content/uploads/2020/05/photo.jpg\">full</a> "
      "<a href=\"https://example.com/wp-content/uploads/2020/05/doc.pdf?x=1\">doc</a> "
      "end ]]]]><![CDATA[> of it";
  post.excerpt = "Short <b>teaser</b>";
  // Five categories and tags compete for three fields. The two custom fields differ in their
  // leading underscore: mood must be reported, _edit_last must not.
  post.extra =
      "<category domain=\"category\" nicename=\"news\"><![CDATA[News]]></category>"
      "<category domain=\"post_tag\" nicename=\"traume\"><![CDATA[Träume]]></category>"
      "<category domain=\"category\" nicename=\"life\"><![CDATA[Life]]></category>"
      "<category domain=\"post_tag\" nicename=\"t4\"><![CDATA[Fourth]]></category>"
      "<category domain=\"post_tag\" nicename=\"t5\"><![CDATA[Fifth]]></category>"
      "<wp:postmeta><wp:meta_key><![CDATA[_edit_last]]></wp:meta_key><wp:meta_value><![CDATA[1]]></wp:meta_value></wp:postmeta>"
      "<wp:postmeta><wp:meta_key><![CDATA[mood]]></wp:meta_key><wp:meta_value><![CDATA[glad]]></wp:meta_value></wp:postmeta>"
      "<wp:comment><wp:comment_id>5</wp:comment_id><wp:comment_content><![CDATA[Nice]]></wp:comment_content></wp:comment>";
  Item about{"10", "page", "publish", "About", "about", "2019-01-02 03:04:05"};
  about.content = "About text";
  // The parent is the page About, so the page name is expected to become "about-team".
  Item team{"11", "page", "publish", "Team", "team", "2019-01-03 03:04:05", "10"};
  // A draft without a slug and with an all-zero date; it still has to come in when drafts are
  // asked for.
  Item draft{"12", "post", "draft", "Unfinished", "", "0000-00-00 00:00:00"};
  draft.extra = "";
  Item secret{"13", "post", "private", "Secret", "secret", "2020-06-01 00:00:00"};
  Item menu{"14", "nav_menu_item", "publish", "Home", "home", "2020-06-01 00:00:00"};
  return Wxr("1.2", post.toXml() + about.toXml() + team.toXml() + draft.toXml() + secret.toXml() +
                        menu.toXml() +
                        Attachment("20", "https://example.com/wp-content/uploads/2020/05/photo.jpg") +
                        Attachment("21", "https://example.com/wp-content/uploads/2020/05/doc.pdf") +
                        Attachment("22", "https://example.com/wp-content/uploads/2019/01/missing.png"));
}

class WxrImport : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    source = dir / "export.xml";
    WriteFileBytes(source, FullExport());
    media = dir / "uploads";
    fs::create_directories(media / "2020" / "05");
    // The bytes are no real picture. They are enough, since the import stores the file without
    // needing a valid JPEG.
    WriteFileBytes(media / "2020" / "05" / "photo.jpg", "not really a jpeg");
    WriteFileBytes(media / "2020" / "05" / "doc.pdf", "%PDF-1.4 tiny");
  }
  fs::path source, media;
};

TEST_F(WxrImport, PostsAndPagesWithTheirFields) {
  const ImportReport report = run(ImportFormat::Wxr, source, media);
  // The post and the two pages. The draft, the private post, the menu item and the attachments do
  // not count as entries.
  EXPECT_EQ(report.entries, 3);
  // The variable hides the method of the same name, hence the explicit this.
  const auto entries = this->entries();
  ASSERT_EQ(entries.size(), 3u);

  const auto post = entryTitled("Hello, wörld & all");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->BlogPageType, kBlogEntry);
  EXPECT_EQ(post->BlogPageName, "hello-wörld");
  EXPECT_EQ(post->BlogDateTime, (DateTime{2020, 5, 1, 10, 20, 30}));
  EXPECT_EQ(post->BlogTeaser, "Short <b>teaser</b>");
  // The scaled photo-300x200.jpg has no local file, so its address is led back to photo.jpg. The
  // query stays on the link to doc.pdf, and the two CDATA sections join to give "]]>" again.
  EXPECT_EQ(post->BlogText,
            "<p>Größe: <img src=\"photo.jpg\"></p>\n<a href=\"photo.jpg\">full</a> "
            "<a href=\"doc.pdf?x=1\">doc</a> end ]]> of it");
  EXPECT_EQ(categoryTitle(post->BlogCategory), "News");
  EXPECT_EQ(categoryTitle(post->BlogCategory2), "Träume");
  // The fields are filled in the order of the item, categories and tags mixed, so Life takes the
  // third place and Fourth and Fifth are left over.
  EXPECT_EQ(categoryTitle(post->BlogCategory3), "Life");

  const auto about = entryTitled("About");
  const auto team = entryTitled("Team");
  ASSERT_TRUE(about && team);
  EXPECT_EQ(about->BlogPageType, kStaticPage);
  EXPECT_EQ(about->BlogPageName, "about");
  EXPECT_EQ(team->BlogPageType, kStaticPage);
  EXPECT_EQ(team->BlogPageName, "about-team");

  // Uploads are sorted by kind: the photo goes to the pictures, the PDF to the files.
  EXPECT_EQ(pictureNames(), std::vector<std::string>{"photo.jpg"});
  EXPECT_EQ(fileNames(), std::vector<std::string>{"doc.pdf"});
  EXPECT_EQ(report.pictures, 1);
  EXPECT_EQ(report.files, 1);
  // Only the categories that an entry uses are created, so the two left over do not count.
  EXPECT_EQ(report.categories, 3);
}

TEST_F(WxrImport, ReportNamesWhatWasLeftOut) {
  const ImportReport report = run(ImportFormat::Wxr, source, media);
  for (const char* fragment :
       {"\"Unfinished\" (draft", "\"Secret\" (private", "1 comment on \"Hello, wörld & all\"",
        "custom field \"mood\"", "1 menu items", "missing.png (not found in",
        "\"Fourth\", \"Fifth\" of \"Hello, wörld & all\""})
    EXPECT_TRUE(Reports(report, fragment)) << fragment;
  EXPECT_FALSE(Reports(report, "_edit_last"));
}

TEST_F(WxrImport, DraftsComeInWhenAskedFor) {
  const ImportReport report = run(ImportFormat::Wxr, source, media, /*drafts=*/true);
  // The three entries from before plus the draft and the private post; the menu item stays out
  // even now.
  EXPECT_EQ(report.entries, 5);
  EXPECT_TRUE(entryTitled("Unfinished"));
  EXPECT_TRUE(entryTitled("Secret"));
}

TEST_F(WxrImport, WithoutMediaFolderTheAddressesStay) {
  const ImportReport report = run(ImportFormat::Wxr, source);
  EXPECT_TRUE(pictureNames().empty());
  EXPECT_TRUE(Reports(report, "photo.jpg (no local copy of the uploads folder was named)"));
  // With no local copy to point to, the text must keep the full web address, or the picture would
  // be lost to the reader.
  EXPECT_NE(entryTitled("Hello, wörld & all")->BlogText.find("https://example.com/wp-content/uploads/2020/05/photo.jpg"),
            std::string::npos);
}

TEST_F(WxrImport, SecondImportAddsNothing) {
  run(ImportFormat::Wxr, source, media);
  const std::size_t categories = categoryTitles().size();
  const ImportReport again = run(ImportFormat::Wxr, source, media);
  EXPECT_EQ(again.entries, 0);
  EXPECT_EQ(again.alreadyImported, 3);
  EXPECT_EQ(entries().size(), 3u);
  EXPECT_EQ(categoryTitles().size(), categories);
  // The same name with the same bytes is stored once; other bytes under that name are tested
  // further down.
  EXPECT_EQ(pictureNames().size(), 1u);
  EXPECT_EQ(fileNames().size(), 1u);
  // The identifier is kept with the entry.
  EXPECT_EQ(EntrySourceId(*blog, entryTitled("About")->BlogKey), "wordpress https://example.com/?p=10");
}

TEST_F(WxrImport, RemovedEntryComesBackOnTheNextImport) {
  run(ImportFormat::Wxr, source, media);
  // The identifier must not outlive its entry, or the next import would count the page as already
  // there.
  DeleteEntry(*blog, entryTitled("Team")->BlogKey);
  const ImportReport again = run(ImportFormat::Wxr, source, media);
  EXPECT_EQ(again.entries, 1);
  EXPECT_TRUE(entryTitled("Team"));
}

TEST_F(WxrImport, EveryVersionOfTheFormat) {
  for (const char* version : {"1.0", "1.1", "1.2"}) {
    SCOPED_TRACE(version);
    // The rounds share one blog, so the id and the title carry the version; otherwise the second
    // round would find its post already imported.
    Item post{std::string("v") + version, "post", "publish", std::string("Post ") + version, "p",
              "2021-02-03 04:05:06"};
    post.excerpt = "teaser";
    WriteFileBytes(source, Wxr(version, post.toXml()));
    const ImportReport report = run(ImportFormat::Wxr, source);
    EXPECT_EQ(report.entries, 1);
    const auto e = entryTitled(std::string("Post ") + version);
    ASSERT_TRUE(e);
    // The address of the excerpt namespace contains the version, so a teaser that arrives shows
    // that this version's namespace was recognised.
    EXPECT_EQ(e->BlogTeaser, "teaser");
  }
}

// Bad files are refused whole: not one entry, category or source row is left.
TEST_F(WxrImport, BadFilesAreRefusedAndNothingIsWritten) {
  const std::string good = FullExport();
  // Cuts inside the page About, after the first post is complete. An import that wrote while it
  // read would already have stored that post.
  const std::string cut = good.substr(0, good.find("<wp:post_type><![CDATA[page"));
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"cut short", cut, "line"},
      {"not well-formed", Wxr("1.2", Item{"1", "post", "publish", "a < b", "a", "2020-01-01 00:00:00"}.toXml()),
       "line"},
      {"entity declared",
       "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY lol \"lol\">]><rss><channel>"
       "<wp:wxr_version xmlns:wp=\"http://wordpress.org/export/1.2/\">1.2</wp:wxr_version>"
       "<item><title>&lol;</title></item></channel></rss>",
       "document type"},
      {"a plain feed", "<rss version=\"2.0\"><channel><item><title>x</title></item></channel></rss>",
       "not a WordPress export"},
      {"not XML at all", "\x89PNG\r\n", "line"},
  };
  // Each round overwrites the source file, and the blog must still be empty at its end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(source, c.bytes);
    try {
      run(ImportFormat::Wxr, source, media);
      ADD_FAILURE() << "accepted";
    } catch (const LarkError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      // The message has to name the file as well as the reason.
      EXPECT_NE(std::string(e.what()).find("export.xml"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(categoryTitles().empty());
    EXPECT_TRUE(pictureNames().empty());
    // The progress display must be taken down when the import throws, not only when it succeeds.
    EXPECT_FALSE(status.visible);
  }
}

TEST_F(WxrImport, AHugeTextIsRefused) {
  Item post{"1", "post", "publish", "Huge", "huge", "2020-01-01 00:00:00"};
  // Eleven million characters in a single CDATA section: the document is well-formed and is
  // refused for its size alone.
  post.content = std::string(11 * 1000 * 1000, 'x');
  WriteFileBytes(source, Wxr("1.2", post.toXml()));
  EXPECT_THROW(run(ImportFormat::Wxr, source), LarkError);
  EXPECT_TRUE(entries().empty());
}

TEST_F(WxrImport, SameNameOtherBytesIsStoredBeside) {
  run(ImportFormat::Wxr, source, media);
  // Another export whose photo.jpg is another picture.
  WriteFileBytes(media / "2020" / "05" / "photo.jpg", "another picture");
  // A new id makes this a new entry, while the address of its picture is the same as in the first
  // import.
  Item post{"99", "post", "publish", "Later", "later", "2021-01-01 00:00:00"};
  post.content = "<img src=\"https://example.com/wp-content/uploads/2020/05/photo.jpg\">";
  WriteFileBytes(source, Wxr("1.2", post.toXml() + Attachment("20", "https://example.com/wp-content/uploads/2020/05/photo.jpg")));
  run(ImportFormat::Wxr, source, media);
  EXPECT_EQ(pictureNames(), (std::vector<std::string>{"photo-2.jpg", "photo.jpg"}));
  // The text must point to the name the picture was stored under; "photo.jpg" would show the
  // picture of the first import.
  EXPECT_EQ(entryTitled("Later")->BlogText, "<img src=\"photo-2.jpg\">");
}

// Repair copies the rows of the data model into a fresh file; the identifiers of the
// imported entries come along, or the next import would double every entry.
TEST_F(WxrImport, RepairKeepsWhatWasImported) {
  run(ImportFormat::Wxr, source, media);
  // The blog is closed before the repair reads its file.
  blog.reset();
  test::RecordingStatus repairStatus;
  const RepairReport repaired = RepairDatabase(blogPath, dir / "repaired.zdb", repairStatus);
  EXPECT_TRUE(repaired.written && repaired.complete) << repaired.log;
  blogPath = dir / "repaired.zdb";
  // From here on the fixture works on the repaired file, since run() and the reading helpers go
  // through blog.
  blog = std::make_unique<BlogDb>(dir.path());
  blog->OpenBlogFile(blogPath, prompt);
  const ImportReport again = run(ImportFormat::Wxr, source, media);
  EXPECT_EQ(again.entries, 0);
  // The post and both pages are recognised, so their identifiers were copied with the rows.
  EXPECT_EQ(again.alreadyImported, 3);
  EXPECT_EQ(entries().size(), 3u);
}

TEST_F(WxrImport, ACancelledImportLeavesTheBlogAsItWas) {
  // Set before the import starts, so the request to stop is already there at the first check.
  std::atomic<bool> stop{true};
  job.cancel = &stop;
  try {
    run(ImportFormat::Wxr, source, media);
    ADD_FAILURE() << "not cancelled";
  } catch (const LarkError& e) {
    // Compared as a whole, because the message makes a promise to the user, which the checks below
    // hold it to.
    EXPECT_EQ(std::string(e.what()), "Stopped: nothing was imported; the blog is as it was.");
  }
  EXPECT_TRUE(entries().empty());
  EXPECT_TRUE(pictureNames().empty());
  EXPECT_TRUE(categoryTitles().empty());
}

}  // namespace
}  // namespace lark
