// help [TOPIC] and --version: what the program says of itself on the terminal.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

TEST(CliHelp, PrintsTheIndexOrATopic) {
  struct Case {
    std::vector<std::string> args;
    int rc;
    std::string outHas, errHas;
  };
  const Case cases[] = {
      // The index: titles indented by level, each with the topic name to ask for.
      {{"help"}, 0, "Welcome                                 WelcomeFull\n", ""},
      {{"help"}, 0, "\n      Add Entry - Meta Tags             EntriesAddMetaTag\n", ""},
      {{"help"}, 0, "\n  Top Menu                              PackageTopMenu\n", ""},
      // A topic as text: heading underlined, lists marked, tags and entities gone.
      {{"help", "OptionsFTP"}, 0, "FTP Options\n===========\n\n", ""},
      {{"help", "OptionsFTP"}, 0, "\n  - FTP Host: the server's name, such as ftp.example.com, without ftp://.\n", ""},
      {{"help", "PackageFunctionsSlice"}, 0, "[%IFNOTBLANK~~[%ISHOMEPAGE%]~~<b>Home</b>%]", ""},
      // Names are exact in letter case; a near miss is named.
      {{"help", "optionsftp"}, 1, "", "no help topic \"optionsftp\" (did you mean \"OptionsFTP\"?)"},
      {{"help", "Welcome"}, 1, "", "no help topic \"Welcome\""},
      {{"help", "A", "B"}, 2, "", "usage: wrenpost-cli [--home DIR] help [TOPIC]"},
      // The version, from the project's own, and nothing else.
      {{"--version"}, 0, "wrenpost-cli " LARK_PROGRAM_VERSION "\n", ""},
      {{"--version", "x"}, 2, "", "unknown command \"--version\""},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const auto home = dir / "program";
    test::CliResult r = test::RunCliIn(home, c.args);
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out.substr(0, 400);
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    EXPECT_EQ(r.out.empty(), c.rc != 0);
    // Help reads nothing from the program folder and leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(home));
  }
}

}  // namespace
}  // namespace lark
