// The status area while a long job runs: its Stop button reaches the job, and the lists
// keep their rows although the job holds the blog's connection.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QThread>
#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <map>

#include "publish/ftp_blog.h"
#include "store/crc32.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/publish/ftp_test_server.h"
#include "tests/support/blog_builder.h"
#include "tests/support/raw_db.h"
#include "tests/support/temp_dir.h"
#include "widgets/blog_tables.h"
#include "widgets/job_progress.h"
#include "widgets/job_runner.h"

namespace lark::desk {
namespace {

using lark::test::BlogBuilder;
using lark::test::Entry;
using test::DesktopFixture;
using test::WaitFor;

// A job that holds the connection until it is told to stop, as a long publish does.
struct HeldJob {
  std::atomic<bool> running{false}, sawStop{false}, sawAbort{false};
  void operator()(lark::JobContext& job) {
    running = true;
    while (!job.cancelled()) QThread::msleep(1);
    sawStop = true;
    sawAbort = job.abort && job.abort->load();
  }
};

TEST(JobStop, StopButtonAsksTheRunningJobToStopAfterWhatIsUnderWay) {
  DesktopFixture f;
  BlogBuilder b(f.dir / "s.zdb");
  b.entry(Entry("First"));
  b.build();
  TtheMainForm& w = f.make();
  w.show();
  ASSERT_TRUE(w.openBlogFile(f.dir / "s.zdb"));
  QPushButton* stop = w.jobProgress()->stopButton();
  EXPECT_FALSE(stop->isVisible());

  // A job that cannot stop without loss is not offered Stop.
  HeldJob unstoppable;
  ASSERT_TRUE(w.runJob("Unstoppable", [&](lark::JobContext& job) { unstoppable(job); }));
  ASSERT_TRUE(WaitFor([&] { return unstoppable.running.load(); }));
  EXPECT_FALSE(stop->isVisible());
  w.jobs().stop();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));

  HeldJob held;
  ASSERT_TRUE(w.runJob(
      "Held", [&](lark::JobContext& job) { held(job); }, {}, TtheMainForm::Stop::Offered));
  ASSERT_TRUE(WaitFor([&] { return held.running.load(); }));
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(stop->isEnabled());

  stop->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_TRUE(held.sawStop);
  // A stop lets the file under way finish; only closing the window cuts it short.
  EXPECT_FALSE(held.sawAbort);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_TRUE(f.prompt.errors.empty());
}

// Stop pressed during a publish to a real server on this machine: the run ends after
// the files under way, every file it recorded is whole on the server, and the status
// area says how many were left.
TEST(JobStop, StopDuringAPublishKeepsWhatArrivedAndSaysWhatIsLeft) {
  DesktopFixture f;
  const auto root = f.dir / "server";
  std::filesystem::create_directories(root);
  // Slow enough replies that the run is still sending when Stop comes.
  lark::test::FtpTestServer server(
      std::filesystem::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py", root,
      {.replyDelayMs = 40});
  BlogBuilder b(f.dir / "pub.zdb");
  b.option(501, "127.0.0.1").option(502, std::to_string(server.port())).option(506, "1");
  const auto output = f.programFolder() / "HTML" / "pub";
  std::filesystem::create_directories(output);
  std::map<std::string, std::string> made;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "p" + std::to_string(100 + i) + ".html";
    made[name] = "<p>page " + std::to_string(i) + "</p>";
    const int32_t crc = CalculateCRC32String(made[name]);
    b.page(name, 0, crc, crc);
    lark::test::WriteFileBytes(output / name, made[name]);
  }
  b.build();
  TtheMainForm& w = f.make();
  w.show();
  ASSERT_TRUE(w.openBlogFile(f.dir / "pub.zdb"));

  w.publishToWeb(kPublishToWebLimit);
  QPushButton* stop = w.jobProgress()->stopButton();
  ASSERT_TRUE(WaitFor([&] { return w.jobProgress()->text()->text().contains(" of 40: "); }));
  ASSERT_TRUE(stop->isVisible());
  stop->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));

  const QString summary = w.jobProgress()->text()->text();
  EXPECT_TRUE(summary.contains("; stopped with ")) << summary.toStdString();
  EXPECT_TRUE(w.memPublish()->toPlainText().contains("left for the next run."));
  int recorded = 0;
  SQLite::Statement q(RawDb(w.blog()), "SELECT PageKey, PageCRCExisting FROM tblPages");
  while (q.executeStep()) {
    if (q.getColumn(1).getInt() == 0) continue;
    ++recorded;
    const std::string name = q.getColumn(0).getString();
    EXPECT_EQ(lark::test::ReadFileBytes(root / name), made[name]) << name;
  }
  EXPECT_GE(recorded, 1);
  EXPECT_LT(recorded, 40);
  EXPECT_TRUE(f.prompt.errors.empty());
}

TEST(JobStop, EntryListKeepsItsRowsWhileAJobRuns) {
  DesktopFixture f;
  BlogBuilder b(f.dir / "e.zdb");
  for (int i = 0; i < 40; ++i) b.entry(Entry("Entry " + std::to_string(i)).at(2008, 1, 1 + i % 28));
  b.build();
  TtheMainForm& w = f.make();
  w.show();
  ASSERT_TRUE(w.openBlogFile(f.dir / "e.zdb"));
  // A job ends with the lists read again; the person is on the publish page, so the
  // entry list has read nothing since when the next job starts.
  w.showPage(TtheMainForm::kPagePublish);
  ASSERT_TRUE(w.runJob("First", [](lark::JobContext&) {}));
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));

  HeldJob held;
  ASSERT_TRUE(w.runJob("Held", [&](lark::JobContext& job) { held(job); }));
  ASSERT_TRUE(WaitFor([&] { return held.running.load(); }));
  w.showPage(TtheMainForm::kPageEntries);
  auto* list = w.findChild<QTableView*>("lbEntries");
  ASSERT_NE(list, nullptr);
  QAbstractItemModel* model = list->model();
  ASSERT_EQ(model->rowCount(), 40);
  int titleColumn = -1;
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal).toString() == "Title") titleColumn = c;
  ASSERT_GE(titleColumn, 0);
  for (int row : {0, 20, 39}) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(model->data(model->index(row, titleColumn)).toString().startsWith("Entry "));
  }
  w.jobs().stop();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
}

}  // namespace
}  // namespace lark::desk

namespace lark::desk {
namespace {

TEST(JobProgressBytes, ShowsTheFileAtHandAndTheBytesSentOfTheTotal) {
  JobProgress progress;
  progress.reset(true);
  progress.step(3, 40, "index.html");
  progress.bytes(1536, 3 * 1024 * 1024);
  ASSERT_TRUE(WaitFor([&] { return progress.text()->text().contains("MB"); }));
  EXPECT_EQ(progress.text()->text(), "3 of 40: index.html (1.5 KB of 3.0 MB)");
  progress.step(4, 40, "about.html");
  ASSERT_TRUE(WaitFor([&] { return progress.text()->text().contains("about"); }));
  // The bytes stay until the next report of them.
  EXPECT_EQ(progress.text()->text(), "4 of 40: about.html (1.5 KB of 3.0 MB)");
  progress.finish("Published 4 files, deleted 0, 0 errors");
  ASSERT_TRUE(WaitFor([&] { return progress.text()->text().startsWith("Published"); }));
  progress.reset(false);
  EXPECT_TRUE(progress.text()->text().isEmpty());
}

}  // namespace
}  // namespace lark::desk
