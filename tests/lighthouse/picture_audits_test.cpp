// Lighthouse's picture audits ("Properly size images", "Serve images in next-gen formats")
// on an article with a 4,000-pixel photograph, generated with resized copies and placed by
// the tag the core writes, against the same photograph placed as a plain tag on another
// article, which must fail both (so a pass is the copies' doing). Run by Lighthouse with
// Debian's Chromium, on a server of 127.0.0.1 the test's script starts and stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "generator/picture_variants.h"
#include "store/output_folder.h"
#include "templates/builtin_package.h"
#include "tests/generator/site_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Where lark_install_web_audits (scripts/packages.sh) put Lighthouse.
fs::path WebAudits() {
  if (const char* dir = std::getenv("LARK_WEB_AUDITS"); dir && *dir) return dir;
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".cache" / "larkpage-web-audits";
}

TEST(PictureAudits, ResponsiveCopiesPassWhereThePlainPictureFails) {
  const fs::path lighthouse = WebAudits() / "node_modules" / ".bin" / "lighthouse";
  ASSERT_TRUE(fs::exists(lighthouse))
      << "Lighthouse is not installed: source scripts/packages.sh; lark_install_web_audits";
  TempDir dir;
  ASSERT_TRUE(EnsureDefaultTemplateFile(dir.path()));
  const std::vector<int> widths = ParsePictureWidths("480,960,1600").widths;
  BlogBuilder b(dir / "photo.zdb", dir.path());
  b.options([](BlogOptionsRec& o) {
    o.BlogUrl = "http://127.0.0.1/";
    o.ResponsivePictures = 1;
  });
  b.picture("photo.jpg", MakePhotograph(4000, 3000));
  b.entry(Entry("With copies", kArticlePage)
              .at(2024, 3, 1)
              .page("responsive")
              .text("<p><img src=\"photo.jpg\" alt=\"A photograph\"" +
                    ResponsiveImageAttributes("photo.jpg", 4000, 3000, widths) + "></p>"));
  b.entry(Entry("Without", kArticlePage)
              .at(2024, 3, 2)
              .page("plain")
              .text("<p><img src=\"photo.jpg\" alt=\"A photograph\" width=\"4000\" "
                    "height=\"3000\"></p>"));
  b.build();
  Generation gen(dir.path(), dir / "photo.zdb");
  ASSERT_TRUE(gen.run());
  const fs::path site = OutputFolder(dir.path(), dir / "photo.zdb");
  ASSERT_TRUE(fs::exists(site / "photo-960w.webp"));

  const ShellRun audit = Shell("/usr/bin/python3 " LARK_TEST_SOURCE_DIR
                               "/tests/lighthouse/audit_pages.py '" + site.string() + "' '" +
                               lighthouse.string() + "' responsive.html plain.html");
  ASSERT_EQ(audit.status, 0) << audit.output;
  std::map<std::string, std::string> scores;  // "page audit" -> score
  std::map<std::string, std::vector<std::string>> fetched;
  std::istringstream lines(audit.output);
  for (std::string page, what, rest; lines >> page >> what && std::getline(lines, rest);) {
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (what == "fetched")
      fetched[page].push_back(rest);
    else
      scores[page + " " + what] = rest;
  }
  EXPECT_EQ(scores["responsive.html uses-responsive-images"], "1") << audit.output;
  EXPECT_EQ(scores["responsive.html modern-image-formats"], "1") << audit.output;
  bool copyFetched = false;
  for (const std::string& f : fetched["responsive.html"]) {
    EXPECT_NE(f.rfind("photo.jpg", 0), 0u) << "the original was fetched: " << audit.output;
    copyFetched |= f.find("w.webp image/webp") != std::string::npos;
  }
  EXPECT_TRUE(copyFetched) << audit.output;
  EXPECT_EQ(scores["plain.html uses-responsive-images"], "0") << audit.output;
  EXPECT_EQ(scores["plain.html modern-image-formats"], "0") << audit.output;
}

}  // namespace
}  // namespace lark::test
