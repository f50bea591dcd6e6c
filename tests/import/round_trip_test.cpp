// The Markdown export, built by Hugo and brought back by the Markdown import.
#include <gtest/gtest.h>

#include <cstdio>

#include "export/export_blog.h"
#include "store/entries.h"
#include "store/records.h"
#include "tests/import/import_fixture.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::BlogBuilder;
using test::Entry;
using test::ImportFixture;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Exports a sample blog as Markdown, then either imports the result and compares it with the
// source, or has Hugo build a site from it. SetUp builds and exports source.zdb for each test,
// while the fixture's own blog stays empty to receive the import. RunShell runs a command and
// returns its output, with the exit status through the pointer; the Hugo test uses it and needs a
// hugo program on the path.
std::string RunShell(const std::string& command, int* status) {
  std::string output;
  // Sends standard error into the same pipe, so the messages of a failed command are part of the
  // text that the assertion prints.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "cannot start: " + command;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  *status = pclose(pipe);
  return output;
}

class MarkdownRoundTrip : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    // The entries below are picked to strain the format: a title with quotes and a colon, mixed
    // line ends, a teaser with a line break, a home page without a title, and a text that itself
    // begins like front matter.
    BlogBuilder b(dir / "source.zdb");
    b.category("News & Views", "news").category("Träume", "traume").category("Third", "third");
    const auto& cats = b.categoryKeys();
    Entry post("A \"quoted\" title: with colon");
    post.at(2021, 3, 4, 5, 6, 7).text("Line one\r\nLine two ä €\n\n<b>html</b> and *md*\n").teaser("Teaser\nwith break");
    // Fills all three category fields, so the order of the categories is tested too.
    post.category(cats[0], cats[1], cats[2]);
    post.BlogKeywords = "k1, k2";
    post.BlogMetaDesc = "desc";
    post.BlogSidebar = "side";
    post.BlogExtra1 = "x1";
    post.BlogTitle1 = "t1";
    b.entry(post);
    b.entry(Entry("Article", kArticlePage).at(2020, 1, 2).page("my-article").text("article text").category(cats[1]));
    b.entry(Entry("About", kStaticPage).at(2019, 1, 2).page("about").text("<p>About</p>"));
    Entry redirect("Moved", kRedirectPage);
    redirect.at(2018, 6, 7).page("moved").url("https://example.org/");
    b.entry(redirect);
    b.entry(Entry("", kHomePage).at(2017, 1, 1).page("index").text("home"));
    b.entry(Entry("Plain").at(2016, 2, 3, 23, 59, 59).text("---\nnot front matter\n---\n"));
    b.picture("photo.jpg", "jpeg bytes").file("notes.pdf", "pdf bytes");
    b.build();
    // The last field names the folder that the export creates below "out".
    ExportRequest request{dir / "source.zdb", ExportType::Markdown, dir / "out", "20240101120000"};
    exported = ExportBlog(request, job).value();
  }
  fs::path exported;
};

TEST_F(MarkdownRoundTrip, ImportGivesBackTheSameEntries) {
  ASSERT_EQ(exported, dir / "out" / "20240101120000");
  EXPECT_EQ(ReadFileBytes(exported / "static" / "photo.jpg"), "jpeg bytes");
  EXPECT_EQ(ReadFileBytes(exported / "static" / "notes.pdf"), "pdf bytes");
  EXPECT_FALSE(fs::exists(dir / "out" / "20240101120000.part"));

  std::vector<BlogRec> before;
  {
    // The block closes the source blog before the import starts.
    BlogDb source(dir.path());
    source.OpenBlogFile(dir / "source.zdb", prompt);
    before = ReadAllEntries(source);
    // Category keys belong to one blog and may differ after the import. Each key is replaced by a
    // hash of its title on both sides, with -1 for no category, so that equal titles compare
    // equal.
    for (BlogRec& e : before)
      for (int32_t* c : {&e.BlogCategory, &e.BlogCategory2, &e.BlogCategory3})
        *c = *c > 0 ? static_cast<int32_t>(std::hash<std::string>()(CategoryTitleByKey(source, *c).value_or(""))) : -1;
  }
  const ImportReport report = run(ImportFormat::Markdown, exported / "content");
  // Whatever the export writes, the import must be able to take back; one item left out fails the
  // test.
  EXPECT_TRUE(report.leftOut.empty()) << report.lines().back();
  std::vector<BlogRec> after = ReadAllEntries(*blog);
  for (BlogRec& e : after)
    for (int32_t* c : {&e.BlogCategory, &e.BlogCategory2, &e.BlogCategory3})
      *c = *c > 0 ? static_cast<int32_t>(std::hash<std::string>()(categoryTitle(*c))) : -1;
  // Must stop the test here, because the loop below indexes both lists by the size of the first.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].BlogTitle);
    // Entries are paired by position, so the import has to keep the order. The keys are numbered
    // per blog and are cleared before comparing.
    before[i].BlogKey = after[i].BlogKey = 0;
    EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(after[i].BlogText, before[i].BlogText);
  }
}

TEST_F(MarkdownRoundTrip, HugoBuildsASiteFromIt) {
  // A site of the smallest layouts around the exported folder, as a Hugo user would add.
  WriteFileBytes(exported / "config.toml",
                 "baseURL = 'http://example.org/'\ntitle = 'Round trip'\n"
                 "[markup.goldmark.renderer]\nunsafe = true\n");
  fs::create_directories(exported / "layouts" / "_default");
  WriteFileBytes(exported / "layouts" / "_default" / "single.html",
                 "<h1>{{ .Title }}</h1><p class=date>{{ .Date.Format \"2006-01-02 15:04:05\" }}</p>"
                 "{{ range .Params.categories }}<i>{{ . }}</i>{{ end }}{{ .Content }}");
  WriteFileBytes(exported / "layouts" / "_default" / "list.html",
                 "{{ range .Pages }}<a href=\"{{ .RelPermalink }}\">{{ .Title }}</a>{{ end }}");
  WriteFileBytes(exported / "layouts" / "index.html", "{{ range .Site.RegularPages }}{{ .Title }};{{ end }}");
  int status = 0;
  // The single quotes keep each path one word for the shell.
  const std::string output = RunShell("hugo --quiet --source '" + exported.string() + "' --destination '" +
                                          (dir / "site").string() + "'",
                                      &status);
  ASSERT_EQ(status, 0) << output;
  // This post was given no page name, so its folder is called entry-1; the article below has one
  // and appears as my-article.
  const std::string post = ReadFileBytes(dir / "site" / "posts" / "entry-1" / "index.html");
  // Hugo's templates escape a double quote in HTML text as &#34;.
  EXPECT_NE(post.find("<h1>A &#34;quoted&#34; title: with colon</h1>"), std::string::npos) << post;
  EXPECT_NE(post.find("2021-03-04 05:06:07"), std::string::npos) << post;
  EXPECT_NE(post.find("<i>Träume</i>"), std::string::npos) << post;
  // Raw HTML in the Markdown reaches the page only because the configuration above sets unsafe to
  // true. The next check shows that Markdown beside it is still rendered.
  EXPECT_NE(post.find("<b>html</b>"), std::string::npos) << post;
  EXPECT_NE(post.find("<em>md</em>"), std::string::npos) << post;
  EXPECT_NE(ReadFileBytes(dir / "site" / "pages" / "about" / "index.html").find("<p>About</p>"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "site" / "posts" / "my-article" / "index.html"));
  // The home page entry is named "index": as a file of that name it would have made the
  // folder one page, and the other pages would be missing.
  EXPECT_TRUE(fs::exists(exported / "content" / "pages" / "index-5.md"));
  EXPECT_TRUE(fs::exists(dir / "site" / "pages" / "moved" / "index.html"));
  // Hugo copies what lies in static to the root of the site, where texts can refer to the picture
  // by its bare name.
  EXPECT_EQ(ReadFileBytes(dir / "site" / "photo.jpg"), "jpeg bytes");
  const std::string index = ReadFileBytes(dir / "site" / "index.html");
  for (const char* title : {"Article", "About", "Moved", "Plain"}) EXPECT_NE(index.find(title), std::string::npos) << title;
}

}  // namespace
}  // namespace lark
