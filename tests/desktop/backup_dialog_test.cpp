// The backup dialog, and backup, compaction and repair run from the main window.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "store/backup.h"
#include "store/blog_db.h"
#include "store/repair.h"
#include "store/ui/get_back.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/blog_builder.h"
#include "widgets/blog_tables.h"
#include "widgets/qt_text.h"
#include "widgets/tiled_title_bar.h"
#include "widgets/mnemonics.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;
using lark::test::BlogBuilder;
using test::DesktopFixture;
using test::WaitFor;

// Stands in for the program around the dialog and records what the dialog asks of it. The
// callbacks hold this fixture's address, so it has to stay in place and outlive the form.
struct DialogFixture {
  lark::test::TempDir dir;
  QStringList helpTopics;
  std::vector<std::pair<QString, QString>> chooserCalls;  // caption, start
  QString chooserAnswer;

  BackupDialogEnv env() {
    BackupDialogEnv e;
    e.programFolder = dir.path();
    e.openHelpTopic = [this](const QString& topic) { helpTopics << topic; };
    // The answer is looked up when the chooser is called, so a test may set it after the form has
    // been made.
    e.chooseFolder = [this](QWidget*, const QString& caption, const QString& start) {
      chooserCalls.emplace_back(caption, start);
      return chooserAnswer;
    };
    return e;
  }
};

TEST(BackupDialog, ShowsTheOptionsAndHandsBackTheCopyOnContinue) {
  struct Case {
    int stored;
    QString shown;  // the selected item; empty: none
    int handedBack;
  };
  // Each row is the stored number, the item shown and the number handed back. The list ends at 25,
  // so a stored 30 shows as "25" and comes back as 25. Zero and negative numbers select nothing,
  // and -3 comes back as 0.
  const Case cases[] = {{5, "5", 5}, {1, "1", 1}, {25, "25", 25}, {30, "25", 25}, {0, "", 0}, {-3, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    DialogFixture f;
    TBackupBlogForm form(f.env());
    BlogOptionsRec o;
    o.BackupLocation = "/var/backups/blog";
    o.BackupsToKeep = c.stored;
    o.BlogTitle = "kept as it was";
    form.setOptionsRec(o);
    EXPECT_EQ(form.edBackupLocation->text(), "/var/backups/blog");
    EXPECT_EQ(form.cbbackupCycles->currentText(), c.shown);
    EXPECT_EQ(form.cbbackupCycles->count(), 25);

    form.edBackupLocation->setText("/elsewhere");
    form.btnSave->click();
    EXPECT_EQ(form.dialogResult(), DialogResult::Accepted);
    EXPECT_EQ(form.optionsRec().BackupLocation, "/elsewhere");
    EXPECT_EQ(form.optionsRec().BackupsToKeep, c.handedBack);
    // The dialog has no field for the title. It has to carry the options it does not show through
    // unchanged, or Continue would wipe them.
    EXPECT_EQ(form.optionsRec().BlogTitle, "kept as it was");
  }
}

TEST(BackupDialog, CaptionsCancelAndHelp) {
  DialogFixture f;
  TBackupBlogForm form(f.env());
  EXPECT_EQ(form.windowTitle(), "Backup Blog");
  EXPECT_EQ(form.titleBar->caption(), "Backup");
  EXPECT_EQ(WithoutMnemonic(form.btnSave->text()), "Continue");
  EXPECT_EQ(WithoutMnemonic(form.btnCancel->text()), "Cancel");
  EXPECT_EQ(form.btnGetDirectory->text(), "...");
  form.btnHelp->click();
  EXPECT_EQ(f.helpTopics, QStringList{"BlogsBackup"});
  form.btnCancel->click();
  EXPECT_EQ(form.dialogResult(), DialogResult::Cancelled);
}

TEST(BackupDialog, FolderChooserStartsInTheTypedFolderWhenItExists) {
  DialogFixture f;
  fs::create_directories(f.dir / "there");
  struct Case {
    QString typed;
    QString start;
    QString answer;
    QString after;
  };
  // A folder that does not exist, or an empty text, makes the chooser start in the program folder,
  // which env() sets to the temporary directory. An empty answer is how the chooser reports
  // Cancel.
  const Case cases[] = {
      {PathToQ(f.dir / "there"), PathToQ(f.dir / "there"), PathToQ(f.dir / "picked"), PathToQ(f.dir / "picked")},
      {PathToQ(f.dir / "not-yet"), PathToQ(f.dir.path()), PathToQ(f.dir / "picked"), PathToQ(f.dir / "picked")},
      {"", PathToQ(f.dir.path()), "", ""},
      // Cancel in the chooser leaves the text.
      {PathToQ(f.dir / "there"), PathToQ(f.dir / "there"), "", PathToQ(f.dir / "there")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    TBackupBlogForm form(f.env());
    // One fixture serves all the cases, so the calls of the case before have to go for the count
    // below to be 1.
    f.chooserCalls.clear();
    f.chooserAnswer = c.answer;
    form.edBackupLocation->setText(c.typed);
    form.btnGetDirectory->click();
    ASSERT_EQ(f.chooserCalls.size(), 1u);
    EXPECT_EQ(f.chooserCalls[0].second, c.start);
    EXPECT_EQ(form.edBackupLocation->text(), c.after);
  }
}

struct WindowFixture : DesktopFixture {
  fs::path blogFile;
  int dialogsShown = 0;
  bool compactLockedDuringJob = false;

  // Builds a blog file of the given number of entries and opens it in a new main window. It
  // returns a reference, so the check is an EXPECT: gtest's ASSERT works only in functions that
  // return nothing.
  TtheMainForm& openBlog(int entries = 3) {
    blogFile = dir / "travel.zdb";
    BlogBuilder b(blogFile);
    for (int i = 0; i < entries; ++i) b.entry(lark::test::Entry("Entry " + std::to_string(i)));
    b.build();
    TtheMainForm& w = make();
    EXPECT_TRUE(w.openBlogFile(blogFile));
    return w;
  }

  // The dialog as a person would fill it: a folder and a number, then Continue.
  void answerDialog(const fs::path& folder, int keep) {
    // Replaces the showing of the dialog and stays in force for later runs, so each backup started
    // in the test is answered alike. The window has to exist first, which is why openBlog comes
    // before this.
    window->runBackupDialog = [this, folder, keep](TBackupBlogForm& form) {
      ++dialogsShown;
      // Looked at while the dialog is up, the one moment a test can see the window busy and both
      // compact buttons disabled.
      compactLockedDuringJob = !enabled("btnCompress") && !enabled("btnCompress2") && window->busy();
      form.edBackupLocation->setText(PathToQ(folder));
      // Items count from 0 but begin with the number 1, so keeping 7 means index 6.
      form.cbbackupCycles->setCurrentIndex(keep - 1);
      form.btnSave->click();
    };
  }
};

TEST(MainWindowMaintenance, BackupRunsAsAJobAndShowsTheBlogAgain) {
  WindowFixture f;
  TtheMainForm& w = f.openBlog();
  // Neither of the two folder levels exists yet, so the backup has to create both.
  const fs::path folder = f.dir / "copies" / "deep";
  f.answerDialog(folder, 7);

  f.button("btnBackup")->click();
  // The click may return before the job is done, so files, messages and the blog are looked at
  // only after the window stops being busy.
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(f.dialogsShown, 1);
  EXPECT_TRUE(f.compactLockedDuringJob);
  EXPECT_TRUE(fs::exists(BackupCopyPath(folder, f.blogFile, 1)));
  EXPECT_EQ(f.prompt.informations.back(), "File backup was successfully.");
  EXPECT_TRUE(f.prompt.errors.empty());
  ASSERT_TRUE(w.blogOpen());
  EXPECT_EQ(w.tables().entries()->rowCount(), 3);
  EXPECT_TRUE(f.enabled("btnCompress"));
  // The number picked in the dialog has to reach the blog's own options and still be there when
  // the blog is shown again.
  EXPECT_EQ(w.blog().options().BackupsToKeep, 7);

  // The page-1 twin and the option rows 190 to 199 start the same command.
  f.button("btnBackup2")->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  w.openOptionDialog(OptionDialog::Backup);
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(f.dialogsShown, 3);
  // Three runs with 7 copies to keep: none is dropped yet, so there is a copy numbered 3.
  EXPECT_TRUE(fs::exists(BackupCopyPath(folder, f.blogFile, 3)));
}

TEST(MainWindowMaintenance, CancelledBackupWritesNothing) {
  WindowFixture f;
  TtheMainForm& w = f.openBlog();
  // Types a folder before cancelling, so that the check below can tell that Cancel discards the
  // text: not even the folder is made.
  w.runBackupDialog = [&](TBackupBlogForm& form) {
    form.edBackupLocation->setText(PathToQ(f.dir / "never"));
    form.btnCancel->click();
  };
  f.button("btnBackup")->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_FALSE(fs::exists(f.dir / "never"));
  EXPECT_TRUE(f.prompt.informations.empty());
  EXPECT_TRUE(w.blogOpen());
}

TEST(MainWindowMaintenance, CompactKeepsTheRowsAndTheBlogOpen) {
  WindowFixture f;
  TtheMainForm& w = f.openBlog(20);
  for (const char* button : {"btnCompress", "btnCompress2"}) {
    SCOPED_TRACE(button);
    // Emptied for each button, so that the comparison with a single message covers this run alone.
    f.prompt.informations.clear();
    f.button(button)->click();
    ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
    EXPECT_EQ(f.prompt.informations, (std::vector<std::string>{"File compress was successfully."}));
    EXPECT_TRUE(f.prompt.errors.empty());
    ASSERT_TRUE(w.blogOpen());
    EXPECT_EQ(w.tables().entries()->rowCount(), 20);
    EXPECT_FALSE(fs::exists(f.dir / "travel.zdb.tmp"));
  }
}

TEST(MainWindowMaintenance, FailedCompactionShowsTheErrorAndKeepsTheBlogShown) {
  WindowFixture f;
  TtheMainForm& w = f.openBlog(4);
  // The bytes are kept to compare the whole file afterwards. An equal row count alone would not
  // show that the failed run left the file untouched.
  const std::string before = lark::test::ReadFileBytes(f.blogFile);
  // A read-only blog is not compacted over.
  fs::permissions(f.blogFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  f.button("btnCompress")->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  ASSERT_EQ(f.prompt.errors.size(), 1u);
  // A rfind that may only match at position 0 is a test for the beginning. The reason after the
  // colon is left open, and is printed if the check fails.
  EXPECT_EQ(f.prompt.errors[0].rfind("Operation CompactDatabase failed: ", 0), 0u) << f.prompt.errors[0];
  EXPECT_EQ(lark::test::ReadFileBytes(f.blogFile), before);
  ASSERT_TRUE(w.blogOpen());
  EXPECT_EQ(w.tables().entries()->rowCount(), 4);
  EXPECT_TRUE(f.enabled("btnBackup"));
}

// The .bak is a byte copy of the .ZDB, so its refusal can only come from the name. The upper-case
// ending has to be accepted.
TEST(MainWindowMaintenance, RepairChoosesAFileAndChecksItsName) {
  WindowFixture f;
  BlogBuilder b(f.dir / "r.ZDB");
  b.entry(lark::test::Entry("Kept"));
  b.build();
  fs::copy_file(f.dir / "r.ZDB", f.dir / "r.bak");
  TtheMainForm& w = f.make();

  // The answers are used up in order: the first click gets the .bak, the second the .ZDB, and the
  // third finds none left and counts as Cancel.
  f.fileAnswers = {PathToQ(f.dir / "r.bak"), PathToQ(f.dir / "r.ZDB")};
  f.button("btnRepair")->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(f.prompt.messages, (std::vector<std::string>{"File selected is not a version 2 Larkpage file."}));
  EXPECT_TRUE(f.prompt.informations.empty());

  f.button("btnRepair")->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(f.prompt.informations.back(), "All data repaired successfully.");
  EXPECT_TRUE(fs::exists(f.dir / "r.old"));
  EXPECT_EQ(f.fileDialogTitles, (std::vector<QString>{"Please choose a Blog to Repair", "Please choose a Blog to Repair"}));
  // Repair works on a file and not on the window's blog, so success does not open the repaired
  // one.
  EXPECT_FALSE(w.blogOpen());

  // Cancel in the file dialog does nothing.
  f.prompt.informations.clear();
  f.prompt.messages.clear();
  f.button("btnRepair")->click();
  // Checked without waiting, because after Cancel no job may have been started at all.
  EXPECT_FALSE(w.busy());
  EXPECT_TRUE(f.prompt.informations.empty());
  EXPECT_TRUE(f.prompt.messages.empty());
}

TEST(MainWindowMaintenance, CompactAndRepairSayWhatTheyDoAndNoStopsThem) {
  WindowFixture f;
  TtheMainForm& w = f.openBlog(2);
  const std::string before = lark::test::ReadFileBytes(f.blogFile);
  f.prompt.no();
  f.button("btnCompress")->click();
  EXPECT_FALSE(w.busy());
  EXPECT_EQ(f.prompt.questions, std::vector<std::string>{CompactQuestion(f.blogFile)});
  // The file name stands directly between the quotes, so the question shows it without its folder.
  EXPECT_NE(f.prompt.questions[0].find("\"travel.zdb\""), std::string::npos);
  EXPECT_TRUE(f.prompt.informations.empty());
  EXPECT_EQ(lark::test::ReadFileBytes(f.blogFile), before);
  ASSERT_TRUE(w.blogOpen());

  w.closeBlog();
  f.prompt.questions.clear();
  // Armed again for the second question, after the recorded questions were emptied so that only
  // the repair's is compared.
  f.prompt.no();
  f.fileAnswers = {PathToQ(f.blogFile)};
  f.button("btnRepair")->click();
  EXPECT_FALSE(w.busy());
  // The question comes after the file was chosen, since it names both that file and the .old one
  // the repair would leave.
  EXPECT_EQ(f.prompt.questions, std::vector<std::string>{RepairQuestion(f.blogFile)});
  EXPECT_NE(f.prompt.questions[0].find("\"travel.old\""), std::string::npos);
  EXPECT_FALSE(fs::exists(f.dir / "travel.old"));
  EXPECT_TRUE(f.prompt.informations.empty());
}

}  // namespace
}  // namespace lark::desk
