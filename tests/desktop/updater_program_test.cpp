// The updater program's window: its argument checks, the update on first activation
// after the main program has ended, and an update that fails changing nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"
#include "tests/support/update_archive.h"
#include "update/update_names.h"
#include "updater/ui/updater1.h"

namespace lark::updater {
namespace {

namespace fs = std::filesystem;
using lark::desk::test::WaitFor;

// Ends in a space because the archive's name may follow. It does when the file is missing; after a
// wrong word the message stands alone, even if the file is missing too.
const QString kMissing = "Error. Data file for update is missing or incorrect. ";

// The update starts when the window is activated. Sending the event directly makes that happen at
// once and does not depend on a window manager giving the window the focus.
void Activate(QWidget* w) {
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(w, &activate);
}

// A small program folder with two old files, and the updater's window opened on it. The hooks
// write to this struct's members, so the form is declared last and is destroyed before them.
struct UpdaterProgram {
  lark::test::TempDir program;
  lark::test::TempDir work;
  // Counts how often the form looked whether the main program has ended. Zero means that it gave
  // up before it began to wait.
  int asked = 0;
  int endsAfter = 3;  // the main program "ends" at the third look
  std::vector<QString> errors;
  std::unique_ptr<TUpdaterForm1> form;

  UpdaterProgram() {
    fs::create_directories(program / "help");
    lark::test::WriteFileBytes(program / "wrenpost", "old program");
    lark::test::WriteFileBytes(program / "help" / "topic.txt", "old help");
  }
  // Zips the files in `work`, so that nothing but the finished archive appears in the program
  // folder, whose contents the tests compare.
  void put(const std::map<std::string, std::string>& files) {
    lark::test::WriteFileBytes(program / kUpdateArchiveName,
                               lark::test::PatchToUpdateArchive(lark::test::ZipFiles(work.path(), files)));
  }
  // May be called again on the same folder: the new form replaces the old one, while `asked` and
  // `errors` keep their values.
  void open(const QStringList& arguments) {
    TUpdaterForm1::Hooks hooks;
    // The count goes up before it is compared. With `endsAfter` at 3 the answers are no, no, yes.
    hooks.mainProgramEnded = [this] { return ++asked >= endsAfter; };
    hooks.showError = [this](const QString& text) { errors.push_back(text); };
    form = std::make_unique<TUpdaterForm1>(arguments, program.path(), hooks);
    form->show();
  }
  QString info() const { return form->lblInfo()->text(); }
};

TEST(UpdaterProgram, ArgumentsThatStopTheUpdate) {
  struct Case {
    const char* what;
    bool archive;
    QStringList arguments;
    QString info;
  };
  // The third case settles the order of the checks: with both faults present the message has no
  // file name, so the wrong word decides.
  const std::vector<Case> cases = {
      {"no archive", false, {kUpdateArchiveName, kUpdaterWord}, kMissing + kUpdateArchiveName},
      {"a wrong word", true, {kUpdateArchiveName, "WRONGS"}, kMissing},
      {"no archive and a wrong word", false, {kUpdateArchiveName, "nope"}, kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdaterProgram u;
    if (c.archive) u.put({{"wrenpost", "new program " + std::string(300, 'n')}});
    // Taken after the archive was put in place, so the comparison also proves that the archive was
    // neither changed nor deleted.
    const auto before = lark::test::SnapshotTree(u.program.path());
    u.open(c.arguments);
    Activate(u.form.get());
    QApplication::processEvents();
    EXPECT_EQ(u.info(), c.info);
    EXPECT_TRUE(u.form->btnClose()->isEnabled());
    // Still pending because the arguments were refused before the update began, and for the same
    // reason the main program was not looked for.
    EXPECT_TRUE(u.form->updatePending());
    EXPECT_EQ(u.asked, 0);
    EXPECT_EQ(lark::test::SnapshotTree(u.program.path()), before);
  }
}

TEST(UpdaterProgram, InstallsAfterTheMainProgramEndedAndDeletesTheArchive) {
  if (!lark::test::HaveZipTool()) GTEST_SKIP() << "Info-ZIP zip is not installed";
  UpdaterProgram u;
  const std::string program = "new program " + std::string(300, 'n');
  const std::string help = "new help " + std::string(300, 'h');
  // Three kinds of file: one that replaces an old file, one in a subfolder and a new one with no
  // bytes at all.
  u.put({{"wrenpost", program}, {"help/topic.txt", help}, {"empty", ""}});
  // The word is given in lower case and must be accepted, so its comparison ignores case.
  u.open({kUpdateArchiveName, QString(kUpdaterWord).toLower()});
  // With good arguments Close is barred even before the first activation, and it comes back when
  // the update has succeeded.
  EXPECT_FALSE(u.form->btnClose()->isEnabled());
  Activate(u.form.get());
  ASSERT_TRUE(WaitFor([&] { return u.info() == "Update was successful."; }));
  EXPECT_EQ(u.asked, 3);
  // The whole folder is compared. The archive is not in the list, so this is also the check that
  // it was deleted.
  EXPECT_EQ(lark::test::SnapshotTree(u.program.path()),
            (lark::test::TreeSnapshot{
                {"empty", ""}, {"help/", "<folder>"}, {"help/topic.txt", help}, {"wrenpost", program}}));
  EXPECT_EQ(u.form->progressBar()->value(), 100);
  EXPECT_TRUE(u.form->btnClose()->isEnabled());
  EXPECT_TRUE(u.errors.empty());
  // Activated again: nothing runs a second time.
  Activate(u.form.get());
  QApplication::processEvents();
  EXPECT_EQ(u.asked, 3);
}

TEST(UpdaterProgram, AFailingUpdateChangesNothingAndKeepsTheArchive) {
  if (!lark::test::HaveZipTool()) GTEST_SKIP() << "Info-ZIP zip is not installed";
  UpdaterProgram u;
  u.endsAfter = 1;
  // The member is zipped under a harmless name and renamed afterwards. Both names have seven
  // characters, so nothing else in the archive has to move.
  lark::test::WriteFileBytes(
      u.program / kUpdateArchiveName,
      lark::test::RenameMember(lark::test::PatchToUpdateArchive(lark::test::ZipFiles(
                                   u.work.path(), {{"wrenpost", "new " + std::string(300, 'n')}, {"xx/evil", "e"}})),
                               "xx/evil", "../evil"));
  const auto before = lark::test::SnapshotTree(u.program.path());
  u.open({kUpdateArchiveName, kUpdaterWord});
  Activate(u.form.get());
  ASSERT_TRUE(WaitFor([&] { return !u.errors.empty(); }));
  EXPECT_NE(u.errors.front().indexOf("\"../evil\""), -1) << u.errors.front().toStdString();
  // The first member is a good one, yet "wrenpost" must keep its old bytes: one bad name stops the
  // whole update, not just its own file.
  EXPECT_EQ(lark::test::SnapshotTree(u.program.path()), before);
  EXPECT_FALSE(u.form->btnClose()->isEnabled());
}

// The archive is named by its bare name in the program folder only: a path given on the
// command line is never read, let alone deleted.
TEST(UpdaterProgram, AnArchiveNameThatIsNotAPlainNameIsRefused) {
  UpdaterProgram u;
  lark::test::WriteFileBytes(u.work / "victim.txt", "keep me");
  const std::string outside = (u.work / "victim.txt").string();
  // A full path, two ways out of the folder, a path into a subfolder and a name with a line break.
  // The third begins inside the folder, so looking at the start of the name would not be enough.
  const std::vector<QString> names = {QString::fromStdString(outside), "../victim.txt", "help/../../victim.txt",
                                      "sub/updater_200801.dat", QString("a\nb")};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    // Taken anew for each name, because the five windows are opened one after the other on the
    // same folder.
    const auto before = lark::test::SnapshotTree(u.program.path());
    u.open({name, kUpdaterWord});
    Activate(u.form.get());
    QApplication::processEvents();
    // Just the start is compared, since the name may or may not follow the message.
    EXPECT_TRUE(u.info().startsWith(kMissing)) << u.info().toStdString();
    EXPECT_TRUE(u.form->btnClose()->isEnabled());
    EXPECT_TRUE(u.form->updatePending());
    EXPECT_EQ(u.asked, 0);
    EXPECT_EQ(lark::test::SnapshotTree(u.program.path()), before);
    EXPECT_EQ(lark::test::ReadFileBytes(u.work / "victim.txt"), "keep me");
  }
}

// A file under the archive's name that holds no update: it is reported and left where
// it is, and no success is claimed.
TEST(UpdaterProgram, AFileThatIsNotAnUpdateArchiveIsLeftAlone) {
  if (!lark::test::HaveZipTool()) GTEST_SKIP() << "Info-ZIP zip is not installed";
  struct Case {
    const char* what;
    std::string bytes;
  };
  lark::test::TempDir scratch;
  // The second case is a sound zip file with a file that could be installed. It lacks the step
  // that turns a zip into an update archive, and that alone must get it refused.
  const std::vector<Case> cases = {
      {"a text file", "Dear diary, this is not an archive at all.\n"},
      {"a plain zip archive", lark::test::ZipFiles(scratch.path(), {{"wrenpost", "new " + std::string(300, 'n')}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdaterProgram u;
    // The main program counts as ended at the first look, so the form goes straight on to reading
    // the archive.
    u.endsAfter = 1;
    lark::test::WriteFileBytes(u.program / kUpdateArchiveName, c.bytes);
    const auto before = lark::test::SnapshotTree(u.program.path());
    u.open({kUpdateArchiveName, kUpdaterWord});
    Activate(u.form.get());
    ASSERT_TRUE(WaitFor([&] { return !u.errors.empty(); }));
    // The wording tells this refusal from other errors, such as the one about a bad member name.
    EXPECT_NE(u.errors.front().indexOf("is not a Larkpage update archive"), -1) << u.errors.front().toStdString();
    EXPECT_NE(u.info(), "Update was successful.");
    EXPECT_EQ(lark::test::SnapshotTree(u.program.path()), before);
  }
}

}  // namespace
}  // namespace lark::updater
