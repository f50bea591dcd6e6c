// The publish page's commands as the window runs them on the worker: marking the page
// table and publishing by file copy, and option rows that open nothing.
#include <gtest/gtest.h>

#include "preview/preview_server.h"
#include "preview/reload_script.h"
#include "tests/preview/raw_http.h"

#include <SQLiteCpp/Statement.h>

#include <QLabel>
#include <QProgressBar>
#include <QTextEdit>
#include <map>

#include "store/blog_db.h"
#include "tests/desktop/desktop_fixture.h"
#include "widgets/job_progress.h"
#include "tests/support/blog_builder.h"
#include "tests/support/tree_snapshot.h"
#include "tests/support/raw_db.h"
#include "tests/publish/ftp_test_server.h"

namespace lark::desk {
namespace {

using lark::test::BlogBuilder;
using test::DesktopFixture;
using test::WaitFor;

// Gives each page's recorded checksum by page name; 0 stands for a page not recorded as published.
// The map sorts by name, so comparisons don't depend on the row order of the query. It reads
// through the blog's own database, so the tests call it only once busy() is false and no job is
// using the connection.
std::map<std::string, int> ExistingChecksums(BlogDb& blog) {
  std::map<std::string, int> out;
  SQLite::Statement q(RawDb(blog), "SELECT PageKey, PageCRCExisting FROM tblPages");
  while (q.executeStep()) out[q.getColumn(0).getString()] = q.getColumn(1).getInt();
  return out;
}

TEST(MainWindowJobs, MarkAllAsPublishedAsksThenMarksOnTheWorker) {
  DesktopFixture f;
  BlogBuilder b(f.dir / "m.zdb");
  b.page("a.html", 5, 7).page("gone.html", 3, 0);
  b.build();
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "m.zdb"));

  // The answer has to be set before the command, which asks its question before it changes
  // anything. After a no, both rows must keep their old values, 5 and 3.
  f.prompt.no();
  w.markAllAsPublished();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(f.prompt.questions.back(), "Mark all Blog Pages as Published?");
  EXPECT_EQ(ExistingChecksums(w.blog()), (std::map<std::string, int>{{"a.html", 5}, {"gone.html", 3}}));

  f.prompt.yes();
  w.markAllAsPublished();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(ExistingChecksums(w.blog()), (std::map<std::string, int>{{"a.html", 7}}));

  f.prompt.yes();
  w.markAllAsNew();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(f.prompt.questions.back(), "Mark all Blog Pages as NOT Published?");
  EXPECT_EQ(ExistingChecksums(w.blog()), (std::map<std::string, int>{{"a.html", 0}}));
  EXPECT_TRUE(f.prompt.errors.empty());
}

TEST(MainWindowJobs, PublishToWebCopiesTheSiteToTheDestinationFolder) {
  DesktopFixture f;
  const auto destination = f.dir / "www";
  std::filesystem::create_directories(destination);
  BlogBuilder b(f.dir / "site.zdb");
  // Option 512 holds the folder that receives the copies; the test creates it beforehand.
  b.option(511, "1").option(512, destination.string());
  b.page("index.html", 0, 1234).page("about.html", 0, 99);
  b.build();
  // Publishing reads the site from HTML, in a folder named after the blog file without its
  // extension, so site.zdb gives HTML/site. The test writes the pages there by hand, which spares
  // it a generation run.
  const auto output = f.programFolder() / "HTML" / "site";
  std::filesystem::create_directories(output);
  lark::test::WriteFileBytes(output / "index.html", "<p>home</p>");
  lark::test::WriteFileBytes(output / "about.html", "<p>about</p>");
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "site.zdb"));

  // Two pages are waiting, fewer than the limit of 10, so a single run sends both.
  w.publishToWeb(10);
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(lark::test::ReadFileBytes(destination / "index.html"), "<p>home</p>");
  EXPECT_EQ(lark::test::ReadFileBytes(destination / "about.html"), "<p>about</p>");
  // The recorded values are the current checksums from the page rows, 99 and 1234. A later run can
  // compare the two columns to see that nothing is waiting.
  EXPECT_EQ(ExistingChecksums(w.blog()),
            (std::map<std::string, int>{{"about.html", 99}, {"index.html", 1234}}));
  EXPECT_FALSE(w.memPublish()->toPlainText().isEmpty());
  // The counts go to the status area; the log keeps its own last line.
  ASSERT_NE(w.jobProgress(), nullptr);
  // The status text gets a wait of its own, because the end of the job doesn't promise that the
  // status area has already shown its summary.
  EXPECT_TRUE(WaitFor([&] {
    return w.jobProgress()->text()->text() == "Published 2 files, deleted 0, 0 errors";
  })) << w.jobProgress()->text()->text().toStdString();
  EXPECT_FALSE(w.jobProgress()->bar()->isVisible());
  EXPECT_TRUE(w.memPublish()->toPlainText().endsWith("File Copy complete."));
}

TEST(MainWindowJobs, PublishPreviewWritesTheListIntoTheLogAndSendsNothing) {
  DesktopFixture f;
  const auto destination = f.dir / "www";
  std::filesystem::create_directories(destination);
  BlogBuilder b(f.dir / "site.zdb");
  b.option(511, "1").option(512, destination.string());
  b.page("index.html", 0, 1234);
  b.build();
  const auto output = f.programFolder() / "HTML" / "site";
  std::filesystem::create_directories(output);
  lark::test::WriteFileBytes(output / "index.html", "<p>home</p>");
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "site.zdb"));

  w.publishPreview();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  const QString shown = w.memPublish()->toPlainText();
  EXPECT_TRUE(shown.contains("Publish Preview (File Copy) - nothing is sent, deleted or recorded."))
      << shown.toStdString();
  // "<p>home</p>" is 11 characters long, which gives the size here and in the total. The page
  // counts as new because its recorded checksum is 0, and for the same reason the last line speaks
  // of 0 published files.
  EXPECT_TRUE(shown.contains("...Would upload index.html (new, 11 bytes)")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("Would upload 1 file (11 bytes) and delete 0 files of 0 published."))
      << shown.toStdString();
  // A preview must leave both sides alone: no copy in the destination, and a recorded checksum
  // still at 0, so that a real publish would still send the page.
  EXPECT_FALSE(std::filesystem::exists(destination / "index.html"));
  EXPECT_EQ(ExistingChecksums(w.blog()), (std::map<std::string, int>{{"index.html", 0}}));
}

TEST(MainWindowJobs, CheckServerReportsAndAsksBeforeMarkingMissingFilesAsNew) {
  DesktopFixture f;
  const auto root = f.dir / "server";
  std::filesystem::create_directories(root);
  // The server has to be running before the blog is built, because its port is known only then and
  // goes into option 502.
  lark::test::FtpTestServer server(
      std::filesystem::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py", root);
  lark::test::WriteFileBytes(root / "here.html", "<p>here</p>");
  BlogBuilder b(f.dir / "chk.zdb");
  b.option(501, "127.0.0.1").option(502, std::to_string(server.port())).option(506, "1");
  // Both pages are recorded as published and current, but only here.html was put on the server.
  // The page table alone can't reveal that lost.html is missing, so the check has to ask the
  // server.
  b.page("here.html", 5, 5).page("lost.html", 7, 7);
  b.build();
  const auto output = f.programFolder() / "HTML" / "chk";
  std::filesystem::create_directories(output);
  lark::test::WriteFileBytes(output / "here.html", "<p>here</p>");
  lark::test::WriteFileBytes(output / "lost.html", "<p>lost</p>");
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "chk.zdb"));
  // No generation is needed: the check reads the server and the page table.
  ASSERT_TRUE(f.enabled("btnCheckServer"));

  // Refusing the question still leaves the report in the log; only the page table stays as it was.
  f.prompt.no();
  f.button("btnCheckServer")->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  ASSERT_EQ(f.prompt.questions.size(), 1u);
  EXPECT_NE(f.prompt.questions[0].find("Mark them as new"), std::string::npos);
  EXPECT_TRUE(w.memPublish()->toPlainText().contains("...Missing on the server: lost.html"));
  EXPECT_EQ(ExistingChecksums(w.blog()), (std::map<std::string, int>{{"here.html", 5}, {"lost.html", 7}}));

  f.prompt.yes();
  f.button("btnCheckServer")->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  // Only the missing page is reset, from 7 to 0, which makes it new for the next publish. The page
  // found on the server keeps its 5.
  EXPECT_EQ(ExistingChecksums(w.blog()), (std::map<std::string, int>{{"here.html", 5}, {"lost.html", 0}}));
  EXPECT_TRUE(w.memPublish()->toPlainText().contains("...Marked as new: lost.html"));
}

TEST(MainWindowJobs, GeneratePagesEnablesPreviewAndPublishingAndPreviewOpensTheHomePage) {
  DesktopFixture f;
  BlogBuilder b(f.dir / "gen.zdb");
  b.entry(lark::test::Entry("Hello there").at(2008, 4, 1).text("First words."));
  b.build();
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "gen.zdb"));
  // Planted so that the test can tell whether a run clears the old log before writing its own
  // lines.
  w.memPublish()->setPlainText("from before");

  f.button("btnGeneratePages")->click();
  // Checked before any waiting: the click itself must mark the window busy and disable the button,
  // or a second click could ask for another run while the first is under way.
  EXPECT_TRUE(w.busy());
  EXPECT_FALSE(f.enabled("btnGeneratePages"));
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  // The streamed text is evaluated only when the expectation fails, so front() isn't called on an
  // empty list.
  EXPECT_TRUE(f.prompt.errors.empty()) << f.prompt.errors.front();
  for (const char* n : {"btnPreviewPages", "btnPublishToWeb", "btnPublishNext10",
                        "btnPublishPreview", "btnMarkAllAsNew", "btnMarkAllAsPublished"})
    EXPECT_TRUE(f.enabled(n)) << n;
  EXPECT_FALSE(w.memPublish()->toPlainText().contains("from before"));
  EXPECT_TRUE(w.memPublish()->toPlainText().contains("index.html"));
  EXPECT_TRUE(WaitFor([&] { return w.jobProgress()->text()->text().startsWith("Generated "); }))
      << w.jobProgress()->text()->text().toStdString();
  EXPECT_TRUE(w.jobProgress()->text()->text().endsWith(" s"));

  const auto home = f.programFolder() / "HTML" / "gen" / "index.html";
  ASSERT_TRUE(std::filesystem::exists(home));
  f.button("btnPreviewPages")->click();
  ASSERT_EQ(f.opened.size(), 1u);
  // Through the preview server on this machine, which the run's end tells to reload.
  ASSERT_NE(w.previewServer(), nullptr);
  // The port is taken from the running server, and the address that was opened must carry the same
  // one.
  const int port = w.previewServer()->port();
  EXPECT_EQ(f.opened[0].toString().toStdString(), "http://127.0.0.1:" + std::to_string(port) + "/index.html");
  EXPECT_NE(lark::test::Get(port, "/index.html").find("Hello there"), std::string::npos);
  EXPECT_TRUE(f.prompt.errors.empty());
  {
    // A raw connection plays the part of an open browser tab listening for reload events. It lives
    // in its own block so that leaving the block closes it.
    lark::test::RawConnection browser(port);
    browser.send(std::string("GET ") + lark::kReloadEventsPath + " HTTP/1.1\r\nHost: x\r\n\r\n");
    // The listener has to be registered before the next generation starts, or the reload event
    // could go out with nobody there to receive it.
    ASSERT_TRUE(WaitFor([&] { return browser.readFor(10).find(": connected") != std::string::npos; }));
    f.button("btnGeneratePages")->click();
    ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
    EXPECT_TRUE(WaitFor([&] { return browser.readFor(10).find("event: reload\ndata: .\n") != std::string::npos; }));
    // With the page open, Preview Pages sends that tab home instead of opening another.
    f.button("btnPreviewPages")->click();
    EXPECT_EQ(f.opened.size(), 1u);
    EXPECT_TRUE(WaitFor([&] { return browser.readFor(10).find("data: /index.html\n") != std::string::npos; }));
  }
  // While a listener remains, Preview Pages would send it home and open nothing. The failed
  // browser start below can be reached only after the server has noticed that the tab is gone.
  ASSERT_TRUE(WaitFor([&] { return w.previewServer()->listeners() == 0; }));

  f.browserStarts = false;
  f.button("btnPreviewPages")->click();
  // The fixture records the attempt even though the browser doesn't start, so the count rises from
  // 1 to 2.
  EXPECT_EQ(f.opened.size(), 2u);
  EXPECT_EQ(f.prompt.errors, (std::vector<std::string>{
                                 "Preview failed: the browser could not be started.\n\n" +
                                 home.string()}));

  std::filesystem::remove(home);
  f.button("btnPreviewPages")->click();
  // The missing home page is noticed before any browser is asked for, so the count stays at 2. It
  // is reported as information, not as an error.
  EXPECT_EQ(f.opened.size(), 2u);
  ASSERT_EQ(f.prompt.informations.size(), 1u);
  EXPECT_EQ(f.prompt.informations[0],
            "Error: Index File is missing. Preview failed.\n\n" + home.string());

  // Closing and opening again starts without a generation run.
  w.closeBlog();
  ASSERT_TRUE(w.openBlogFile(f.dir / "gen.zdb"));
  EXPECT_FALSE(f.enabled("btnPreviewPages"));
}

// "...zdb" would make the program folder itself the site's folder: every command that
// makes or reads that folder refuses the blog with one error and touches nothing.
TEST(MainWindowJobs, ABlogFileNameThatCannotNameItsSiteFolderIsRefusedByEveryCommand) {
  // The lambdas capture nothing and so convert to plain function pointers. Each receives the
  // fixture as an argument because a new one is made for every command.
  struct Command {
    const char* name;
    void (*run)(DesktopFixture&);
  };
  for (const Command& command :
       {Command{"Generate Pages", [](DesktopFixture& f) { f.button("btnGeneratePages")->click(); }},
        Command{"Publish to Web", [](DesktopFixture& f) { f.window->publishToWeb(999999); }},
        Command{"View Picture", [](DesktopFixture& f) { f.window->viewPicture(); }}}) {
    SCOPED_TRACE(command.name);
    DesktopFixture f;
    std::filesystem::create_directories(f.programFolder());
    // Another blog's file lies next to this one, and the page table below has a row of the same
    // name. If the program folder were taken for the site's folder, that row would point at this
    // very file.
    lark::test::WriteFileBytes(f.programFolder() / "other.zdb", "another blog");
    // Without its ".zdb" ending, "...zdb" leaves "..", and HTML/.. is the program folder again.
    BlogBuilder b(f.programFolder() / "...zdb", f.programFolder());
    b.option(511, "1").option(512, (f.dir / "www").string());
    b.entry(lark::test::Entry("Hello").at(2008, 4, 1));
    b.picture("me.jpg", "PICTURE").page("other.zdb", 5, 0, 5);
    b.build();
    TtheMainForm& w = f.make();
    ASSERT_TRUE(w.openBlogFile(f.programFolder() / "...zdb"));
    // Taken after the blog is opened and just before the command, so that changes made by building
    // or opening the blog don't count against the command.
    const lark::test::TreeSnapshot before = lark::test::SnapshotTree(f.dir.path());

    command.run(f);
    // The wait covers both ways to refuse, at once or from within a job, before the errors are
    // counted and the folders compared.
    ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
    ASSERT_EQ(f.prompt.errors.size(), 1u);
    EXPECT_NE(f.prompt.errors[0].find("\"...zdb\" cannot name its output folder"), std::string::npos)
        << f.prompt.errors[0];
    EXPECT_TRUE(f.opened.empty());
    // Each changed path becomes a failure of its own, so one run names everything the command
    // touched.
    for (const std::string& path : lark::test::ChangedPaths(before, lark::test::SnapshotTree(f.dir.path())))
      ADD_FAILURE() << "touched " << path;
  }
}

TEST(MainWindowJobs, OptionRowsOutsideTheDialogRangesOpenNothing) {
  DesktopFixture f;
  BlogBuilder(f.dir / "o.zdb").build();
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "o.zdb"));
  // The keys are set directly as the current row, so the blog needs no such options. Activating
  // them must stay silent as well: no dialog, no information box and no error.
  for (int key : {100, 200, 999}) {
    w.tables().selection(BlogTable::Options).setCurrentKey(key);
    w.optionRowActivated();  // a dialog would wait here for an answer that never comes
  }
  EXPECT_TRUE(f.prompt.informations.empty());
  EXPECT_TRUE(f.prompt.errors.empty());
}

}  // namespace
}  // namespace lark::desk
