// Installing an update: all members in place, or nothing changed at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "tests/support/mode_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"
#include "tests/support/update_archive.h"
#include "updater/install_journal.h"
#include "updater/install_update.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Packs small files with real zip tools, turns the result into an update archive, installs it into
// a throw-away program folder and compares snapshots of the whole tree. The first fixture looks at
// names and contents, the second adds file modes and a symbolic link, and the third, built on the
// second, lays out by hand the journal and temporaries of a killed run and lets
// FinishInterruptedInstall deal with them. Refusals are checked by taking a snapshot before the
// call and expecting the same one after it, so stray files count as failures too.
const std::string kNewProgram = "new program " + std::string(400, 'p');
const std::string kNewHelp = "new help " + std::string(300, 'h');

class InstallUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no test goes on with an
    // unprepared folder.
    if (!test::HaveZipTool()) GTEST_SKIP() << "Info-ZIP zip is not installed";
    fs::create_directories(program / "help");
    test::WriteFileBytes(program / "wrenpost", "old program");
    test::WriteFileBytes(program / "help" / "topic.txt", "old help");
    // No archive here contains this file, so it shows whether an installation leaves files it does
    // not know alone.
    test::WriteFileBytes(program / "wrenpost.ini", "[Form]\nTop=1\n");
  }
  // The zip tool writes standard headers, in which TZipFile finds no members; the patch makes them
  // readable as an update.
  std::string archive(const std::map<std::string, std::string>& files) {
    return test::PatchToUpdateArchive(test::ZipFiles(work.path(), files));
  }
  TZipFile load(const std::string& bytes) {
    TZipFile zip;
    zip.LoadFromBytes(bytes);
    return zip;
  }
  TempDir work;
  TempDir outer;  // the program folder sits inside, so that escapes land here
  // Has to be declared after outer: members are initialised in the order of declaration, and this
  // one calls outer.path().
  fs::path program = outer.path() / "program";
};

TEST_F(InstallUpdateTest, ReplacesAndAddsEveryMemberAndLeavesNothingElse) {
  const TZipFile zip = load(archive({{"wrenpost", kNewProgram}, {"help/topic.txt", kNewHelp}, {"empty.txt", ""}}));
  std::vector<int> progress;
  InstallArchive(zip, program, [&](int p) { progress.push_back(p); });

  // The comparison is with the complete tree, so a leftover temporary or journal would fail it as
  // surely as a missing member. The empty member must still become a file.
  const test::TreeSnapshot expected = {{"empty.txt", ""},
                                       {"help/", "<folder>"},
                                       {"help/topic.txt", kNewHelp},
                                       {"wrenpost", kNewProgram},
                                       {"wrenpost.ini", "[Form]\nTop=1\n"}};
  EXPECT_EQ(test::SnapshotTree(program), expected);
  // (i * 50 + 1) / count + 40 after each member.
  EXPECT_EQ(progress, (std::vector<int>{40, 57, 73}));
}

// Standard "PK" headers give no members: that is not an update that installed.
TEST_F(InstallUpdateTest, AnArchiveWithoutMembersIsRefusedAndChangesNothing) {
  // The zip goes to load() without archive() here, which is what leaves its headers standard.
  const auto before = test::SnapshotTree(outer.path());
  EXPECT_THROW(InstallArchive(load(test::ZipFiles(work.path(), {{"wrenpost", kNewProgram}})), program, {}),
               InstallError);
  EXPECT_EQ(test::SnapshotTree(outer.path()), before);
}

// Every refusal happens before anything is written: the old files stay byte for byte,
// nothing appears outside the program folder, and no temporary is left.
TEST_F(InstallUpdateTest, RefusedArchivesChangeNothing) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  // Renames inside the finished archive, because the names wanted are not ones to create on disk
  // for a zip tool. Both names of a pair have the same length, 11 characters for "xx/evil.txt" and
  // "../evil.txt", so nothing in the archive moves. The good wrenpost member travels along so that
  // an installer that wrote it before refusing the other would change the snapshot.
  auto renamed = [&](const std::string& from, const std::string& to) {
    return test::RenameMember(archive({{"wrenpost", kNewProgram}, {from, kNewHelp}}), from, to);
  };
  std::string flipped = archive({{"wrenpost", kNewProgram}, {"help/topic.txt", kNewHelp}});
  // A local header has 30 fixed bytes and then the name, here 14 characters; 6 bytes further on,
  // one bit is turned over. The wrenpost member stays intact, so its replacement must wait until
  // the other member has been checked as well.
  flipped[test::LocalHeaderOffsets(flipped).at("help/topic.txt") + 30 + 14 + 6] ^= 0x20;

  // Most messages are matched by the quoted name that caused the refusal. Two rows need no odd
  // name: "newdir" is both a file and a folder within one archive, though neither exists on disk,
  // and "help" is a file in the archive but a folder made by SetUp.
  const std::vector<Case> cases = {
      {"a flipped byte in the last member", flipped, "CRC Error in \"help/topic.txt\"."},
      {"a name climbing out", renamed("xx/evil.txt", "../evil.txt"), "\"../evil.txt\""},
      {"a name climbing out of a sub-folder", renamed("help/xx/xevil", "help/../../ev"), "\"help/../../ev\""},
      {"an absolute name", renamed("tmpx/evil.txt", "/tmp/evil.txt"), "\"/tmp/evil.txt\""},
      {"an empty folder name", renamed("help/x", "help//"), "\"help//\""},
      {"a temporary's name", renamed("xxtopic.txt", ".~topic.txt"), "\".~topic.txt\""},
      {"in a temporary's folder", renamed("xxx/a.txt", ".~x/a.txt"), "\".~x/a.txt\""},
      {"the journal's name", renamed("xlarkpage-update.journal", ".larkpage-update.journal"),
       "\".larkpage-update.journal\""},
      {"a backslash", renamed("help_topic", "help\\topic"), "\"help\\topic\""},
      {"a drive letter", renamed("Cxevil.txt", "C:evil.txt"), "\"C:evil.txt\""},
      {"a folder entry over a file", test::RenameMember(test::PatchToUpdateArchive(test::ZipFilesWith(
                                          test::ZipTool::InfoZip, work.path(), {{"wrenposx/a", "a"}})),
                                      "wrenposx/", "wrenpost/"),
       "\"wrenpost\""},
      {"a file where the update makes a folder",
       test::RenameMember(archive({{"zzzzzz", "a file"}, {"newdir/a.txt", "a"}}), "zzzzzz", "newdir"), "\"newdir\""},
      {"a folder in the way", archive({{"wrenpost", kNewProgram}, {"help", "a file named like a folder"}}),
       "\"help\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken of the outer folder, because "../evil.txt" and "help/../../ev" would both land beside
    // the program folder, where a snapshot of the program folder alone would miss them.
    const auto before = test::SnapshotTree(outer.path());
    try {
      // Loading is inside the try as well, so the refusal may come from reading the archive or
      // from installing it; that is why the handler takes any std::exception.
      InstallArchive(load(c.bytes), program, {});
      ADD_FAILURE() << "installed";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::SnapshotTree(outer.path()), before);
    // An absolute name would land outside the outer folder too, beyond what the snapshot sees.
    EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
  }
}

TEST_F(InstallUpdateTest, MemberNamesThatStayBelowTheFolder) {
  struct Case {
    std::string name;
    bool safe;
  };
  // The rule is stricter than climbing out requires: "a/../x" stays inside and "..hidden" climbs
  // nowhere, yet both are refused. A drive letter counts in any part of the path, not just the
  // first. A line break would also split a record of the journal, which is written line by line.
  const std::vector<Case> cases = {
      {"wrenpost", true},      {"help/topic.txt", true}, {"a/b/c.txt", true},  {"", false},
      {"/etc/passwd", false},  {"../x", false},          {"a/../x", false},    {"a/..", false},
      {"a/./b", false},        {"dir/", false},          {"a//b", false},      {"a\\b", false},
      {"C:x", false},          {"a/C:x", false},         {"x\ny", false},      {"..hidden", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeMemberName(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace lark

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::FileWithMode;
using test::SnapshotWithModes;
using test::TempDir;

// A program folder of files with their own modes, inside an outer folder that also
// holds a folder "outside" that a link of the program folder points to.
class InstallModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveZipTool()) GTEST_SKIP() << "Info-ZIP zip is not installed";
    fs::create_directories(program / "help");
    fs::create_directories(outer.path() / "outside");
    // Each old mode differs from the one the mode test's archive records for the same name, so a
    // kept mode cannot be mistaken for a taken one.
    put("wrenpost", "old program", 0755);
    put("updater", "old updater", 0700);
    put("help/topic.txt", "old help", 0640);
    put("wrenpost.ini", "[Form]\n", 0600);
    // The target lies within the outer folder, so a write that followed the link would show in a
    // snapshot of that folder.
    fs::create_directory_symlink(outer.path() / "outside", program / "linkdir");
  }
  // The mode is set by a separate chmod because the umask cuts the mode given when a file is
  // created, but not this one.
  void put(const std::string& name, const std::string& bytes, mode_t mode) {
    test::WriteFileBytes(program / name, bytes);
    ::chmod((program / name).c_str(), mode);
  }
  // Takes a plain zip and patches it itself, unlike the first fixture, where archive() has done so
  // already; tests that edit modes or names do it before calling this.
  TZipFile load(const std::string& zip) {
    TZipFile archive;
    archive.LoadFromBytes(test::PatchToUpdateArchive(zip));
    return archive;
  }
  std::string zip(const std::map<std::string, std::string>& files, const std::map<std::string, mode_t>& modes,
                  test::ZipTool tool = test::ZipTool::InfoZip) {
    return test::ZipFilesWith(tool, work.path(), files, modes);
  }
  TempDir work;
  TempDir outer;
  fs::path program = outer.path() / "program";
};

// A replaced file keeps its mode whatever the archive says; a new one takes the
// archive's, without set-uid, set-gid or write for others; with none recorded, 0644.
TEST_F(InstallModesTest, ReplacedFilesKeepTheirModesAndNewOnesTakeTheArchives) {
  std::string archive = zip({{"wrenpost", "new program"},
                             {"updater", "new updater"},
                             {"help/topic.txt", "new help"},
                             {"tool", "new tool"},
                             {"setuid-tool", "s"},
                             {"shared.txt", "w"},
                             {"plain.txt", "p"}},
                            {{"wrenpost", 0644},
                             {"updater", 0755},
                             {"help/topic.txt", 0666},
                             {"tool", 0755},
                             {"setuid-tool", 06755},
                             {"shared.txt", 0666},
                             {"plain.txt", 0600}});
  // Mode 0 stands for none recorded. The file was packed as 0600, so without this line it would
  // come out as 0600 and the fallback to 0644 would go untested.
  archive = test::SetUnixMode(archive, "plain.txt", 0);
  InstallArchive(load(archive), program, {});
  const test::ModeSnapshot after = SnapshotWithModes(program);
  EXPECT_EQ(after.at("wrenpost"), FileWithMode(0755, "new program"));
  EXPECT_EQ(after.at("updater"), FileWithMode(0700, "new updater"));
  EXPECT_EQ(after.at("help/topic.txt"), FileWithMode(0640, "new help"));
  EXPECT_EQ(after.at("tool"), FileWithMode(0755, "new tool"));
  EXPECT_EQ(after.at("setuid-tool"), FileWithMode(0755, "s"));
  // 0666 loses only the write bit for others. Group write stays, which a umask of 022 would have
  // removed, so under that umask the result depends on the mode being set explicitly.
  EXPECT_EQ(after.at("shared.txt"), FileWithMode(0664, "w"));
  EXPECT_EQ(after.at("plain.txt"), FileWithMode(0644, "p"));
  EXPECT_EQ(after.at("wrenpost.ini"), FileWithMode(0600, "[Form]\n"));
}

// Folder entries and members in folders that do not exist yet: the folders are made,
// with the program's usual mode, however many levels deep.
TEST_F(InstallModesTest, MissingFoldersAreMade) {
  for (test::ZipTool tool : {test::ZipTool::InfoZip, test::ZipTool::InfoZipNoFolders, test::ZipTool::SevenZip,
                             test::ZipTool::InfoZipStreamed, test::ZipTool::InfoZipZip64}) {
    SCOPED_TRACE(test::ToolName(tool));
    if (!test::HaveTool(tool)) {
      // A missing tool fails the test rather than skipping it, and the loop goes on so that the
      // remaining tools are still tried.
      ADD_FAILURE() << "the tool is not installed";
      continue;
    }
    // Makes the folders missing again for each tool. help/new.txt stays, so it is new in the first
    // round and a replacement that keeps its 0644 in later ones.
    fs::remove_all(program / "HTML");
    InstallArchive(load(zip({{"HTML/site/deeper/page.html", "<p>"}, {"help/new.txt", "n"}},
                            {{"HTML/site/deeper/page.html", 0644}, {"help/new.txt", 0644}}, tool)),
                   program, {});
    const test::ModeSnapshot after = SnapshotWithModes(program);
    EXPECT_EQ(after.at("HTML/site/deeper/page.html"), FileWithMode(0644, "<p>"));
    EXPECT_EQ(after.at("HTML/site/"), "<folder 0755>");
    EXPECT_EQ(after.at("help/new.txt"), FileWithMode(0644, "n"));
  }
}

// A link inside the program folder never leads a write outside it, and an archive
// never makes a link.
TEST_F(InstallModesTest, LinksAreNeitherFollowedNorMade) {
  struct Case {
    const char* what;
    std::string archive;
    std::string message;
  };
  // In "linkdir/a/b" the link is not the direct parent, so each folder on the way has to be looked
  // at. 0120777 is the file type of a symbolic link plus mode 0777; a zip stores the link's target
  // as the member's contents, here "/etc".
  const std::vector<Case> cases = {
      {"a member below a linked folder", zip({{"linkdir/x", "out"}}, {}), "\"linkdir\" is a link"},
      {"deeper below it", zip({{"linkdir/a/b", "out"}}, {}), "\"linkdir\" is a link"},
      {"a folder entry of the link",
       test::RenameMember(zip({{"linkdix/a", "out"}}, {}), "linkdix", "linkdir"),
       "\"linkdir\" is a link"},
      {"a member recorded as a link", test::SetUnixMode(zip({{"alink", "/etc"}}, {}), "alink", 0120777),
       "symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = SnapshotWithModes(outer.path());
    try {
      InstallArchive(load(c.archive), program, {});
      ADD_FAILURE() << "installed";
    } catch (const InstallError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(SnapshotWithModes(outer.path()), before);
  }
}

// Temporaries of runs killed before their journal was written, and of earlier
// updaters, go with the next installation; other dot names stay.
TEST_F(InstallModesTest, TemporariesOfEarlierRunsAreRemoved) {
  // What marks a temporary is the whole pattern, ".~", a name, then ".new." or ".old." and a
  // number. ".~notes" has only the beginning and is the user's own file. The second one lies in a
  // sub-folder, so looking through the top folder is not enough.
  put(".~wrenpost.new.4242", std::string(1000, 'x'), 0600);
  put("help/.~topic.txt.old.17", "old", 0600);
  put(".~notes", "mine", 0600);
  InstallArchive(load(zip({{"wrenpost", "new"}, {"help/topic.txt", "help"}}, {})), program, {});
  const test::ModeSnapshot after = SnapshotWithModes(program);
  EXPECT_EQ(after.count(".~wrenpost.new.4242"), 0u);
  EXPECT_EQ(after.count("help/.~topic.txt.old.17"), 0u);
  EXPECT_EQ(after.at(".~notes"), FileWithMode(0600, "mine"));
  EXPECT_EQ(after.count(install::kJournalName), 0u);
}

// Two installations at once on one folder: the second is refused while the first
// holds the folder, and changes nothing.
TEST_F(InstallModesTest, ASecondInstallationAtOnceIsRefused) {
  const TZipFile archive = load(zip({{"wrenpost", "new"}}, {}));
  const auto before = SnapshotWithModes(outer.path());
  {
    // Both holders are in this one process, so the lock must also exclude a second attempt from
    // the same process, which a POSIX fcntl record lock would not do. It is released at the end of
    // the block.
    InstallLock first(program);
    try {
      InstallArchive(archive, program, {});
      ADD_FAILURE() << "installed";
    } catch (const InstallError& e) {
      EXPECT_STREQ(e.what(), "Another update is being installed in this program folder.");
    }
    // Compared while the lock is still held, with a snapshot from before it was taken, so the lock
    // itself may not show up in the folder either.
    EXPECT_EQ(SnapshotWithModes(outer.path()), before);
  }
  // The same archive now installs, which shows that the lock was the only reason for the refusal.
  InstallArchive(archive, program, {});
  EXPECT_EQ(SnapshotWithModes(program).at("wrenpost"), FileWithMode(0755, "new"));
}

// The states a kill can leave, written as the installer writes them: before the commit
// the next run removes what was begun; after it, the next run completes every rename.
class InterruptedInstallTest : public InstallModesTest {
 protected:
  void temporary(const std::string& name, const std::string& bytes, mode_t mode) { put(name, bytes, mode); }
  // Makes a second hard link to the old file, not a copy. When the new file is renamed over the
  // target, the old contents and mode live on under the kept name.
  void keptLink(const std::string& target, const std::string& kept) {
    ASSERT_EQ(::link((program / target).c_str(), (program / kept).c_str()), 0);
  }
};

TEST_F(InterruptedInstallTest, BeforeTheCommitTheRunIsUndone) {
  const auto before = SnapshotWithModes(outer.path());
  install::Journal journal;
  journal.folders = {"HTML", "HTML/new"};
  // An entry holds the target, its temporary and the kept name of the old file; the last is empty
  // when there was no old file. The state is left at its default, which has to mean "not yet
  // committed" for this test to end in an undo. HTML/new/a.txt is listed without a temporary on
  // disk, so the undo must accept that a named file is absent.
  journal.entries = {{"wrenpost", ".~wrenpost.new.77", ".~wrenpost.old.77"},
                     {"HTML/new/a.txt", "HTML/new/.~a.txt.new.77", ""}};
  install::WriteJournal(program, journal);
  fs::create_directories(program / "HTML" / "new");
  temporary(".~wrenpost.new.77", "new program", 0755);
  keptLink("wrenpost", ".~wrenpost.old.77");
  // the second temporary was never written

  const InterruptedInstall found = FinishInterruptedInstall(program);
  EXPECT_EQ(found.outcome, InterruptedInstall::Outcome::Undone);
  EXPECT_EQ(SnapshotWithModes(outer.path()), before);
  EXPECT_NE(DescribeInterruptedInstall(found).find("Nothing was changed"), std::string::npos);
}

TEST_F(InterruptedInstallTest, AfterTheCommitTheRunIsFinished) {
  install::Journal journal;
  journal.state = install::Journal::State::Commit;
  journal.folders = {"newdir"};
  journal.entries = {{"wrenpost", ".~wrenpost.new.77", ".~wrenpost.old.77"},
                     {"help/topic.txt", "help/.~topic.txt.new.77", "help/.~topic.txt.old.77"},
                     {"newdir/a.txt", "newdir/.~a.txt.new.77", ""}};
  install::WriteJournal(program, journal);
  fs::create_directories(program / "newdir");
  // wrenpost was renamed already; the other two wait.
  keptLink("wrenpost", ".~wrenpost.old.77");
  temporary(".~wrenpost.new.77", "new program", 0755);
  // The kept link had to be made before this rename; afterwards it would have pointed to the new
  // file. What remains is a target in place and no temporary, which the next run must read as done
  // and not as an error.
  fs::rename(program / ".~wrenpost.new.77", program / "wrenpost");
  keptLink("help/topic.txt", "help/.~topic.txt.old.77");
  // The temporary already has the old file's mode, 0640, since a rename carries the mode along and
  // nothing else would restore it.
  temporary("help/.~topic.txt.new.77", "new help", 0640);
  temporary("newdir/.~a.txt.new.77", "a", 0644);

  const InterruptedInstall found = FinishInterruptedInstall(program);
  EXPECT_EQ(found.outcome, InterruptedInstall::Outcome::Finished);
  // Counts every entry of the journal, including wrenpost, which was renamed before the kill.
  EXPECT_EQ(found.files, 3);
  EXPECT_EQ(SnapshotWithModes(program), (test::ModeSnapshot{{"help/", "<folder 0755>"},
                                                            {"help/topic.txt", FileWithMode(0640, "new help")},
                                                            {"linkdir", "<link> " + (outer / "outside").string()},
                                                            {"newdir/", "<folder 0755>"},
                                                            {"newdir/a.txt", FileWithMode(0644, "a")},
                                                            {"updater", FileWithMode(0700, "old updater")},
                                                            {"wrenpost", FileWithMode(0755, "new program")},
                                                            {"wrenpost.ini", FileWithMode(0600, "[Form]\n")}}));
  EXPECT_NE(DescribeInterruptedInstall(found).find("completed (3 files)"), std::string::npos);
  // Nothing is left to do.
  EXPECT_EQ(FinishInterruptedInstall(program).outcome, InterruptedInstall::Outcome::None);
}

// A rename that failed after the commit is undone, and so is the undo a kill cut short:
// the old files come back under their names, the new ones go.
TEST_F(InterruptedInstallTest, AnUndoCutShortIsUndoneAgain) {
  const auto before = SnapshotWithModes(outer.path());
  install::Journal journal;
  journal.state = install::Journal::State::Undo;
  journal.folders = {"newdir"};
  // One entry for each state an undo can meet: a replaced file to bring back from its kept name, a
  // new file to delete along with its folder, and a file whose rename never happened.
  journal.entries = {{"wrenpost", ".~wrenpost.new.77", ".~wrenpost.old.77"},
                     {"newdir/a.txt", "newdir/.~a.txt.new.77", ""},
                     {"help/topic.txt", "help/.~topic.txt.new.77", "help/.~topic.txt.old.77"}};
  install::WriteJournal(program, journal);
  fs::create_directories(program / "newdir");
  // wrenpost and newdir/a.txt were renamed in; help/topic.txt was not reached.
  keptLink("wrenpost", ".~wrenpost.old.77");
  temporary(".~wrenpost.new.77", "new program", 0755);
  fs::rename(program / ".~wrenpost.new.77", program / "wrenpost");
  put("newdir/a.txt", "a", 0644);
  // Target and kept name are the same file here. A POSIX rename between two links to one file
  // succeeds and leaves both, so renaming the kept name back is not enough: it has to be removed.
  keptLink("help/topic.txt", "help/.~topic.txt.old.77");
  temporary("help/.~topic.txt.new.77", "new help", 0640);

  EXPECT_EQ(FinishInterruptedInstall(program).outcome, InterruptedInstall::Outcome::Undone);
  EXPECT_EQ(SnapshotWithModes(outer.path()), before);
}

// A journal that names something outside the folder is not acted on.
TEST_F(InterruptedInstallTest, AJournalNamingAnythingOutsideIsLeftAlone) {
  test::WriteFileBytes(outer.path() / "outside" / "victim", "keep me");
  // Acting on these would delete the victim as a temporary, remove the outside folder as one the
  // run had made, or rename a file over the victim. The last names nothing outside but lacks its
  // "end" line, so it cannot be taken as complete.
  const std::vector<std::string> journals = {
      "larkpage update journal 1\nprepare\nfile\twrenpost\t../outside/victim\t\nend\n",
      "larkpage update journal 1\nprepare\nfolder\t../outside\nend\n",
      "larkpage update journal 1\ncommit\nfile\t../outside/victim\t.~x.new.1\t\nend\n",
      "larkpage update journal 1\ncommit\nfile\twrenpost\t.~wrenpost.new.1\t\n",  // cut short
  };
  for (const std::string& text : journals) {
    SCOPED_TRACE(text);
    test::WriteFileBytes(program / install::kJournalName, text);
    // Taken after the journal is written, so the refused journal has to stay in place as well.
    const auto before = SnapshotWithModes(outer.path());
    EXPECT_THROW(FinishInterruptedInstall(program), InstallError);
    EXPECT_EQ(SnapshotWithModes(outer.path()), before);
  }
}

}  // namespace
}  // namespace lark
