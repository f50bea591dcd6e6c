// The timer and service that run publish-due, as systemd reads them (systemd-analyze
// verify on the written files), and the crontab line as the shell reads it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "base/errors.h"
#include "options/schedule_units.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

struct Shelled {
  int status = -1;
  std::string output;
};
Shelled Shell(const std::string& command) {
  Shelled r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) r.output.append(buffer.data(), n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool HaveProgram(const std::string& name) {
  return Shell("command -v " + name + " >/dev/null").status == 0;
}

TEST(ScheduleUnits, ArgumentsAreQuotedSoSystemdKeepsThemWhole) {
  struct Case {
    std::string text, quoted;
  } cases[] = {
      {"/usr/bin/wrenpost-cli", "\"/usr/bin/wrenpost-cli\""},
      {"/home/me/My Blogs/a b.zdb", "\"/home/me/My Blogs/a b.zdb\""},
      {"/home/me/100%/x%n.zdb", "\"/home/me/100%%/x%%n.zdb\""},
      {"/home/me/$HOME.zdb", "\"/home/me/$$HOME.zdb\""},
      {"/home/me/say \"hi\"\\.zdb", "\"/home/me/say \\\"hi\\\"\\\\.zdb\""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitArgument(c.text), c.quoted) << c.text;
  for (const std::string& bad : {std::string("/a\nb"), std::string("/a\tb"), std::string("/a\x7f")})
    EXPECT_THROW(UnitArgument(bad), LarkError);
  EXPECT_EQ(UnitText("50% done"), "50%% done");
  // systemd expands no variables in the program's own path.
  EXPECT_EQ(UnitProgram("/opt/$x 100%/cli"), "\"/opt/$x 100%%/cli\"");
}

TEST(ScheduleUnits, UnitNamesAreOneBlogsAndStable) {
  EXPECT_EQ(DueUnitName("/home/me/a.zdb"), DueUnitName("/home/me/./a.zdb"));
  EXPECT_NE(DueUnitName("/home/me/a.zdb"), DueUnitName("/home/me/b.zdb"));
  EXPECT_EQ(DueUnitName("/home/me/a.zdb").rfind("larkpage-due-", 0), 0u);
}

TEST(ScheduleUnits, WrittenUnitsPassSystemdsOwnCheck) {
  if (!HaveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  test::TempDir dir;
  // Every character a unit line treats specially, in the program's folder: a unit
  // that quoted it wrongly names a program that is not there, and the check says so.
  const fs::path programs = dir / "Programs 100%h $HOME";
  fs::create_directories(programs);
  const fs::path cli = programs / "wrenpost-cli";
  fs::copy_file("/bin/true", cli);
  const DueCommand command{cli, dir / "home %h", dir / "My Blog %n.zdb"};
  const DueUnitFiles files = WriteDueUnits(dir / "units", command);
  EXPECT_TRUE(DueUnitsInstalled(dir / "units", command.blog));
  const Shelled verified = Shell("systemd-analyze verify '" + files.service.string() + "' '" +
                                 files.timer.string() + "'");
  EXPECT_EQ(verified.status, 0) << verified.output << test::ReadFileBytes(files.service);

  // The check is one that fails: the same unit with its % signs left single is refused.
  std::string broken = test::ReadFileBytes(files.service);
  for (std::size_t at = 0; (at = broken.find("%%", at)) != std::string::npos; ++at)
    broken.erase(at, 1);
  const fs::path brokenUnit = dir / "broken" / files.service.filename();
  test::WriteFileBytes(brokenUnit, broken);
  EXPECT_NE(Shell("systemd-analyze verify '" + brokenUnit.string() + "'").status, 0) << broken;

  EXPECT_TRUE(RemoveDueUnits(dir / "units", command.blog));
  EXPECT_FALSE(fs::exists(files.service));
  EXPECT_FALSE(fs::exists(files.timer));
  EXPECT_FALSE(DueUnitsInstalled(dir / "units", command.blog));
  EXPECT_FALSE(RemoveDueUnits(dir / "units", command.blog));
}

TEST(ScheduleUnits, TheTimerRunsEveryMinuteAndCatchesUp) {
  const std::string timer = DueTimerText({"/usr/bin/wrenpost-cli", "/h", "/b.zdb"});
  EXPECT_NE(timer.find("\nOnCalendar=minutely\n"), std::string::npos);
  EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
  EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos);
  const std::string service = DueServiceText({"/usr/bin/wrenpost-cli", "/h", "/b.zdb"});
  EXPECT_NE(service.find("\nExecStart=\"/usr/bin/wrenpost-cli\" --home \"/h\" publish-due \"/b.zdb\"\n"),
            std::string::npos)
      << service;
}

TEST(ScheduleUnits, TheCrontabLineReachesTheProgramWithItsArgumentsWhole) {
  test::TempDir dir;
  // A stand-in for wrenpost-cli that writes the arguments it got, one a line.
  const fs::path cli = dir / "it's 100% cli";
  test::WriteFileBytes(cli, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
  fs::permissions(cli, fs::perms::owner_all);
  const DueCommand command{cli, dir / "home's", dir / "My Blog %n.zdb"};
  const std::string line = DueCrontabLine(command);
  ASSERT_EQ(line.rfind("* * * * * ", 0), 0u);
  // cron takes an unescaped % for the end of the command; the shell gets the rest with
  // each \% as %.
  std::string forShell = line.substr(10);
  for (std::size_t at = 0; (at = forShell.find("\\%", at)) != std::string::npos; ++at)
    forShell.replace(at, 2, "%");
  for (std::size_t at = line.find('%'); at != std::string::npos; at = line.find('%', at + 1))
    EXPECT_EQ(line[at - 1], '\\') << line;
  const Shelled ran = Shell("/bin/sh -c " + std::string("'") + [&] {
    std::string q;
    for (char ch : forShell) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q;
  }() + "'");
  ASSERT_EQ(ran.status, 0) << ran.output << line;
  EXPECT_EQ(test::ReadFileBytes(dir / "args"),
            "--home\n" + (dir / "home's").string() + "\npublish-due\n" + (dir / "My Blog %n.zdb").string() + "\n");
}

TEST(ScheduleUnits, TheUserUnitFolderFollowsXdgConfigHome) {
  {
    test::ScopedEnv config("XDG_CONFIG_HOME", std::string("/cfg"));
    EXPECT_EQ(UserUnitFolder(), fs::path("/cfg/systemd/user"));
  }
  test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  test::ScopedEnv home("HOME", std::string("/home/me"));
  EXPECT_EQ(UserUnitFolder(), fs::path("/home/me/.config/systemd/user"));
}

}  // namespace
}  // namespace lark
