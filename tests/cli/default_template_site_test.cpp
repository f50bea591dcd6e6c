// The built-in template on a site with what real blogs hold: paragraphs in entries,
// a side box, categories, a static page, a word and an address too long for a phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "templates/builtin_package.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/headless_browser.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace lark {
namespace {

const std::string kLongWord(160, 'w');
const std::string kLongUrl =
    "https://example.com/" + std::string(120, 'a') + "/" + std::string(90, 'b') + ".html";

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A generated site of the built-in package; returns its output folder.
fs::path MakeSite(const test::TempDir& home) {
  EXPECT_TRUE(EnsureDefaultTemplateFile(home.path()));
  test::BlogBuilder b(home / "site.zdb", home.path());
  b.options([](BlogOptionsRec& o) {
    o.BlogTitle = "Marsh Notes";
    o.BlogUrl = "https://example.com/blog/";
    o.About = "<p>Notes from the marsh.</p><p>Written at dawn.</p>";
  });
  b.category("Birds", "birds").category("Weather", "weather");
  const int32_t birds = b.categoryKeys()[0], weather = b.categoryKeys()[1];
  b.entry(test::Entry("Herons").at(2026, 11, 3).category(birds).text(
      "<p>Two herons at the reeds.</p><p>" + kLongWord + "</p><p><a href=\"" + kLongUrl +
      "\">" + kLongUrl + "</a></p>"));
  b.entry(test::Entry("Fog").at(2026, 11, 5).category(weather).text("<p>Fog all morning.</p>"));
  test::Entry article("A Long Walk", kArticlePage);
  article.at(2026, 10, 1).page("long-walk").category(birds).text(
      "<p>" + kLongWord + "</p><pre>" + kLongUrl + "</pre>");
  article.BlogSidebar = "<p>Map in the hall.</p>";
  b.entry(article);
  b.entry(test::Entry("About the Marsh", kStaticPage).at(2026, 9, 1).page("about")
              .text("<p>Where it is.</p>"));
  const std::string blog = b.build().string();
  test::CliResult r = test::RunCliIn(home.path(), {"generate", blog});
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  return home / "HTML" / "site";
}

std::vector<std::string> HtmlPages(const fs::path& folder) {
  std::vector<std::string> pages;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".html") pages.push_back(e.path().filename().string());
  std::sort(pages.begin(), pages.end());
  return pages;
}

TEST(DefaultTemplateSite, EveryPagePassesTheHtmlCheckerWithoutWarnings) {
  if (!Installed("tidy")) GTEST_SKIP() << "tidy is not installed";
  test::TempDir home;
  const fs::path site = MakeSite(home);
  // The sample blog a new user starts with, too.
  ASSERT_EQ(test::RunCliIn(home.path(), {"new", (home / "Sample.zdb").string(), "--answers", "YYYYY"}).rc, 0);
  // It has no address yet, so its feeds are warned about (exit 1); its pages are made.
  test::RunCliIn(home.path(), {"generate", (home / "Sample.zdb").string()});

  for (const fs::path& folder : {site, home / "HTML" / "Sample"}) {
    const std::vector<std::string> pages = HtmlPages(folder);
    ASSERT_GE(pages.size(), 5u) << folder;
    for (const std::string& page : pages) {
      const fs::path report = home / "tidy.txt";
      std::system(("tidy -q -e '" + (folder / page).string() + "' >/dev/null 2>'" +
                   report.string() + "'").c_str());
      EXPECT_EQ(test::ReadFileBytes(report), "") << folder.filename() << "/" << page;
    }
  }
}

TEST(DefaultTemplateSite, AStaticPageShowsItsTitleOnce) {
  test::TempDir home;
  const std::string page = test::ReadFileBytes(MakeSite(home) / "about.html");
  std::size_t count = 0;
  for (std::size_t at = page.find(">About the Marsh<"); at != std::string::npos;
       at = page.find(">About the Marsh<", at + 1))
    ++count;
  // In the window's title, as the page's heading and as its button in the navigation bar.
  EXPECT_EQ(count, 3u) << page;
  EXPECT_EQ(page.find("<h2><span class=\"entrytitle\">About the Marsh"), std::string::npos) << page;
  EXPECT_NE(page.find("<h1><span class=\"pagetitle\">About the Marsh</span></h1>"), std::string::npos);
  // An article page keeps the entry's own heading.
  EXPECT_NE(test::ReadFileBytes(home / "HTML" / "site" / "long-walk.html").find("<h2><span class=\"entrytitle\">A Long Walk</span></h2>"),
            std::string::npos);
}

// Chromium lays the pages out in frames of a desktop's and a phone's width and reports,
// for each, whether the page is wider than its frame and whether the category list shows.
TEST(DefaultTemplateSite, PagesFitDesktopAndPhoneWidthsWithTheCategoriesReachable) {
  if (!test::ChromiumInstalled()) GTEST_SKIP() << "chromium is not installed";
  test::TempDir home;
  const fs::path site = MakeSite(home);
  const std::vector<std::string> pages = {"index.html", "long-walk.html", "about.html", "birds.html"};
  std::string frames;
  for (int width : {1280, 390})
    for (const std::string& page : pages)
      frames += "<iframe src=\"" + page + "\" width=\"" + std::to_string(width) +
                "\" height=\"700\" data-width=\"" + std::to_string(width) + "\"></iframe>";
  test::WriteFileBytes(
      site / "widths.html",
      "<html><body style=\"width:3000px\">" + frames +
          "<pre id=\"out\"></pre><script>window.addEventListener('load', function () {"
          "var o = document.getElementById('out');"
          "for (const f of document.querySelectorAll('iframe')) {"
          "  var d = f.contentDocument, list = d.querySelector('div.sidelist');"
          "  o.textContent += '[' + f.dataset.width + ' ' + f.getAttribute('src') + '] scroll=' +"
          "    d.documentElement.scrollWidth + ' client=' + d.documentElement.clientWidth +"
          "    ' categories=' + (list && list.offsetHeight > 0 && list.textContent.includes('Birds') ? 'shown' : 'hidden') + '\\n';"
          "}});</script></body></html>");
  const test::BrowserRun run = test::DumpDom(site / "widths.html", home.path());
  ASSERT_TRUE(run.started) << run.console;
  const std::string& shown = run.dom;
  for (int width : {1280, 390})
    for (const std::string& page : pages) {
      const std::string tag = "[" + std::to_string(width) + " " + page + "]";
      const std::size_t at = shown.find(tag);
      ASSERT_NE(at, std::string::npos) << tag << " did not load\n" << shown;
      std::istringstream line(shown.substr(at + tag.size(), shown.find('\n', at) - at - tag.size()));
      std::string scroll, client, categories;
      line >> scroll >> client >> categories;
      EXPECT_EQ(scroll.substr(7), client.substr(7)) << tag << " is wider than the window";
      EXPECT_EQ(categories, "categories=shown") << tag;
    }
}

}  // namespace
}  // namespace lark
