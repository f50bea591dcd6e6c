// The pieces of the update check: the version file's fields, the progress formula, the
// digest and the signatures.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/errors.h"
#include "update/digest.h"
#include "update/http_fetch.h"
#include "tests/support/temp_dir.h"
#include "update/signature.h"
#include "update/update_settings.h"
#include "update/version_file.h"

namespace lark {
namespace {

// Feeds tables of inputs straight to the parsing, arithmetic, digest, signature and settings
// helpers and compares what comes back, with no server or download involved. The tests share no
// state and can run in any order; only the settings test touches the disk, in a temporary folder
// of its own. Rows are labelled through SCOPED_TRACE or a streamed text, and the checks inside the
// loops are EXPECT ones, so one bad row is named and the rest still run.
TEST(VersionFileTest, FieldsAreTakenFromTheLeftWithFifteenBarsAppended) {
  struct Case {
    std::string text;
    VersionFields fields;
    bool complete;
  };
  // The seventh field keeps its trailing white space; only the completeness test looks past it,
  // and past upper or lower case, but not past a blank in front. The appended bars let a short
  // text fill up: "short|9" yields two fields and five empty ones instead of an error.
  const std::vector<Case> cases = {
      {"Larkpage|10|a|b|123|abc|eof", {"Larkpage", "10", "a", "b", "123", "abc", "eof"}, true},
      // White space after "eof": the line break an editor puts at the end of a file.
      {"Larkpage|10|a|b|123|abc|eof\n", {"Larkpage", "10", "a", "b", "123", "abc", "eof\n"}, true},
      {"Larkpage|10|a|b|123|abc|eof \r\n", {"Larkpage", "10", "a", "b", "123", "abc", "eof \r\n"}, true},
      {"Larkpage|10|a|b|123|abc|eof x", {"Larkpage", "10", "a", "b", "123", "abc", "eof x"}, false},
      {"Larkpage|10|a|b|123|abc| eof", {"Larkpage", "10", "a", "b", "123", "abc", " eof"}, false},
      {"Larkpage|10|a|b|123|abc|eof|more", {"Larkpage", "10", "a", "b", "123", "abc", "eof"}, true},
      {"Larkpage|10|a|b|123|abc|EoF", {"Larkpage", "10", "a", "b", "123", "abc", "EoF"}, true},
      {"short|9", {"short", "9", "", "", "", "", ""}, false},
      {"", {"", "", "", "", "", "", ""}, false},
      {"a|b|c|d|e|f|eo", {"a", "b", "c", "d", "e", "f", "eo"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const VersionFields fields = ReadVersionFile(c.text);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(VersionFileComplete(fields), c.complete);
  }
}

TEST(VersionFileTest, WholeNumbers) {
  // 2147483648 is one more than a signed 32-bit number holds, and it is the absolute value of the
  // lowest one, so a listed checksum can reach it.
  for (const auto& [text, value] : std::vector<std::pair<std::string, long long>>{
           {"10", 10}, {"-3", -3}, {"+4", 4}, {"2147483648", 2147483648LL}, {"0", 0}})
    EXPECT_EQ(WholeNumber(text), value) << text;
  // The whole text has to be the number: a blank on either side is refused. Twenty nines exceed a
  // 64-bit integer and must raise the error too, not wrap round.
  for (const std::string text : {"", "-", "1 ", " 1", "1.0", "0x10", "99999999999999999999", "ten"}) {
    try {
      (void)WholeNumber(text);
      ADD_FAILURE() << text;
    } catch (const LarkError& e) {
      EXPECT_EQ(e.what(), "'" + text + "' is not a valid integer value");
    }
  }
}

TEST(DownloadProgressTest, PercentOfTheAnnouncedSizePlusAHundred) {
  struct Case {
    int64_t total, announced;
    int percent;
  };
  // The rows fit total * 100 / (announced + 100), rounded down and capped at 100: 450 of 800 is
  // 45000 / 900 = 50, and 1000 of 1000 is 100000 / 1100 = 90. So a complete download does not
  // reach 100 by this formula alone. With nothing announced, the percentage is the byte count up
  // to 100.
  for (const Case& c : std::vector<Case>{{0, 0, 0},
                                         {1, 0, 1},
                                         {99, 0, 99},
                                         {100, 0, 100},
                                         {5000, 0, 100},
                                         {450, 800, 50},
                                         {1000, 1000, 90},
                                         {2000, 1000, 100},
                                         {1, 10000000000, 0}})
    EXPECT_EQ(ProgressPercent(c.total, c.announced), c.percent) << c.total << " of " << c.announced;
}

TEST(DigestTest, KnownMd5Digests) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The explicit length is needed because a string built from the bare literal would end at the
  // zero byte and be empty.
  EXPECT_EQ(Md5Hex(std::string("\0\xff", 2)), "d07d34efac6328007ad67c7e0a985e00");
}

TEST(SignatureTest, OnlyTheRightKeyOverTheSameBytesVerifies) {
  const SigningKeyPair pair = GenerateSigningKeyPair();
  const SigningKeyPair other = GenerateSigningKeyPair();
  EXPECT_EQ(PublicKeyOf(pair.privateKey), pair.publicKey);
  // 13 counts the zero byte in the middle, so the signature has to cover what follows it.
  const std::string bytes = std::string("archive\0bytes", 13);
  const std::string signature = SignBytes(pair.privateKey, bytes);
  std::string flipped = signature;
  // Picks a digit that differs from the present one, so the text stays hexadecimal and only the
  // signature's value is wrong.
  flipped[10] = flipped[10] == '0' ? '1' : '0';
  std::string upper = signature;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* what;
    std::string key, bytes, signature;
    bool verifies;
  };
  const std::vector<Case> cases = {
      {"as signed", pair.publicKey, bytes, signature, true},
      {"with a line break after it", pair.publicKey, bytes, signature + "\n", true},
      {"in capitals", pair.publicKey, bytes, upper, true},
      {"another key", other.publicKey, bytes, signature, false},
      {"other bytes", pair.publicKey, bytes + "x", signature, false},
      {"a flipped digit", pair.publicKey, bytes, flipped, false},
      {"cut short", pair.publicKey, bytes, signature.substr(0, 126), false},
      {"empty", pair.publicKey, bytes, "", false},
      {"not hexadecimal", pair.publicKey, bytes, std::string(128, 'g'), false},
      {"a key that is no key", "zz", bytes, signature, false},
      {"the built-in key", kBuiltInUpdateKey, bytes, signature, false},
  };
  for (const Case& c : cases) EXPECT_EQ(VerifySignature(c.key, c.bytes, c.signature), c.verifies) << c.what;
}

}  // namespace
}  // namespace lark

namespace lark {
namespace {

TEST(UpdateSettingsTest, TheSettingsFileNamesSiteAndKey) {
  test::TempDir dir;
  struct Case {
    const char* what;
    std::string file;  // empty: no file at all
    std::string site, key;
  };
  const std::vector<Case> cases = {
      {"no file", "", kDefaultUpdateSite, ""},
      {"no section", "[Form]\nTop=1\n", kDefaultUpdateSite, ""},
      {"both set", "[Form]\nTop=1\n[Update]\nSite=http://127.0.0.1:8080\nPublicKey=ab12\n", "http://127.0.0.1:8080",
       "ab12"},
      {"empty values keep the built-in ones", "[Update]\nSite=\nPublicKey=\n", kDefaultUpdateSite, ""},
      {"a Site key of another section", "[Options]\nSite=http://elsewhere\n", kDefaultUpdateSite, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous row's file; otherwise the "no file" case would depend on its place in
    // the table.
    std::filesystem::remove(dir / "wrenpost.ini");
    if (!c.file.empty()) test::WriteFileBytes(dir / "wrenpost.ini", c.file);
    const UpdateSource source = ReadUpdateSource(dir / "wrenpost.ini");
    EXPECT_EQ(source.site, c.site);
    EXPECT_EQ(source.publicKey, c.key);
  }
}

}  // namespace
}  // namespace lark
