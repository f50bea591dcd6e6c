/*
 * Runs the publish command on small blogs and checks the printed report, the exit status and the
 * files that reach the destination. BlogWithPages makes a blog whose pages are all still
 * unpublished, and its callback chooses file copy or FTP; ShrunkSite makes one with more deletions
 * than a run may do without asking. Status 0 means the run did its work, 1 that it reported an
 * error or left something undone, and 2 that the command line was wrong. Where a test runs the
 * command several times on one blog, each run starts from what the one before it recorded.
 */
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
    // The checksum in the row is taken from the same text that is written below, so row and file
    // agree. The 0 stands where ShrunkSite passes 31 for a published page, and it makes this one
    // count as never sent.
    b.page(name, 0, crc, crc);
    // The file must lie in the folder OutputFolder gives for this pair of program folder and blog,
    // since the command is run with the same home.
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

  // Of three pages two are copied and c.html is the one record skipped. Reaching the limit is not
  // an error, so the status is 0.
  test::CliResult first = test::RunCliIn(home.path(), {"publish", blog, "--limit", "2"});
  EXPECT_EQ(first.rc, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("...Copying b.html\n1 record(s) skipped.\nFile Copy complete.\n"
                            "Published 2 files, deleted 0, 0 errors\n"),
            std::string::npos)
      << first.out;
  EXPECT_FALSE(fs::exists(dest / "c.html"));

  // Without a limit only c.html is left to copy. The expected text has no line between the copy
  // and the end, so nothing may be reported as skipped.
  test::CliResult rest = test::RunCliIn(home.path(), {"publish", blog});
  EXPECT_EQ(rest.rc, 0);
  EXPECT_NE(rest.out.find("...Copying c.html\nFile Copy complete.\n"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(dest / "c.html"), "<p>c.html</p>");
}

TEST(CliPublish, ReportedErrorsMakeTheExitCodeOne) {
  test::TempDir home;
  // A regular file in the place of the parent folder makes it impossible to create the
  // destination.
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
  // Zero, a negative number, a word and an empty argument are all wrong usage; none of them is
  // taken to mean "no limit".
  for (std::string limit : {"0", "-3", "ten", ""}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(test::RunCliIn(home.path(), {"publish", blog, "--limit", limit}).rc, 2);
  }
  EXPECT_EQ(test::RunCliIn(home.path(), {"publish"}).rc, 2);
}

TEST(CliPublish, LandingQuestionIsPrintedAndAnsweredOk) {
  test::TempDir home;
  // Both folders must exist, since the path goes into site and back out to other.
  fs::create_directories(home / "server" / "site");
  fs::create_directories(home / "server" / "other");
  // Started before the blog is built, because its port goes into the blog's options. Being
  // declared after home, it is also destroyed first, while the folder it serves still exists.
  test::FtpTestServer server(
      fs::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py", home / "server");
  std::string blog = BlogWithPages(home, {"index.html"}, [&](BlogOptionsRec& o) {
    o.PublishingLocation = 0;
    o.FtpSite = "127.0.0.1";
    o.FtpPort = std::to_string(server.port());
    // The server reports the folder it landed in as /other, which differs from this text though it
    // is the same place. That difference brings up the question.
    o.FtpTargetDirectory = "site/../other";
  });

  test::CliResult r = test::RunCliIn(home.path(), {"publish", blog});

  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  // Nobody is there to answer, so the command prints the question together with the answer it
  // gives itself.
  EXPECT_NE(r.out.find("Current directory is now /other\n\nand not site/../other\n\nso target "
                       "directory may be wrong...\n\nProceed with upload?\n-> OK\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Upload complete.\nPublished 1 file, deleted 0, 0 errors\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(test::ReadFileBytes(home / "server" / "other" / "index.html"), "<p>index.html</p>");
}


// A site of four published files by file copy, three of them no longer generated, and
// one new page: deleting three of four published asks first.
struct ShrunkSite {
  // home comes first because dest is initialised from it; blog is filled in by the constructor.
  test::TempDir home;
  fs::path dest = home / "www";
  std::string blog;
  ShrunkSite() {
    blog = (home / "cliblog.zdb").string();
    test::BlogBuilder b(blog, home.path());
    const std::string text = "<p>new.html</p>";
    const int32_t crc = CalculateCRC32String(text);
    b.page("new.html", 0, crc, crc);
    test::WriteFileBytes(OutputFolder(home.path(), blog) / "new.html", text);
    fs::create_directories(dest);
    for (const char* name : {"a.html", "b.html", "c.html", "d.html"}) {
      // The published files are put straight into the destination, so a deletion has a real file
      // to remove.
      test::WriteFileBytes(dest / name, name);
      bool gone = std::string(name) != "d.html";
      // d.html has 31 in all three places and counts as up to date. The others have 31 only in the
      // first and 0 in the rest: they were published but are no longer generated, so they are due
      // for deletion.
      b.page(name, 31, gone ? 0 : 31, gone ? 0 : 31);
    }
    b.options([&](BlogOptionsRec& o) {
      o.PublishingLocation = 1;
      o.FileCopyDestination = dest.string();
    });
    b.build();
  }
};

TEST(CliPublish, DryRunListsWhatWouldGoAndChangesNothing) {
  ShrunkSite site;

  test::CliResult r = test::RunCliIn(site.home.path(), {"publish", site.blog, "--dry-run"});

  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  // "<p>new.html</p>" is 3 + 8 + 4 = 15 bytes. The question about deleting is only announced here,
  // not asked.
  EXPECT_NE(r.out.find("Publish Preview (File Copy) - nothing is sent, deleted or recorded.\n"
                       "...Would upload new.html (new, 15 bytes)\n"
                       "...Would delete a.html\n...Would delete b.html\n...Would delete c.html\n"
                       "Would upload 1 file (15 bytes) and delete 3 files of 4 published.\n"
                       "The run would ask before it deletes them.\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(site.dest / "new.html"));
  EXPECT_TRUE(fs::exists(site.dest / "a.html"));

  test::CliResult limited =
      test::RunCliIn(site.home.path(), {"publish", site.blog, "--dry-run", "--limit", "2"});
  // There are four records, one upload and three deletions. The limit of 2 is used up by a.html
  // and b.html, which leaves c.html and new.html as the two skipped and no upload at all.
  EXPECT_NE(limited.out.find("...Would delete b.html\n2 record(s) skipped.\n"
                             "Would upload 0 files (0 bytes) and delete 2 files of 4 published.\n"),
            std::string::npos)
      << limited.out;
  // Nothing was recorded: the real run still has everything to do.
  test::CliResult run = test::RunCliIn(site.home.path(), {"publish", site.blog, "--allow-deletes", "3"});
  EXPECT_NE(run.out.find("...Copying new.html\n"), std::string::npos) << run.out;
}

TEST(CliPublish, DeletionsBeyondTheCapNeedAllowDeletesWithTheCount) {
  struct Case {
    std::vector<std::string> flags;
    bool deletes;
  };
  // Three files are due for deletion. 2 is too few, 3 is just enough and 500 is more than enough,
  // so the flag gives an upper bound and not a number that has to match.
  const Case cases[] = {{{}, false}, {{"--allow-deletes", "2"}, false}, {{"--allow-deletes", "3"}, true},
                        {{"--allow-deletes", "500"}, true}};
  for (const Case& c : cases) {
    // A new site for each case, because a run that deletes would leave nothing for the next one to
    // ask about.
    ShrunkSite site;
    std::vector<std::string> args = {"publish", site.blog};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    // With a flag present, the number is the fourth argument, after "publish", the blog and the
    // flag.
    SCOPED_TRACE(args.size() > 2 ? args[3] : "no flag");

    test::CliResult r = test::RunCliIn(site.home.path(), args);

    const std::string question =
        "This run would delete 3 files from the destination folder (of 4 published). Delete them?\n-> ";
    EXPECT_NE(r.out.find(question + (c.deletes ? "Yes" : "No") + "\n"), std::string::npos) << r.out;
    // The new page is copied whatever the answer: refusing the deletions does not stop the
    // uploads.
    EXPECT_EQ(test::ReadFileBytes(site.dest / "new.html"), "<p>new.html</p>");
    EXPECT_EQ(fs::exists(site.dest / "a.html"), !c.deletes);
    EXPECT_EQ(fs::exists(site.dest / "c.html"), !c.deletes);
    EXPECT_TRUE(fs::exists(site.dest / "d.html"));
    if (c.deletes) {
      EXPECT_EQ(r.rc, 0) << r.out;
      EXPECT_NE(r.out.find("Published 1 file, deleted 3, 0 errors\n"), std::string::npos) << r.out;
    } else {
      // Said in red, so a script sees that the run left work undone.
      EXPECT_EQ(r.rc, 1) << r.out;
      EXPECT_NE(r.out.find("Deleting nothing this time: 3 files stay on the destination folder "
                           "and in the page table.\n"),
                std::string::npos)
          << r.out;
      // The three refused deletions are counted as skipped records, and the run still goes on to
      // its end.
      EXPECT_NE(r.out.find("3 record(s) skipped.\nFile Copy complete.\n"), std::string::npos) << r.out;
    }
  }
}

TEST(CliPublish, WrongPublishFlagsAreUsageErrors) {
  ShrunkSite site;
  // The first list names its type because the element type cannot be deduced from bare nested
  // braces.
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"--allow-deletes", "-1"}, {"--allow-deletes", "x"},
        {"--allow-deletes"}, {"--limit", "0"}, {"--dry-run", "extra"}}) {
    std::vector<std::string> args = {"publish", site.blog};
    args.insert(args.end(), flags.begin(), flags.end());
    EXPECT_EQ(test::RunCliIn(site.home.path(), args).rc, 2) << flags.front();
  }
  // The flags are judged before any work starts, so the destination is just as the site was built.
  EXPECT_TRUE(fs::exists(site.dest / "a.html"));
  EXPECT_FALSE(fs::exists(site.dest / "new.html"));
}

}  // namespace
}  // namespace lark

namespace lark {
namespace {

TEST(CliPublish, AnotherPlaceThanLastTimeNeedsNewDestination) {
  test::TempDir home;
  fs::path first = home / "www", second = home / "www2";
  std::string blog = BlogWithPages(home, {"a.html", "b.html"}, [&](BlogOptionsRec& o) {
    o.PublishingLocation = 1;
    o.FileCopyDestination = first.string();
  });
  ASSERT_EQ(test::RunCliIn(home.path(), {"publish", blog}).rc, 0);
  // Option 512 holds the file copy destination, so this moves the blog to www2 while its pages
  // stay marked as published.
  ASSERT_EQ(test::RunCliIn(home.path(), {"options", blog, "512", second.string()}).rc, 0);

  // No flag confirms the new place, so the run stops with status 1 before it copies anything.
  test::CliResult refused = test::RunCliIn(home.path(), {"publish", blog});
  EXPECT_EQ(refused.rc, 1) << refused.out;
  EXPECT_NE(refused.out.find("Nothing was published: the new place was not confirmed."),
            std::string::npos)
      << refused.out;
  EXPECT_FALSE(fs::exists(second / "a.html"));

  // The dry run tells of the new place and plans every file for it.
  test::CliResult dry = test::RunCliIn(home.path(), {"publish", blog, "--dry-run"});
  EXPECT_NE(dry.out.find("...Would upload a.html (new destination, 13 bytes)"), std::string::npos)
      << dry.out;

  // With the confirmation both pages are sent, although neither has changed since it went to www,
  // because www2 has no copy of them yet.
  test::CliResult sent = test::RunCliIn(home.path(), {"publish", blog, "--new-destination"});
  EXPECT_EQ(sent.rc, 0) << sent.out;
  EXPECT_NE(sent.out.find("Published 2 files, deleted 0, 0 errors"), std::string::npos) << sent.out;
  EXPECT_EQ(test::ReadFileBytes(second / "b.html"), "<p>b.html</p>");
}

}  // namespace
}  // namespace lark
