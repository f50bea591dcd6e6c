// Page tracking run after run: what is reported, counted and written, what becomes an
// orphan, the mark commands and the preview, on real blog files and real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/job_stopped.h"
#include "base/errors.h"
#include "generator/page_tracking.h"
#include "generator/page_plan.h"
#include "store/crc32.h"
#include "store/field_codec.h"
#include "store/generation_mark.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

struct PageRow {
  int32_t existing, fresh, local;
  bool operator==(const PageRow&) const = default;
};

std::map<std::string, PageRow> ReadPageRows(const fs::path& blog) {
  SQLite::Database db(blog.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal FROM tblPages");
  std::map<std::string, PageRow> rows;
  while (q.executeStep())
    rows[q.getColumn(0).getString()] = {q.getColumn(1).getInt(), q.getColumn(2).getInt(),
                                        q.getColumn(3).getInt()};
  return rows;
}

// The inode changes on every write (temporary file, then rename), so it tells whether a
// run touched a file.
ino_t Inode(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_ino;
}

int32_t Crc(const std::string& s) { return CalculateCRC32String(s); }

// A blog, its output folder and helpers to run the tracking steps of a generation run.
class TrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = dir_ / "HTML" / "myblog";
    fs::create_directories(out_);
  }

  test::BlogBuilder& builder() {
    if (!builder_) builder_.emplace(dir_ / "myblog.zdb");
    return *builder_;
  }
  const fs::path& blog() { return builder().build(); }

  struct Run {
    test::RecordingLog log;
    PageCounts counts;
  };

  // One generation run's tracking: clear, pages in order, pictures, files, orphans.
  Run run(const std::vector<std::pair<std::string, std::string>>& pages,
          const std::string& homePage = "index.html") {
    Run r;
    SQLite::Database db(blog().string(), SQLite::OPEN_READWRITE);
    PageTracker tracker(db, out_, r.log);
    tracker.ClearGeneratedMarks();
    for (const auto& [name, text] : pages) tracker.WriteTrackedPage(name, text);
    tracker.CopyTrackedPictures();
    tracker.CopyTrackedFiles(homePage);
    tracker.RemoveOrphanPages();
    tracker.FinishRun();
    r.counts = tracker.counts();
    return r;
  }

  void publishAll() {
    SQLite::Database db(blog().string(), SQLite::OPEN_READWRITE);
    test::ScriptedPrompt prompt;
    test::RecordingStatus status;
    ASSERT_TRUE(MarkAllAsPublished(db, prompt, status));
  }

  std::string file(const std::string& name) { return test::ReadFileBytes(out_ / name); }

  test::TempDir dir_;
  fs::path out_;
  std::optional<test::BlogBuilder> builder_;
};

TEST_F(TrackingTest, FirstRunReportsEveryFileNewAndWritesItByteForByte) {
  // CR LF, a UTF-8 letter and a zero byte must all arrive unchanged.
  const std::string index = std::string("<p>caf\xC3\xA9</p>\r\nend\0tail", 22);
  const std::string about = "about me";
  Run r = run({{"index.html", index}, {"about.html", about}});

  EXPECT_EQ(r.log.texts(), (std::vector<std::string>{
                               "...building page index.html", "...index.html is new.",
                               "...building page about.html", "...about.html is new."}));
  EXPECT_EQ(file("index.html"), index);
  EXPECT_EQ(file("about.html"), about);
  EXPECT_EQ(r.counts.pagesChanged, 2);
  EXPECT_EQ(r.counts.pagesRemoved, 0);
  auto rows = ReadPageRows(blog());
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows["index.html"], (PageRow{0, Crc(index), Crc(index)}));
  EXPECT_EQ(rows["about.html"], (PageRow{0, Crc(about), Crc(about)}));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 2);
}

TEST_F(TrackingTest, WithoutPublishingARunReportsThePagesAgainButWritesOnlyWhatTheFolderLacks) {
  run({{"index.html", "home"}, {"about.html", "me"}});
  const ino_t home = Inode(out_ / "index.html");
  fs::remove(out_ / "about.html");
  Run second = run({{"index.html", "home"}, {"about.html", "me"}});
  // Compared with the published version (none), not with the previous run; but the
  // folder already holds this version of the home page, so it is left alone.
  EXPECT_EQ(second.log.texts(), (std::vector<std::string>{"...building page index.html",
                                                          "... index.html has changes.",
                                                          "...building page about.html",
                                                          "... about.html has changes."}));
  EXPECT_EQ(second.counts.pagesChanged, 2);
  EXPECT_EQ(Inode(out_ / "index.html"), home);
  EXPECT_EQ(test::ReadFileBytes(out_ / "about.html"), "me");
  EXPECT_EQ(ReadPageRows(blog()).at("index.html"), (PageRow{0, Crc("home"), Crc("home")}));

  // A new version is written, though the one before was never published either.
  run({{"index.html", "home again"}, {"about.html", "me"}});
  EXPECT_NE(Inode(out_ / "index.html"), home);
  EXPECT_EQ(test::ReadFileBytes(out_ / "index.html"), "home again");
}

TEST_F(TrackingTest, AfterPublishingAnUnchangedRunReportsAndWritesNothing) {
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"index.html", "home"}, {"200805.html", "May"}, {"rss.xml", "<rss/>"}};
  builder().picture("me.jpg", "JPEGDATA").file("notes.txt", "some notes");
  run(pages);
  publishAll();
  std::map<std::string, ino_t> inodes;
  for (const auto& entry : fs::directory_iterator(out_))
    inodes[entry.path().filename().string()] = Inode(entry.path());
  const std::string blogBefore = test::ReadFileBytes(blog());

  Run again = run(pages);
  for (const std::string& line : again.log.texts()) {
    EXPECT_EQ(line.find("has changes"), std::string::npos) << line;
    EXPECT_EQ(line.find("is new"), std::string::npos) << line;
    EXPECT_EQ(line.find("orphan"), std::string::npos) << line;
  }
  EXPECT_EQ(again.counts.pagesChanged, 0);
  EXPECT_EQ(again.counts.filesChanged + again.counts.picturesChanged, 0);
  for (const auto& [name, inode] : inodes) EXPECT_EQ(Inode(out_ / name), inode) << name;
  // Not a row was written either: the blog file is the same to the byte.
  EXPECT_EQ(test::ReadFileBytes(blog()), blogBefore);
}

// The table frozen for the threads that look ahead: it finds a row only while its file is
// in the folder, and what the run then does with a page is what it does without it.
TEST_F(TrackingTest, TheFrozenTableAgreesWithTheTableItself) {
  run({{"kept.html", "kept"}, {"gone.html", "gone"}, {"other.html", "other"}});
  publishAll();
  fs::remove(out_ / "gone.html");
  const ino_t keptInode = Inode(out_ / "kept.html");

  SQLite::Database db(blog().string(), SQLite::OPEN_READWRITE);
  test::RecordingLog log;
  PageTracker tracker(db, out_, log);
  tracker.ClearGeneratedMarks();
  tracker.loadAndList();
  const std::unique_ptr<PageTracker::Frozen> frozen = tracker.freeze();
  struct Case {
    const char* name;
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {"kept.html", "kept", true}, {"gone.html", "gone", false}, {"new.html", "new", false}};
  for (const Case& c : cases) {
    // Looked up on another thread, as the run does it.
    const PageTracker::Found found =
        std::async(std::launch::async, [&] { return frozen->find(c.name); }).get();
    EXPECT_EQ(found.entry != nullptr, c.found) << c.name;
    const PageTracker::WriteAhead plain = tracker.writeAheadFor(c.name);
    const PageTracker::WriteAhead hinted = tracker.writeAheadFor(c.name, &found);
    EXPECT_EQ(hinted.known, plain.known) << c.name;
    EXPECT_EQ(hinted.hasRow, plain.hasRow) << c.name;
    EXPECT_EQ(hinted.existing, plain.existing) << c.name;
    EXPECT_EQ(hinted.local, plain.local) << c.name;
    EXPECT_EQ(hinted.onDisk, plain.onDisk) << c.name;
    EXPECT_EQ(hinted.allowed, plain.allowed) << c.name;
    tracker.WriteTrackedPage(c.name, c.text, Crc(c.text), {}, &hinted);
  }
  tracker.WriteTrackedPage("other.html", "other");
  tracker.RemoveOrphanPages();
  tracker.FinishRun();
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "...building page kept.html", "...building page gone.html",
                             "...building page new.html", "...new.html is new.",
                             "...building page other.html"}));
  EXPECT_EQ(Inode(out_ / "kept.html"), keptInode);
  EXPECT_EQ(file("gone.html"), "gone");  // put back, uncounted
  EXPECT_EQ(tracker.counts().pagesChanged, 1);
  EXPECT_EQ(ReadPageRows(blog())["new.html"], (PageRow{0, Crc("new"), Crc("new")}));
}

// The folder listed on another thread from before the table is read: it holds what was
// in the folder then and what the tracker wrote while the listing was under way, and a
// folder that was not there yet is listed as the empty folder the run then creates.
TEST_F(TrackingTest, AFolderListedAheadHoldsWhatTheTrackerWroteMeanwhile) {
  run({{"kept.html", "kept"}, {"gone.html", "gone"}});
  publishAll();
  fs::remove(out_ / "gone.html");
  const ino_t keptInode = Inode(out_ / "kept.html");
  for (bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "the folder was there" : "the folder came after");
    const fs::path folder = existed ? out_ : dir_ / "HTML" / "later";
    SQLite::Database db(blog().string(), SQLite::OPEN_READWRITE);
    test::RecordingLog log;
    PageTracker tracker(db, folder, log);
    WorkPool pool(1);
    tracker.listFolderAhead(pool);
    tracker.ClearGeneratedMarks();
    fs::create_directories(folder);
    tracker.WriteTrackedPage("new.html", "new");
    struct Case {
      const char* name;
      bool onDisk;
    };
    const Case cases[] = {{"kept.html", existed}, {"gone.html", false}, {"new.html", true}};
    for (const Case& c : cases)
      EXPECT_EQ(tracker.writeAheadFor(c.name).onDisk, c.onDisk) << c.name;
    tracker.WriteTrackedPage("kept.html", "kept");
    EXPECT_EQ(fs::exists(folder / "kept.html"), true);
    tracker.FinishRun();
  }
  EXPECT_EQ(Inode(out_ / "kept.html"), keptInode);  // unchanged and there: not written
}

TEST_F(TrackingTest, AFileMissingOrWrittenFromAnotherVersionComesBackUncounted) {
  run({{"index.html", "home"}, {"a.html", "A"}});
  publishAll();
  fs::remove(out_ / "a.html");
  // A copy in the folder that the generator did not write last (another version).
  {
    SQLite::Database db(blog().string(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE tblPages SET PageCRCLocal = 12345 WHERE PageKey = 'index.html'");
  }
  test::WriteFileBytes(out_ / "index.html", "stale");

  Run r = run({{"index.html", "home"}, {"a.html", "A"}});
  EXPECT_FALSE(r.log.contains("has changes"));
  EXPECT_FALSE(r.log.contains("is new"));
  EXPECT_EQ(r.counts.pagesChanged, 0);
  EXPECT_EQ(file("a.html"), "A");
  EXPECT_EQ(file("index.html"), "home");
  auto rows = ReadPageRows(blog());
  EXPECT_EQ(rows["index.html"], (PageRow{Crc("home"), Crc("home"), Crc("home")}));
  EXPECT_EQ(rows["a.html"], (PageRow{Crc("A"), Crc("A"), Crc("A")}));
}

TEST_F(TrackingTest, OnlyThePagesThatChangedSincePublishingAreReported) {
  run({{"index.html", "home v1"}, {"200804.html", "April"}, {"200805.html", "May v1"}});
  publishAll();
  Run r = run({{"index.html", "home v2"}, {"200804.html", "April"}, {"200805.html", "May v2"}});
  std::vector<std::string> reported;
  for (const std::string& line : r.log.texts())
    if (line.find("has changes") != std::string::npos) reported.push_back(line);
  EXPECT_EQ(reported, (std::vector<std::string>{"... index.html has changes.",
                                                "... 200805.html has changes."}));
  EXPECT_EQ(r.counts.pagesChanged, 2);
  EXPECT_EQ(ReadPageRows(blog())["200805.html"],
            (PageRow{Crc("May v1"), Crc("May v2"), Crc("May v2")}));
}

TEST_F(TrackingTest, ARenamedPageBecomesAnOrphanUntilItsRowIsForgotten) {
  run({{"index.html", "home"}, {"old-name.html", "article"}});
  publishAll();
  Run r = run({{"index.html", "home"}, {"new-name.html", "article"}});
  EXPECT_TRUE(r.log.contains("...new-name.html is new."));
  EXPECT_EQ(r.log.texts().back(), "...Removing orphan page old-name.html");
  EXPECT_FALSE(fs::exists(out_ / "old-name.html"));
  EXPECT_EQ(r.counts.pagesRemoved, 1);
  // The row stays so that publishing can delete the server's copy.
  EXPECT_EQ(ReadPageRows(blog())["old-name.html"], (PageRow{Crc("article"), 0, Crc("article")}));

  // Reported and counted again on the next run, although its file is already gone.
  Run again = run({{"index.html", "home"}, {"new-name.html", "article"}});
  EXPECT_TRUE(again.log.contains("...Removing orphan page old-name.html"));
  EXPECT_EQ(again.counts.pagesRemoved, 1);

  publishAll();  // "Mark All as Published" forgets the orphan
  EXPECT_EQ(ReadPageRows(blog()).count("old-name.html"), 0u);
  EXPECT_EQ(run({{"index.html", "home"}, {"new-name.html", "article"}}).counts.pagesRemoved, 0);
}

TEST_F(TrackingTest, OrphansAreRemovedInPageKeyOrder) {
  builder().page("b.html", 1, 1, 1).page("a.html", 2, 2, 2).page("c.html", 3, 3, 3);
  test::WriteFileBytes(out_ / "a.html", "x");
  Run r = run({});
  EXPECT_EQ(r.log.texts(), (std::vector<std::string>{"...Removing orphan page a.html",
                                                     "...Removing orphan page b.html",
                                                     "...Removing orphan page c.html"}));
  EXPECT_EQ(r.counts.pagesRemoved, 3);
  EXPECT_FALSE(fs::exists(out_ / "a.html"));
}

TEST_F(TrackingTest, NamesThatWouldLeaveTheOutputFolderAreRefusedAndTheRunGoesOn) {
  // A page, a picture and an extra file with such names, and a page-table row naming a
  // file outside the folder: nothing is written or deleted outside, each gets a red line.
  builder().picture("../escape.jpg", "P").file("/tmp/abs.txt", "F").page("../victim.txt", 1, 1, 1);
  test::WriteFileBytes(dir_ / "HTML" / "victim.txt", "keep me");
  Run r = run({{"../../evil.html", "x"}, {"sub/dir.html", "y"}, {"ok.html", "fine"}});

  EXPECT_EQ(r.log.texts(LogColor::Red).size(), 5u);
  for (const char* name : {"../../evil.html", "sub/dir.html", "../escape.jpg", "/tmp/abs.txt",
                           "../victim.txt"})
    EXPECT_TRUE(r.log.contains(std::string("\"") + name + "\" is not a plain file name")) << name;
  EXPECT_FALSE(fs::exists(dir_ / "evil.html"));
  EXPECT_FALSE(fs::exists(dir_ / "HTML" / "escape.jpg"));
  EXPECT_EQ(test::ReadFileBytes(dir_ / "HTML" / "victim.txt"), "keep me");
  EXPECT_EQ(file("ok.html"), "fine");
  auto rows = ReadPageRows(blog());
  EXPECT_EQ(rows.count("../../evil.html") + rows.count("sub/dir.html") +
                rows.count("../escape.jpg") + rows.count("/tmp/abs.txt"),
            0u);
  EXPECT_EQ(r.counts.pagesChanged, 1);
  EXPECT_EQ(r.counts.picturesChanged + r.counts.filesChanged, 0);
  EXPECT_EQ(r.counts.pagesRemoved, 0);
}

TEST_F(TrackingTest, ARunThatStopsLeavesTheRowsItDidNotReachAsTheyWere) {
  run({{"index.html", "home"}, {"a.html", "A"}, {"b.html", "B"}});
  publishAll();
  const auto before = ReadPageRows(blog());
  {
    SQLite::Database db(blog().string(), SQLite::OPEN_READWRITE);
    test::RecordingLog log;
    PageTracker tracker(db, out_, log);
    tracker.ClearGeneratedMarks();
    tracker.WriteTrackedPage("index.html", "home v2");
    // The run stops here (a write error, a damaged blog, out of memory, a cancel): the
    // tracker goes without the run reaching its end.
  }
  auto rows = ReadPageRows(blog());
  EXPECT_EQ(rows["index.html"], (PageRow{Crc("home"), Crc("home v2"), Crc("home v2")}));
  // Not orphans: publishing must not delete them.
  EXPECT_EQ(rows["a.html"], before.at("a.html"));
  EXPECT_EQ(rows["b.html"], before.at("b.html"));
  EXPECT_EQ(file("a.html"), "A");
  EXPECT_EQ(file("index.html"), "home v2");
}

TEST_F(TrackingTest, APageThatCannotBeWrittenIsARedLineAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::string name;
    bool publishedBefore;  // the page has a row from an earlier, published run
    std::function<void(const fs::path& out)> block;
  };
  const Case cases[] = {
      {"a name too long for the file system", std::string(300, 'n') + ".html", false,
       [](const fs::path&) {}},
      {"a folder in the way", "blocked.html", true,
       [](const fs::path& out) { fs::create_directories(out / "blocked.html" / "inside"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out);
    test::BlogBuilder b(dir / "b.zdb");
    if (c.publishedBefore) b.page(c.name, Crc("old"), Crc("old"), Crc("old"));
    const fs::path& path = b.build();
    c.block(out);

    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
    test::RecordingLog log;
    PageTracker tracker(db, out, log);
    tracker.ClearGeneratedMarks();
    tracker.WriteTrackedPage("before.html", "1");
    EXPECT_NO_THROW(tracker.WriteTrackedPage(c.name, "new text"));
    tracker.WriteTrackedPage("after.html", "2");
    tracker.RemoveOrphanPages();
    tracker.FinishRun();

    const auto red = log.texts(LogColor::Red);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_NE(red[0].find(c.name), std::string::npos) << red[0];
    EXPECT_FALSE(log.contains("orphan"));
    EXPECT_EQ(test::ReadFileBytes(out / "after.html"), "2");
    auto rows = ReadPageRows(path);
    EXPECT_EQ(rows["after.html"], (PageRow{0, Crc("2"), Crc("2")}));
    // The row keeps the version published before, so publishing leaves the live page.
    if (c.publishedBefore)
      EXPECT_EQ(rows[c.name], (PageRow{Crc("old"), Crc("old"), Crc("old")}));
    else
      EXPECT_EQ(rows.count(c.name), 0u);
  }
}

TEST_F(TrackingTest, AKilledRunLeavesNoRowClaimingAFileThatIsNotThereWhole) {
  const fs::path path = blog();
  const int pages = 900;
  auto text = [](int i) { return "page " + std::to_string(i) + std::string(300, 'x'); };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child runs part of a generation and dies without any chance to clean up.
    try {
      SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
      NullLog log;
      PageTracker tracker(db, out_, log, 200);
      tracker.ClearGeneratedMarks();
      for (int i = 0; i < pages; ++i) tracker.WriteTrackedPage(std::to_string(i) + ".html", text(i));
      ::_exit(0);  // the tracker's destructor never runs
    } catch (...) {
      ::_exit(3);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  auto rows = ReadPageRows(path);
  // Rows were saved as the run went, not only at its end...
  EXPECT_EQ(rows.size(), 800u);
  // ...and each one names a file that is there whole, in the version the row claims.
  for (const auto& [name, row] : rows) {
    ASSERT_TRUE(fs::exists(out_ / name)) << name;
    EXPECT_EQ(CalculateCRC32File(out_ / name), row.local) << name;
    EXPECT_EQ(row.fresh, row.local) << name;
  }
  // The next run puts the rest right: the files without a row count as new once more.
  std::vector<std::pair<std::string, std::string>> all;
  for (int i = 0; i < pages; ++i) all.emplace_back(std::to_string(i) + ".html", text(i));
  Run again = run(all);
  EXPECT_EQ(again.counts.pagesChanged, pages);
  EXPECT_EQ(ReadPageRows(path).size(), static_cast<std::size_t>(pages));
}

TEST_F(TrackingTest, AfterAKilledRunTheNextRunPutsBackEveryFileItWouldHaveSkipped) {
  // Published, then a run over edited drafts is killed after its files are written but
  // before the rows of the last ones are saved; the user undoes the edits and runs again.
  const int pages = 450;
  auto text = [](int i, const std::string& version) {
    return version + " of page " + std::to_string(i) + std::string(200, 'x');
  };
  std::vector<std::pair<std::string, std::string>> published;
  for (int i = 0; i < pages; ++i)
    published.emplace_back(std::to_string(i) + ".html", text(i, "published"));
  const fs::path path = blog();
  run(published);
  publishAll();
  // The user's own file in the folder, older than the killed run, claimed by no row.
  test::WriteFileBytes(out_ / "notes-of-mine.txt", "mine");
  fs::last_write_time(out_ / "notes-of-mine.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
      NullLog log;
      PageTracker tracker(db, out_, log, 200);
      tracker.ClearGeneratedMarks();
      for (int i = 0; i < pages; ++i)
        tracker.WriteTrackedPage(std::to_string(i) + ".html", text(i, "draft"));
      tracker.WriteTrackedPage("draft-only.html", "a page of the draft alone");
      // Killed in the middle of writing a file.
      test::WriteFileBytes(out_ / "7.html.lark-tmp", "half a pa");
      ::_exit(0);  // no destructor, no last batch
    } catch (...) {
      ::_exit(3);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // Some rows were saved with the drafts, the last ones were not.
  auto rows = ReadPageRows(path);
  ASSERT_EQ(rows["0.html"].local, Crc(text(0, "draft")));
  ASSERT_EQ(rows[std::to_string(pages - 1) + ".html"].local, Crc(text(pages - 1, "published")));

  Run again = run(published);
  for (const auto& [name, bytes] : published) EXPECT_EQ(file(name), bytes) << name;
  // Files the killed run wrote that no row claims are gone; the user's file stays.
  EXPECT_FALSE(fs::exists(out_ / "draft-only.html"));
  EXPECT_FALSE(fs::exists(out_ / "7.html.lark-tmp"));
  EXPECT_EQ(file("notes-of-mine.txt"), "mine");
  // The pages are those published: nothing to report or to publish.
  EXPECT_EQ(again.counts.pagesChanged, 0);
  EXPECT_FALSE(again.log.contains("has changes"));
  const auto after = ReadPageRows(path);
  for (const auto& [name, bytes] : published)
    EXPECT_EQ(after.at(name), (PageRow{Crc(bytes), Crc(bytes), Crc(bytes)})) << name;
}

TEST_F(TrackingTest, TheBlogIsMarkedUnfinishedFromTheFirstWriteToTheEndOfTheRun) {
  const fs::path& path = blog();
  auto marked = [&] {
    SQLite::Database db(path.string(), SQLite::OPEN_READONLY);
    return UnfinishedGenerationSince(db).has_value();
  };
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
  test::RecordingLog log;
  {
    PageTracker tracker(db, out_, log);
    tracker.ClearGeneratedMarks();
    EXPECT_FALSE(marked());
    tracker.WriteTrackedPage("a.html", "A");
    EXPECT_TRUE(marked());
    tracker.RemoveOrphanPages();
    tracker.FinishRun();
    EXPECT_FALSE(marked());
  }
  {
    // A run that stops keeps the mark for the next one.
    PageTracker tracker(db, out_, log);
    tracker.ClearGeneratedMarks();
    tracker.WriteTrackedPage("a.html", "A2");
  }
  EXPECT_TRUE(marked());
  {
    PageTracker tracker(db, out_, log);
    tracker.ClearGeneratedMarks();
    EXPECT_TRUE(log.contains("The last generation run did not finish"));
    tracker.WriteTrackedPage("a.html", "A2");
    tracker.RemoveOrphanPages();
    tracker.FinishRun();
  }
  EXPECT_FALSE(marked());
  // Without the mark the row is trusted and the folder's copy is not read: a copy
  // changed behind the generator's back stays (an unchanged run costs no reads).
  publishAll();
  test::WriteFileBytes(out_ / "a.html", "B2");
  run({{"a.html", "A2"}});
  EXPECT_EQ(file("a.html"), "B2");
  EXPECT_FALSE(marked());
}

TEST_F(TrackingTest, PicturesAndFilesAreCopiedWithTheirOwnCountsAndLogLines) {
  builder().picture("me.jpg", "JPEG bytes").file("notes.txt", "NOTES");
  Run first = run({{"index.html", "home"}});
  EXPECT_EQ(first.log.texts(), (std::vector<std::string>{
                                   "...building page index.html", "...index.html is new.",
                                   "processing picture me.jpg", "...me.jpg is new.",
                                   "processing file notes.txt", "...notes.txt is new."}));
  EXPECT_EQ(file("me.jpg"), "JPEG bytes");
  EXPECT_EQ(file("notes.txt"), "NOTES");
  EXPECT_EQ(first.counts.picturesChanged, 1);
  EXPECT_EQ(first.counts.filesChanged, 1);
  EXPECT_EQ(ReadPageRows(blog())["me.jpg"], (PageRow{0, Crc("JPEG bytes"), Crc("JPEG bytes")}));

  publishAll();
  {
    SQLite::Database db(blog().string(), SQLite::OPEN_READWRITE);
    SQLite::Statement s(db, "UPDATE tblPictures SET BlogPicture = ?, BlogPictureCRC = ?");
    BindBlob(s, 1, "new JPEG");
    s.bind(2, Crc("new JPEG"));
    s.exec();
  }
  Run second = run({{"index.html", "home"}});
  EXPECT_TRUE(second.log.contains("... me.jpg has changes."));
  EXPECT_FALSE(second.log.contains("notes.txt has changes"));
  EXPECT_EQ(second.counts.picturesChanged, 1);
  EXPECT_EQ(second.counts.filesChanged, 0);
  EXPECT_EQ(file("me.jpg"), "new JPEG");
}

TEST_F(TrackingTest, APictureThatCannotBeCopiedIsPassedOverAndItsOldCopyKept) {
  builder().picture("a.jpg", "AAA").picture("b.jpg", "BBB");
  run({});
  publishAll();
  // Both pictures change, but a.jpg's stored bytes are damaged and a new c.jpg is too.
  {
    SQLite::Database db(blog().string(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE tblPictures SET BlogPicture = x'0102030405', BlogPictureCRC = 77 "
            "WHERE BlogPictureName = 'a.jpg'");
    SQLite::Statement s(db, "UPDATE tblPictures SET BlogPicture = ?, BlogPictureCRC = ? "
                            "WHERE BlogPictureName = 'b.jpg'");
    BindBlob(s, 1, "BBB2");
    s.bind(2, Crc("BBB2"));
    s.exec();
    db.exec("INSERT INTO tblPictures (BlogPictureName, BlogPicture, BlogPictureCRC) "
            "VALUES ('c.jpg', x'FFFF', 99)");
  }
  Run r = run({});
  EXPECT_TRUE(r.log.texts(LogColor::Red).empty());
  EXPECT_EQ(file("a.jpg"), "AAA");   // the folder keeps what it had
  EXPECT_EQ(file("b.jpg"), "BBB2");  // the next picture still follows
  EXPECT_FALSE(fs::exists(out_ / "c.jpg"));
  EXPECT_FALSE(r.log.contains("orphan"));
  auto rows = ReadPageRows(blog());
  // a.jpg's row claims the version that is really in the folder, not the one that failed.
  EXPECT_EQ(rows["a.jpg"], (PageRow{Crc("AAA"), Crc("AAA"), Crc("AAA")}));
  EXPECT_EQ(rows.count("c.jpg"), 0u);
}

TEST_F(TrackingTest, AnExtraFileNamedLikeTheHomePageReplacesIt) {
  struct Case {
    std::string fileName, homePage;
    bool replaces;
  };
  const Case cases[] = {
      {"index.html", "index.html", true},
      {"INDEX.HTML", "index.html", true},  // the warning ignores letter case
      {"my-index.htm", "my-index.htm", true},
      {"index.htm", "index.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName + " / " + c.homePage);
    test::TempDir dir;
    fs::path out = dir / "out";
    fs::create_directories(out);
    test::BlogBuilder b(dir / "b.zdb");
    b.file(c.fileName, "user's own home page");
    const fs::path& path = b.build();
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
    test::RecordingLog log;
    PageTracker tracker(db, out, log);
    tracker.ClearGeneratedMarks();
    tracker.WriteTrackedPage(c.homePage, "generated home page");
    tracker.CopyTrackedFiles(c.homePage);
    tracker.FinishRun();
    EXPECT_EQ(log.texts(LogColor::Green),
              c.replaces ? std::vector<std::string>{"*** This page will overwrite the Blog Index Page ***"}
                         : std::vector<std::string>{});
    if (c.fileName == c.homePage) {
      EXPECT_EQ(test::ReadFileBytes(out / c.homePage), "user's own home page");
      EXPECT_EQ(ReadPageRows(path)[c.homePage].fresh, Crc("user's own home page"));
    }
  }
}

TEST_F(TrackingTest, TheHomePageReplacementHoldsAfterPublishing) {
  // Published once with the extra file; the next run first writes the generated home page
  // (a change against the published version), then the extra file must win again.
  builder().file("index.html", "mine");
  run({{"index.html", "generated"}});
  publishAll();
  Run r = run({{"index.html", "generated"}});
  EXPECT_EQ(file("index.html"), "mine");
  auto row = ReadPageRows(blog())["index.html"];
  EXPECT_EQ(row, (PageRow{Crc("mine"), Crc("mine"), Crc("mine")}));
}

TEST_F(TrackingTest, MarkAllAsNewAsksFirstAndClearsThePublishedVersions) {
  builder().page("a.html", 5, 6, 6).page("b.html", 7, 0, 7);
  const fs::path& path = blog();
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
  test::ScriptedPrompt no;
  no.no();
  test::RecordingStatus status;
  EXPECT_FALSE(MarkAllAsNew(db, no, status));
  EXPECT_EQ(no.questions, (std::vector<std::string>{"Mark all Blog Pages as NOT Published?"}));
  EXPECT_TRUE(status.messages.empty());
  EXPECT_EQ(ReadPageRows(path)["a.html"].existing, 5);

  test::ScriptedPrompt yes;
  yes.yes();
  EXPECT_TRUE(MarkAllAsNew(db, yes, status));
  EXPECT_EQ(status.messages, (std::vector<std::string>{
                                 "Marking all Blog Pages as NOT Published", "Marking a.html",
                                 "Marking b.html", "Marking all Blog Pages as NOT Published complete"}));
  EXPECT_FALSE(status.visible);
  auto rows = ReadPageRows(path);
  EXPECT_EQ(rows["a.html"], (PageRow{0, 6, 6}));
  EXPECT_EQ(rows["b.html"], (PageRow{0, 0, 7}));
}

TEST_F(TrackingTest, MarkAllAsPublishedForgetsOrphansAndSettlesTheRest) {
  builder().page("c.html", 0, 3, 3).page("a.html", 1, 2, 2).page("b.html", 9, 0, 9);
  const fs::path& path = blog();
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
  test::ScriptedPrompt no;
  no.no();
  test::RecordingStatus status;
  EXPECT_FALSE(MarkAllAsPublished(db, no, status));
  EXPECT_EQ(no.questions, (std::vector<std::string>{"Mark all Blog Pages as Published?"}));
  EXPECT_EQ(ReadPageRows(path).size(), 3u);

  test::ScriptedPrompt yes;
  EXPECT_TRUE(MarkAllAsPublished(db, yes, status));
  EXPECT_EQ(status.messages,
            (std::vector<std::string>{"Marking all Blog Pages as Published", "Marking a.html",
                                      "Marking b.html", "Marking c.html",
                                      "Marking all Blog Pages as Published complete"}));
  auto rows = ReadPageRows(path);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows["a.html"], (PageRow{2, 2, 2}));
  EXPECT_EQ(rows["c.html"], (PageRow{3, 3, 3}));
}

TEST(PreviewPagesTest, OpensTheHomePageOrSaysItIsMissing) {
  test::TempDir dir;
  const fs::path address = PagePlan("my-", ".htm", ArchiveMode::Monthly).homePage(dir.path(), "index");
  EXPECT_EQ(address, dir.path() / "my-index.htm");

  test::ScriptedPrompt prompt;
  std::vector<fs::path> opened;
  auto open = [&](const fs::path& p) {
    opened.push_back(p);
    return true;
  };
  EXPECT_FALSE(PreviewPages(address, prompt, open));
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(prompt.informations.size(), 1u);
  EXPECT_EQ(prompt.informations[0],
            "Error: Index File is missing. Preview failed.\n\n" + address.string());

  test::WriteFileBytes(address, "<html></html>");
  EXPECT_TRUE(PreviewPages(address, prompt, open));
  EXPECT_EQ(opened, (std::vector<fs::path>{address}));
  EXPECT_EQ(prompt.informations.size(), 1u);
  EXPECT_TRUE(prompt.errors.empty());
}

// A desktop without a browser, or one that refuses to start it, must not leave the
// person clicking a button that does nothing.
TEST(PreviewPagesTest, SaysSoWhenTheBrowserCannotBeStarted) {
  test::TempDir dir;
  const fs::path address = PagePlan("", ".html", ArchiveMode::Monthly).homePage(dir.path(), "index");
  test::WriteFileBytes(address, "<html></html>");
  test::ScriptedPrompt prompt;
  int attempts = 0;
  EXPECT_FALSE(PreviewPages(address, prompt, [&](const fs::path&) {
    ++attempts;
    return false;
  }));
  EXPECT_EQ(attempts, 1);
  EXPECT_TRUE(prompt.informations.empty());
  EXPECT_EQ(prompt.errors,
            (std::vector<std::string>{"Preview failed: the browser could not be started.\n\n" +
                                      address.string()}));
}

// Stop pressed while the rows are being marked: the rows marked so far are put back.
TEST_F(TrackingTest, AStoppedMarkLeavesEveryRowAsItWas) {
  builder().page("a.html", 5, 6, 6).page("b.html", 7, 0, 7).page("c.html", 1, 2, 2);
  const fs::path& path = blog();
  const auto before = ReadPageRows(path);
  for (bool published : {true, false}) {
    SCOPED_TRACE(published);
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
    test::ScriptedPrompt yes;
    yes.yes();
    std::atomic<bool> stop{false};
    // Stop comes while b.html is at hand; the walk ends before c.html.
    struct StopAtB final : Status {
      std::atomic<bool>& stop;
      std::vector<std::string> messages;
      bool visible = false;
      explicit StopAtB(std::atomic<bool>& s) : stop(s) {}
      void show(const std::string&) override { visible = true; }
      void message(const std::string& text) override {
        messages.push_back(text);
        if (text == "Marking b.html") stop = true;
      }
      void close() override { visible = false; }
    } status(stop);
    try {
      published ? MarkAllAsPublished(db, yes, status, &stop) : MarkAllAsNew(db, yes, status, &stop);
      FAIL() << "the marking did not stop";
    } catch (const JobStopped& e) {
      EXPECT_STREQ(e.what(), "Stopped: no page was marked; the page table is as it was.");
    }
    EXPECT_EQ(status.messages.back(), "Marking b.html");
    EXPECT_FALSE(status.visible);
    EXPECT_EQ(ReadPageRows(path), before);
  }
}

}  // namespace
}  // namespace lark
