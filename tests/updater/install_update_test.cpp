// Installing an update: all members in place, or nothing changed at all.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"
#include "tests/support/update_archive.h"
#include "updater/install_update.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Installs archives into a small program folder and compares the whole tree before and after. The
// fixture lays out an old program, a help topic and a settings file; each test builds an archive,
// loads it and hands it to InstallArchive. A good archive must replace and add its members and
// leave other files alone, while a refused one must leave the tree as it was. The last test asks
// the name check directly.
const std::string kNewProgram = "new program " + std::string(400, 'p');
const std::string kNewHelp = "new help " + std::string(300, 'h');

class InstallUpdateTest : public ::testing::Test {
 protected:
  // Needs the zip tool to make archives. A skip in SetUp also skips the test's body, so nothing
  // runs on a half-made folder.
  void SetUp() override {
    if (!test::HaveZipTool()) GTEST_SKIP() << "Info-ZIP zip is not installed";
    fs::create_directories(program / "help");
    test::WriteFileBytes(program / "wrenpost", "old program");
    test::WriteFileBytes(program / "help" / "topic.txt", "old help");
    test::WriteFileBytes(program / "wrenpost.ini", "[Form]\nTop=1\n");
  }
  // Makes an ordinary zip in the work folder, outside the tree that is compared, then patches it
  // into the form the reader accepts.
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
  // Has to come after outer, since members are initialised in the order of their declaration and
  // this one takes its path from it.
  fs::path program = outer.path() / "program";
};

TEST_F(InstallUpdateTest, ReplacesAndAddsEveryMemberAndLeavesNothingElse) {
  // Covers a replaced file, a replaced file in a sub-folder and a new file of no length.
  // wrenpost.ini is not in the archive and must stay.
  const TZipFile zip = load(archive({{"wrenpost", kNewProgram}, {"help/topic.txt", kNewHelp}, {"empty.txt", ""}}));
  std::vector<int> progress;
  InstallArchive(zip, program, [&](int p) { progress.push_back(p); });

  const test::TreeSnapshot expected = {{"empty.txt", ""},
                                       {"help/", "<folder>"},
                                       {"help/topic.txt", kNewHelp},
                                       {"wrenpost", kNewProgram},
                                       {"wrenpost.ini", "[Form]\nTop=1\n"}};
  EXPECT_EQ(test::SnapshotTree(program), expected);
  // (i * 50 + 1) / count + 40 after each member.
  EXPECT_EQ(progress, (std::vector<int>{40, 57, 73}));
}

TEST_F(InstallUpdateTest, AnArchiveWithoutMembersChangesNothing) {
  const auto before = test::SnapshotTree(outer.path());
  // Not patched, so the reader finds no members in it. That is no error: the install returns
  // without a change, and the empty progress callback is accepted.
  InstallArchive(load(test::ZipFiles(work.path(), {{"wrenpost", kNewProgram}})), program, {});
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
  // Old and new names have the same length, so the offsets in the archive stay right. The good
  // member wrenpost goes along so that an install that stopped halfway would show up as a changed
  // program.
  auto renamed = [&](const std::string& from, const std::string& to) {
    return test::RenameMember(archive({{"wrenpost", kNewProgram}, {from, kNewHelp}}), from, to);
  };
  std::string flipped = archive({{"wrenpost", kNewProgram}, {"help/topic.txt", kNewHelp}});
  // Past the 30 bytes of the fixed header and the 14 of the name, 6 bytes into the compressed
  // data. The damage is in the last member, so the contents must be checked before the first file
  // is written.
  flipped[test::LocalHeaderOffsets(flipped).at("help/topic.txt") + 30 + 14 + 6] ^= 0x20;

  // The last two rows have harmless names but do not fit the folder: the install makes no missing
  // folders and does not put a file where a folder stands.
  const std::vector<Case> cases = {
      {"a flipped byte in the last member", flipped, "CRC Error in \"help/topic.txt\"."},
      {"a name climbing out", renamed("xx/evil.txt", "../evil.txt"), "\"../evil.txt\""},
      {"a name climbing out of a sub-folder", renamed("help/xx/xevil", "help/../../ev"), "\"help/../../ev\""},
      {"an absolute name", renamed("tmpx/evil.txt", "/tmp/evil.txt"), "\"/tmp/evil.txt\""},
      {"a folder entry", renamed("help/x", "help//"), "\"help//\""},
      {"a trailing slash", renamed("newdirx", "newdir/"), "\"newdir/\""},
      {"a backslash", renamed("help_topic", "help\\topic"), "\"help\\topic\""},
      {"a drive letter", renamed("Cxevil.txt", "C:evil.txt"), "\"C:evil.txt\""},
      {"a folder that does not exist", archive({{"wrenpost", kNewProgram}, {"nofolder/a.txt", "a"}}),
       "\"nofolder/a.txt\""},
      {"a folder in the way", archive({{"wrenpost", kNewProgram}, {"help", "a file named like a folder"}}),
       "\"help\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken of the outer folder, so that a file written beside the program folder is noticed too.
    const auto before = test::SnapshotTree(outer.path());
    try {
      InstallArchive(load(c.bytes), program, {});
      ADD_FAILURE() << "installed";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::SnapshotTree(outer.path()), before);
    // An absolute name would land outside the compared tree and needs a look of its own.
    EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
  }
}

TEST_F(InstallUpdateTest, MemberNamesThatStayBelowTheFolder) {
  struct Case {
    std::string name;
    bool safe;
  };
  // A name is refused for an empty, "." or ".." part, a leading or trailing slash, a backslash, a
  // colon or a control character. "a/../x" would stay below the folder and is refused all the
  // same, as is "..hidden", which merely begins with two dots.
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
