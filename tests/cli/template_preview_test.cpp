// wrenpost-cli template-preview: the packager's preview written from the command line,
// and the built-in package's preview pages opened in a real browser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "templates/builtin_package.h"
#include "templates/package_format.h"
#include "tests/support/cli_runner.h"
#include "tests/support/headless_browser.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::RunCliIn;
using test::TempDir;

// Trailing newlines go first, so "a\nb\n" gives "b". For a text without a newline rfind returns
// npos, and adding 1 wraps it to 0, which returns the whole text.
std::string LastLine(const std::string& out) {
  std::string text = out;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

TEST(TemplatePreviewCommand, WritesThePreviewFolderAndPrintsItsIndex) {
  TempDir dir;
  const fs::path home = dir / "home";
  // The blank in the name checks that the path is taken as one piece and that the copy in the
  // preview folder keeps its name.
  const fs::path package = dir / "Built In.tem";
  test::WriteFileBytes(package, std::string(BuiltInTemplatePackageBytes()));
  test::CliResult r = RunCliIn(home, {"template-preview", package.string()});
  ASSERT_EQ(r.rc, 0) << r.out << r.err;
  const fs::path folder = home / "HTML" / "TemplatePreview";
  // Just the last line has to be the index path, so other messages may come before it.
  EXPECT_EQ(LastLine(r.out), (folder / "index.html").string());
  EXPECT_EQ(test::ReadFileBytes(folder / "Built In.tem"),
            std::string(BuiltInTemplatePackageBytes()));
  // These are the package's attached files, which must be unpacked beside the pages that refer to
  // them.
  for (const char* f : {"default.css", "clear.gif", "xml.gif", "tag.gif", "leftside.jpg"})
    EXPECT_TRUE(fs::is_regular_file(folder / f)) << f;
  // The sample values carry the names of their variables, so finding var_mainpage_title means that
  // the title was filled in. A "[%" left in the page would be the start of a variable that was not
  // replaced.
  const std::string home2 = test::ReadFileBytes(folder / "2article.html");
  EXPECT_NE(home2.find("var_mainpage_title"), std::string::npos);
  EXPECT_NE(home2.find("var_entry_title"), std::string::npos);
  EXPECT_EQ(home2.find("[%"), std::string::npos) << "a variable was left unexpanded";
}

TEST(TemplatePreviewCommand, FailuresAndUsage) {
  TempDir dir;
  test::CliResult r = RunCliIn(dir.path(), {"template-preview", (dir / "none.tem").string()});
  EXPECT_EQ(r.rc, 1);
  // A failed run must leave no index that could pass for a finished preview.
  EXPECT_FALSE(fs::exists(dir / "HTML" / "TemplatePreview" / "index.html"));
  r = RunCliIn(dir.path(), {"template-preview"});
  EXPECT_EQ(r.rc, 2);

  std::vector<std::string> lines = NewPackageLines();
  // Index 5 is the sixth record, the number the message gives below.
  lines[5] = "x";
  WritePackageFile(dir / "bad.tem", lines);
  r = RunCliIn(dir.path(), {"template-preview", (dir / "bad.tem").string()});
  EXPECT_EQ(r.rc, 1) << "the damaged package's message counts as an error";
  EXPECT_NE(r.out.find("is damaged at record 6"), std::string::npos) << r.out;
}

// Chromium renders the twelve pages (in frames of one page, so one browser start) and
// reports what their scripts say on the console; the built-in package has no scripts,
// so any console line is a fault of a page.
TEST(TemplatePreviewInBrowser, BuiltInPackagePagesRenderWithoutConsoleMessages) {
  if (!test::ChromiumInstalled())
    GTEST_SKIP() << "chromium is not installed";
  TempDir dir;
  const fs::path package = dir / "default.tem";
  test::WriteFileBytes(package, std::string(BuiltInTemplatePackageBytes()));
  ASSERT_EQ(RunCliIn(dir / "home", {"template-preview", package.string()}).rc, 0);
  const fs::path folder = dir / "home" / "HTML" / "TemplatePreview";

  std::string frames;
  for (int t = 1; t <= 6; ++t)
    for (const char* kind : {"article", "entries"})
      frames += "<iframe src=\"" + std::to_string(t) + kind + ".html\"></iframe>";
  test::WriteFileBytes(
      folder / "all-frames.html",
      "<html><body>" + frames +
          "<pre id=\"out\"></pre><script>window.addEventListener('load', function () {"
          "var o = document.getElementById('out');"
          "for (const f of document.querySelectorAll('iframe'))"
          "  o.textContent += '[' + f.getAttribute('src') + ']' +"
          "    f.contentDocument.body.textContent.replace(/\\s+/g, ' ') + '\\n';});"
          "</script></body></html>");
  const test::BrowserRun run = test::DumpDom(folder / "all-frames.html", dir.path());
  ASSERT_TRUE(run.started) << run.console;

  std::istringstream lines(run.console);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.find(":CONSOLE"), std::string::npos) << line;
  const std::string& shown = run.dom;
  for (int t = 1; t <= 6; ++t)
    for (const char* kind : {"article", "entries"}) {
      const std::string frame = "[" + std::to_string(t) + kind + ".html]";
      const std::size_t at = shown.find(frame);
      ASSERT_NE(at, std::string::npos) << frame << " did not load";
      // Every page shows the blog's title and an entry's title from the samples; a
      // static page shows its entry's title once, as the page's own.
      const std::string body = shown.substr(at, shown.find('\n', at) - at);
      EXPECT_NE(body.find("var_mainpage_title"), std::string::npos) << frame;
      const bool staticArticle = t == 6 && std::string(kind) == "article";
      EXPECT_NE(body.find(staticArticle ? "var_thispage_title" : "var_entry_title"), std::string::npos)
          << frame;
    }
}

}  // namespace
}  // namespace lark
