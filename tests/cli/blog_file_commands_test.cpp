/*
 * Runs the command line program on blog files in temporary folders and checks the exit codes, the
 * output and the stored values of "new" and "options". Each test has a folder of its own and
 * creates its blog with "new" before it sets an option. A value set by one call is read back by a
 * later one, so the checks cover what was kept and not just what was echoed. Exit code 0 means
 * done, 1 a well-formed command that could not be carried out, and 2 wrong usage or a value the
 * option does not take.
 */
#include <gtest/gtest.h>

#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

test::CliResult Cli(const test::TempDir& home, std::vector<std::string> args) {
  return test::RunCliIn(home.path(), std::move(args));
}

TEST(CliBlogFile, NewPrintsEveryQuestionWithItsAnswer) {
  test::TempDir home;
  std::string blog = (home / "b.zdb").string();
  // One letter answers one question, in order: Y, N, Y settle questions 1 to 3. Question 5 has no
  // letter left and is expected to come out as No.
  test::CliResult r = Cli(home, {"new", blog, "--answers", "YNY"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("Question 1 of 5 \n\nWould you like to see \"Recent Entries\" on your "
                       "home page?\n-> Yes"),
            std::string::npos);
  EXPECT_NE(r.out.find("Question 2 of 5 \n\nWould you like to insert an \"About\" page for your "
                       "Blog?\n-> No"),
            std::string::npos);
  // Question 3's answer is recognised by its place, directly before the heading of question 4.
  EXPECT_NE(r.out.find("-> Yes\nQuestion 4"), std::string::npos);
  EXPECT_NE(r.out.find("Question 5 of 5 \n\nWould you like to choose a template for your "
                       "Blog?\n-> No"),
            std::string::npos);
  // A second new on the same name is refused.
  test::CliResult again = Cli(home, {"new", blog});
  EXPECT_EQ(again.rc, 1);
  EXPECT_NE(again.out.find("Blog already Exists"), std::string::npos);
}

TEST(CliBlogFile, OptionsListReadAndSetWithoutShowingThePassword) {
  test::TempDir home;
  std::string blog = (home / "b.zdb").string();
  ASSERT_EQ(Cli(home, {"new", blog}).rc, 0);
  EXPECT_EQ(Cli(home, {"options", blog, "101", "Field Notes"}).rc, 0);
  EXPECT_EQ(Cli(home, {"options", blog, "101"}).out, "Field Notes\n");
  EXPECT_EQ(Cli(home, {"options", blog, "103", "9"}).rc, 0);
  EXPECT_EQ(Cli(home, {"options", blog, "103"}).out, "9\n");
  test::CliResult set = Cli(home, {"options", blog, "505", "topsecret"});
  EXPECT_EQ(set.rc, 0);
  EXPECT_EQ(set.out.find("topsecret"), std::string::npos);
  test::CliResult list = Cli(home, {"options", blog});
  EXPECT_EQ(list.out.find("topsecret"), std::string::npos);
  // The list still tells that a password is set, by a fixed word in place of the value.
  EXPECT_NE(list.out.find("505\tFTP Password\t(entered)\n"), std::string::npos);
  EXPECT_NE(list.out.find("101\tBlog Title\tField Notes\n"), std::string::npos);
}

TEST(CliBlogFile, SimultaneousUploadsTakesOneToEightOrAutomatic) {
  test::TempDir home;
  std::string blog = (home / "b.zdb").string();
  ASSERT_EQ(Cli(home, {"new", blog}).rc, 0);
  EXPECT_EQ(Cli(home, {"options", blog, "510"}).out, "automatic\n");  // a new blog's
  struct Case {
    const char* given;
    const char* shown;
  };
  // 0 is accepted as another way to say automatic. 3 comes last because the final check needs a
  // stored value that differs from the default.
  for (const Case& c : {Case{"1", "1"}, Case{"8", "8"}, Case{"automatic", "automatic"},
                        Case{"0", "automatic"}, Case{"3", "3"}}) {
    test::CliResult r = Cli(home, {"options", blog, "510", c.given});
    EXPECT_EQ(r.rc, 0) << c.given;
    EXPECT_EQ(r.out, std::string("510\tSimultaneous Uploads\t") + c.shown + "\n");
  }
  // Just outside the range on both sides, a number in words, and the keyword in the wrong case,
  // which must match exactly.
  for (const char* value : {"9", "-1", "two", "Automatic"}) {
    test::CliResult r = Cli(home, {"options", blog, "510", value});
    EXPECT_EQ(r.rc, 2) << value;
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the text.
    EXPECT_EQ(r.err.rfind("wrenpost-cli: option 510 takes a number from 1 to 8 or \"automatic\"\n", 0), 0u) << r.err;
  }
  // The four refused values left the last accepted one in place.
  EXPECT_EQ(Cli(home, {"options", blog, "510"}).out, "3\n");
}

// Host, user, password and target folder go into FTP command lines: a control
// character there would end the line and start a command of the value's choosing.
TEST(CliBlogFile, FtpValuesWithControlCharactersAreRefused) {
  test::TempDir home;
  std::string blog = (home / "b.zdb").string();
  ASSERT_EQ(Cli(home, {"new", blog}).rc, 0);
  const std::pair<const char*, const char*> clean[] = {
      {"501", "ftp.example.org"}, {"503", "www"}, {"504", "bob"}, {"505", "s3cret"}};
  for (auto [key, value] : clean) ASSERT_EQ(Cli(home, {"options", blog, key, value}).rc, 0);
  struct Case {
    const char* key;
    std::string value;
    const char* option;
  };
  // The characters stand in the middle and at the end: a trailing line break is refused, not
  // trimmed. DEL (0x7f) lies above the printable ASCII characters, so a test for codes below 32
  // alone would let it through.
  const Case cases[] = {
      {"505", "pw\r\nDELE /index.html", "FTP Password"},
      {"505", "pw\x1b[2J", "FTP Password"},
      {"504", "bob\nPASS pw", "FTP Userid"},
      {"504", "bob\x7f", "FTP Userid"},
      {"501", "ftp.example.org\r\n", "FTP Site"},
      {"503", "www\tsite", "FTP Target Directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string before = Cli(home, {"options", blog, c.key}).out;
    test::CliResult r = Cli(home, {"options", blog, c.key, c.value});
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.err.rfind(std::string("wrenpost-cli: The option \"") + c.option +
                              "\" holds a control character (such as a line break)",
                          0),
              0u)
        << r.err;
    // The message names the option but must not repeat the value, which may be a password.
    EXPECT_EQ(r.err.find(c.value), std::string::npos);
    EXPECT_EQ(r.out.find(c.value), std::string::npos);
    EXPECT_EQ(Cli(home, {"options", blog, c.key}).out, before);
  }
  // Other options keep their line breaks, and clean FTP values still go in.
  EXPECT_EQ(Cli(home, {"options", blog, "105", "About\nme"}).rc, 0);
  // A space is not a control character.
  EXPECT_EQ(Cli(home, {"options", blog, "504", "bob smith"}).rc, 0);
  EXPECT_EQ(Cli(home, {"options", blog, "504"}).out, "bob smith\n");
}

TEST(CliBlogFile, WrongUsageAndFailuresHaveTheirExitCodes) {
  test::TempDir home;
  std::string blog = (home / "b.zdb").string();
  EXPECT_EQ(Cli(home, {}).rc, 2);
  EXPECT_EQ(Cli(home, {"frobnicate"}).rc, 2);
  EXPECT_EQ(Cli(home, {"new", blog, "--answers", "YQ"}).rc, 2);
  test::CliResult missing = Cli(home, {"options", (home / "none.zdb").string()});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos);
  // Asking for the options of a missing blog must not create the file.
  EXPECT_FALSE(std::filesystem::exists(home / "none.zdb"));
  // This also shows that the refused "YQ" call left no blog behind, since "new" fails on an
  // existing one.
  ASSERT_EQ(Cli(home, {"new", blog}).rc, 0);
  EXPECT_EQ(Cli(home, {"options", blog, "103", "many"}).rc, 2);
  EXPECT_EQ(Cli(home, {"options", blog, "4242"}).rc, 2);
}

}  // namespace
}  // namespace lark
