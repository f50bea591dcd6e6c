#include <gtest/gtest.h>

#include "store/output_folder.h"
#include "store/crc32.h"
#include "tests/publish/ftp_test_server.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// A blog in the program folder `home` with the given pages generated into its output
// folder and never published.
std::string BlogWithPages(const test::TempDir& home, const std::vector<std::string>& pages,
                          const std::function<void(BlogOptionsRec&)>& options) {
  fs::path blog = home / "cliblog.zdb";
  test::BlogBuilder b(blog, home.path());
  for (const std::string& name : pages) {
    std::string text = "<p>" + name + "</p>";
    int32_t crc = CalculateCRC32String(text);
    b.page(name, 0, crc, crc);
    test::WriteFileBytes(OutputFolder(home.path(), blog) / name, text);
  }
  b.options(options);
  b.build();
  return blog.string();
}

TEST(CliPublish, CopiesToTheDestinationWithinTheLimit) {
  test::TempDir home;
  fs::path dest = home / "www";
  std::string blog = BlogWithPages(home, {"a.html", "b.html", "c.html"}, [&](BlogOptionsRec& o) {
    o.PublishingLocation = 1;
    o.FileCopyDestination = dest.string();
  });

  test::CliResult first = test::RunCliIn(home.path(), {"publish", blog, "--limit", "2"});
  EXPECT_EQ(first.rc, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("...Copying b.html\n1 record(s) skipped.\nFile Copy complete.\n"
                            "Published 2 files, deleted 0, 0 errors\n"),
            std::string::npos)
      << first.out;
  EXPECT_FALSE(fs::exists(dest / "c.html"));

  test::CliResult rest = test::RunCliIn(home.path(), {"publish", blog});
  EXPECT_EQ(rest.rc, 0);
  EXPECT_NE(rest.out.find("...Copying c.html\nFile Copy complete.\n"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(dest / "c.html"), "<p>c.html</p>");
}

TEST(CliPublish, ReportedErrorsMakeTheExitCodeOne) {
  test::TempDir home;
  test::WriteFileBytes(home / "blocker", "a file where the folder should go");
  std::string blog = BlogWithPages(home, {"a.html"}, [&](BlogOptionsRec& o) {
    o.PublishingLocation = 1;
    o.FileCopyDestination = (home / "blocker" / "www").string();
  });
  test::CliResult r = test::RunCliIn(home.path(), {"publish", blog});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("*** Unable to create destination directory."), std::string::npos);
}

TEST(CliPublish, WrongLimitIsAUsageError) {
  test::TempDir home;
  std::string blog = BlogWithPages(home, {}, [](BlogOptionsRec&) {});
  for (std::string limit : {"0", "-3", "ten", ""}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(test::RunCliIn(home.path(), {"publish", blog, "--limit", limit}).rc, 2);
  }
  EXPECT_EQ(test::RunCliIn(home.path(), {"publish"}).rc, 2);
}

TEST(CliPublish, LandingQuestionIsPrintedAndAnsweredOk) {
  test::TempDir home;
  fs::create_directories(home / "server" / "site");
  fs::create_directories(home / "server" / "other");
  test::FtpTestServer server(
      fs::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py", home / "server");
  std::string blog = BlogWithPages(home, {"index.html"}, [&](BlogOptionsRec& o) {
    o.PublishingLocation = 0;
    o.FtpSite = "127.0.0.1";
    o.FtpPort = std::to_string(server.port());
    o.FtpTargetDirectory = "site/../other";
  });

  test::CliResult r = test::RunCliIn(home.path(), {"publish", blog});

  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Current directory is now /other\n\nand not site/../other\n\nso target "
                       "directory may be wrong...\n\nProceed with upload?\n-> OK\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Upload complete.\nPublished 1 file, deleted 0, 0 errors\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(test::ReadFileBytes(home / "server" / "other" / "index.html"), "<p>index.html</p>");
}

}  // namespace
}  // namespace lark
