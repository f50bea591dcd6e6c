// `wrenpost-cli publish-due`, the built programs run as a timer runs them: nothing done
// (no generation, no file written) when nothing is due, and a generation and a publish
// to the blog's folder-copy destination when an entry's time has come.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "base/clock.h"
#include "store/blog_db.h"
#include "store/due_check.h"
#include "store/entries.h"
#include "store/output_folder.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// The LARK_BIN_DIR macro is set by the build, so the tests run the program just built and not one
// found on the PATH.
const fs::path kLean = fs::path(LARK_BIN_DIR) / "wrenpost-cli";

// Only the date moves and the time of day stays. Going through the day number carries month and
// year ends: 1 March 2023 with -1 becomes 28 February 2023.
DateTime DaysFrom(DateTime t, long days) {
  const DateTime d = DateTime::fromDayNumber(t.dayNumber() + days);
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  return t;
}

// Member order matters: home must come first because blog and destination are built from it, and
// now must be set before the constructor body dates the entries.
struct DueBlog {
  test::TempDir home;
  fs::path blog = home / "due blog %n.zdb";  // a name a timer's command line must keep whole
  fs::path destination = home / "www";
  // Read once, so the dates a test derives all count from one instant, which comes before any
  // program run the test starts.
  DateTime now = SystemClock().now();

  // One entry is a day past and the other falls on 1 January of next year, which is still ahead
  // whatever today's date is. The default hold of 1 is what should keep the second one off the
  // site.
  explicit DueBlog(int hold = 1) {
    test::BlogBuilder(blog, home.path())
        .entry(test::Entry("Yesterday's news").at(DaysFrom(now, -1).year, DaysFrom(now, -1).month,
                                                  DaysFrom(now, -1).day))
        .entry(test::Entry("Next year's news").at(now.year + 1, 1, 1))
        .option(102, "http://www.example.com/blog/")
        .option(404, "http://www.example.com/blog/index.html")
        .options([&](BlogOptionsRec& o) {
          o.HoldFutureEntries = hold;
          o.PublishingLocation = 1;
          o.FileCopyDestination = destination.string();
        })
        .build();
  }
  // Each call is a new process, so one run can learn of an earlier one only through what that run
  // left on disk.
  test::ProgramRun due() const {
    return test::RunProgram(kLean, {"--home", home.path().string(), "publish-due", blog.string()});
  }
  // The database is opened and closed within the call, so the test holds no connection while a
  // program runs. An ASSERT inside f leaves only f, not the test.
  template <typename F>
  void withBlog(F f) const {
    test::ScriptedPrompt prompt;
    BlogDb db(home.path());
    db.OpenBlogFile(blog, prompt);
    f(db);
  }
  fs::path output() const { return OutputFolder(home.path(), blog); }
};

// Joins the files directly in the folder, in no fixed order and without subfolders, which is
// enough to ask whether a text occurs. A missing folder throws.
std::string AllOf(const fs::path& folder) {
  std::string all;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) all += test::ReadFileBytes(e.path());
  return all;
}

TEST(CliPublishDue, FirstRunPublishesWhatIsDueAndHoldsTheRest) {
  DueBlog b;
  const test::ProgramRun first = b.due();
  ASSERT_EQ(first.rc, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("No scheduled run has been recorded yet."), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("File Copy complete."), std::string::npos) << first.out;
  const std::string site = AllOf(b.destination);
  EXPECT_NE(site.find("Yesterday's news"), std::string::npos);
  EXPECT_EQ(site.find("Next year's news"), std::string::npos);
}

TEST(CliPublishDue, DoesNothingWhenNothingIsDueNotEvenGenerate) {
  DueBlog b;
  ASSERT_EQ(b.due().rc, 0);
  std::optional<DateTime> recorded;
  b.withBlog([&](BlogDb& db) { recorded = LastDueCheck(db); });
  // Without this, a run that recorded nothing would leave both sides of the last comparison empty,
  // and they would match.
  ASSERT_TRUE(recorded);
  // A generation run would make the output folder again and record a later time.
  fs::remove_all(b.output());
  const auto published = fs::last_write_time(b.destination / "index.html");

  const test::ProgramRun idle = b.due();
  EXPECT_EQ(idle.rc, 0) << idle.err;
  EXPECT_EQ(idle.out, "Nothing is due.\n");
  EXPECT_FALSE(fs::exists(b.output()));
  EXPECT_EQ(fs::last_write_time(b.destination / "index.html"), published);
  b.withBlog([&](BlogDb& db) { EXPECT_EQ(LastDueCheck(db), recorded); });
}

// The first run uses the full install to publish and record a check; only then is there a state in
// which nothing is due.
TEST(CliPublishDue, TheLeanProgramAloneAnswersWhenNothingIsDue) {
  DueBlog b;
  ASSERT_EQ(b.due().rc, 0);
  // wrenpost-cli without its companion: it can only answer by itself.
  const fs::path alone = b.home / "alone";
  fs::create_directories(alone);
  std::error_code linkError;
  // A hard link has its own path in the new folder, while a symbolic link could resolve back to
  // the folder that holds the companion. Linking fails across file systems, so a copy is the
  // fallback.
  fs::create_hard_link(kLean, alone / "wrenpost-cli", linkError);
  if (linkError) fs::copy_file(kLean, alone / "wrenpost-cli");
  const std::vector<std::string> args = {"--home", b.home.path().string(), "publish-due", b.blog.string()};
  const test::ProgramRun idle = test::RunProgram(alone / "wrenpost-cli", args);
  EXPECT_EQ(idle.rc, 0) << idle.err;
  EXPECT_EQ(idle.out, "Nothing is due.\n");
  // Something due is the companion's to publish.
  b.withBlog([&](BlogDb& db) { RecordDueCheck(db, DaysFrom(b.now, -2)); });
  const test::ProgramRun due = test::RunProgram(alone / "wrenpost-cli", args);
  // With the record set back two days, yesterday's entry counts as due again. The program must
  // then fail and name the companion it needs, not report that nothing is due.
  EXPECT_EQ(due.rc, 1);
  EXPECT_NE(due.err.find("wrenpost-cli-full"), std::string::npos) << due.err;
}

TEST(CliPublishDue, AnEntryWhoseTimeCameSinceTheLastRunIsGeneratedAndPublished) {
  DueBlog b;
  ASSERT_EQ(b.due().rc, 0);
  // As if the last run had been two days ago, and an entry held then is due now.
  b.withBlog([&](BlogDb& db) {
    // The record goes to two days ago and the new entry to one day ago, so its time lies between
    // the last check and now. Moving the record alone would not be enough, as the new text has to
    // reach the site.
    RecordDueCheck(db, DaysFrom(b.now, -2));
    BlogRec e;
    e.BlogTitle = "Came due yesterday";
    e.BlogDateTime = DaysFrom(b.now, -1);
    InsertEntry(db, e);
  });
  const test::ProgramRun run = b.due();
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("An entry's time has come."), std::string::npos) << run.out;
  EXPECT_NE(AllOf(b.destination).find("Came due yesterday"), std::string::npos);
  EXPECT_EQ(AllOf(b.destination).find("Next year's news"), std::string::npos);
  b.withBlog([&](BlogDb& db) {
    const std::optional<DateTime> recorded = LastDueCheck(db);
    ASSERT_TRUE(recorded);
    // The run must move the record on from two days ago to its own time, or the next run would
    // find the same entry due again.
    EXPECT_GE(*recorded, b.now);
  });
  EXPECT_EQ(b.due().out, "Nothing is due.\n");
}

TEST(CliPublishDue, GeneratedPagesNotYetPublishedAreSentWithoutGeneratingAgain) {
  // Built with hold 0, and no scheduled run comes first. The reason expected below is still the
  // waiting pages, not the missing record.
  DueBlog b(0);
  test::RunProgram(kLean, {"--home", b.home.path().string(), "generate", b.blog.string()});
  // The exit status of generate is not looked at, so this is what shows that it made the pages.
  ASSERT_TRUE(fs::exists(b.output() / "index.html"));
  // Sent from the folder as it is: a generation would put the page back as it was.
  test::WriteFileBytes(b.output() / "index.html", "as generated earlier");
  const test::ProgramRun run = b.due();
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Generated pages are waiting to be published."), std::string::npos) << run.out;
  EXPECT_EQ(test::ReadFileBytes(b.destination / "index.html"), "as generated earlier");
  EXPECT_EQ(b.due().out, "Nothing is due.\n");
}

// A regular file sits at the destination path, so no folder can be made there. The exit status has
// to carry the failure to the timer.
TEST(CliPublishDue, AFailedPublishIsANonZeroExit) {
  DueBlog b;
  test::WriteFileBytes(b.destination, "a file where the folder should go");
  const test::ProgramRun run = b.due();
  EXPECT_EQ(run.rc, 1) << run.out << run.err;
}

// Exit status 2 marks a wrong command line, apart from the 1 of a run that failed. The cases are
// no blog, an option not accepted here, and a second blog.
TEST(CliPublishDue, WrongUsage) {
  DueBlog b;
  const std::string home = b.home.path().string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--home", home, "publish-due"},
           {"--home", home, "publish-due", b.blog.string(), "--allow-deletes", "x"},
           {"--home", home, "publish-due", b.blog.string(), "other.zdb"}}) {
    EXPECT_EQ(test::RunProgram(kLean, args).rc, 2);
  }
}

}  // namespace
}  // namespace lark
