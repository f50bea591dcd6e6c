// Stop pressed during each long job of the main window (the export window's own Stop is
// tried in export_window_test.cpp): the job ends where stopping loses nothing, without
// an error box, says in the publish log and the status area what it kept, and leaves
// the blog file whole.
//
// Stop is pressed from the runner's started() signal, after the window has shown its
// Stop button and before the worker has begun: the job cannot end first, however busy
// the machine.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "store/backup.h"
#include "store/ui/get_back.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/modal_driver.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/raw_db.h"
#include "tests/support/temp_dir.h"
#include "widgets/job_progress.h"
#include "widgets/job_runner.h"
#include "widgets/qt_text.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;
using lark::test::BlogBuilder;
using lark::test::Entry;
using test::DesktopFixture;
using test::WaitFor;

// SQLite's own verdict on the file, and its number of entries.
std::pair<std::string, int> CheckedFile(const fs::path& file) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  return {db.execAndGet("PRAGMA integrity_check").getString(), db.execAndGet("SELECT COUNT(*) FROM tblBlog").getInt()};
}

std::set<std::string> FolderNames(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
  return names;
}

constexpr int kEntries = 40;

struct StopFixture : DesktopFixture {
  fs::path blogFile;
  TtheMainForm* w = nullptr;
  int stopsPressed = 0;

  void build(bool open) {
    blogFile = dir / "long.zdb";
    BlogBuilder b(blogFile);
    for (int i = 0; i < kEntries; ++i)
      b.entry(Entry("Entry " + std::to_string(i)).at(2008, 1 + i % 12, 1 + i % 28).text("Words of entry " + std::to_string(i)));
    for (int i = 0; i < 30; ++i) b.page("p" + std::to_string(i) + ".html", 5, 7);
    b.build();
    w = &make();
    w->show();
    if (open) {
      ASSERT_TRUE(w->openBlogFile(blogFile));
    }
    // Every job of this window: Stop is pressed as soon as the window offers it.
    QObject::connect(&w->jobs(), &JobRunner::started, w, [this] {
      QPushButton* stop = w->jobProgress()->stopButton();
      EXPECT_TRUE(stop->isVisibleTo(w)) << "no Stop offered";
      ++stopsPressed;
      stop->click();
    });
  }

  // The job's last words, in the log and in the status area: "Stopped: ", what it did,
  // ending in `kept`.
  void expectStoppedSaying(const std::string& kept) {
    ASSERT_TRUE(WaitFor([&] { return !w->busy(); }));
    EXPECT_EQ(stopsPressed, 1);
    EXPECT_TRUE(prompt.errors.empty()) << prompt.errors.front();
    // The last line of the log, and the status area's line.
    const QStringList lines = w->memPublish()->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.back().startsWith("Stopped: ") && lines.back().endsWith(ToQ(kept))) << lines.back().toStdString();
    EXPECT_TRUE(WaitFor([&] { return w->jobProgress()->text()->text() == lines.back(); }))
        << w->jobProgress()->text()->text().toStdString();
    EXPECT_FALSE(w->jobProgress()->stopButton()->isVisibleTo(w));
  }

  void expectBlogWhole() {
    EXPECT_EQ(CheckedFile(blogFile), (std::pair<std::string, int>{"ok", kEntries}));
  }
};

TEST(StoppedJobs, GenerationKeepsWhatItWroteAndShowsNoError) {
  StopFixture f;
  f.build(true);
  f.button("btnGeneratePages")->click();
  f.expectStoppedSaying(" written and kept; the pages not reached keep their previous state.");
  EXPECT_TRUE(f.prompt.informations.empty());
  // A stopped run is not a generated site: publishing waits for a run that ends.
  EXPECT_FALSE(f.enabled("btnPublishToWeb"));
  EXPECT_TRUE(f.w->blogOpen());
  f.w->closeBlog();
  f.expectBlogWhole();
}

TEST(StoppedJobs, CompactLeavesTheBlogAsItWasAndOpen) {
  StopFixture f;
  f.build(true);
  const std::string before = lark::test::ReadFileBytes(f.blogFile);
  f.button("btnCompress")->click();
  f.expectStoppedSaying("nothing was compacted; the blog file is as it was.");
  EXPECT_TRUE(f.prompt.informations.empty());
  ASSERT_TRUE(f.w->blogOpen());
  EXPECT_EQ(f.w->tables().entries()->rowCount(), kEntries);
  f.w->closeBlog();
  EXPECT_EQ(lark::test::ReadFileBytes(f.blogFile), before);
  f.expectBlogWhole();
  EXPECT_EQ(FolderNames(f.dir.path()), (std::set<std::string>{"long.zdb", "program"}));
}

TEST(StoppedJobs, BackupMakesNoCopyAndKeepsTheEarlierOnes) {
  StopFixture f;
  f.build(true);
  const fs::path folder = f.dir / "copies";
  f.w->runBackupDialog = [&](TBackupBlogForm& form) {
    form.edBackupLocation->setText(PathToQ(folder));
    form.btnSave->click();
  };
  f.button("btnBackup")->click();
  f.expectStoppedSaying("no copy was made; the earlier copies are as they were.");
  EXPECT_TRUE(f.prompt.informations.empty());
  EXPECT_TRUE(FolderNames(folder).empty());
  ASSERT_TRUE(f.w->blogOpen());
  f.w->closeBlog();
  f.expectBlogWhole();
}

TEST(StoppedJobs, MarkCommandsLeaveEveryPageRowAsItWas) {
  const std::pair<const char*, std::function<void(TtheMainForm&)>> commands[] = {
      {"Mark All as Published", [](TtheMainForm& w) { w.markAllAsPublished(); }},
      {"Mark All as New", [](TtheMainForm& w) { w.markAllAsNew(); }},
  };
  for (const auto& [name, run] : commands) {
    SCOPED_TRACE(name);
    StopFixture f;
    f.build(true);
    f.prompt.yes();
    run(*f.w);
    f.expectStoppedSaying("no page was marked; the page table is as it was.");
    EXPECT_EQ(RawDb(f.w->blog()).execAndGet("SELECT COUNT(*) FROM tblPages WHERE PageCRCExisting = 5").getInt(), 30);
    f.w->closeBlog();
    f.expectBlogWhole();
  }
}

TEST(StoppedJobs, RepairLeavesTheBlogAndItsNameAsTheyWere) {
  StopFixture f;
  f.build(false);
  const std::string before = lark::test::ReadFileBytes(f.blogFile);
  f.fileAnswers.push_back(PathToQ(f.blogFile));
  f.button("btnRepair")->click();
  f.expectStoppedSaying("nothing was repaired; the blog file is as it was.");
  EXPECT_TRUE(f.prompt.informations.empty());
  EXPECT_EQ(lark::test::ReadFileBytes(f.blogFile), before);
  // Neither a kept ".old" nor the unfinished copy beside it.
  EXPECT_EQ(FolderNames(f.dir.path()), (std::set<std::string>{"long.zdb", "program"}));
  f.expectBlogWhole();
}

}  // namespace
}  // namespace lark::desk
