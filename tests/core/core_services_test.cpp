/*
 * Checks the basic services that the rest of the program builds on: refusing unsafe file names,
 * replacing files whole, choosing the program folder, date arithmetic and recognising a requested
 * stop. The file tests work in a temporary folder of their own and look at both the content and
 * the number of directory entries, since a leftover temporary file would show only in the count.
 * Some tests change process-wide state, namely XDG_DATA_HOME, or folder permissions, and undo it
 * before they end. The count of waiting unnamed files is also shared, so it is compared with its
 * value at the start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/date_time.h"
#include "base/errors.h"
#include "base/file_io.h"
#include "base/job_stopped.h"
#include "base/program_folder.h"
#include "base/safe_name.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

// Any pair of dots is refused, even inside a name as in "a..b", while a single leading dot as in
// ".htaccess" passes. The length limit is tested on both sides: kLongestLeafName characters are
// accepted and one more is refused. The explicit length 5 keeps the NUL byte in the string, which
// would otherwise end at "nul".
TEST(SafeName, RefusesEveryWayOutOfTheFolder) {
  // Control characters would carry a second command into an FTP line or forge a log line.
  const std::vector<std::string> bad = {"", ".", "..", "../x", "a/b", "a\\b", "/etc/passwd",
                                        "C:evil", "c:\\x", "x/..", "..hidden", "a..b",
                                        "a\r\nDELE x", "tab\there", "esc\x1b[31m", "del\x7f",
                                        std::string("nul\0x", 5),
                                        std::string(kLongestLeafName + 1, 'a')};
  // The failure message goes through PrintableName because these names hold control characters
  // that would garble the test log.
  for (const std::string& name : bad) EXPECT_FALSE(IsSafeLeafName(name)) << PrintableName(name);
  const std::vector<std::string> good = {"index.html", "a.b.c", ".htaccess", "pic 1.JPG",
                                         "r\xC3\xA9sum\xC3\xA9.txt",
                                         std::string(kLongestLeafName, 'a')};
  for (const std::string& name : good) EXPECT_TRUE(IsSafeLeafName(name)) << name;
}

TEST(SafeName, PrintableNamesKeepOneLine) {
  // Each control byte becomes one question mark, so "\r\n" gives two. The "[0m" after the escape
  // byte stays, being harmless text without it. Bytes of UTF-8 letters are above 0x7F and pass
  // unchanged.
  EXPECT_EQ(PrintableName("a\r\nDELE x\x1b[0m\x7f"), "a??DELE x?[0m?");
  EXPECT_EQ(PrintableName("r\xC3\xA9sum\xC3\xA9 1.txt"), "r\xC3\xA9sum\xC3\xA9 1.txt");
}

TEST(FileIo, WritesWholeAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  WriteFileAtomically(dir / "a.html", "first");
  WriteFileAtomically(dir / "a.html", "second version");
  EXPECT_EQ(ReadWholeFile(dir / "a.html"), "second version");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
  EXPECT_EQ(files, 1);
}

// Mode 0500 forbids creating or renaming entries in the folder, but a.html itself stays writable.
// The write must therefore fail instead of falling back to overwriting the old file in place.
TEST(FileIo, AFailedWriteKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  test::TempDir dir;
  WriteFileAtomically(dir / "a.html", "kept");
  chmod(dir.path().c_str(), 0500);
  EXPECT_THROW(WriteFileAtomically(dir / "a.html", "lost"), LarkError);
  // Write permission comes back before the test ends, so that TempDir can delete its content.
  // EXPECT_THROW does not leave the test, so this line is reached even when the check fails.
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(ReadWholeFile(dir / "a.html"), "kept");
}

TEST(FileIo, AFileWrittenWithoutANameAppearsWholeWhenNamedAndNotAtAllOtherwise) {
  test::TempDir dir;
  auto entries = [&] {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++n;
    return n;
  };
  WriteFileAtomically(dir / "old.html", "old version");
  // The counter covers the whole process, so the test relies on differences from this value and
  // not on zero.
  const long waitingBefore = UnnamedFile::Waiting();
  auto fresh = UnnamedFile::Write(dir / "new.html", "new page");
  auto replacing = UnnamedFile::Write(dir / "old.html", "replaced");
  auto dropped = UnnamedFile::Write(dir / "never.html", "never named");
  // Write gives an empty result where the file system cannot do this, and the test is then
  // skipped, not failed.
  if (!fresh || !replacing || !dropped) GTEST_SKIP() << "this file system has no unnamed files";
  EXPECT_EQ(UnnamedFile::Waiting(), waitingBefore + 3);
  // Nothing is in the folder before it is named.
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(ReadWholeFile(dir / "old.html"), "old version");
  fresh->name();
  replacing->name();
  // Destroying the object without naming it discards the content and takes it off the waiting
  // count, just as naming does for the other two.
  dropped.reset();
  EXPECT_EQ(UnnamedFile::Waiting(), waitingBefore);
  EXPECT_EQ(ReadWholeFile(dir / "new.html"), "new page");
  EXPECT_EQ(ReadWholeFile(dir / "old.html"), "replaced");
  EXPECT_EQ(entries(), 2);  // no temporary name left, nothing of the one never named
  // A file can be named once; a second call throws and does not pass silently.
  EXPECT_THROW(fresh->name(), LarkError);
}

TEST(FileIo, WritingIntoAMissingFolderFailsLoudly) {
  test::TempDir dir;
  EXPECT_THROW(WriteFileAtomically(dir / "no" / "a.html", "x"), LarkError);
  EXPECT_THROW(ReadWholeFile(dir / "none.txt"), LarkError);
}

TEST(ProgramFolder, UsesTheExecutableFolderWhenWritableElseTheDataHome) {
  test::TempDir dir;
  EXPECT_EQ(ResolveProgramFolder(dir.path()), dir.path());
  // The fallback is pointed into the temporary folder, so the test creates nothing in the user's
  // real data folder.
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  // A folder that does not exist counts as not writable. The call also creates the fallback, as
  // the next check shows.
  EXPECT_EQ(ResolveProgramFolder(dir / "no-such-folder"), dir / "data" / "larkpage");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "larkpage"));
  unsetenv("XDG_DATA_HOME");
}

// The folder stays writable throughout, and only the marker file changes the answer. That shows
// the marker is checked ahead of the write test.
TEST(ProgramFolder, AFolderOfAPackageIsNeverTheProgramFolderEvenWhenWritable) {
  test::TempDir dir;
  const auto programs = dir / "usr-lib-larkpage";
  std::filesystem::create_directories(programs);
  EXPECT_FALSE(RunsFromPackage(programs));
  WriteFileAtomically(programs / kPackageMarkerName, "deb\n");
  EXPECT_TRUE(RunsFromPackage(programs));
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  EXPECT_EQ(ResolveProgramFolder(programs), dir / "data" / "larkpage");
  unsetenv("XDG_DATA_HOME");
}

TEST(DateTime, StorageFormsAndCalendar) {
  DateTime t{2008, 4, 7, 9, 5, 3};
  EXPECT_EQ(t.toStorage(), "2008-04-07 09:05:03");
  EXPECT_EQ(t.toCompact(), "20080407090503");
  EXPECT_EQ(DateTime::fromStorage("2008-04-07 09:05:03"), t);
  // A day the month does not have is refused, not carried over into March.
  EXPECT_EQ(DateTime::fromStorage("2008-02-30 00:00:00"), std::nullopt);
  EXPECT_EQ(DateTime::fromStorage("junk"), std::nullopt);
  EXPECT_EQ(t.isoWeekday(), 1);                          // a Monday
  EXPECT_EQ((DateTime{2008, 5, 4}).isoWeekday(), 7);     // a Sunday
  EXPECT_EQ((DateTime{1970, 1, 1}).dayNumber(), 0);
  // The day after 29 February 2000 must be 1 March, which covers the step across a leap day in
  // both directions of the conversion.
  EXPECT_EQ(DateTime::fromDayNumber((DateTime{2000, 2, 29}).dayNumber() + 1),
            (DateTime{2000, 3, 1}));
  // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
  EXPECT_EQ(DateTime::daysInMonth(1900, 2), 28);
  EXPECT_EQ(DateTime::daysInMonth(2000, 2), 29);
}

// A stop wrapped into a job's own report is still a stop; a failure is not one.
TEST(JobStop, IsKnownThroughNestedReports) {
  // Throws the cause, catches it and throws a LarkError that carries it nested, as a job does when
  // it reports its own end. The parameter is auto so that the cause is thrown with its exact type;
  // a base class parameter would slice it.
  auto wrapped = [](auto cause) -> std::exception_ptr {
    try {
      try {
        throw cause;
      } catch (...) {
        std::throw_with_nested(LarkError("the run ended"));
      }
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  };
  const std::pair<std::exception_ptr, bool> cases[] = {
      {std::make_exception_ptr(JobStopped("2 files sent.")), true},
      {wrapped(JobStopped("nothing was kept.")), true},
      {std::make_exception_ptr(LarkError("disk full")), false},
      {wrapped(LarkError("disk full")), false},
      {wrapped(std::runtime_error("no memory")), false},
  };
  for (const auto& [thrown, stopped] : cases) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
      // The outer exception is a LarkError in the wrapped cases, so the answer must come from
      // walking the nested causes. Catching by reference keeps the nested part, which a copy to
      // std::exception would lose.
      EXPECT_EQ(IsJobStopped(e), stopped) << e.what();
    }
  }
  std::atomic<bool> flag{false};
  EXPECT_NO_THROW(StopIfAsked(&flag, "x"));
  // A null flag means that nobody can ask for a stop, so the call simply returns.
  EXPECT_NO_THROW(StopIfAsked(nullptr, "x"));
  flag = true;
  try {
    StopIfAsked(&flag, "the blog file is as it was.");
    ADD_FAILURE() << "no stop";
  } catch (const JobStopped& e) {
    // The caller passes only what became of the work, and the "Stopped: " in front is added on the
    // way.
    EXPECT_STREQ(e.what(), "Stopped: the blog file is as it was.");
  }
}

}  // namespace
}  // namespace lark
