// The settings file is written when a setting changes, not only at the end: the real
// program, killed with SIGKILL after it opened a blog, has the blog among the recent
// ones in its file.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;

template <typename Condition>
bool WaitForProgram(Condition condition) {
  QDeadlineTimer deadline(60000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

TEST(SettingsFile, ARecentBlogSurvivesAKill) {
  const fs::path built = fs::path(LARK_BIN_DIR) / "wrenpost";
  if (!fs::exists(built)) GTEST_SKIP() << "wrenpost is not built";
  lark::test::TempDir dir;
  // A copy of its own, so that the program folder (and the settings file) is this test's.
  const fs::path program = dir / "wrenpost";
  std::error_code linkError;
  fs::create_hard_link(built, program, linkError);
  if (linkError) fs::copy_file(built, program);
  const fs::path blog = dir / "kept blog.zdb";
  lark::test::BlogBuilder(blog, dir.path()).entry(lark::test::Entry("One")).build();
  const fs::path ini = dir / "wrenpost.ini";

  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  run.setProcessEnvironment(env);
  run.start(QString::fromStdString(program.string()), {QString::fromStdString(blog.string())});
  ASSERT_TRUE(run.waitForStarted(10000));
  const bool written = WaitForProgram([&] {
    return fs::exists(ini) && test::SettingsValue(ini, "Recent/Blog1") == blog.string();
  });
  run.kill();  // SIGKILL: nothing of the program's own end runs
  ASSERT_TRUE(run.waitForFinished(30000));
  EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
  ASSERT_TRUE(written) << (fs::exists(ini) ? lark::test::ReadFileBytes(ini) : "no settings file");
  EXPECT_EQ(test::SettingsValue(ini, "Recent/Blog1"), blog.string());
}

}  // namespace
}  // namespace lark::desk
