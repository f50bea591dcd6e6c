// The export window: its values and captions, the export run as a job while the window
// stays live, and the main window's "Export Blog" that opens it for a chosen blog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <SQLiteCpp/Database.h>

#include <set>
#include <string>

#include "export/ui/exportdb2.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/modal_driver.h"
#include "tests/support/blog_builder.h"
#include "widgets/job_runner.h"
#include "widgets/qt_text.h"
#include "widgets/tiled_title_bar.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;
using test::DesktopFixture;
using test::WaitFor;

// Each test drives a real export form over a blog built in a temporary folder and reads the
// outcome back from recorded log lines, captions, questions and files. Window wires the form to a
// scripted prompt, a fixed clock and lambdas, and exportAs starts one export and waits until the
// form is idle again. Two tests take another path: one reaches the form through the main window
// and its modal loop, the other presses Stop from inside the job's started signal. The form is
// declared last, so it is destroyed first, while the runner and the fields its callbacks use still
// exist.
struct Window {
  lark::test::TempDir dir;
  lark::test::RecordingLog log;
  lark::test::RecordingStatus status;
  lark::test::ScriptedPrompt prompt;
  // The default base name is taken from this time: 2008-05-12 14:30:05 gives 20080512143005, the
  // name the tests expect on disk.
  lark::test::FixedClock clock{{2008, 5, 12, 14, 30, 5}};
  // Built from log, status and prompt, which must stay declared above it because members are
  // constructed in declaration order.
  JobRunner jobs{log, status, prompt};
  std::vector<QString> topics;
  std::vector<fs::path> openedFolders;
  // An empty string is the chooser's Cancel.
  QString folderAnswer;
  std::unique_ptr<TExportBlogForm1> form;

  // The blog holds one entry, and `moreEntries` after it.
  explicit Window(int moreEntries = 0) {
    lark::test::BlogBuilder blog(dir / "blog.zdb");
    // The title carries &, < and > so that the XML test can see them escaped.
    blog.entry(lark::test::Entry("Hello & <you>"));
    for (int i = 0; i < moreEntries; ++i) blog.entry(lark::test::Entry("Entry " + std::to_string(i)));
    blog.build();
    ExportWindowEnv env;
    env.jobs = &jobs;
    env.programFolder = dir.path();
    env.clock = &clock;
    // The callbacks capture this, so a Window has to stay where it was constructed.
    env.chooseFolder = [this](QWidget*, const QString&, const QString&) { return folderAnswer; };
    env.openHelpTopic = [this](const QString& t) { topics.push_back(t); };
    env.prompt = &prompt;
    env.openFolder = [this](const fs::path& folder) {
      openedFolders.push_back(folder);
      return true;
    };
    // The question after a finished export is thus answered No unless a test calls prompt.yes().
    prompt.setDefault(lark::Answer::No);
    form = std::make_unique<TExportBlogForm1>(dir / "blog.zdb", std::move(env));
  }

  // Picks the format by its combo box index, 0 to 3, and presses Export. The result is false if
  // the form is still exporting when the wait gives up, so callers assert on it before looking at
  // files.
  bool exportAs(int typeIndex) {
    form->fileType()->setCurrentIndex(typeIndex);
    lark::test::Click(form->exportButton());
    return WaitFor([&] { return !form->exporting(); });
  }
};

TEST(ExportWindow, ValuesAndCaptions) {
  Window w;
  TExportBlogForm1& f = *w.form;
  EXPECT_EQ(f.windowTitle(), "Export Blog As...");
  EXPECT_EQ(f.titleBar()->caption(), "Export Blog");
  EXPECT_TRUE(f.titleBar()->backgroundPicture().isNull());
  ASSERT_EQ(f.fileType()->count(), 4);
  EXPECT_EQ(f.fileType()->itemText(0), "Excel Spreadsheet - (Entries, Categories, Options)");
  EXPECT_EQ(f.fileType()->itemText(1), "XML Document - (Entries Only)");
  EXPECT_EQ(f.fileType()->itemText(2), "Excel Workbook - (Entries, Categories, Options) (.xlsx)");
  EXPECT_EQ(f.fileType()->itemText(3), "Markdown Folder for Hugo - (Entries, Pictures, Files)");
  EXPECT_EQ(f.fileType()->currentIndex(), 0);
  EXPECT_EQ(QToPath(f.exportFolder()->text()), w.dir.path());
  EXPECT_EQ(f.baseName()->text(), "20080512143005");
  EXPECT_EQ(f.findChild<QLineEdit*>("edBlogFile")->text(), PathToQ(w.dir / "blog.zdb"));

  lark::test::Click(f.findChild<QPushButton*>("btnHelp"));
  EXPECT_EQ(w.topics, std::vector<QString>{"BlogsExport"});

  // "..." takes the chosen folder; Cancel keeps the one shown.
  w.folderAnswer = PathToQ(w.dir / "chosen");
  lark::test::Click(f.findChild<QPushButton*>("btnDir"));
  EXPECT_EQ(QToPath(f.exportFolder()->text()), w.dir / "chosen");
  w.folderAnswer.clear();
  lark::test::Click(f.findChild<QPushButton*>("btnDir"));
  EXPECT_EQ(QToPath(f.exportFolder()->text()), w.dir / "chosen");
}

TEST(ExportWindow, ExportsRunAsJobsUnderOneBaseName) {
  Window w;
  w.form->show();
  // This folder does not exist yet; the first export has to create it.
  const fs::path folder = w.dir / "out";
  w.form->exportFolder()->setText(PathToQ(folder));
  // XML runs twice, so an export also meets a file of its own name from before. XLSX comes last,
  // which is why lastWritten, the last question and the result label all name the .xlsx file.
  for (int type : {1, 0, 1, 3, 2}) ASSERT_TRUE(w.exportAs(type));
  EXPECT_EQ(w.form->lastWritten(), folder / "20080512143005.xlsx");
  EXPECT_TRUE(fs::is_directory(folder / "20080512143005" / "content" / "posts"));
  for (const char* name : {"20080512143005.xml", "20080512143005.xls", "20080512143005.xlsx"})
    EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
  EXPECT_NE(lark::test::ReadFileBytes(folder / "20080512143005.xml").find("Hello &amp; &lt;you&gt;"),
            std::string::npos);
  EXPECT_EQ(w.status.captions, (std::vector<std::string>{"Exporting Blog as XML", "Exporting Blog as XLS",
                                                         "Exporting Blog as XML", "Exporting Blog as Markdown",
                                                         "Exporting Blog as XLSX"}));
  EXPECT_TRUE(w.form->exportButton()->isEnabled());
  EXPECT_TRUE(w.prompt.errors.empty());
  // The window stays open after an export.
  EXPECT_TRUE(w.form->isVisible());
  // Each export says where its file went and offers its folder; No leaves it closed.
  ASSERT_EQ(w.prompt.questions.size(), 5u);
  EXPECT_EQ(w.prompt.questions.back(),
            "The blog was exported as \"20080512143005.xlsx\" into the folder\n" + folder.string() + "\n\nOpen the folder?");
  EXPECT_TRUE(w.openedFolders.empty());
  EXPECT_EQ(w.form->result()->text(), "Written: " + PathToQ(folder / "20080512143005.xlsx"));
  // Yes opens it; the focus is back on Export, not moved on to Help.
  w.prompt.yes();
  // The earlier exports were answered No, so the single folder recorded below can only come from
  // this one.
  ASSERT_TRUE(w.exportAs(1));
  EXPECT_EQ(w.openedFolders, std::vector<fs::path>{folder});
  EXPECT_EQ(QApplication::focusWidget(), w.form->exportButton());
}

TEST(ExportWindow, FolderThatCannotBeMadeIsSaidAndNothingWritten) {
  Window w;
  // A regular file stands where a parent directory is needed, so creating "afile/sub" must fail.
  lark::test::WriteFileBytes(w.dir / "afile", "x");
  w.form->exportFolder()->setText(PathToQ(w.dir / "afile" / "sub"));
  ASSERT_TRUE(w.exportAs(1));
  EXPECT_EQ(w.prompt.informations, std::vector<std::string>{"File export cancelled. Unable to create directory: " +
                                                            (w.dir / "afile" / "sub").string() + "/"});
  EXPECT_TRUE(w.form->lastWritten().empty());
  EXPECT_TRUE(w.prompt.questions.empty());
  EXPECT_TRUE(w.form->result()->text().isEmpty());
}

TEST(ExportWindow, MainWindowAsksForTheBlogThenOpensTheWindow) {
  DesktopFixture fx;
  TtheMainForm& main = fx.make();
  lark::test::BlogBuilder(fx.dir / "blog.zdb").entry(lark::test::Entry("Exported")).build();
  ASSERT_TRUE(fx.enabled("btnExport"));

  // Cancel in the file dialog: no window.
  lark::test::Click(fx.button("btnExport"));
  EXPECT_EQ(fx.fileDialogTitles, std::vector<QString>{"Please choose a Blog to Export"});

  // The queued answer is used by the next file dialog; the click before it had none queued and
  // counted as Cancel.
  fx.fileAnswers.push_back(PathToQ(fx.dir / "blog.zdb"));
  fs::path written;
  // Registered before the click, because the click does not return until the modal window closes.
  // An ASSERT inside the lambda leaves only the lambda, not the test.
  lark::test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TExportBlogForm1*>(modal);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(QToPath(form->exportFolder()->text()), fx.programFolder());
    form->fileType()->setCurrentIndex(1);
    lark::test::Click(form->exportButton());
    ASSERT_TRUE(WaitFor([&] { return !form->exporting(); }));
    written = form->lastWritten();
    // Closing the form ends the modal loop and lets the click on btnExport return.
    lark::test::Click(form->findChild<QPushButton*>("btnClose"));
  });
  lark::test::Click(fx.button("btnExport"));
  EXPECT_EQ(written.parent_path(), fx.programFolder());
  EXPECT_EQ(written.extension(), ".xml");
  EXPECT_TRUE(fs::is_regular_file(written));
  // Exporting a chosen file does not open it as the current blog.
  EXPECT_FALSE(main.blogOpen());

  // With a blog open the command is not there to use.
  ASSERT_TRUE(main.openBlogFile(fx.dir / "blog.zdb"));
  EXPECT_FALSE(fx.enabled("btnExport"));
}

// Stop in the window's own row of buttons, pressed as soon as the job has started: the
// export ends without an error box and leaves nothing in the export folder.
TEST(ExportWindow, StopLeavesNoFileInTheExportFolder) {
  for (int type = 0; type < 4; ++type) {
    SCOPED_TRACE(type);
    // 40 entries after the first make 41, the count checked in the database at the end.
    Window w(40);
    w.form->show();
    int pressed = 0;
    // The form is the context object, so the connection ends with it at the close of each round.
    QObject::connect(&w.jobs, &JobRunner::started, w.form.get(), [&] {
      EXPECT_TRUE(w.form->stopButton()->isVisible());
      ++pressed;
      w.form->stopButton()->click();
    });
    ASSERT_TRUE(w.exportAs(type));
    EXPECT_EQ(pressed, 1);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(w.prompt.errors.empty()) << w.prompt.errors.front();
    EXPECT_TRUE(w.prompt.questions.empty()) << "the open-the-folder question of a finished export";
    EXPECT_EQ(w.form->result()->text(), "Stopped: nothing was exported; no file was left in the export folder.");
    EXPECT_TRUE(w.log.contains("Stopped: nothing was exported; no file was left in the export folder."));
    // The export folder is the blog's own folder here, so a full listing also shows temporary
    // files left behind. A set makes the unspecified directory order irrelevant.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(w.dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"blog.zdb"});
    EXPECT_FALSE(w.form->stopButton()->isVisible());
    EXPECT_TRUE(w.form->exportButton()->isEnabled());
    // Opened read-only after the stop to check that the source blog is intact and still has its
    // entries.
    SQLite::Database db((w.dir / "blog.zdb").string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM tblBlog").getInt(), 41);
  }
}

}  // namespace
}  // namespace lark::desk
