// The whole road of an update: the main program finds a signed update on a test site,
// starts the real `updater` and ends; the updater waits for it to end, replaces a file
// of the program folder and deletes the archive.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "app/ui/mainform.h"
#include "app/ui/program_run.h"
#include "widgets/single_instance_guard.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/modal_driver.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_archive.h"
#include "tests/support/update_site.h"
#include "update/signature.h"
#include "update/ui/updater1.h"
#include "update/update_names.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;

// The updater this test started, found by its working folder (a fresh temporary one)
// and its program file, so that no other process is ever touched.
pid_t UpdaterIn(const fs::path& folder) {
  const fs::path wanted = fs::path(LARK_BIN_DIR) / lark::kUpdaterProgramName;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code e;
    if (fs::read_symlink(entry.path() / "cwd", e) == folder &&
        fs::weakly_canonical(fs::read_symlink(entry.path() / "exe", e), e) == fs::weakly_canonical(wanted, e))
      return static_cast<pid_t>(std::stoi(name));
  }
  return -1;
}

// Waits for a condition that another process brings about, for as long as the updater
// may wait for the main program and a little more.
template <typename Condition>
bool WaitLong(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (!condition() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return condition();
}

// The same while the window thread keeps running: three fetches and a signature check
// on a loaded machine may take longer than a widget test's usual wait.
template <typename Condition>
bool WaitWindowLive(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (!condition() && std::chrono::steady_clock::now() < end) QTest::qWait(10);
  return condition();
}

TEST(UpdateEndToEnd, FoundVerifiedStartedWaitedInstalled) {
  if (!lark::test::HaveZipTool()) GTEST_SKIP() << "Info-ZIP zip is not installed";
  ASSERT_TRUE(fs::exists(fs::path(LARK_BIN_DIR) / lark::kUpdaterProgramName));
  lark::test::TempDir top;
  const fs::path program = fs::canonical(top.path()) / "program";
  fs::create_directories(program);
  lark::test::WriteFileBytes(program / "readme.txt", "old readme");
  const std::string newReadme = "new readme " + std::string(400, 'r');
  lark::test::TempDir site;
  lark::test::TempDir work;
  const lark::SigningKeyPair keys = lark::GenerateSigningKeyPair();
  lark::test::PublishRelease(
      site.path(), lark::test::PatchToUpdateArchive(lark::test::ZipFiles(work.path(), {{"readme.txt", newReadme}})),
      keys.privateKey, 10);
  lark::test::HttpTestServer server(site.path());
  lark::test::WriteFileBytes(program / "wrenpost.ini",
                             "[Update]\nSite=" + server.site() + "\nPublicKey=" + keys.publicKey + "\nAllowPlainHttp=1\n");

  StartedProgram started = StartProgram(program, InstanceName(program), false);
  ASSERT_TRUE(started.window);
  TtheMainForm& w = *started.window;
  w.show();
  lark::test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TUpdaterForm1*>(modal);
    ASSERT_NE(form, nullptr);
    // The question comes once the release has been fetched and verified, in a box of its
    // own event loop: a timer looks for it from inside that loop.
    QString asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        answer.stop();
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
      }
    });
    answer.start(10);
    lark::test::Click(form->btnCheck());
    EXPECT_TRUE(WaitWindowLive([&] { return !form->isVisible(); })) << form->memLog()->toPlainText().toStdString();
    answer.stop();
    EXPECT_EQ(asked, "Install Updates?");
  });
  lark::test::Click(w.findChild<QPushButton*>("btnUpdater"));
  EXPECT_TRUE(WaitWindowLive([&] { return !w.isVisible(); }));

  // The updater runs and waits while the main program still holds its guard.
  pid_t updater = -1;
  ASSERT_TRUE(WaitLong([&] { return (updater = UpdaterIn(program)) > 0; }));
  EXPECT_EQ(lark::test::ReadFileBytes(program / "readme.txt"), "old readme");
  // The main program ends.
  started.window.reset();
  started.guard.reset();

  EXPECT_TRUE(WaitLong([&] { return !fs::exists(program / lark::kUpdateArchiveName); }));
  EXPECT_EQ(lark::test::ReadFileBytes(program / "readme.txt"), newReadme);
  ::kill(updater, SIGTERM);
  EXPECT_TRUE(WaitLong([&] { return ::kill(updater, 0) != 0; }));
}

}  // namespace
}  // namespace lark::desk
