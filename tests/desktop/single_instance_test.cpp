// The single-instance guard: a second copy finds the first, asks it to the front and
// ends without touching the settings file; SIGTERM closes the program like "Exit".
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSettings>
#include <QThread>

#include "app/ui/mainform.h"
#include "app/ui/program_run.h"
#include "widgets/single_instance_guard.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/temp_dir.h"

namespace lark::desk {
namespace {

QString UniqueGuardName(const char* what) {
  return QString("larktest-%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(what).arg(rand());
}

TEST(SingleInstance, TheSecondCopyAsksTheFirstToTheFront) {
  const QString name = UniqueGuardName("guard");
  SingleInstanceGuard first(name);
  ASSERT_TRUE(first.isFirst());
  ASSERT_TRUE(first.listen());
  QSignalSpy asked(&first, &SingleInstanceGuard::activationRequested);
  {
    SingleInstanceGuard second(name);
    EXPECT_FALSE(second.isFirst());
    EXPECT_TRUE(second.activateFirst());
  }
  EXPECT_TRUE(test::WaitFor([&] { return asked.count() == 1; }));
}

TEST(SingleInstance, TheGuardIsFreeAgainWhenTheFirstCopyEnds) {
  const QString name = UniqueGuardName("again");
  { SingleInstanceGuard first(name); ASSERT_TRUE(first.isFirst()); }
  SingleInstanceGuard next(name);
  EXPECT_TRUE(next.isFirst());
}

TEST(SingleInstance, NamesDifferByProgramFolder) {
  EXPECT_EQ(InstanceName("/opt/a"), InstanceName("/opt/a"));
  EXPECT_NE(InstanceName("/opt/a"), InstanceName("/opt/b"));
  EXPECT_TRUE(InstanceName("/opt/a").startsWith("wrenpost-"));
}

TEST(SingleInstance, ASecondStartMakesNoWindowAndWritesNoSettings) {
  lark::test::TempDir dir;
  const QString name = UniqueGuardName("start");
  StartedProgram first = StartProgram(dir.path(), name, false);
  ASSERT_TRUE(first.window);
  StartedProgram second = StartProgram(dir.path(), name, false);
  EXPECT_FALSE(second.window);
  second = {};
  EXPECT_FALSE(std::filesystem::exists(dir / "wrenpost.ini"));
  first.window->close();
  EXPECT_TRUE(std::filesystem::exists(dir / "wrenpost.ini"));
}

// Waits for a condition that a program started by the test brings about: a loaded
// machine may need long for it, so the bound is generous; it is met at once otherwise.
template <typename Condition>
bool WaitForProgram(Condition condition) {
  QDeadlineTimer deadline(60000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QThread::usleep(500);
  }
  return true;
}

// The program answers on its guard's socket once its window is up: the sign that a
// test may talk to it.
bool Answers(const QString& guardName) {
  QLocalSocket socket;
  socket.connectToServer(guardName);
  return socket.waitForConnected(200);
}

// The real program, copied into a folder of its own so that its settings file and its
// guard belong to this test alone. SIGTERM must end it the way "Exit" does, whenever it
// comes once the program holds its guard: while the window is still being made, or
// later; a second copy started meanwhile leaves it alone.
TEST(SingleInstance, TheProgramEndsCleanlyOnSigtermAndASecondCopyLeavesItAlone) {
  const std::filesystem::path built = std::filesystem::path(LARK_BIN_DIR) / "wrenpost";
  if (!std::filesystem::exists(built)) GTEST_SKIP() << "wrenpost is not built";
  struct Moment {
    const char* when;
    bool waitUntilReady;  // else SIGTERM as soon as the guard's lock is there
  };
  for (const Moment& moment : {Moment{"as soon as it holds its guard", false},
                               Moment{"once it is ready, after a second copy", true}}) {
    SCOPED_TRACE(moment.when);
    lark::test::TempDir dir;
    const auto program = dir / "wrenpost";
    // A hard link where the file system allows one: the program is large.
    std::error_code linkError;
    std::filesystem::create_hard_link(built, program, linkError);
    if (linkError) std::filesystem::copy_file(built, program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString guard = InstanceName(dir.path());

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    if (moment.waitUntilReady) {
      ASSERT_TRUE(WaitForProgram([&] { return Answers(guard); }));

      QProcess second;
      second.setProcessEnvironment(env);
      second.start(QString::fromStdString(program.string()), {});
      ASSERT_TRUE(second.waitForFinished(30000));
      EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(second.exitCode(), 0);
      EXPECT_EQ(first.state(), QProcess::Running);
      EXPECT_FALSE(std::filesystem::exists(dir / "wrenpost.ini"));
    } else {
      const QString lock = QDir(QDir::tempPath()).filePath(guard + ".lock");
      ASSERT_TRUE(WaitForProgram([&] { return QFile::exists(lock); }));
    }

    first.terminate();  // SIGTERM
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    QSettings ini(QString::fromStdString((dir / "wrenpost.ini").string()), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Form/InitMax").toInt(), 0);
    EXPECT_TRUE(ini.contains("Options/optionFontForm"));
  }
}

}  // namespace
}  // namespace lark::desk
