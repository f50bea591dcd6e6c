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
// A table of entry text too wide for a phone: it scrolls, its rows stay rows.
const std::string kWideTable =
    "<table class=\"counts\"><tr><th>Species</th><th>Monday</th><th>Tuesday</th><th>Wednesday</th>"
    "<th>Thursday</th><th>Friday</th><th>Saturday</th><th>Sunday</th></tr>"
    "<tr><td>Sedge warbler</td><td>12</td><td>14</td><td>9</td><td>11</td><td>15</td><td>13</td>"
    "<td>10</td></tr></table>";
const std::string kLongUrl =
    "https://example.com/" + std::string(120, 'a') + "/" + std::string(90, 'b') + ".html";

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A generated site of the built-in package, or of another package the program ships;
// returns its output folder.
fs::path MakeSite(const test::TempDir& home, const std::string& templateFile = "@default.tem") {
  EXPECT_TRUE(EnsureDefaultTemplateFile(home.path()));
  EXPECT_TRUE(EnsureShippedTemplateFiles(home.path()));
  test::BlogBuilder b(home / "site.zdb", home.path());
  b.options([&templateFile](BlogOptionsRec& o) {
    o.TemplateFile = templateFile;
    o.BlogTitle = "Marsh Notes";
    o.BlogUrl = "https://example.com/blog/";
    o.About = "<p>Notes from the marsh.</p><p>Written at dawn.</p>";
  });
  b.category("Birds", "birds").category("Weather", "weather");
  const int32_t birds = b.categoryKeys()[0], weather = b.categoryKeys()[1];
  b.entry(test::Entry("Herons").at(2026, 11, 3).category(birds).text(
      "<p>Two herons at the reeds.</p><p>" + kLongWord + "</p><p><a href=\"" + kLongUrl +
      "\">" + kLongUrl + "</a></p>" + kWideTable));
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

// What readers with weak sight, a finger for a pointer or a phone need, measured by
// Chromium on the laid-out pages at a desktop's and a phone's width: text of 4.5:1 contrast
// and more against what is behind it, links that are underlined, targets of 24 pixels and
// more outside running text, and an entry's table that keeps its rows and scrolls. One
// line per fault found, and per page its tables and whether it fits.
std::string ReadersReport(const fs::path& site, const test::TempDir& home) {
  std::string frames;
  for (int width : {1280, 390})
    for (const char* page : {"index.html", "long-walk.html", "birds.html"})
      frames += "<iframe src=\"" + std::string(page) + "\" width=\"" + std::to_string(width) +
                "\" height=\"900\" data-width=\"" + std::to_string(width) + "\"></iframe>";
  test::WriteFileBytes(
      site / "readers.html",
      "<html><body style=\"width:3000px\">" + frames +
          "<pre id=\"out\"></pre><script>"
          "function rgb(c) { var m = c.match(/[\\d.]+/g).map(Number); return m; }"
          "function lum(c) { var v = rgb(c).slice(0, 3).map(function (x) { x /= 255;"
          "  return x <= 0.03928 ? x / 12.92 : Math.pow((x + 0.055) / 1.055, 2.4); });"
          "  return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]; }"
          "function behind(w, e) { for (; e; e = e.parentElement) {"
          "  var b = w.getComputedStyle(e).backgroundColor, a = rgb(b);"
          "  if (a.length < 4 || a[3] > 0) return b; } return 'rgb(255, 255, 255)'; }"
          "window.addEventListener('load', function () {"
          "var o = document.getElementById('out');"
          "for (const f of document.querySelectorAll('iframe')) {"
          "  var d = f.contentDocument, w = f.contentWindow, tag = '[' + f.dataset.width + ' ' + f.getAttribute('src') + '] ';"
          "  for (const e of d.querySelectorAll('body *')) {"
          "    if (!e.offsetHeight || !Array.from(e.childNodes).some(function (n) { return n.nodeType === 3 && n.textContent.trim(); })) continue;"
          "    var a = lum(w.getComputedStyle(e).color), b = lum(behind(w, e));"
          "    var ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);"
          "    if (ratio < 4.5) o.textContent += tag + 'contrast ' + ratio.toFixed(2) + ' ' + e.tagName + '.' + e.className + ' ' + e.textContent.trim().slice(0, 20) + '\\n';"
          "  }"
          "  for (const a of d.querySelectorAll('a[href]')) {"
          "    if (!a.offsetHeight || a.querySelector('img')) continue;"
          "    var s = w.getComputedStyle(a);"
          "    if (!a.classList.contains('navbtn') && !a.closest('h2') && !a.closest('td.header, p.site-title') && s.textDecorationLine.indexOf('underline') < 0)"
          "      o.textContent += tag + 'not underlined ' + a.textContent.trim().slice(0, 20) + '\\n';"
          "    var h = Math.max.apply(null, [a].concat(Array.from(a.children)).map(function (x) { return x.getBoundingClientRect().height; }));"
          "    if (!a.closest('div.body, div.text, aside, section.about, h2') && h < 24)"
          "      o.textContent += tag + 'small target ' + h.toFixed(1) + ' ' + a.textContent.trim().slice(0, 20) + '\\n';"
          "  }"
          "  for (const t of d.querySelectorAll('div.body table, div.text table')) {"
          "    var cell = t.querySelector('td'), row = t.querySelector('tr');"
          "    o.textContent += tag + 'table cells ' + w.getComputedStyle(cell).display + ' row ' + Math.round(row.getBoundingClientRect().height < 80) +"
          "      ' scrolls ' + (t.scrollWidth > t.clientWidth ? w.getComputedStyle(t).overflowX : 'no') + '\\n';"
          "  }"
          "  var rail = d.querySelector('div.rail'), main = d.querySelector('main');"
          "  if (rail && main) o.textContent += tag + 'rail ' + (rail.getBoundingClientRect().top < main.getBoundingClientRect().bottom - 1 ? 'beside' : 'below') + '\\n';"
          "  var h1 = d.querySelectorAll('h1');"
          "  if (h1.length !== 1) o.textContent += tag + 'headings: ' + h1.length + ' h1\\n';"
          "  for (const h of d.querySelectorAll('h2')) if (h1.length && h.textContent.trim() === h1[0].textContent.trim())"
          "    o.textContent += tag + 'doubled heading ' + h.textContent.trim() + '\\n';"
          "  o.textContent += tag + 'page ' + (d.documentElement.scrollWidth > d.documentElement.clientWidth ? 'too wide' : 'fits') + '\\n';"
          "}});</script></body></html>");
  const test::BrowserRun run = test::DumpDom(site / "readers.html", home.path());
  EXPECT_TRUE(run.started) << run.console;
  const std::size_t from = run.dom.find("<pre id=\"out\">");
  EXPECT_NE(from, std::string::npos) << run.dom;
  if (from == std::string::npos) return "no report";
  const std::string report = run.dom.substr(from, run.dom.find("</pre>", from) - from);
  return report;
}

TEST(DefaultTemplateSite, ContrastLinksTargetsAndTablesServeEveryReader) {
  if (!test::ChromiumInstalled()) GTEST_SKIP() << "chromium is not installed";
  test::TempDir home;
  const std::string report = ReadersReport(MakeSite(home), home);
  for (const char* fault : {"contrast", "not underlined", "small target", "too wide"})
    EXPECT_EQ(report.find(fault), std::string::npos) << report;
  // The Herons entry's table is on the home page (the Birds page lists the entry's title).
  for (const char* page : {"[1280 index.html]", "[390 index.html]"})
    EXPECT_NE(report.find(std::string(page) + " table cells table-cell row 1"), std::string::npos)
        << page << "\n" << report;
  EXPECT_NE(report.find("[390 index.html] table cells table-cell row 1 scrolls auto"), std::string::npos)
      << report;
  for (const char* page : {"[1280 index.html]", "[390 long-walk.html]"})
    EXPECT_NE(report.find(std::string(page) + " page fits"), std::string::npos) << report;
}

// The packages the program ships beside the built-in one: offered in every program
// folder, and as sound for readers as the built-in one, with one heading per page and per
// entry, at a desktop's and a phone's width.
TEST(ShippedTemplateSites, SoundHtmlEveryReaderServedAndNoHeadingTwice) {
  struct Case {
    const char* file;
    std::string_view bytes;
    const char* styleSheet;
  };
  const Case cases[] = {{kJournalTemplateFileName, JournalTemplatePackageBytes(), "journal.css"},
                        {kMagazineTemplateFileName, MagazineTemplatePackageBytes(), "magazine.css"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempDir home;
    const fs::path site = MakeSite(home, c.file);
    EXPECT_EQ(test::ReadFileBytes(home / c.file), std::string(c.bytes));
    ASSERT_TRUE(fs::exists(site / c.styleSheet));
    EXPECT_NE(test::ReadFileBytes(site / "index.html").find("href=\"" + std::string(c.styleSheet) + "\""),
              std::string::npos);
    EXPECT_FALSE(fs::exists(site / "default.css"));
    if (Installed("tidy")) {
      const std::vector<std::string> pages = HtmlPages(site);
      ASSERT_GE(pages.size(), 5u);
      for (const std::string& page : pages) {
        const fs::path report = home / "tidy.txt";
        std::system(("tidy -q -e '" + (site / page).string() + "' >/dev/null 2>'" +
                     report.string() + "'").c_str());
        EXPECT_EQ(test::ReadFileBytes(report), "") << page;
      }
    }
    if (!test::ChromiumInstalled()) continue;
    const std::string report = ReadersReport(site, home);
    for (const char* fault : {"contrast", "not underlined", "small target", "too wide", "headings:",
                              "doubled heading"})
      EXPECT_EQ(report.find(fault), std::string::npos) << report;
    EXPECT_NE(report.find("[390 index.html] table cells table-cell row 1 scrolls auto"),
              std::string::npos)
        << report;
    for (const char* page :
         {"[1280 index.html]", "[390 index.html]", "[390 long-walk.html]", "[390 birds.html]"})
      EXPECT_NE(report.find(std::string(page) + " page fits"), std::string::npos) << report;
    if (c.file == std::string(kMagazineTemplateFileName)) {
      EXPECT_NE(report.find("[1280 long-walk.html] rail beside"), std::string::npos) << report;
      EXPECT_NE(report.find("[390 long-walk.html] rail below"), std::string::npos) << report;
    }
  }
}

}  // namespace
}  // namespace lark
