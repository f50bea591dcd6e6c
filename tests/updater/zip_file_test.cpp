// The update archive reader against archives made by Info-ZIP and patched to "WQ".
#include "updater/zip_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/update_archive.h"

namespace lark {
namespace {

using test::TempDir;

const std::string kText = std::string(300, 'x') + "\nthe program file, long enough to be deflated\n";
const std::string kOther = "second member: " + std::string(200, 'y') + "\n";

class ZipFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp keeps the test body from running, so without the tool each test of this
    // fixture counts as skipped, not failed.
    if (!test::HaveZipTool()) GTEST_SKIP() << "Info-ZIP zip is not installed";
  }
  // Packs the files inside the fixture's own folder, then rewrites the signatures the way the
  // release step does. Tests that want a plain ZIP call ZipFiles directly instead.
  std::string archive(const std::map<std::string, std::string>& files) {
    return test::PatchToUpdateArchive(test::ZipFiles(dir.path(), files));
  }
  TempDir dir;
};

TEST_F(ZipFileTest, ReadsEveryMemberInArchiveOrder) {
  // The set covers an empty member, a name with a folder in it and binary data. The length 4 is
  // given because the literal starts with a NUL, at which a plain C string would end.
  const std::map<std::string, std::string> files = {
      {"a.txt", kText}, {"empty.txt", ""}, {"sub/b.txt", kOther}, {"z.bin", std::string("\0\1\2\3", 4) + kText}};
  test::WriteFileBytes(dir / "u.dat", archive(files));
  TZipFile zip;
  zip.LoadFromFile(dir / "u.dat");
  std::map<std::string, std::string> read;
  for (int i = 0; i < zip.Count(); ++i) read[zip.Name(i)] = zip.Content(i);
  EXPECT_EQ(read, files);
}

TEST_F(ZipFileTest, StandardLocalHeadersYieldNoMembers) {
  TZipFile zip;
  // These bytes skip the patch step, so the local headers still start with "PK". The reader takes
  // that for an archive with no members, not for an error.
  zip.LoadFromBytes(test::ZipFiles(dir.path(), {{"a.txt", kText}}));
  EXPECT_EQ(zip.Count(), 0);
}

TEST_F(ZipFileTest, FirstHeaderIsFoundOnlyAtAMultipleOfFour) {
  const std::string bytes = archive({{"a.txt", kText}});
  TZipFile aligned;
  // Four bytes in front put the first header at offset 4, where it is found. The offsets in the
  // central directory still count from the old start, and the member must be readable all the
  // same.
  aligned.LoadFromBytes("junk" + bytes);
  ASSERT_EQ(aligned.Count(), 1);
  EXPECT_EQ(aligned.Content(0), kText);
  TZipFile unaligned;
  // Two bytes in front put the header at offset 2, which the search passes over: no members and no
  // exception.
  unaligned.LoadFromBytes("ju" + bytes);
  EXPECT_EQ(unaligned.Count(), 0);
}

TEST_F(ZipFileTest, IndexOutsideTheMembersIsRefused) {
  TZipFile zip;
  zip.LoadFromBytes(archive({{"a.txt", kText}}));
  // With one member only index 0 is valid: -1 lies below it, 1 is the first past the end and 1000
  // is far outside.
  for (int index : {-1, 1, 1000}) {
    SCOPED_TRACE(index);
    try {
      (void)zip.Content(index);
      ADD_FAILURE() << "no error";
    } catch (const ZipFileError& e) {
      EXPECT_STREQ(e.what(), "Index out of range.");
    }
    EXPECT_THROW((void)zip.Name(index), ZipFileError);
  }
}

TEST_F(ZipFileTest, AFlippedDataByteIsACrcErrorOfThatMemberOnly) {
  std::string bytes = archive({{"a.txt", kText}, {"b.txt", kOther}});
  const std::size_t b = test::LocalHeaderOffsets(bytes).at("b.txt");
  // A local header has 30 fixed bytes and then the name, here 5 bytes, so the change lands 39
  // bytes after the start of the header. The load below still succeeds; the damage shows only when
  // the member is unpacked.
  bytes[b + 30 + 5 + 4] ^= 0x10;  // inside b.txt's deflate data
  TZipFile zip;
  zip.LoadFromBytes(bytes);
  ASSERT_EQ(zip.Count(), 2);
  // The test does not rely on the order in which the tool stored the two members: if a is 0, the
  // damaged one is 1 - a = 1, and the other way round.
  const int a = zip.Name(0) == "a.txt" ? 0 : 1;
  EXPECT_EQ(zip.Content(a), kText);
  try {
    (void)zip.Content(1 - a);
    ADD_FAILURE() << "no CRC error";
  } catch (const EZipFileCRCError& e) {
    EXPECT_STREQ(e.what(), "CRC Error in \"b.txt\".");
  }
}

TEST_F(ZipFileTest, ACrcErrorShowsAControlCharacterInTheNameAsAQuestionMark) {
  // The new name is also 6 bytes long, so no offset in the archive moves. The explicit length
  // keeps the NUL in the middle of it.
  std::string bytes = test::RenameMember(archive({{"bx.txt", kOther}}), "bx.txt", std::string("b\0.txt", 6));
  // The only member starts at offset 0: 30 header bytes, 6 name bytes and 4 more reach byte 40, in
  // the data.
  bytes[30 + 6 + 4] ^= 0x10;
  TZipFile zip;
  zip.LoadFromBytes(bytes);
  try {
    (void)zip.Content(0);
    ADD_FAILURE() << "no CRC error";
  } catch (const EZipFileCRCError& e) {
    // A raw NUL would end the C string right after the b, and the rest of the message would be
    // lost.
    EXPECT_STREQ(e.what(), "CRC Error in \"b?.txt\".");
  }
}

// Headers that lie or a file that was cut: the load stops with an error, reading nothing
// outside the file and allocating nothing a header merely claims.
TEST_F(ZipFileTest, DamagedArchivesAreRefusedAtLoad) {
  const std::string good = archive({{"a.txt", kText}, {"b.txt", kOther}});
  const std::size_t b = test::LocalHeaderOffsets(good).at("b.txt");
  // Overwrites four bytes, lowest first as ZIP stores numbers, in a copy, so each case starts from
  // the same good archive.
  auto set32 = [](std::string s, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Offsets count from a local header: flags at 6, method at 8, compressed size at 18,
  // uncompressed size at 22, name length at 26. The last case writes the bytes 08 00 08 00: flag
  // bit 3, which says that the sizes follow the data, and method 8, deflate. A cut at 32 leaves 2
  // bytes of the first name.
  const std::vector<Case> cases = {
      {"cut inside the first header", good.substr(0, 20)},
      {"cut inside the first name", good.substr(0, 32)},
      {"cut inside the second member's data", good.substr(0, b + 40)},
      {"cut right after the last member", good.substr(0, good.find("PK\x01\x02", 0))},
      {"4 GB uncompressed size claimed", set32(good, b + 22, 0xFFFFFFFFu)},
      {"4 GB compressed size claimed", set32(good, b + 18, 0xFFFFFFFFu)},
      {"name length past the end", set32(good, b + 26, 0xFFFFu)},
      {"sizes after the data", set32(good, b + 6, 0x0008u | (8u << 16))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZipFile zip;
    EXPECT_THROW(zip.LoadFromBytes(c.bytes), ZipFileError);
  }
}

// What the usual tools write: folder entries, sizes after the data, Zip64 sizes, the
// Unix modes in the central directory. Each reads as the same files with their modes.
TEST_F(ZipFileTest, ArchivesOfTheUsualToolsReadAlike) {
  const std::map<std::string, std::string> files = {{"prog", "#!/bin/sh\n" + kText}, {"sub/data.txt", kOther}};
  const std::map<std::string, mode_t> modes = {{"prog", 0755}, {"sub/data.txt", 0640}};
  for (test::ZipTool tool : {test::ZipTool::InfoZipNoFolders, test::ZipTool::InfoZip, test::ZipTool::InfoZipStreamed,
                             test::ZipTool::InfoZipZip64, test::ZipTool::SevenZip}) {
    SCOPED_TRACE(test::ToolName(tool));
    if (!test::HaveTool(tool)) {
      // A missing tool is a failure here, not a skip, so that a format cannot go untested
      // unnoticed; the loop goes on with the other tools.
      ADD_FAILURE() << "the tool is not installed (scripts/packages.sh installs it)";
      continue;
    }
    TZipFile zip;
    zip.LoadFromBytes(test::PatchToUpdateArchive(test::ZipFilesWith(tool, dir.path(), files, modes)));
    std::map<std::string, std::string> read;
    std::map<std::string, mode_t> readModes;
    std::vector<std::string> folders;
    for (int i = 0; i < zip.Count(); ++i) {
      // Folder entries are kept apart because the expected maps list files only.
      if (zip.IsFolder(i)) {
        folders.push_back(zip.Name(i));
        continue;
      }
      read[zip.Name(i)] = zip.Content(i);
      // UnixMode also carries the file type: 0100640 & 07777 leaves 0640. The type is checked on
      // its own by S_ISREG.
      readModes[zip.Name(i)] = zip.UnixMode(i) & 07777;
      EXPECT_TRUE(S_ISREG(zip.UnixMode(i))) << zip.Name(i);
    }
    EXPECT_EQ(read, files);
    EXPECT_EQ(readModes, modes);
    EXPECT_EQ(folders,
              tool == test::ZipTool::InfoZipNoFolders ? std::vector<std::string>{} : std::vector<std::string>{"sub/"});
  }
}

TEST_F(ZipFileTest, AMethodOtherThanDeflateOrStoredIsNamed) {
  // The long runs make compression worthwhile, so that the tool uses the method under test and
  // does not store the member as it is.
  const std::string compressible = std::string(4000, 'a') + kText + std::string(4000, 'b');
  struct Case {
    test::ZipTool tool;
    const char* method;
  };
  for (const Case& c :
       {Case{test::ZipTool::SevenZipDeflate64, "Deflate64"}, Case{test::ZipTool::InfoZipBzip2, "BZIP2"}}) {
    SCOPED_TRACE(test::ToolName(c.tool));
    if (!test::HaveTool(c.tool)) {
      ADD_FAILURE() << "the tool is not installed";
      continue;
    }
    TZipFile zip;
    zip.LoadFromBytes(test::PatchToUpdateArchive(test::ZipFilesWith(c.tool, dir.path(), {{"big.txt", compressible}})));
    // An unsupported method does not stop the load; only unpacking the member fails.
    ASSERT_EQ(zip.Count(), 1);
    try {
      (void)zip.Content(0);
      ADD_FAILURE() << "unpacked";
    } catch (const EZipFileCRCError& e) {
      ADD_FAILURE() << "a CRC error: " << e.what();
    } catch (const ZipFileError& e) {
      // The message has to name both the method and the member, so that the person can tell what
      // to pack differently.
      EXPECT_NE(std::string(e.what()).find(c.method), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("\"big.txt\""), std::string::npos) << e.what();
    }
  }
}

// A streamed member keeps its sizes in the directory and the data descriptor only:
// without the directory its end cannot be found.
TEST_F(ZipFileTest, AStreamedMemberWithoutItsDirectoryIsDamaged) {
  const std::string streamed = test::PatchToUpdateArchive(
      test::ZipFilesWith(test::ZipTool::InfoZipStreamed, dir.path(), {{"a.txt", kText}, {"b.txt", kOther}}));
  TZipFile whole;
  whole.LoadFromBytes(streamed);
  ASSERT_EQ(whole.Count(), 2);
  TZipFile cut;
  // The cut falls at the first central directory record, whose signature the patch leaves as it
  // was. The whole archive has just loaded with both members, so the missing directory is what
  // makes this load fail.
  EXPECT_THROW(cut.LoadFromBytes(streamed.substr(0, streamed.find("PK\x01\x02"))), ZipFileError);
}

TEST_F(ZipFileTest, AMissingFileIsAnError) {
  TZipFile zip;
  EXPECT_THROW(zip.LoadFromFile(dir / "nothing.dat"), ZipFileError);
}

}  // namespace
}  // namespace lark
