// Long jobs on the worker thread: the window stays live, log and status lines arrive
// while the job runs, questions are answered on the window thread, commands that
// change the blog are locked, and a failure ends in the error box.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextLayout>
#include <QScrollBar>
#include <QTextEdit>
#include <QThread>
#include <atomic>
#include <thread>

#include "base/errors.h"
#include "widgets/desk_context.h"
#include "widgets/job_runner.h"
#include "widgets/pop_status.h"
#include "store/blog_db.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/raw_db.h"

namespace lark::desk {
namespace {

using test::DesktopFixture;
using test::WaitFor;

// A prompt that notes the thread each question is asked on.
class ThreadNotingPrompt final : public lark::Prompt {
 public:
  // Answers yes to each question through note(), so a job that asks is never held up by the test.
  bool confirmOkCancel(const std::string& t) override { return note(t); }
  bool confirmYesNo(const std::string& t) override { return note(t); }
  Answer confirmYesNoCancel(const std::string& t) override { note(t); return Answer::Yes; }
  void information(const std::string& t) override { note(t); }
  // Kept apart from the questions and without a thread entry, so threads matches asked and not
  // errors.
  void error(const std::string& t) override { errors.push_back(t); }
  bool editBasicOptions(BlogOptionsRec&) override { return false; }
  bool chooseTemplate(BlogOptionsRec&) override { return false; }

  // Takes no lock, which relies on the questions being brought to one thread; the first test
  // checks that this is the window's.
  bool note(const std::string& t) {
    asked.push_back(t);
    threads.push_back(QThread::currentThread());
    return true;
  }
  std::vector<std::string> asked, errors;
  // Runs parallel to asked: threads[i] is where asked[i] was put.
  std::vector<QThread*> threads;
};

// The members' order matters: the window is declared last and so destroyed first, while the prompt
// it points to and the folder with its blog file still exist.
struct JobWindow {
  lark::test::TempDir dir;
  ThreadNotingPrompt prompt;
  std::unique_ptr<TtheMainForm> window;
  JobWindow() {
    // The blog file has to be on disk before the window is told to open it.
    lark::test::BlogBuilder(dir / "b.zdb").build();
    window = std::make_unique<TtheMainForm>(TtheMainForm::Setup{dir.path(), &prompt, false});
    EXPECT_TRUE(window->openBlogFile(dir / "b.zdb"));
  }
  bool enabled(const char* name) { return window->findChild<QPushButton*>(name)->isEnabled(); }
};

// Lines count from 0, so the second log line is 1. The colour is that of the line's first
// fragment, so the line must not be empty.
QColor ColourOfLine(QTextEdit* box, int line) {
  QTextBlock block = box->document()->findBlockByNumber(line);
  return block.begin().fragment().charFormat().foreground().color();
}

TEST(DesktopJobs, AJobRunsOnTheWorkerWhileTheWindowStaysLive) {
  JobWindow j;
  TtheMainForm& w = *j.window;
  // Holds the job in its loop until the test sets it, which makes the checks in between
  // independent of timing. It is atomic because both threads use it.
  std::atomic<bool> release{false};
  std::atomic<QThread*> jobThread{nullptr};
  bool answer = false;
  // Stays empty until the final callback has run, so "never called" can be told from "called with
  // false".
  std::optional<bool> done;

  ASSERT_TRUE(w.runJob(
      "test job",
      [&](JobContext& ctx) {
        jobThread = QThread::currentThread();
        ctx.log.plain("plain line");
        ctx.log.red("red line");
        // The worker waits here for its answer, which is given on the window thread; the later
        // lines can follow once that thread has taken the question.
        answer = ctx.prompt.confirmYesNo("Go on?");
        ctx.log.green("green line");
        ctx.log.blue("blue line");
        ctx.status.show("Working");
        ctx.status.message("Half way");
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Reached after release is set, so the status stays up for the checks made while the job
        // waits.
        ctx.status.close();
      },
      [&](bool ok) { done = ok; }));

  // While the job waits, the window keeps taking events: the lines are there already.
  ASSERT_TRUE(WaitFor([&] { return w.memPublish()->document()->blockCount() == 4; }));
  EXPECT_TRUE(w.busy());
  EXPECT_NE(jobThread.load(), QThread::currentThread());
  // An ASSERT, because the next line reads the first entry of the parallel list.
  ASSERT_EQ(j.prompt.asked, std::vector<std::string>{"Go on?"});
  EXPECT_EQ(j.prompt.threads[0], QThread::currentThread());  // asked on the window thread
  // Written by the worker before it logged the last two lines, and read after all four have
  // arrived.
  EXPECT_TRUE(answer);
  EXPECT_EQ(w.memPublish()->toPlainText(), "plain line\nred line\ngreen line\nblue line");
  EXPECT_EQ(ColourOfLine(w.memPublish(), 1), QColor(200, 0, 0));
  EXPECT_EQ(ColourOfLine(w.memPublish(), 2), QColor(0, 128, 0));
  EXPECT_EQ(ColourOfLine(w.memPublish(), 3), QColor(0, 0, 200));
  EXPECT_TRUE(w.memPublish()->isReadOnly());

  DesktopStatus& status = w.desk().status();
  // Status calls travel apart from the log, so they get a wait of their own; current() can still
  // be null until show() has taken effect.
  ASSERT_TRUE(WaitFor([&] { return status.current() && status.current()->statusMessage() == "Half way"; }));
  EXPECT_EQ(status.current()->windowTitle(), "Working");

  // Nothing that changes the blog can start meanwhile.
  for (const char* n : {"btnCloseBlog", "btnSideCloseBlog", "btnGeneratePages", "btnAddEntry",
                        "btnBasicOptions", "btnBackup", "btnViewPicture", "btnPublishToWeb"})
    EXPECT_FALSE(j.enabled(n)) << n;
  // The lock is selective: these stay enabled in the very state in which the buttons above are
  // off.
  for (const char* n : {"btnProjects", "btnEntries", "btnExtraOptions", "btnHelp", "btnExit"})
    EXPECT_TRUE(j.enabled(n)) << n;
  // A second job is turned down with false while the first is running.
  EXPECT_FALSE(w.runJob("second", [](JobContext&) {}));
  // Closing the blog has no effect during a job, since the job may still be using it.
  w.closeBlog();
  EXPECT_TRUE(w.blogOpen());

  release = true;
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(done, std::optional<bool>(true));
  EXPECT_TRUE(j.enabled("btnCloseBlog"));
  EXPECT_TRUE(j.enabled("btnGeneratePages"));
  // Waited for, as the status may go away a little after the window stops being busy.
  EXPECT_TRUE(WaitFor([&] { return status.current() == nullptr; }));
  EXPECT_TRUE(j.prompt.errors.empty());
}

// The exception is thrown on the worker. It must turn into false for the callback and one error
// with the same text, and must not keep the window locked.
TEST(DesktopJobs, AFailingJobEndsInTheErrorBoxAndUnlocksTheWindow) {
  JobWindow j;
  TtheMainForm& w = *j.window;
  std::optional<bool> done;
  ASSERT_TRUE(w.runJob(
      "failing", [](JobContext&) { throw LarkError("Disk full while writing index.html"); },
      [&](bool ok) { done = ok; }));
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(done, std::optional<bool>(false));
  EXPECT_EQ(j.prompt.errors, std::vector<std::string>{"Disk full while writing index.html"});
  EXPECT_TRUE(j.enabled("btnCloseBlog"));
}

TEST(DesktopJobs, ALongLogLineWrapsInsteadOfRunningOffTheRightEdge) {
  JobWindow j;
  TtheMainForm& w = *j.window;
  // A fixed size gives the log a known limit that the line of over 300 characters has to exceed.
  w.resize(640, 480);
  w.show();
  // A path without a single space: it must wrap anywhere, not only at word ends.
  const std::string path = "/home/someone/blogs/" + std::string(300, 'x') + "/index.html";
  ASSERT_TRUE(w.runJob("long line", [&](JobContext& ctx) { ctx.log.red("Unable to write " + path); },
                       [](bool) {}));
  // The non-empty text is what is really waited for, because an empty document already counts one
  // block.
  ASSERT_TRUE(WaitFor([&] { return !w.busy() && w.memPublish()->document()->blockCount() >= 1 &&
                                   !w.memPublish()->toPlainText().isEmpty(); }));
  QTextEdit* box = w.memPublish();
  box->document()->adjustSize();
  QTextBlock line = box->document()->lastBlock();
  ASSERT_NE(line.layout(), nullptr);
  // One block laid out on several lines proves the wrapping; the scroll bar's maximum of 0 below
  // shows that nothing sticks out sideways.
  EXPECT_GT(line.layout()->lineCount(), 1);
  EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
}

TEST(DesktopJobs, ClosingDuringAJobCancelsItAndClosesWhenItHasStopped) {
  JobWindow j;
  TtheMainForm& w = *j.window;
  w.show();
  std::atomic<bool> sawCancel{false};
  // The loop has no other way out than cancelled(), so the job ending at all shows that closing
  // the window asked it to stop.
  ASSERT_TRUE(w.runJob("endless", [&](JobContext& ctx) {
    while (!ctx.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    sawCancel = true;
  }));
  w.close();
  EXPECT_TRUE(w.isVisible());  // not yet: the job still holds the blog
  // Nobody calls close() again: the window has to remember the request and carry it out once the
  // job has returned.
  ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }));
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(w.blogOpen());
  EXPECT_TRUE(std::filesystem::exists(j.dir / "wrenpost.ini"));
}

TEST(DesktopJobs, TablesAreFrozenDuringAJobAndReadAgainAfterIt) {
  JobWindow j;
  TtheMainForm& w = *j.window;
  std::atomic<bool> release{false};
  ASSERT_TRUE(w.runJob("adds an entry", [&](JobContext&) {
    // Written with plain SQL behind the window's back, so the table can show the entry only by
    // reading the database again.
    RawDb(w.blog()).exec(
        "INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogPageType) VALUES "
        "('2030-01-01 00:00:00', 'From the job', 0)");
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }));
  // The job cannot finish before release is set, so this looks at the tables while it is certainly
  // still running.
  EXPECT_TRUE(w.tables().frozen());
  release = true;
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_FALSE(w.tables().frozen());
  EXPECT_EQ(w.tables().entries()->index(0, 1).data().toString(), "From the job");
}

}  // namespace
}  // namespace lark::desk
