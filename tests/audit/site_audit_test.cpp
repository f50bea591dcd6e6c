// The shipped template packages read by the readers a published site meets: Lighthouse
// (performance, accessibility, best practices, SEO) as a phone and as a desktop, axe-core's
// contrast rule in light and dark mode, and the Nu HTML Checker. The site is generated
// with every option for search engines and feeds on, and served over http from
// 127.0.0.1 by a plain static server, addressed as the blog's own address so that its
// canonical links, sitemap and robots.txt are real.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "templates/builtin_package.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/loopback_server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_audit.h"

namespace fs = std::filesystem;

namespace lark {
namespace {

// A served site of one package: the server runs while the object lives.
struct ServedSite {
  test::TempDir home;
  fs::path folder;
  std::unique_ptr<test::LoopbackServerProcess> server;
  std::string base;  // "http://127.0.0.1:PORT/"

  explicit ServedSite(const std::string& templateFile) {
    folder = home / "HTML" / "site";
    fs::create_directories(folder);
    server = std::make_unique<test::LoopbackServerProcess>(
        std::vector<std::string>{"/usr/bin/python3",
                                 (fs::path(LARK_TEST_SOURCE_DIR) / "tests" / "audit" / "static_server.py").string(),
                                 folder.string()},
        "the static web server", true);
    base = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
    EXPECT_TRUE(EnsureDefaultTemplateFile(home.path()));
    EXPECT_TRUE(EnsureShippedTemplateFiles(home.path()));
    test::BlogBuilder b(home / "site.zdb", home.path());
    b.options([&](BlogOptionsRec& o) {
      o.TemplateFile = templateFile;
      o.BlogTitle = "Marsh Notes";
      o.BlogUrl = base;
      o.About = "<p>Notes from the marsh, written at dawn by the reed beds.</p>";
      o.AtomFeed = o.JsonFeed = o.SitemapFile = o.HeadTags = o.SiteSearch = 1;
    });
    b.category("Birds", "birds").category("Weather", "weather");
    const int32_t birds = b.categoryKeys()[0], weather = b.categoryKeys()[1];
    b.entry(test::Entry("Herons at the reeds").at(2026, 11, 3).category(birds).text(
        "<p>Two herons stood at the reeds until the mist lifted from the water.</p>"
        "<p>A sedge warbler sang from the willows; later <a href=\"https://example.com/\">"
        "the ringing station</a> counted forty.</p>"
        "<table><tr><th>Species</th><th>Count</th></tr><tr><td>Heron</td><td>2</td></tr></table>"));
    b.entry(test::Entry("Fog all morning").at(2026, 11, 5).category(weather).text(
        "<p>Fog lay on the marsh all morning and the birds were quiet.</p>"));
    test::Entry article("A long walk round the marsh", kArticlePage);
    article.at(2026, 10, 1).page("long-walk").category(birds).text(
        "<p>The path goes round the whole marsh in about three hours.</p>"
        "<p>Start at the hide by the car park and walk with the water on your left.</p>"
        "<ul><li>Boots</li><li>Binoculars</li></ul>");
    article.BlogSidebar = "<p>Map in the hall.</p>";
    b.entry(article);
    b.entry(test::Entry("About the marsh", kStaticPage).at(2026, 9, 1).page("about")
                .text("<p>Where the marsh is and how to reach it.</p>"));
    const test::CliResult r = test::RunCliIn(home.path(), {"generate", b.build().string()});
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
  }

  // The home page, an article and a category page.
  std::vector<std::string> auditedPages() const {
    return {base, base + "long-walk.html", base + "birds.html"};
  }
};

struct Package {
  const char* file;
  const char* name;
};
const Package kShipped[] = {{kJournalTemplateFileName, "journal"},
                            {kMagazineTemplateFileName, "magazine"}};

std::string Scores(const test::LighthouseReport& r) {
  std::string s = r.url + " " + r.formFactor;
  for (const auto& [id, score] : r.scores) s += " " + id + " " + std::to_string(score);
  return s + "\n" + r.costs;
}

void ExpectFullMarks(const std::string& formFactor) {
  if (!test::WebAuditsInstalled()) GTEST_SKIP() << "Lighthouse is not installed (lark_install_web_audits)";
  for (const Package& p : kShipped) {
    SCOPED_TRACE(p.name);
    ServedSite site(p.file);
    const auto reports = test::RunLighthouse(site.auditedPages(), formFactor, site.home / "audit");
    for (const test::LighthouseReport& r : reports) {
      EXPECT_EQ(r.scores.size(), 4u) << Scores(r);
      for (const auto& [id, score] : r.scores) EXPECT_EQ(score, 100) << id << "\n" << Scores(r);
    }
  }
}

TEST(SiteAudit, ShippedPackagesScoreFullMarksOnAPhone) { ExpectFullMarks("mobile"); }
TEST(SiteAudit, ShippedPackagesScoreFullMarksOnADesktop) { ExpectFullMarks("desktop"); }

// The built-in package keeps the layout its roles give it (a table layout, small pictures
// drawn for one device pixel per pixel), so it has no target of full marks; what it can
// reach within them is held: full accessibility and SEO marks, best practices losing
// points only to its small pictures on a phone's denser screen, and a fast page.
TEST(SiteAudit, BuiltInPackageScoresWithinItsRoles) {
  if (!test::WebAuditsInstalled()) GTEST_SKIP() << "Lighthouse is not installed (lark_install_web_audits)";
  ServedSite site(kDefaultTemplateFileName);
  for (const char* formFactor : {"mobile", "desktop"})
    for (const test::LighthouseReport& r : test::RunLighthouse(site.auditedPages(), formFactor, site.home / "audit")) {
      std::cout << Scores(r);
      ASSERT_EQ(r.scores.size(), 4u) << Scores(r);
      EXPECT_EQ(r.scores.at("accessibility"), 100) << Scores(r);
      EXPECT_EQ(r.scores.at("seo"), 100) << Scores(r);
      EXPECT_GE(r.scores.at("performance"), 90) << Scores(r);
      std::istringstream costs(r.costs);
      for (std::string line; std::getline(costs, line);)
        if (line.find(" best-practices ") != std::string::npos)
          EXPECT_NE(line.find(" image-size-responsive "), std::string::npos) << Scores(r);
      if (formFactor == std::string("desktop")) EXPECT_EQ(r.scores.at("best-practices"), 100) << Scores(r);
    }
}

// The generator's own entry anchors (<A name="eN"></A>, which its pages must keep) are
// the only findings allowed: each is checked to be exactly such an anchor.
TEST(SiteAudit, NuCheckerFindsNoErrorsInTheMarkupThePackagesOwn) {
  if (!test::WebAuditsInstalled()) GTEST_SKIP() << "the Nu HTML Checker is not installed (lark_install_web_audits)";
  const std::regex entryAnchor(R"(<A name="e[0-9]+"></A>)");
  for (const Package& p : kShipped) {
    SCOPED_TRACE(p.name);
    ServedSite site(p.file);
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator(site.folder))
      if (e.path().extension() == ".html") pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    ASSERT_GE(pages.size(), 6u);
    std::size_t anchors = 0;
    for (const std::string& error : test::RunNuChecker(pages, site.home / "audit")) {
      const std::size_t bar = error.find(" | ");
      if (bar != std::string::npos && std::regex_search(error.substr(bar), entryAnchor) &&
          error.find("“a”") != std::string::npos) {
        ++anchors;
        continue;
      }
      ADD_FAILURE() << error;
    }
    // The filter has something to filter: the home page lists entries.
    EXPECT_GT(anchors, 0u);
  }
}

// Text against its background at a desktop's and a phone's width, as the reader's system
// prefers light or dark.
TEST(SiteAudit, ShippedPackagesTextContrastInLightAndDarkMode) {
  if (!test::WebAuditsInstalled()) GTEST_SKIP() << "axe-core is not installed (lark_install_web_audits)";
  for (const Package& p : kShipped) {
    SCOPED_TRACE(p.name);
    ServedSite site(p.file);
    std::vector<std::string> pages = site.auditedPages();
    pages.push_back(site.base + "about.html");
    pages.push_back(site.base + "search.html");
    std::map<std::string, double> lowestInLight;
    for (const char* scheme : {"light", "dark"})
      for (int width : {1280, 390}) {
        SCOPED_TRACE(std::string(scheme) + " " + std::to_string(width));
        for (const test::ContrastReport& r : test::RunContrast(pages, scheme, width, site.home / "audit")) {
          EXPECT_GE(r.checked, 5) << r.url;
          EXPECT_GE(r.lowest, 4.5) << r.url << "\n" << r.problems;
          EXPECT_EQ(r.problems, "") << r.url;
          // The dark colours are the ones measured: the page's colours changed.
          if (scheme == std::string("light"))
            lowestInLight[r.url + std::to_string(width)] = r.lowest;
          else
            EXPECT_NE(r.lowest, lowestInLight[r.url + std::to_string(width)]) << r.url;
        }
      }
  }
}

}  // namespace
}  // namespace lark
