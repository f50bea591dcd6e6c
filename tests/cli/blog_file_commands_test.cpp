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
  test::CliResult r = Cli(home, {"new", blog, "--answers", "YNY"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("Question 1 of 5 \n\nWould you like to see \"Recent Entries\" on your "
                       "home page?\n-> Yes"),
            std::string::npos);
  EXPECT_NE(r.out.find("Question 2 of 5 \n\nWould you like to insert an \"About\" page for your "
                       "Blog?\n-> No"),
            std::string::npos);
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
  EXPECT_NE(list.out.find("505\tFTP Password\t(entered)\n"), std::string::npos);
  EXPECT_NE(list.out.find("101\tBlog Title\tField Notes\n"), std::string::npos);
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
  EXPECT_FALSE(std::filesystem::exists(home / "none.zdb"));
  ASSERT_EQ(Cli(home, {"new", blog}).rc, 0);
  EXPECT_EQ(Cli(home, {"options", blog, "103", "many"}).rc, 2);
  EXPECT_EQ(Cli(home, {"options", blog, "4242"}).rc, 2);
}

}  // namespace
}  // namespace lark
