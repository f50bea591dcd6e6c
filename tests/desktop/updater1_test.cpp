// The update window: the check runs on the worker thread while the window stays live,
// "Check for Update" cannot start a second one, "Stop Download" ends a download, and an
// accepted update starts the updater.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/modal_driver.h"
#include "tests/support/fakes.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_site.h"
#include "update/signature.h"
#include "update/ui/updater1.h"
#include "update/update_names.h"
#include "widgets/job_runner.h"

namespace lark::desk {
namespace {

using test::WaitFor;

// Runs the update window against a local test server, with a job runner whose log, status and
// prompt are recorded. Members are destroyed from the bottom up, so the form goes before the job
// runner it uses, and the runner before the log, status and prompt it was given.
struct UpdateWindow {
  lark::test::TempDir site;
  lark::test::TempDir program;
  // Made afresh for each window. A release must be signed with this private key, since `open`
  // gives the form the matching public one.
  lark::SigningKeyPair keys = lark::GenerateSigningKeyPair();
  lark::test::RecordingLog mainLog;
  lark::test::RecordingStatus status;
  lark::test::ScriptedPrompt prompt;
  JobRunner jobs{mainLog, status, prompt};
  int updaterStarts = 0;
  std::unique_ptr<lark::test::HttpTestServer> server;
  std::unique_ptr<TUpdaterForm1> form;

  // Call it after the release has been published and the prompt has its answers. `flags` go to the
  // test server and change how it serves a file.
  void open(const std::vector<std::string>& flags = {}) {
    server = std::make_unique<lark::test::HttpTestServer>(site.path(), flags);
    lark::UpdateSource source;
    source.site = server->site();
    source.publicKey = keys.publicKey;
    source.allowPlainHttp = true;  // the test's server on loopback has no certificate
    // Stands in for starting the real updater: it counts the call and reports success, so no
    // process is started.
    form = std::make_unique<TUpdaterForm1>(source, program.path(), jobs, [this] {
      ++updaterStarts;
      return true;
    });
    form->show();
  }
  QStringList logLines() const { return form->memLog()->toPlainText().split('\n', Qt::SkipEmptyParts); }
  // Both halves are needed: the window must have put its buttons back and the job runner must have
  // let go of the job.
  bool idle() const { return !form->btnStop()->isEnabled() && !jobs.busy(); }
};

TEST(UpdateWindow, NoUpdateWhileTheWindowStaysLiveAndOneCheckAtATime) {
  UpdateWindow u;
  // Release 9 counts as the version already running, while release 10 in the next tests counts as
  // newer.
  lark::test::PublishRelease(u.site.path(), std::string(200, 'a'), u.keys.privateKey, 9);
  u.open();
  EXPECT_EQ(u.form->windowTitle(), "Larkpage Updater");
  EXPECT_FALSE(u.form->btnStop()->isEnabled());

  lark::test::Click(u.form->btnCheck());
  // Checked before any waiting, so the click itself has to switch the buttons. This is what bars a
  // second check while the first one runs.
  EXPECT_FALSE(u.form->btnCheck()->isEnabled());
  EXPECT_TRUE(u.form->btnStop()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return u.idle(); }));
  EXPECT_EQ(u.logLines(), (QStringList{"Checking for Updates...", "You are running the newest version of Larkpage."}));
  EXPECT_TRUE(u.form->btnCheck()->isEnabled());
  EXPECT_EQ(u.updaterStarts, 0);
}

TEST(UpdateWindow, AnAcceptedUpdateStartsTheUpdaterAndClosesTheWindow) {
  UpdateWindow u;
  // The window stores the download without unpacking it, so filler bytes will do as long as they
  // are signed. Four bytes and 500 letters make 504, the number the byte label must show.
  const std::string archive = "WQ\x03\x04" + std::string(500, 'z');
  lark::test::PublishRelease(u.site.path(), archive, u.keys.privateKey, 10);
  // Answered in advance, because the question comes up during the wait below.
  u.prompt.yes();
  u.open({"--no-length", "/updater_200801.dat"});
  lark::test::Click(u.form->btnCheck());
  ASSERT_TRUE(WaitFor([&] { return u.form->updaterStarted(); }));
  EXPECT_EQ(u.prompt.questions, (std::vector<std::string>{"Install Updates?"}));
  EXPECT_EQ(u.updaterStarts, 1);
  EXPECT_FALSE(u.form->isVisible());
  EXPECT_EQ(lark::test::ReadFileBytes(u.program / lark::kUpdateArchiveName), archive);
  EXPECT_EQ(u.form->progressBar()->value(), 100);
  EXPECT_EQ(u.form->lblBytes()->text(), QString::number(archive.size()));
}

TEST(UpdateWindow, StopDownloadEndsASlowDownloadWithoutQuestion) {
  UpdateWindow u;
  lark::test::PublishRelease(u.site.path(), std::string(3000, 's'), u.keys.privateKey, 10);
  u.open({"--slow", "/updater_200801.dat"});
  lark::test::Click(u.form->btnCheck());
  // Waits for the second log line and at least 100 of the 3000 bytes, so that Stop hits a download
  // that is under way and not one that has yet to begin.
  ASSERT_TRUE(WaitFor([&] { return u.logLines().size() == 2 && u.form->lblBytes()->text().toInt() >= 100; }));
  lark::test::Click(u.form->btnStop());
  ASSERT_TRUE(WaitFor([&] { return u.idle(); }));
  EXPECT_EQ(u.logLines(), (QStringList{"Checking for Updates...",
                                       "A newer version of Larkpage is available. Downloading...",
                                       "Error: Cancel was requested"}));
  EXPECT_TRUE(u.prompt.questions.empty());
  EXPECT_EQ(u.updaterStarts, 0);
  // What had been received must not be left under the archive's name, where the updater would look
  // for it.
  EXPECT_FALSE(std::filesystem::exists(u.program / lark::kUpdateArchiveName));
}

// The main window's command opens the window on the site and key of the settings file.
TEST(UpdateWindow, TheMainWindowsCommandChecksTheSiteOfTheSettingsFile) {
  test::DesktopFixture f;
  lark::test::TempDir site;
  const lark::SigningKeyPair keys = lark::GenerateSigningKeyPair();
  lark::test::PublishRelease(site.path(), std::string(200, 'a'), keys.privateKey, 9);
  lark::test::HttpTestServer server(site.path());
  f.make();
  // Written when the main window already exists, so the command has to read the settings after
  // that and can't rely on values from the start of the program.
  lark::test::WriteFileBytes(f.programFolder() / "wrenpost.ini",
                             "[Update]\nSite=" + server.site() + "\nPublicKey=" + keys.publicKey + "\nAllowPlainHttp=1\n");
  QStringList lines;
  lark::test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TUpdaterForm1*>(modal);
    ASSERT_NE(form, nullptr);
    lark::test::Click(form->btnCheck());
    EXPECT_TRUE(WaitFor([&] { return !form->btnStop()->isEnabled(); }));
    // The lines are copied while the dialog is open, because the form may be gone once the click
    // on the main window returns.
    lines = form->memLog()->toPlainText().split('\n');
    lark::test::Click(form->btnClose());
  });
  lark::test::Click(f.button("btnUpdater"));
  EXPECT_EQ(lines, (QStringList{"Checking for Updates...", "You are running the newest version of Larkpage."}));
  // The program writes its settings file when it closes; the update settings stay in it.
  f.window->close();
  // Proves that closing really wrote the file. Without it the three checks below would also pass
  // on the untouched file that this test wrote itself.
  ASSERT_FALSE(test::SettingsValue(f.programFolder() / "wrenpost.ini", "Form/Top").empty());
  EXPECT_EQ(test::SettingsValue(f.programFolder() / "wrenpost.ini", "Update/Site"), server.site());
  EXPECT_EQ(test::SettingsValue(f.programFolder() / "wrenpost.ini", "Update/PublicKey"), keys.publicKey);
  EXPECT_EQ(test::SettingsValue(f.programFolder() / "wrenpost.ini", "Update/AllowPlainHttp"), "1");
}

}  // namespace
}  // namespace lark::desk
