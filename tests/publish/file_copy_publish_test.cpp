// Publishing by file copy into a real folder, and the choice between the two ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <set>

#include "base/errors.h"
#include "tests/publish/publish_fixture.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Runs the publisher against real temporary folders and compares three records of each run: the
// files at the destination, the page table rows and the log lines. A test first puts rows and
// output files in place, then names the destination with copyTo, then publishes, since the run
// takes its destination from the options. Tests that stop a run hand PublishBlog a log of their
// own, which raises a flag when a chosen line goes by. CopyFileWhole is also tested directly, and
// a derived fixture publishes to one folder and then to another to check the question about a new
// place.
class FileCopyTest : public PublishFixture {
 protected:
  // Location 1 selects file copy, while PublishingLocationChoosesTheWay shows 0 and 2 going to
  // FTP. The folder is not created here, so a test decides for itself whether the run finds it in
  // place.
  void copyTo(const fs::path& destination) {
    blog().options().PublishingLocation = 1;
    blog().options().FileCopyDestination = destination.string();
  }
  // Lists one level, folders included, and the set makes the result independent of directory
  // order. The iterator throws when the folder is missing, so call this only where the destination
  // must exist.
  std::set<std::string> destinationFiles(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
  }
  // Three tildes, fourteen digits of date and time, then ".$$$". With a fixed clock the name is
  // known in advance, so a test can expect it in the log or block it before the run.
  std::string validationFile(const fs::path& folder) const {
    return (folder / "~~~20080512143005.$$$").string();  // the fixed clock's time
  }

  // Three levels deep with none of them made by this class, so a first run has to create the whole
  // chain. The initialiser may use dir_ because base class members are built first.
  fs::path dest_ = dir_ / "www" / "htdocs" / "blog";
};

TEST_F(FileCopyTest, CreatesTheDestinationAndCopiesNewFiles) {
  newPage("index.html", "<html>home</html>");
  // The length 8 is needed: a string built from the literal alone would stop at the zero byte and
  // lose the newline after it. The same length is used in the comparison at the end.
  newPage("pic.png", std::string("\x89PNG\r\n\0\n", 8));
  copyTo(dest_);
  // Replaces the value copyTo has just set. The spaces must be trimmed before the path is used, as
  // the expected first log line shows the bare path with one slash added.
  blog().options().FileCopyDestination = "  " + dest_.string() + "  ";

  PublishSummary s = publish();

  // The full list fixes the order as well as the text: the trial write and its removal come before
  // the first copy, so an unusable destination is found before a page is touched.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "Publishing using File Copy - Destination is " + dest_.string() + "/",
                             "Validating File Copy Destination...",
                             "...Publishing temporary file  - " + validationFile(dest_),
                             "...Removing temporary file  - " + validationFile(dest_),
                             "Validation complete.",
                             "File Copy started.",
                             "...Copying index.html",
                             "...Copying pic.png",
                             "File Copy complete.",
                         }));
  EXPECT_TRUE(log.texts(LogColor::Red).empty());
  EXPECT_EQ(s.processed, 2);
  // An exact set, so a validation file or half-made copy left behind would fail here too.
  EXPECT_EQ(destinationFiles(dest_), (std::set<std::string>{"index.html", "pic.png"}));
  EXPECT_EQ(ReadFileBytes(dest_ / "pic.png"), std::string("\x89PNG\r\n\0\n", 8));
  EXPECT_EQ(rows()["index.html"], published("<html>home</html>"));
}

TEST_F(FileCopyTest, ReplacesChangedFilesAndLeavesPublishedOnesAlone) {
  changedPage("feed.xml", "<rss>new</rss>");
  publishedPage("about.html", "about, as generated");
  fs::create_directories(dest_);
  // The old text is 43 bytes and the new one 14. A copy that wrote over the old file without
  // cutting it to length would leave 29 old bytes at the end.
  WriteFileBytes(dest_ / "feed.xml", "<rss>old, and longer than the new one</rss>");
  // Differs on purpose from the generated text, so a needless copy of an already published page
  // would show in the comparison below.
  WriteFileBytes(dest_ / "about.html", "about, as published");
  copyTo(dest_);

  PublishSummary s = publish();

  EXPECT_EQ(s.processed, 1);
  EXPECT_EQ(countLines("...Copying "), 1);
  EXPECT_EQ(ReadFileBytes(dest_ / "feed.xml"), "<rss>new</rss>");
  EXPECT_EQ(ReadFileBytes(dest_ / "about.html"), "about, as published");
  EXPECT_EQ(destinationFiles(dest_), (std::set<std::string>{"about.html", "feed.xml"}));
}

TEST_F(FileCopyTest, DestinationThatCannotBeCreatedStopsTheRun) {
  newPage("index.html", "home");
  // A plain file where a parent folder is needed makes creation fail whatever rights the test runs
  // with, which a folder without write permission would not do for root.
  WriteFileBytes(dir_ / "plain-file", "in the way");
  copyTo(dir_ / "plain-file" / "site");

  PublishSummary s = publish();

  EXPECT_FALSE(s.walked);
  EXPECT_EQ(log.texts(LogColor::Red),
            (std::vector<std::string>{
                "*** Unable to create destination directory.",
                "Cannot create " + (dir_ / "plain-file" / "site/").string() + ": Not a directory"}));
  // Two red lines and the opening one: the run ends before it validates or copies anything.
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(rows()["index.html"].existing, 0);
}

// Making the blocking folder also makes dest_, so the creation step passes and the failure can
// come only from the trial write. The folder inside keeps the blocking one from being empty.
TEST_F(FileCopyTest, DestinationThatCannotBeWrittenStopsTheRun) {
  newPage("index.html", "home");
  // A folder in the validation file's place cannot be replaced by a file.
  fs::create_directories(fs::path(validationFile(dest_)) / "occupied");
  copyTo(dest_);

  PublishSummary s = publish();

  EXPECT_FALSE(s.walked);
  EXPECT_EQ(log.texts(LogColor::Red),
            (std::vector<std::string>{"*** Unable to write to destination directory.",
                                      "Cannot write " + validationFile(dest_) + ": Is a directory"}));
  EXPECT_FALSE(fs::exists(dest_ / "index.html"));
  EXPECT_EQ(rows()["index.html"].existing, 0);
}

// A run killed part-way leaves a copy under way or its validation file behind; the next
// run clears them away and nothing else.
TEST_F(FileCopyTest, TemporaryFilesOfAKilledRunAreRemoved) {
  publishedPage("index.html", "home");
  fs::create_directories(dest_);
  WriteFileBytes(dest_ / "index.html", "home");
  // The three shapes a killed run can leave: a page copy under way, a finished validation file,
  // and the validation file while it was itself being written under its temporary name.
  const std::vector<std::string> leftovers = {"index.html.lark-tmp", "~~~20070101120000.$$$",
                                              "~~~20070101120000.$$$.lark-tmp"};
  // Near misses that must survive: another ending, no digits at all, four digits instead of
  // fourteen, thirteen digits and a letter, and the temporary ending without its dot. A looser
  // match would delete a file belonging to the folder's owner.
  const std::vector<std::string> others = {"notes.tmp", "~~~notes.$$$", "~~~2007.$$$",
                                           "~~~2007010112000x.$$$", "lark-tmp"};
  for (const std::string& name : leftovers) WriteFileBytes(dest_ / name, "half");
  for (const std::string& name : others) WriteFileBytes(dest_ / name, "the owner's");
  copyTo(dest_);

  PublishSummary s = publish();

  EXPECT_EQ(s.errors, 0);
  std::set<std::string> expected(others.begin(), others.end());
  expected.insert("index.html");
  EXPECT_EQ(destinationFiles(dest_), expected);
  for (const std::string& name : leftovers)
    EXPECT_TRUE(log.contains("...Removing leftover temporary file  - " + (dest_ / name).string()))
        << name;
  EXPECT_EQ(log.texts().back(), "File Copy complete.");
}

TEST_F(FileCopyTest, DestinationOptionMustBeLongerThanOneCharacter) {
  newPage("index.html", "home");
  // Spaces are trimmed before the length is tested, so " x " counts as one character and "   " as
  // none.
  for (std::string option : {"", "   ", "x", " x "}) {
    SCOPED_TRACE("[" + option + "]");
    copyTo(option);
    PublishSummary s = publish();
    EXPECT_FALSE(s.walked);
    EXPECT_EQ(log.texts(LogColor::Red),
              (std::vector<std::string>{
                  "*** Please visit the OPTIONS page for PUBLISHING OPTIONS and enter your FILE "
                  "COPY information before trying to upload."}));
    // Holds on the second and later passes only because each run starts with an empty log.
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(FileCopyTest, MissingSourceFileFailsOnceAndStaysUnpublished) {
  // Published value 0 and generated value 77 differ, so the run takes the page as one to send and
  // finds out only at the copy that there is no source file.
  row("a.html", 0, 77);  // no file in the output folder
  newPage("b.html", "b");
  fs::create_directories(dest_);
  WriteFileBytes(dest_ / "a.html", "the copy already there");
  copyTo(dest_);

  PublishSummary s = publish();

  // A failed copy still counts as processed: two attempts, one of them an error.
  EXPECT_EQ(s.processed, 2);
  EXPECT_EQ(s.errors, 1);
  EXPECT_EQ(log.texts(LogColor::Red),
            (std::vector<std::string>{
                "...a.html copy failed.",
                "Cannot read " + (output() / "a.html").string() + ": No such file or directory",
                "File Copy complete with 1 error(s)."}));
  // The published value stays 0, so the next run will try this page again.
  EXPECT_EQ(rows()["a.html"], (RowState{0, 77}));
  EXPECT_EQ(rows()["b.html"], published("b"));
  // The failed copy left the old file whole and no temporary file behind.
  EXPECT_EQ(ReadFileBytes(dest_ / "a.html"), "the copy already there");
  EXPECT_EQ(destinationFiles(dest_), (std::set<std::string>{"a.html", "b.html"}));
}

TEST_F(FileCopyTest, OrphansAreDeletedAndOnlyPublishedOnesCanStay) {
  struct Case {
    std::string name;
    int32_t existing;
    enum { None, File, Stuck } there;  // Stuck: a non-empty folder of that name
    bool rowStays;
  };
  // A row stays only when the deletion failed and the published value is not 0. So pub-stuck.html
  // with 13 stays, new-stuck.html with 0 goes although its folder survives, and a file already
  // missing counts as deleted.
  const Case cases[] = {
      {"pub-file.html", 11, Case::File, false},   {"pub-none.html", 12, Case::None, false},
      {"new-file.html", 0, Case::File, false},    {"new-none.html", 0, Case::None, false},
      {"pub-stuck.html", 13, Case::Stuck, true},  {"new-stuck.html", 0, Case::Stuck, false},
  };
  fs::create_directories(dest_);
  for (const Case& c : cases) {
    orphan(c.name, c.existing);
    if (c.there == Case::File) WriteFileBytes(dest_ / c.name, "old");
    // Writing a file below the name turns the name itself into a folder with something in it,
    // which a plain delete cannot remove.
    if (c.there == Case::Stuck) WriteFileBytes(dest_ / c.name / "inside", "x");
  }
  copyTo(dest_);

  PublishSummary s = publish();

  EXPECT_EQ(s.processed, 6);
  // Two deletions fail, but the one whose row says it was never published is not counted as an
  // error.
  EXPECT_EQ(s.errors, 1);
  auto r = rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(log.contains("...Deleting " + c.name));
    EXPECT_EQ(r.count(c.name), c.rowStays ? 1u : 0u);
    // Only a folder in the way survives.
    EXPECT_EQ(fs::exists(dest_ / c.name), c.there == Case::Stuck);
  }
  // The last plain line is not the closing one here, because a run with errors writes its closing
  // line in red.
  EXPECT_EQ(log.texts(LogColor::Plain).at(log.texts(LogColor::Plain).size() - 1),
            "...pub-stuck.html not deleted.");
  EXPECT_FALSE(log.contains("new-stuck.html not deleted"));
  // The reason follows the line it explains.
  EXPECT_EQ(log.texts(LogColor::Red),
            (std::vector<std::string>{
                "Cannot delete " + (dest_ / "pub-stuck.html").string() + ": Directory not empty",
                "File Copy complete with 1 error(s)."}));
  const std::vector<std::string> all = log.texts();
  auto notDeleted = std::find(all.begin(), all.end(), "...pub-stuck.html not deleted.");
  ASSERT_NE(notDeleted, all.end());
  // Guards the read of the following element: if the line were the last of the log, the test ends
  // here instead of reading past the vector.
  ASSERT_NE(notDeleted + 1, all.end());
  EXPECT_EQ(notDeleted[1], "Cannot delete " + (dest_ / "pub-stuck.html").string() +
                               ": Directory not empty");
}

// The progress bar hears of every attempt as "n of N" with the file, and each run ends
// with its counts in one line; a run stopped before the walk has no counts to give.
TEST_F(FileCopyTest, ReportsProgressAndEndsWithTheCounts) {
  newPage("a.html", "a");
  newPage("b.html", "b");
  orphan("gone.html", 9);
  row("missing.html", 0, 77);  // no file to copy
  publishedPage("same.html", "same");
  copyTo(dest_);
  struct Run {
    int limit;
    std::vector<RecordingProgress::Step> steps;
    std::string summary;
  };
  // The runs build on one another. The first takes a.html and b.html under its limit of 2, which
  // leaves missing.html and gone.html for the second; that one drops the row of gone.html, so the
  // third has just missing.html to try again. The total is the number of attempts in this run, so
  // the first run says 2, not 4, and same.html is in none of them.
  const Run runs[] = {
      {2, {{1, 2, "a.html"}, {2, 2, "b.html"}}, "Published 2 files, deleted 0, 0 errors"},
      {kPublishToWebLimit,
       {{1, 2, "missing.html"}, {2, 2, "gone.html"}},  // uploads before deletions
       "Published 0 files, deleted 1, 1 error"},
      {kPublishToWebLimit, {{1, 1, "missing.html"}}, "Published 0 files, deleted 0, 1 error"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.summary);
    // The recorder gathers steps across runs, so it is emptied before each one.
    progress = {};
    publish(run.limit);
    EXPECT_EQ(progress.steps, run.steps);
    EXPECT_EQ(progress.summaries, std::vector<std::string>{run.summary});
  }
  // The log's own closing line stays the last.
  EXPECT_EQ(log.texts().back(), "File Copy complete with 1 error(s).");

  progress = {};
  copyTo("");
  publish();
  EXPECT_TRUE(progress.steps.empty());
  EXPECT_TRUE(progress.summaries.empty());
}

// There are 12 rows with work and a limit of 10. Copies go first, so 8 pages and 2 of the 4
// deletions fit and 2 rows are skipped. Of 13 rows 11 remain, and the second run deletes the other
// two, which leaves 9. The published page sorts first by name yet takes no place in the limit.
TEST_F(FileCopyTest, NextTenCountsCopiesAndDeletionsButNotPublishedFiles) {
  for (int i = 0; i < 8; ++i) newPage("n" + std::to_string(i) + ".html", "page");
  for (int i = 0; i < 4; ++i) orphan("o" + std::to_string(i) + ".html", 5);
  publishedPage("a-published.html", "already");
  copyTo(dest_);

  PublishSummary s = publish(kPublishNextLimit);

  EXPECT_EQ(s.processed, 10);
  EXPECT_EQ(s.skipped, 2);
  EXPECT_EQ(countLines("...Copying "), 8);
  EXPECT_EQ(countLines("...Deleting "), 2);
  std::vector<std::string> lines = log.texts();
  EXPECT_EQ(lines[lines.size() - 2], "2 record(s) skipped.");
  EXPECT_EQ(lines.back(), "File Copy complete.");
  EXPECT_EQ(rows().size(), 11u);

  s = publish(kPublishNextLimit);
  EXPECT_EQ(s.processed, 2);
  EXPECT_EQ(s.skipped, 0);
  EXPECT_EQ(rows().size(), 9u);
}

TEST_F(FileCopyTest, NamesThatLeaveTheDestinationAreRefused) {
  row("../escape.html", 0, 5);
  orphan("../victim.html", 6);
  // A readable file lies exactly where the row's name leads from the output folder, so it must be
  // the refusal that stops the copy and not a missing source.
  WriteFileBytes(output().parent_path() / "escape.html", "from outside the output folder");
  fs::create_directories(dest_);
  WriteFileBytes(dest_.parent_path() / "victim.html", "must stay");
  copyTo(dest_);

  PublishSummary s = publish();

  EXPECT_EQ(s.errors, 2);
  // Refused names count as errors but not as processed, unlike a copy that was tried and failed.
  EXPECT_EQ(s.processed, 0);
  // Five dots in a row: three from the log's own prefix and two from the name "../escape.html".
  EXPECT_TRUE(log.contains(
      "...../escape.html refused: the name would reach outside the destination folder."));
  EXPECT_TRUE(fs::exists(dest_.parent_path() / "victim.html"));
  EXPECT_FALSE(fs::exists(dest_.parent_path() / "escape.html"));
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(FileCopyTest, StopRequestLeavesTheRestForLater) {
  newPage("a.html", "a");
  newPage("b.html", "b");
  newPage("c.html", "c");
  copyTo(dest_);
  std::atomic<bool> stop{false};
  // Passes the line on first and then raises the flag, so the stop comes when b.html is announced
  // but not yet finished. The run must complete b.html and leave c.html. Its clear does nothing,
  // so the lines gathered in the inner log stay.
  struct StopAfterB : Log {
    Log& inner;
    std::atomic<bool>& stop;
    StopAfterB(Log& i, std::atomic<bool>& s) : inner(i), stop(s) {}
    void line(LogColor c, const std::string& t) override {
      inner.line(c, t);
      if (t == "...Copying b.html") stop = true;
    }
    void clear() override {}
  } stopping(log, stop);
  JobContext job{stopping, status, prompt, clock, &stop};

  PublishSummary s = PublishBlog(blog(), kPublishToWebLimit, job);

  EXPECT_EQ(s.processed, 2);
  EXPECT_EQ(s.skipped, 1);
  EXPECT_EQ(destinationFiles(dest_), (std::set<std::string>{"a.html", "b.html"}));
  EXPECT_EQ(rows()["c.html"].existing, 0);
  EXPECT_TRUE(log.contains("1 record(s) skipped."));
}

TEST_F(FileCopyTest, PublishingLocationChoosesTheWay) {
  struct Case {
    int location;
    std::string firstLine;
  };
  const Case cases[] = {
      {1, "Publishing using File Copy - Destination is " + dest_.string() + "/"},
      {0, "*** Warning: Can not upload files yet - FTP information required."},
      {2, "*** Warning: Can not upload files yet - FTP information required."},
  };
  newPage("index.html", "home");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    copyTo(dest_);
    // Has to follow copyTo, which sets the location to 1 on every pass.
    blog().options().PublishingLocation = c.location;
    // With no site name the FTP cases end at their warning and connect to nothing.
    blog().options().FtpSite = "";
    publish();
    EXPECT_EQ(log.texts().front(), c.firstLine);
  }
  // The files came from the blog's own output folder.
  EXPECT_EQ(ReadFileBytes(dest_ / "index.html"), "home");
}

TEST(CopyFileWhole, ReplacesTheTargetWholeOrNotAtAll) {
  TempDir dir;
  WriteFileBytes(dir / "source", std::string(200000, 'n'));
  WriteFileBytes(dir / "target", "old");
  CopyFileWhole(dir / "source", dir / "target");
  EXPECT_EQ(ReadFileBytes(dir / "target"), std::string(200000, 'n'));

  // Three failures in turn: no source, a folder as source, and a target whose parent folder is
  // missing. The checks after them want the target still whole and no temporary file beside it.
  EXPECT_THROW(CopyFileWhole(dir / "missing", dir / "target"), LarkError);
  fs::create_directories(dir / "folder");
  EXPECT_THROW(CopyFileWhole(dir / "folder", dir / "target"), LarkError);
  EXPECT_THROW(CopyFileWhole(dir / "source", dir / "no-such-dir" / "target"), LarkError);
  EXPECT_EQ(ReadFileBytes(dir / "target"), std::string(200000, 'n'));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder", "source", "target"}));
}

// Within one file system the kernel copies; from another one (the memory file system
// here, when the machine has one) the bytes go through the program, and again after
// the kernel refused once. Every way gives the same bytes, empty files and ones larger
// than the copy buffer included.
TEST(CopyFileWhole, EveryWayOfCopyingGivesTheSameBytes) {
  TempDir dir;
  std::vector<fs::path> sources{dir.path()};
  // Declared outside the block below so that the folder lives until the loops are done; the vector
  // holds just its path.
  std::optional<TempDir> memory;
  if (fs::is_directory("/dev/shm")) {
    memory.emplace(fs::path("/dev/shm"));
    sources.push_back(memory->path());
  }
  std::string bytes;
  // The values step by 7 and repeat after 251 bytes, as 0, 7, 14 and so on. Because 251 is odd and
  // prime, a block lost or written twice at a power-of-two size shifts the pattern and shows.
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7 % 251));
  for (int round = 0; round < 2; ++round) {
    for (const fs::path& from : sources) {
      for (const std::string& content : {std::string(), std::string("x"), bytes}) {
        WriteFileBytes(from / "source", content);
        // Written again before each copy, so that the empty source too has an old target to
        // replace.
        WriteFileBytes(dir / "target", "old");
        CopyFileWhole(from / "source", dir / "target");
        EXPECT_EQ(ReadFileBytes(dir / "target"), content) << from << " " << content.size();
      }
    }
  }
}

}  // namespace
}  // namespace lark::test

namespace lark::test {
namespace {

// The blog remembers where it published; a run to another folder is told that the
// folder holds nothing of the blog yet.
class NewDestinationTest : public FileCopyTest {
 protected:
  // Published whole to `dest_`: a page, one that changes, and one that goes later.
  void publishedToFirstPlace() {
    newPage("index.html", "home");
    newPage("about.html", "about");
    newPage("old.html", "old");
    copyTo(dest_);
    // A fatal assertion in a helper ends the helper, not the test that called it, so a failure
    // here is reported and the test goes on from an incomplete start.
    ASSERT_EQ(publish().sent, 3);
    ASSERT_TRUE(prompt.questions.empty());  // nothing remembered yet: nothing asked
    // Generated again: about.html edited, old.html no longer made.
    WriteFileBytes(output() / "about.html", "about, edited");
    const std::string edited = std::to_string(CalculateCRC32String("about, edited"));
    RawDb(blog()).exec("UPDATE tblPages SET PageCRCNew = " + edited + ", PageCRCLocal = " +
                       edited + " WHERE PageKey = 'about.html'");
    // Generated value 0 beside a published one is how a row for deletion looks. Back at the first
    // place the next run therefore has two things to do: send about.html and delete old.html.
    RawDb(blog()).exec("UPDATE tblPages SET PageCRCNew = 0 WHERE PageKey = 'old.html'");
  }
  // The questions about another place asked so far (the deletion cap asks its own).
  int placeQuestions() const {
    int n = 0;
    for (const std::string& q : prompt.questions)
      if (q.rfind("This blog was last published to", 0) == 0) ++n;
    return n;
  }
  fs::path second_ = dir_ / "second";
};

TEST_F(NewDestinationTest, YesSendsEveryFileAndDeletesNothingThere) {
  publishedToFirstPlace();
  fs::create_directories(second_);
  WriteFileBytes(second_ / "old.html", "someone else's");
  copyTo(second_);
  prompt.yes();

  PublishSummary s = publish();

  ASSERT_EQ(prompt.questions.size(), 1u);
  EXPECT_NE(prompt.questions[0].find("folder:" + dest_.string()), std::string::npos)
      << prompt.questions[0];
  EXPECT_NE(prompt.questions[0].find("folder:" + second_.string()), std::string::npos);
  // index.html had not changed since it was published, but it is sent too because the new place
  // does not hold it yet.
  EXPECT_EQ(s.sent, 2);
  EXPECT_EQ(s.errors, 0);
  EXPECT_EQ(countLines("...Deleting "), 0);
  EXPECT_EQ(destinationFiles(second_),
            (std::set<std::string>{"about.html", "index.html", "old.html"}));
  EXPECT_EQ(ReadFileBytes(second_ / "old.html"), "someone else's");
  EXPECT_EQ(ReadFileBytes(second_ / "about.html"), "about, edited");
  // The row of old.html is gone without a deletion: the new folder never got that file from the
  // blog.
  EXPECT_EQ(rows(), (std::map<std::string, RowState>{{"about.html", published("about, edited")},
                                                     {"index.html", published("home")}}));
  // The first place keeps what it had.
  EXPECT_EQ(ReadFileBytes(dest_ / "old.html"), "old");

  // The new place is the remembered one now: the next run asks nothing and sends nothing.
  s = publish();
  EXPECT_EQ(prompt.questions.size(), 1u);
  EXPECT_EQ(s.processed, 0);
}

TEST_F(NewDestinationTest, NoStopsBeforeAnythingChanges) {
  publishedToFirstPlace();
  const auto before = rows();
  copyTo(second_);
  prompt.no();

  PublishSummary s = publish();

  EXPECT_EQ(prompt.questions.size(), 1u);
  EXPECT_FALSE(s.walked);
  // The question comes before the destination is created, so a refusal leaves no empty folder.
  EXPECT_FALSE(fs::exists(second_));
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(log.texts(LogColor::Red),
            (std::vector<std::string>{"Nothing was published: the new place was not confirmed."}));
  // The old place is still the remembered one: going back asks nothing about it.
  copyTo(dest_);
  s = publish();
  EXPECT_EQ(placeQuestions(), 1);
  // One file sent and one deleted is just the work left over from the first place, which shows
  // that the refused run reset no row.
  EXPECT_EQ(s.sent, 1);
  EXPECT_EQ(s.deleted, 1);
}

TEST_F(NewDestinationTest, StoppedRunToANewPlaceLeavesNoRowClaimingAFileThere) {
  publishedToFirstPlace();
  copyTo(second_);
  prompt.yes();
  std::atomic<bool> stop{false};
  struct StopAtFirstCopy : Log {
    Log& inner;
    std::atomic<bool>& stop;
    StopAtFirstCopy(Log& i, std::atomic<bool>& s) : inner(i), stop(s) {}
    void line(LogColor c, const std::string& t) override {
      inner.line(c, t);
      if (t.rfind("...Copying ", 0) == 0) stop = true;
    }
    void clear() override {}
  } stopping(log, stop);
  JobContext job{stopping, status, prompt, clock, &stop};

  PublishSummary s = PublishBlog(blog(), kPublishToWebLimit, job);

  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.sent, 1);
  // The first run had marked index.html as published. If that mark survived the move, a stop after
  // one copy could leave a row claiming a file that the new folder lacks, and no later run would
  // send it.
  for (const auto& [name, row] : rows())
    if (row.existing != 0) EXPECT_TRUE(fs::exists(second_ / name)) << name;
  // The rest goes on the next run, to the place now remembered, without a question.
  s = publish();
  EXPECT_EQ(prompt.questions.size(), 1u);
  EXPECT_EQ(s.sent, 1);
  EXPECT_EQ(destinationFiles(second_), (std::set<std::string>{"about.html", "index.html"}));
}

TEST_F(NewDestinationTest, APlaceNamedAnotherWayIsTheSamePlace) {
  publishedToFirstPlace();
  // Two extra slashes here and leading spaces below: the place is compared after trimming and
  // tidying, otherwise the run would ask and send the whole blog again.
  copyTo(fs::path(dest_.string() + "//"));
  blog().options().FileCopyDestination = "  " + blog().options().FileCopyDestination;
  PublishSummary s = publish();
  EXPECT_EQ(placeQuestions(), 0);
  EXPECT_EQ(s.sent, 1);
  EXPECT_EQ(s.deleted, 1);
}

// The names sort the opposite way to the wanted order, so a run that simply followed the page keys
// would delete a-gone.html first and fail.
TEST_F(FileCopyTest, RunSendsNewFilesThenChangedOnesAndDeletesLast) {
  orphan("a-gone.html", 77);
  changedPage("b-changed.html", "changed");
  newPage("c-new.html", "new");
  copyTo(dest_);
  PublishSummary s = publish();
  std::vector<std::string> steps;
  for (const std::string& t : log.texts())
    if (t.rfind("...Copying ", 0) == 0 || t.rfind("...Deleting ", 0) == 0) steps.push_back(t);
  EXPECT_EQ(steps, (std::vector<std::string>{"...Copying c-new.html", "...Copying b-changed.html",
                                             "...Deleting a-gone.html"}));
  EXPECT_EQ(s.errors, 0);
  // Files and bytes for the progress bar: three attempts, ten bytes in two files.
  ASSERT_EQ(progress.steps.size(), 3u);
  EXPECT_EQ(progress.steps.back().total, 3);
  ASSERT_FALSE(progress.byteSteps.empty());
  // "new" gives 3 bytes and "changed" 7; the deletion adds an attempt but no bytes.
  EXPECT_EQ(progress.byteSteps.back(), (std::pair<std::uintmax_t, std::uintmax_t>{10, 10}));
}

TEST_F(FileCopyTest, StoppedRunSaysHowManyWereSentAndLeft) {
  // Each page has its own name as its content, which is why published("b.html") is the expected
  // row further down.
  for (const char* name : {"a.html", "b.html", "c.html", "d.html"}) newPage(name, name);
  copyTo(dest_);
  std::atomic<bool> stop{false};
  struct StopAfterB : Log {
    Log& inner;
    std::atomic<bool>& stop;
    StopAfterB(Log& i, std::atomic<bool>& s) : inner(i), stop(s) {}
    void line(LogColor c, const std::string& t) override {
      inner.line(c, t);
      if (t == "...Copying b.html") stop = true;
    }
    void clear() override {}
  } stopping(log, stop);
  JobContext job{stopping, status, prompt, clock, &stop};
  job.progress = &progress;

  PublishSummary s = PublishBlog(blog(), kPublishToWebLimit, job);

  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.sent, 2);  // the file under way when Stop came is finished and recorded
  EXPECT_EQ(rows()["b.html"], published("b.html"));
  EXPECT_TRUE(log.contains("Stopped: 2 files sent, 2 left for the next run."));
  EXPECT_EQ(progress.summaries.back(), "Published 2 files, deleted 0, 0 errors; stopped with 2 left");
}

}  // namespace
}  // namespace lark::test
