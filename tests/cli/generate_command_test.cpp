/*
 * Runs the generate command in a temporary program folder and judges it by its exit code, its
 * output and the pages left on disk. Each test first puts the default template there, builds a
 * blog file with BlogBuilder and hands its path to RunCliIn. Exit code 0 stands for a run without
 * problems, 1 for red lines or a blog file that is not there, 2 for arguments the command refuses.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "templates/builtin_package.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

TEST(CliGenerate, GeneratesIntoTheProgramFolderAndReportsProblems) {
  test::TempDir home;
  ASSERT_TRUE(EnsureDefaultTemplateFile(home.path()));
  test::BlogBuilder b(home / "site.zdb", home.path());
  b.options([](BlogOptionsRec& o) { o.BlogUrl = "http://example.com/blog/"; });
  b.entry(test::Entry("Hello").at(2008, 5, 12).text("First words."));
  const std::string blog = b.build().string();

  test::CliResult r = test::RunCliIn(home.path(), {"generate", blog});
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Added or Changed: "), std::string::npos);
  EXPECT_NE(r.out.find("Done!"), std::string::npos);
  // The run ends with its one-line summary, as the desktop's status area shows it.
  const std::size_t last = r.out.rfind('\n', r.out.size() - 2) + 1;
  // The search for a line break starts one character before the end, so it skips the break that
  // closes the output, and last is where the final line begins.
  const std::string summary = r.out.substr(last);
  EXPECT_EQ(summary.rfind("Generated ", 0), 0u) << r.out;
  EXPECT_NE(summary.find(" pages and "), std::string::npos) << summary;
  EXPECT_TRUE(summary.ends_with(" s\n")) << summary;
  EXPECT_LT(r.out.find("Done!"), last);
  // The page is named after the entry's month: 12 May 2008 gives 200805.
  EXPECT_TRUE(std::filesystem::exists(home.path() / "HTML" / "site" / "200805.html"));
  EXPECT_TRUE(std::filesystem::exists(home.path() / "HTML" / "site" / "index.html"));

  // Red lines (here the feed warnings of a blog without an address) make the exit code 1.
  test::BlogBuilder bare(home / "bare.zdb", home.path());
  test::CliResult warned = test::RunCliIn(home.path(), {"generate", bare.build().string()});
  EXPECT_EQ(warned.rc, 1);
  EXPECT_NE(warned.out.find("Done!"), std::string::npos);

  EXPECT_EQ(test::RunCliIn(home.path(), {"generate"}).rc, 2);
  EXPECT_EQ(test::RunCliIn(home.path(), {"generate", (home / "missing.zdb").string()}).rc, 1);
}

TEST(CliGenerate, ThreadsTakesAWholeNumberFromOneUp) {
  test::TempDir home;
  ASSERT_TRUE(EnsureDefaultTemplateFile(home.path()));
  test::BlogBuilder b(home / "site.zdb", home.path());
  b.options([](BlogOptionsRec& o) { o.BlogUrl = "http://example.com/blog/"; });
  b.entry(test::Entry("Hello").at(2008, 5, 12).text("First words."));
  const std::string blog = b.build().string();
  // 99999 is refused although it is a whole number above 1, so the accepted range has an upper end
  // too.
  const struct {
    const char* value;
    int rc;
  } cases[] = {{"1", 0}, {"3", 0}, {"0", 2}, {"-2", 2}, {"two", 2}, {"", 2}, {"99999", 2}};
  for (const auto& c : cases) {
    test::CliResult r = test::RunCliIn(home.path(), {"generate", "--threads", c.value, blog});
    EXPECT_EQ(r.rc, c.rc) << "--threads " << c.value << ": " << r.out << r.err;
    if (c.rc == 2) {
      EXPECT_NE(r.err.find("--threads takes a whole number from 1 up"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace lark
