// The .tem format: lines, fields, line breaks, attached files, the package check and
// its wordings, hexadecimal content.
#include <gtest/gtest.h>

#include "templates/hex.h"
#include "templates/package_format.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

// Every case feeds raw bytes to SplitPackageLines and compares the whole list. A line end closes a
// line and does not start another, so "a\r\nb\r\n" gives two lines and a lone "\r\n" gives one
// empty line, while empty input gives none.
TEST(PackageLines, SplitAtEveryKindOfLineEndAndStopAtNul) {
  struct Case {
    // A std::string, because one case has a NUL inside. That case passes its length, 9, so the
    // constructor does not stop at the NUL itself; the split must do that, which drops "c" and
    // "d".
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: two line ends
      {"\r\n", {""}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {"0\x01x\x03\x02y\r\n", {"0\x01x\x03\x02y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitPackageLines(c.bytes), c.lines) << c.bytes;
  // Joining puts CR LF after every line, the last one and the empty one included, which is what
  // lets a split of the result give the same lines back.
  EXPECT_EQ(JoinPackageLines({"0\x01", "", "A"}), "0\x01\r\n\r\nA\r\n");
}

// Records are stored one per line, so text with line breaks and file content must both be encoded
// before they reach the file. This test sends one of each through the disk.
TEST(PackageLines, WriteThenReadGivesTheSameLines) {
  TempDir dir;
  Lines lines = NewPackageLines();
  lines[0] = DescriptionRecord("Two\r\nlines\n");
  lines.push_back(AttachedFileRecord("a.css", BytesToHex("body{}\r\n")));
  WritePackageFile(dir / "p.tem", lines);
  EXPECT_EQ(ReadPackageFile(dir / "p.tem"), lines);
  EXPECT_EQ(test::ReadFileBytes(dir / "p.tem").substr(0, 7), std::string("0\x01Two\x03\x02"));
}

TEST(TemplateRecord, FieldsDecodeAndPadToTen) {
  // Line breaks come back as stored (CR LF stays CR LF); the text after the last
  // separator is dropped; missing fields are empty.
  SliceTable t = SplitTemplateRecord("1\x01<p>\x03\x02</p>\x01\x01x\x01tail");
  EXPECT_EQ(t[0], "1");
  EXPECT_EQ(t[1], "<p>\r\n</p>");
  // Two separators in a row enclose an empty field; they are not merged, or "x" would move from
  // field 3 to field 2.
  EXPECT_EQ(t[2], "");
  EXPECT_EQ(t[3], "x");
  for (int i = 4; i < 10; ++i) EXPECT_EQ(t[i], "") << i;
  // A record without separators gives ten empty fields, its type digit included.
  for (const std::string& f : SplitTemplateRecord("1no separator")) EXPECT_EQ(f, "");
  // Fields beyond the tenth are not kept.
  EXPECT_EQ(SplitTemplateRecord(std::string(12, '\x01'))[9], "");

  // Holds CR LF, a lone LF and a lone CR, so the comparison below fails if any of them is turned
  // into another kind of break.
  SliceTable fields = {"3", "a\r\nb", "", "c\nd\re", "", "", "", "r7", "", "r9"};
  std::string line = JoinTemplateRecord(fields);
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  // One separator follows each of the ten fields. The tenth matters: reading drops whatever stands
  // after the last separator, so without it "r9" would be lost.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\x01'), 10);
  EXPECT_EQ(SplitTemplateRecord(line), fields);
}

TEST(TemplateRecord, DescriptionRoundTrip) {
  EXPECT_EQ(DescriptionText(DescriptionRecord("First\r\n\r\nSecond")), "First\r\n\r\nSecond");
  // A record that is only its type digit has no separator and so no text; it reads as empty and is
  // not an error.
  EXPECT_EQ(DescriptionText("0"), "");
  // A new package is ten records, each holding its own digit and one separator. Other tests rely
  // on this when they edit by index or append attached files from index 10.
  EXPECT_EQ(NewPackageLines(), (Lines{"0\x01", "1\x01", "2\x01", "3\x01", "4\x01", "5\x01",
                                      "6\x01", "7\x01", "8\x01", "9\x01"}));
}

TEST(AttachedFileRecord, ParsesNameAndContent) {
  auto f = ParseAttachedFileRecord(AttachedFileRecord("style.css", "4142"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "style.css");
  EXPECT_EQ(f->hex, "4142");
  // Without its closing separators the record still parses.
  f = ParseAttachedFileRecord("A\x01name.gif\x01" "00FF");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "name.gif");
  EXPECT_EQ(f->hex, "00FF");
  // With no second separator the rest of the record is the name and the content is empty.
  f = ParseAttachedFileRecord("A\x01long-name-without-content");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "long-name-without-content");
  EXPECT_EQ(f->hex, "");
  // Not attached files: other types, and records of 10 characters or fewer.
  for (std::string line : {std::string("A\x01\x01\x01"), std::string("A\x01x.gif\x01" "0\x01"),
                           std::string("B\x01name.gif\x01" "0000\x01"), std::string()})
    EXPECT_FALSE(ParseAttachedFileRecord(line)) << line;
  // The two accented letters take two bytes each in UTF-8, so the string is 6 bytes long but
  // counts as 4 characters.
  EXPECT_EQ(RecordLength("A\x01\xc3\xa9\xc3\xa9"), 4u);  // characters, not bytes
}

// Line n, counted from 0, must begin with the digit n. Lines after the tenth are not judged, so
// "junk" there still passes.
TEST(PackageCheck, FirstCharacterOfTheFirstTenLines) {
  Lines good = NewPackageLines();
  struct Case {
    std::function<void(Lines&)> edit;
    PackageCheck::Result result;
    // Counted from 1, so a fault at index 6 is record 7. It stays 0 when no single record is to
    // blame. With faults at indexes 3 and 5 the first one, record 4, is reported.
    int record;
  } cases[] = {
      {[](Lines&) {}, PackageCheck::Good, 0},
      {[](Lines& l) { l.push_back("junk"); l.push_back("A\x01x"); }, PackageCheck::Good, 0},
      {[](Lines& l) { l[1] = "1"; }, PackageCheck::Good, 0},  // only the first character
      {[](Lines& l) { l.pop_back(); }, PackageCheck::TooShort, 0},
      {[](Lines& l) { l.clear(); }, PackageCheck::TooShort, 0},
      {[](Lines& l) { l[0] = "x\x01"; }, PackageCheck::DamagedRecord, 1},
      {[](Lines& l) { l[6] = "7\x01"; }, PackageCheck::DamagedRecord, 7},
      {[](Lines& l) { l[8] = "7\x01"; }, PackageCheck::DamagedRecord, 9},
      {[](Lines& l) { l[3] = ""; l[5] = ""; }, PackageCheck::DamagedRecord, 4},
      {[](Lines& l) { l[9] = ""; }, PackageCheck::DamagedRecord, 10},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // A fresh copy for each case, so that one edit does not carry over into the next.
    Lines lines = good;
    cases[i].edit(lines);
    PackageCheck c = CheckPackageLines(lines);
    EXPECT_EQ(c.result, cases[i].result) << "case " << i;
    EXPECT_EQ(c.record, cases[i].record) << "case " << i;
  }
}

TEST(PackageCheck, FilesThatAreNotThereOrNotFiles) {
  TempDir dir;
  EXPECT_EQ(CheckPackageFile(dir / "none.tem").result, PackageCheck::Missing);
  // A folder exists but cannot be read as a package, so it gets the same result as a missing file.
  EXPECT_EQ(CheckPackageFile(dir.path()).result, PackageCheck::Missing);
  Lines nine = NewPackageLines();
  nine.pop_back();
  test::WriteFileBytes(dir / "nine.tem", JoinPackageLines(nine));
  EXPECT_EQ(CheckPackageFile(dir / "nine.tem").result, PackageCheck::TooShort);
  // Ten lines of which the last has no line end still count as ten.
  std::string ten = JoinPackageLines(NewPackageLines());
  // Cuts the final CR LF, two bytes, off the tenth line.
  test::WriteFileBytes(dir / "ten.tem", ten.substr(0, ten.size() - 2));
  Lines read;
  // The second argument receives the lines that were read, so a caller need not read the file
  // again after the check.
  EXPECT_TRUE(CheckPackageFile(dir / "ten.tem", &read).good());
  EXPECT_EQ(read.size(), 10u);
}

// The three functions differ only in details: loading puts the path in brackets, the packager says
// "edited" where the others say "used". A short file names no record; a damaged one does.
TEST(PackageCheck, MessagesInEachPlacesWording) {
  const std::string p = "/x/my.tem";
  PackageCheck missing{PackageCheck::Missing, 0}, shortOne{PackageCheck::TooShort, 0},
      bad{PackageCheck::DamagedRecord, 7};
  EXPECT_EQ(LoadCheckMessage(missing, p), "Error. I can not find the [/x/my.tem] Template Package. Sorry");
  EXPECT_EQ(LoadCheckMessage(shortOne, p),
            "Error. Template Package [/x/my.tem] is damaged and can not be used. Sorry");
  EXPECT_EQ(LoadCheckMessage(bad, p),
            "Error. Template Package [/x/my.tem] is damaged at record 7 and can not be used. Sorry");
  EXPECT_EQ(PackagerCheckMessage(shortOne, p),
            "Error. Template Package /x/my.tem is damaged and can not be edited. Sorry");
  EXPECT_EQ(PackagerCheckMessage(bad, p),
            "Error. Template Package /x/my.tem is damaged at record 7 and can not be edited. Sorry");
  EXPECT_EQ(OptionsCheckMessage(shortOne, p),
            "Error. Template Package /x/my.tem is damaged and can not be used. Sorry");
  EXPECT_EQ(OptionsCheckMessage(bad, p),
            "Error. Template Package /x/my.tem is damaged at record 7 and can not be used. Sorry");
  EXPECT_EQ(LoadCheckMessage(PackageCheck{}, p), "");
}

TEST(Hex, DecodesEitherCaseAndStopsAtTheFirstBadPair) {
  EXPECT_EQ(HexToBytes("4a4B"), "JK");
  EXPECT_EQ(HexToBytes("00ff80"), std::string("\x00\xff\x80", 3));
  EXPECT_EQ(HexToBytes(""), "");
  // In turn: a letter past F, an odd digit count, a leading space, a sign and a prefix. Most start
  // with a good pair or digit, yet nothing decoded so far is handed back.
  for (const char* bad : {"4G", "4a4", " 4a", "4a-1", "0x41"}) {
    EXPECT_EQ(HexToBytes(bad), "") << bad;
    // HexToBytes also gives an empty string for empty input, so only DecodeHex tells bad content
    // from none.
    EXPECT_FALSE(DecodeHex(bad)) << bad;
  }
  // Runs through all 256 byte values. The output is upper case, two digits a byte, so the last
  // four digits are bytes 254 and 255.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string hex = BytesToHex(all);
  EXPECT_EQ(hex.substr(0, 8), "00010203");
  EXPECT_EQ(hex.substr(hex.size() - 4), "FEFF");
  EXPECT_EQ(HexToBytes(hex), all);
}

TEST(Hex, FilesBothWays) {
  TempDir dir;
  test::WriteFileBytes(dir / "in.bin", std::string("\x00\x0a\xff", 3));
  EXPECT_EQ(FileToHex(dir / "in.bin"), "000AFF");
  // Reading a missing file throws, whereas HexToFile below answers false when it cannot write.
  EXPECT_THROW(FileToHex(dir / "missing.bin"), std::exception);

  EXPECT_TRUE(HexToFile("000AFF", dir / "out.bin"));
  EXPECT_EQ(test::ReadFileBytes(dir / "out.bin"), std::string("\x00\x0a\xff", 3));
  // A bad pair writes nothing, and an existing file stays as it was.
  EXPECT_FALSE(HexToFile("41zz", dir / "out.bin"));
  // The first pair of "41zz" is valid, so a writer that opened the file before decoding everything
  // would have destroyed the old content.
  EXPECT_EQ(test::ReadFileBytes(dir / "out.bin"), std::string("\x00\x0a\xff", 3));
  // Missing parent folders are not created; the write simply fails.
  EXPECT_FALSE(HexToFile("41", dir / "no-such-folder" / "x.bin"));
}

}  // namespace
}  // namespace lark
