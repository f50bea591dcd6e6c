// wrenpost-cli template-check: the package check from the command line.
#include <gtest/gtest.h>

#include "templates/builtin_package.h"
#include "templates/package_format.h"
#include "tests/support/cli_runner.h"

namespace lark {
namespace {

using test::RunCliIn;
using test::TempDir;

TEST(TemplateCheckCommand, GoodAndDamagedPackages) {
  TempDir dir;
  const std::string good = (dir / "good.tem").string();
  // The built-in package serves as the good sample, and the "5 attached files" expected below are
  // its own.
  test::WriteFileBytes(good, std::string(BuiltInTemplatePackageBytes()));
  test::CliResult r = RunCliIn(dir.path(), {"template-check", good});
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("[" + good + "] is good"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("5 attached files"), std::string::npos) << r.out;

  std::vector<std::string> lines = NewPackageLines();
  // Records are counted from 1 in the message, so index 2 is reported as record 3.
  lines[2] = "x";
  const std::string damaged = (dir / "damaged.tem").string();
  WritePackageFile(damaged, lines);
  r = RunCliIn(dir.path(), {"template-check", damaged});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "Error. Template Package [" + damaged +
                       "] is damaged at record 3 and can not be used. Sorry\n");

  // The bad third record is still among the four lines left, yet the message names no record: a
  // package that is too short is reported as such first.
  lines.resize(4);
  WritePackageFile(damaged, lines);
  r = RunCliIn(dir.path(), {"template-check", damaged});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "Error. Template Package [" + damaged + "] is damaged and can not be used. Sorry\n");

  const std::string missing = (dir / "missing.tem").string();
  r = RunCliIn(dir.path(), {"template-check", missing});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "Error. I can not find the [" + missing + "] Template Package. Sorry\n");

  // Too few and too many arguments both give 2, which keeps wrong usage apart from the 1 of a
  // damaged or missing package.
  EXPECT_EQ(RunCliIn(dir.path(), {"template-check"}).rc, 2);
  EXPECT_EQ(RunCliIn(dir.path(), {"template-check", good, good}).rc, 2);
}

}  // namespace
}  // namespace lark

namespace lark {
namespace {

// The command is given a package that does not exist, so its own work fails. The default package
// must be in the program folder all the same, which is why the exit code is not looked at.
TEST(ProgramFolder, EveryCommandLeavesTheDefaultPackageInIt) {
  test::TempDir dir;
  const auto home = dir / "home";
  test::RunCliIn(home, {"template-check", (dir / "none.tem").string()});
  EXPECT_EQ(test::ReadFileBytes(home / "@default.tem"),
            std::string(BuiltInTemplatePackageBytes()));
}

}  // namespace
}  // namespace lark
