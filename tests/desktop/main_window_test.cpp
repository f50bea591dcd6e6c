// The main window: command states in both blog states, opening, creating and closing
// blogs, the settings file at start and close, the look menus and View Picture.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTableView>
#include <QTextEdit>
#include <set>
#include <string>

#include "templates/builtin_package.h"
#include "templates/ui/ed_template.h"
#include "widgets/desk_context.h"
#include "widgets/pop_status.h"
#include "widgets/tiled_title_bar.h"
#include "store/blog_db.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/raw_db.h"

namespace lark::desk {
namespace {

using test::DesktopFixture;
using test::SettingsValue;
using lark::test::BlogBuilder;
using lark::test::Entry;

// Makes a main window on the fixture's folder, works it through its buttons, menu actions and
// public calls, and checks what it shows, asks and writes. Settings are read when make() builds
// the window and written when it closes, so a test places wrenpost.ini before make() and reads it
// after close(). File pickers and message boxes take queued answers and record what they were
// asked. The name lists tie buttons to the window's two states, with and without an open blog.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

const char* const kAlways[] = {"btnProjects", "btnGeneratePages", "btnTemplateEditor",
                               "btnExtraOptions", "btnUpdater", "btnHelp", "btnExit"};
const char* const kOnlyWithBlog[] = {"btnEntries", "btnPictures", "btnExtaFiles", "btnOptions",
                                     "btnPublish", "btnSideCloseBlog", "btnCloseBlog",
                                     "btnBackup", "btnCompress", "btnAddEntry", "btnViewPicture",
                                     "btnBasicOptions", "btnEntryCloseBlog", "btnCheckServer"};
const char* const kOnlyWithoutBlog[] = {"btnOpenBlog", "btnNewBlog", "btnRepair", "btnExport"};
// These wait for more than an open blog: opening one leaves them disabled.
const char* const kAfterGeneration[] = {"btnPreviewPages", "btnPublishToWeb", "btnPublishNext10",
                                        "btnPublishPreview", "btnMarkAllAsNew", "btnMarkAllAsPublished"};

TEST(MainWindow, StartsWithoutABlogOnTheFirstPage) {
  DesktopFixture f;
  TtheMainForm& w = f.make();
  EXPECT_EQ(w.windowTitle(), "Larkpage 2008 Build 1");
  EXPECT_EQ(w.minimumSize(), QSize(578, 542));
  EXPECT_EQ(w.currentPage(), TtheMainForm::kPageBlogs);
  for (const char* n : kAlways) EXPECT_TRUE(f.enabled(n)) << n;
  for (const char* n : kOnlyWithBlog) EXPECT_FALSE(f.enabled(n)) << n;
  for (const char* n : kOnlyWithoutBlog) EXPECT_TRUE(f.enabled(n)) << n;
  for (const char* n : kAfterGeneration) EXPECT_FALSE(f.enabled(n)) << n;
  // Pages that need a blog cannot be reached.
  w.showPage(TtheMainForm::kPageEntries);
  EXPECT_EQ(w.currentPage(), TtheMainForm::kPageBlogs);
}

TEST(MainWindow, EachCommandIsOneButtonWithItsCaptionAndTheShownPageIsBoldInTheSideBar) {
  DesktopFixture f;
  TtheMainForm& w = f.make();
  std::set<std::string> names;
  // The command table is the source here: each row is matched against the widget of the same name,
  // so a row without its button, or with two, fails.
  for (const TtheMainForm::Command& c : TtheMainForm::commands()) {
    SCOPED_TRACE(c.name);
    // insert() gives false in second when the name was there already.
    EXPECT_TRUE(names.insert(c.name).second) << "named twice";
    const QList<QPushButton*> found = w.findChildren<QPushButton*>(c.name);
    ASSERT_EQ(found.size(), 1);
    // The caption, with its Alt+letter marked.
    EXPECT_EQ(QString(found[0]->text()).remove('&'), c.caption);
    EXPECT_EQ(found[0]->text().count('&'), 1);
    EXPECT_EQ(found[0]->isEnabled(), w.commandEnabled(c));
  }
  for (const char* n : {"btnProjects", "btnEntries"})
    EXPECT_EQ(f.button(n)->font().bold(), std::string(n) == "btnProjects") << n;
}

TEST(MainWindow, OpeningABlogSwitchesStatesAndShowsItsEntries) {
  DesktopFixture f;
  BlogBuilder b(f.dir / "my.zdb");
  // Added oldest first, so the expected order shows that the list sorts newest first instead of
  // following the order of adding.
  b.entry(Entry("Older").at(2008, 1, 1)).entry(Entry("Newer").at(2008, 2, 1));
  b.build();
  TtheMainForm& w = f.make();
  // Text from earlier work must not survive into the newly opened blog.
  w.memPublish()->setPlainText("left over");
  f.fileAnswers.push_back(Q(f.dir / "my.zdb"));
  f.button("btnOpenBlog")->click();

  EXPECT_EQ(f.fileDialogTitles.back(), "Please choose a Blog to Open");
  ASSERT_TRUE(w.blogOpen());
  EXPECT_EQ(w.currentPage(), TtheMainForm::kPageEntries);
  EXPECT_TRUE(w.memPublish()->toPlainText().isEmpty());
  for (const char* n : kAlways) EXPECT_TRUE(f.enabled(n)) << n;
  for (const char* n : kOnlyWithBlog) EXPECT_TRUE(f.enabled(n)) << n;
  for (const char* n : kOnlyWithoutBlog) EXPECT_FALSE(f.enabled(n)) << n;
  for (const char* n : kAfterGeneration) EXPECT_FALSE(f.enabled(n)) << n;

  auto* list = w.findChild<QTableView*>("lbEntries");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(list->model()->index(0, 1).data().toString(), "Newer");
  EXPECT_EQ(list->model()->index(1, 1).data().toString(), "Older");
  // The table stands on its first row, and the list shows it.
  EXPECT_EQ(list->currentIndex().row(), 0);
  // entryKeys() follows the order of adding, so index 1 is "Newer", the entry shown in row 0.
  EXPECT_EQ(w.tables().selection(BlogTable::Blog).currentKey(), b.entryKeys()[1]);
}

TEST(MainWindow, OpeningAFileThatIsNoBlogShowsTheErrorAndStaysWithoutABlog) {
  DesktopFixture f;
  lark::test::WriteFileBytes(f.dir / "junk.zdb", "this is not a database");
  TtheMainForm& w = f.make();
  f.fileAnswers.push_back(Q(f.dir / "junk.zdb"));
  f.button("btnOpenBlog")->click();
  EXPECT_FALSE(w.blogOpen());
  EXPECT_EQ(f.prompt.errors.size(), 1u);
  EXPECT_TRUE(f.enabled("btnOpenBlog"));

  // Cancelling the dialog does nothing at all.
  f.button("btnOpenBlog")->click();
  // No answer was queued for the second click, which stands for a cancelled picker; the error
  // count stays at the one from the junk file.
  EXPECT_FALSE(w.blogOpen());
  EXPECT_EQ(f.prompt.errors.size(), 1u);
}

TEST(MainWindow, StartingANewBlogAsksTheFirstRunQuestions) {
  DesktopFixture f;
  TtheMainForm& w = f.make();
  f.prompt.no().no().no().no().no();
  f.fileAnswers.push_back(Q(f.dir / "fresh.zdb"));
  f.button("btnNewBlog")->click();
  EXPECT_EQ(f.fileDialogTitles.back(), "Start a New Blog...");
  ASSERT_TRUE(w.blogOpen());
  ASSERT_EQ(f.prompt.questions.size(), 5u);
  EXPECT_EQ(f.prompt.questions[0],
            "Question 1 of 5 \n\nWould you like to see \"Recent Entries\" on your home page?");
  EXPECT_EQ(w.currentPage(), TtheMainForm::kPageEntries);
  auto* list = w.findChild<QTableView*>("lbEntries");
  // Even with every question answered no, a new blog starts with three entries.
  EXPECT_EQ(list->model()->rowCount(), 3);
}

TEST(MainWindow, StartingANewBlogOverAnExistingFileLeavesItAndStaysWithoutABlog) {
  DesktopFixture f;
  lark::test::WriteFileBytes(f.dir / "taken.zdb", "keep me");
  TtheMainForm& w = f.make();
  f.fileAnswers.push_back(Q(f.dir / "taken.zdb"));
  f.button("btnNewBlog")->click();
  EXPECT_FALSE(w.blogOpen());
  // An existing file is reported as information, not as an error, and its bytes must stay as they
  // were.
  ASSERT_EQ(f.prompt.informations.size(), 1u);
  EXPECT_NE(f.prompt.informations[0].find("Blog already Exists"), std::string::npos);
  EXPECT_EQ(lark::test::ReadFileBytes(f.dir / "taken.zdb"), "keep me");
}

TEST(MainWindow, CloseBlogFromTheSideBarAsksFirstAndFromThePagesDoesNot) {
  DesktopFixture f;
  BlogBuilder(f.dir / "b.zdb").build();
  TtheMainForm& w = f.make();

  ASSERT_TRUE(w.openBlogFile(f.dir / "b.zdb"));
  f.prompt.no();
  f.button("btnSideCloseBlog")->click();
  ASSERT_EQ(f.prompt.questions.size(), 1u);
  EXPECT_EQ(f.prompt.questions[0], "Close Blog?");
  EXPECT_TRUE(w.blogOpen());

  f.prompt.yes();
  f.button("btnSideCloseBlog")->click();
  EXPECT_FALSE(w.blogOpen());
  EXPECT_EQ(w.currentPage(), TtheMainForm::kPageBlogs);
  EXPECT_EQ(w.findChild<QTableView*>("lbEntries")->model()->rowCount(), 0);

  for (const char* name : {"btnCloseBlog", "btnEntryCloseBlog"}) {
    ASSERT_TRUE(w.openBlogFile(f.dir / "b.zdb"));
    // The prompt keeps the questions from earlier in the test, so silence is shown by an unchanged
    // count and not by an empty list.
    const size_t asked = f.prompt.questions.size();
    f.button(name)->click();
    EXPECT_FALSE(w.blogOpen()) << name;
    EXPECT_EQ(f.prompt.questions.size(), asked) << name;
    for (const char* n : kOnlyWithoutBlog) EXPECT_TRUE(f.enabled(n)) << n;
  }
}

TEST(MainWindow, MissingSettingsFileGivesTheDesignedPlaceAndLook) {
  DesktopFixture f;
  TtheMainForm& w = f.make();
  EXPECT_EQ(w.pos(), QPoint(20, 20));
  // A first start opens wide enough for every column of the entry list, within the screen.
  const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() * 0.95;
  // The wanted width is the columns' width but at least 600, then cut to 95% of the screen's free
  // area. If the columns need 900, a 1920 wide screen gives min(1824, 900) = 900 and an 800 wide
  // one gives min(760, 900) = 760.
  EXPECT_EQ(w.width(), std::min(room.width(), std::max(600, w.widthForEntryColumns())));
  EXPECT_EQ(w.height(), std::min(room.height(), 600));
  // Shows that the columns, and not the floor of 600, set the wanted width above.
  EXPECT_GT(w.widthForEntryColumns(), 600);
  EXPECT_FALSE(w.settings().initMax);
  EXPECT_EQ(w.desk().backgroundIndex(), 0);
  EXPECT_EQ(w.formFont().font, w.font());
}

TEST(MainWindow, ClosingWritesTheSettingsAndAnUnlistedBackgroundComesBackAsRead) {
  DesktopFixture f;
  std::filesystem::create_directories(f.programFolder());
  const auto ini = f.programFolder() / "wrenpost.ini";
  // Top and Left become y and x, so this pair puts the window at (50, 40). Background 7 has no
  // picture of its own.
  lark::test::WriteFileBytes(ini, FormatIniText({{"Options/Back", "7"}, {"Form/Top", "40"},
                                                 {"Form/Left", "50"}, {"Entry/Width", "777"}}));
  TtheMainForm& w = f.make();
  EXPECT_EQ(w.desk().backgroundIndex(), 7);
  // The picture falls back to number 0 while the index stays 7, so closing writes back the number
  // that was read instead of replacing it.
  EXPECT_EQ(w.desk().background().toImage(),
            DeskContext::BackgroundPicture(0).toImage());
  EXPECT_EQ(w.pos(), QPoint(50, 40));
  w.resize(640, 560);
  w.close();

  EXPECT_EQ(SettingsValue(ini, "Options/Back"), "7");
  EXPECT_EQ(SettingsValue(ini, "Form/Width"), "640");
  EXPECT_EQ(SettingsValue(ini, "Form/Height"), "560");
  EXPECT_EQ(SettingsValue(ini, "Form/InitMax"), "0");
  EXPECT_EQ(SettingsValue(ini, "Entry/Width"), "777");
  // Four commas are five empty fields: no font was chosen, and none is filled in on writing.
  EXPECT_EQ(SettingsValue(ini, "Options/optionFontForm"), ",,,,");
}

TEST(MainWindow, EachWindowHasALookOfItsOwn) {
  // Two windows live at once, so a look kept in state shared between windows would show up on the
  // wrong one.
  DesktopFixture first, second;
  TtheMainForm& a = first.make();
  a.topBarMenu()->findChild<QAction*>("mnuBack2")->trigger();
  TtheMainForm& b = second.make();
  EXPECT_EQ(b.desk().backgroundIndex(), 0);
  EXPECT_EQ(b.topBar()->backgroundPicture().toImage(), DeskContext::BackgroundPicture(0).toImage());
  // Making the second window leaves the first one's look alone.
  EXPECT_EQ(a.desk().backgroundIndex(), 2);
  EXPECT_EQ(a.topBar()->backgroundPicture().toImage(), DeskContext::BackgroundPicture(2).toImage());
}

TEST(MainWindow, ClosingWhileMaximisedKeepsTheEarlierPlace) {
  DesktopFixture f;
  std::filesystem::create_directories(f.programFolder());
  const auto ini = f.programFolder() / "wrenpost.ini";
  lark::test::WriteFileBytes(ini, FormatIniText({{"Form/Top", "31"}, {"Form/Left", "32"},
                                                 {"Form/Height", "560"}, {"Form/Width", "610"}}));
  TtheMainForm& w = f.make();
  w.showMaximized();
  // The window system may maximise later than the call, so the test waits; closing earlier could
  // store the normal state.
  ASSERT_TRUE(test::WaitFor([&] { return w.isMaximized(); }));
  w.close();
  // The maximised state is stored as a flag of its own. The place and size stay those read at
  // start, so the screen-filling size does not replace them.
  EXPECT_EQ(SettingsValue(ini, "Form/InitMax"), "1");
  EXPECT_EQ(SettingsValue(ini, "Form/Top"), "31");
  EXPECT_EQ(SettingsValue(ini, "Form/Left"), "32");
  EXPECT_EQ(SettingsValue(ini, "Form/Height"), "560");
  EXPECT_EQ(SettingsValue(ini, "Form/Width"), "610");
}

TEST(MainWindow, ClosingTheWindowClosesTheBlogFile) {
  DesktopFixture f;
  BlogBuilder(f.dir / "b.zdb").build();
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "b.zdb"));
  w.close();
  EXPECT_FALSE(w.blogOpen());
  EXPECT_TRUE(std::filesystem::exists(f.programFolder() / "wrenpost.ini"));
}

TEST(MainWindow, TopBarMenuChangesBackgroundAndFonts) {
  DesktopFixture f;
  TtheMainForm& w = f.make();
  auto* bar = w.topBar();
  auto* green = w.topBarMenu()->findChild<QAction*>("mnuBack1");
  ASSERT_TRUE(green);
  green->trigger();
  EXPECT_EQ(w.desk().backgroundIndex(), 1);
  EXPECT_EQ(bar->backgroundPicture().toImage(), DeskContext::BackgroundPicture(1).toImage());

  // Replaces the font dialog: the font is passed in and out by reference, and true means it was
  // accepted. It stays set, so the captions action further on gets the same font.
  w.chooseFont = [](QFont& font, QWidget*) {
    font = QFont("DejaVu Serif", 15);
    return true;
  };
  w.topBarMenu()->findChild<QAction*>("mnuFontLists")->trigger();
  auto* list = w.findChild<QTableView*>("lbEntries");
  EXPECT_EQ(list->font().family(), "DejaVu Serif");
  EXPECT_EQ(list->font().pointSize(), 15);
  EXPECT_EQ(w.memPublish()->font().pointSize(), 15);
  EXPECT_TRUE(w.settings().fontLists.text().startsWith("DejaVu Serif,"));
  EXPECT_NE(w.font().pointSize(), 15);  // the window's own font stays

  w.topBarMenu()->findChild<QAction*>("mnuFontCaptions")->trigger();
  EXPECT_EQ(w.font().family(), "DejaVu Serif");
  EXPECT_TRUE(w.settings().fontForm.text().startsWith("DejaVu Serif,1,"));
  w.close();
  const auto ini = f.programFolder() / "wrenpost.ini";
  EXPECT_EQ(SettingsValue(ini, "Options/Back"), "1");
  EXPECT_EQ(QString::fromStdString(SettingsValue(ini, "Options/optionFontLists")),
            w.settings().fontLists.text());
}

TEST(MainWindow, StoredFontsAreAppliedAtStart) {
  DesktopFixture f;
  std::filesystem::create_directories(f.programFolder());
  // The fields used here are family first, colour third, size fourth and style fifth; an empty one
  // sets nothing. So the form font is DejaVu Serif at 13 points, and the list font gives just
  // colour 255 and style 1, which the checks see as red and bold.
  lark::test::WriteFileBytes(f.programFolder() / "wrenpost.ini",
                             "[Options]\noptionFontForm=DejaVu Serif,,,13,\n"
                             "optionFontLists=,,255,,1\n");
  TtheMainForm& w = f.make();
  EXPECT_EQ(w.font().family(), "DejaVu Serif");
  EXPECT_EQ(w.font().pointSize(), 13);
  auto* list = w.findChild<QTableView*>("lbOptions");
  // The list font lies over the window's font: same family and size, bold, red.
  EXPECT_EQ(list->font().family(), "DejaVu Serif");
  EXPECT_TRUE(list->font().bold());
  // Red sits in the low byte of the stored colour: 255 becomes QColor(255, 0, 0).
  EXPECT_EQ(list->palette().color(QPalette::Text), QColor(255, 0, 0));
  // The start font is the designed one, not the stored one.
  EXPECT_FALSE(w.desk().startFont.text().startsWith("DejaVu Serif,"));
}

TEST(MainWindow, ViewPictureWritesThePictureIntoTheSiteFolderAndOpensIt) {
  DesktopFixture f;
  BlogBuilder b(f.dir / "pics.zdb");
  b.picture("zebra.png", "ZEBRA-BYTES").picture("apple.png", "APPLE-BYTES");
  b.build();
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "pics.zdb"));
  // The list is in name order; the first row is current.
  auto* list = w.findChild<QTableView*>("lbPictures");
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), "apple.png");
  // Moves off the first row, so opening zebra.png shows that the current row is used and not the
  // top one.
  list->setCurrentIndex(list->model()->index(1, 0));
  f.button("btnViewPicture")->click();

  // The site folder is named after the blog file without its extension: pics.zdb gives HTML/pics.
  const auto file = f.programFolder() / "HTML" / "pics" / "zebra.png";
  EXPECT_EQ(lark::test::ReadFileBytes(file), "ZEBRA-BYTES");
  ASSERT_EQ(f.opened.size(), 1u);
  EXPECT_EQ(f.opened[0], QUrl::fromLocalFile(Q(file)));
}

TEST(MainWindow, ViewPictureRefusesANameThatLeavesTheFolder) {
  DesktopFixture f;
  BlogBuilder b(f.dir / "bad.zdb");
  // From HTML/bad, this name would lead one folder up to HTML/escape.png, the path checked after
  // the call.
  b.picture("../escape.png", "X");
  b.build();
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "bad.zdb"));
  w.viewPicture();
  EXPECT_FALSE(std::filesystem::exists(f.programFolder() / "HTML" / "escape.png"));
  EXPECT_TRUE(f.opened.empty());
  EXPECT_EQ(f.prompt.errors.size(), 1u);
}

TEST(MainWindow, AListThatCannotReadItsRowsIsReportedOnce) {
  DesktopFixture f;
  BlogBuilder b(f.dir / "b.zdb");
  b.picture("a.png", "A");
  b.build();
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "b.zdb"));
  // Renaming the column under the open window makes the list's next read fail; refresh() then
  // makes it read again.
  RawDb(w.blog()).exec("ALTER TABLE tblPictures RENAME COLUMN BlogPictureDate TO Elsewhere");
  w.tables().refresh(BlogTable::Pictures);
  // A failed read gives an empty cell instead of an exception. Two cells are asked for, yet one
  // error is expected.
  EXPECT_EQ(w.tables().pictures()->index(0, 0).data().toString(), "");
  EXPECT_EQ(w.tables().pictures()->index(0, 1).data().toString(), "");
  // Told after the drawing that found it.
  QCoreApplication::processEvents();
  ASSERT_EQ(f.prompt.errors.size(), 1u);
  EXPECT_NE(f.prompt.errors[0].find("BlogPictureDate"), std::string::npos) << f.prompt.errors[0];
}

TEST(MainWindow, ViewPictureWithNoPicturesDoesNothing) {
  DesktopFixture f;
  BlogBuilder(f.dir / "none.zdb").build();
  TtheMainForm& w = f.make();
  ASSERT_TRUE(w.openBlogFile(f.dir / "none.zdb"));
  w.viewPicture();
  EXPECT_TRUE(f.opened.empty());
  EXPECT_TRUE(f.prompt.errors.empty());
  // With nothing to write, not even the output folder is made.
  EXPECT_FALSE(std::filesystem::exists(f.programFolder() / "HTML"));
}

TEST(MainWindow, TheStartUpSplashClosesItselfAndBlocksTheInformationPicture) {
  // Declared before the window so that the folder outlives it; locals are destroyed in reverse
  // order.
  lark::test::TempDir dir;
  TtheMainForm w(TtheMainForm::Setup{dir.path(), nullptr, true});
  ASSERT_TRUE(w.splash());
  EXPECT_TRUE(w.splash()->isVisible());
  w.showProgramInformation();  // does nothing (and opens no box) while the splash is up
  // WaitFor keeps the event loop going, which the splash needs to close itself; splash() is null
  // once it is gone.
  EXPECT_TRUE(test::WaitFor([&] { return w.splash() == nullptr; }));
}

// A package given to the program (a double-click on a .tem file) opens in the packager.
TEST(MainWindow, AGivenPackageOpensInThePackager) {
  DesktopFixture f;
  TtheMainForm& w = f.make();
  const auto package = f.dir / "mine.tem";
  lark::test::WriteFileBytes(package, std::string(BuiltInTemplatePackageBytes()));
  std::filesystem::path shown;
  // Queued before the call because openPackageFile() returns only after the packager is closed.
  // The timer fires inside the dialog's own event loop, notes the file name and closes it.
  QTimer::singleShot(0, &w, [&] {
    auto* packager = qobject_cast<TTemplatePackagerForm*>(QApplication::activeModalWidget());
    ASSERT_NE(packager, nullptr);
    shown = packager->editor().fileName();
    static_cast<QDialog*>(packager)->reject();
  });
  w.openPackageFile(package);
  EXPECT_EQ(shown, package);
  EXPECT_TRUE(f.prompt.errors.empty());
}

}  // namespace
}  // namespace lark::desk
