// The help viewer: every window's "Help" opens its topic in the one viewer, the index
// as it is drawn and looked up, missing topics, Esc, search, links and printing.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <algorithm>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <map>

#include "app/ui/program_run.h"
#include "widgets/single_instance_guard.h"
#include "editors/ui/cat_list.h"
#include "editors/ui/entry_form.h"
#include "editors/ui/get_cat.h"
#include "editors/ui/get_file.h"
#include "editors/ui/get_pict.h"
#include "editors/ui/html_bar.h"
#include "help/ui/helpform.h"
#include "export/ui/exportdb2.h"
#include "store/ui/get_back.h"
#include "templates/ui/ed_template.h"
#include "options/ui/option_dialogs.h"
#include "options/ui/opt_extra.h"
#include "store/entries.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/editor_fixture.h"
#include "tests/desktop/modal_driver.h"
#include "widgets/qt_text.h"
#include "widgets/mnemonics.h"

namespace lark::desk {
namespace {

// Help is opened from real dialogs to check which topic the viewer selects, and then the viewer
// itself is exercised on a small index held in memory. ShownTopic turns the selected row back into
// a topic name, and ClickNamed presses buttons by object name. HelpButtonsTest runs a table of
// windows against one shared desk context, while HelpViewerTest builds its viewers from
// kFakeFiles. A closed or replaced viewer is destroyed by a deferred delete, so tests flush those
// events before they count viewers or check that a pointer went null.
int LiveViewers() {
  int n = 0;
  for (QWidget* w : QApplication::allWidgets())
    if (qobject_cast<TTheHelpForm*>(w)) ++n;
  return n;
}

// OpenHelpViewer returns the viewer that is already open, or null when there is none; it does not
// create one. The bracketed answers match no topic name, so a failed comparison says which step
// was missing.
std::string ShownTopic(DeskContext& desk) {
  TTheHelpForm* viewer = OpenHelpViewer(desk);
  if (!viewer) return "(no viewer)";
  int row = viewer->selectedEntry();
  if (row < 0) return "(nothing selected)";
  return viewer->entries()[static_cast<std::size_t>(row)].topic;
}

// The ASSERT ends only this helper; after a missing button the caller carries on with its next
// line.
void ClickNamed(QWidget& w, const char* name) {
  auto* b = w.findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

class HelpButtonsTest : public test::EditorFixture {
 public:
  HelpButtonsTest() { InstallHelpViewer(*env.desk, &owner); }
  // Runs before owner and the base fixture's env are destroyed, so the viewer goes while both
  // still exist. Deleting null is harmless when a test opened no viewer.
  ~HelpButtonsTest() override { delete OpenHelpViewer(*env.desk); }

  // The mode decides the topic: kEntryMode expects "Entries", kCategoryMode "EntriesCategoryList".
  // The form is local and is gone on return, while the viewer it opened must remain.
  void entryEditor(int mode) {
    TBlogEntryForm form(env);
    form.setMyBlogFunction(mode);
    form.setMyBlogRec(NewEntryRec(clock.now()));
    form.show();
    ClickNamed(form, "btnHelp");
  }
  // A tag dialog of the entry editor's HTML bar, answered by clicking its "Help".
  void tagDialog(const char* barButton) {
    TBlogEntryForm form(env);
    form.setMyBlogFunction(kEntryMode);
    form.setMyBlogRec(NewEntryRec(clock.now()));
    form.show();
    // Queued before the button is clicked, because the tag dialog blocks that click until it is
    // rejected here.
    Then([](QDialog& d) {
      ClickNamed(d, "btnHelp");
      d.reject();
    });
    QTest::mouseClick(form.htmlBar()->button(barButton), Qt::LeftButton);
    // A step still queued means that no dialog appeared to consume it.
    EXPECT_TRUE(steps.empty()) << barButton << " showed no dialog";
  }
  // Works for a window type that is constructed from env alone and has a button named btnHelp.
  template <typename Picker>
  void picker() {
    Picker p(env);
    p.show();
    ClickNamed(p, "btnHelp");
  }
  template <typename Form>
  void optionDialog() {
    // Only the desk and the program folder are filled in, as nothing but Help is pressed.
    OptionDialogEnv optionEnv;
    optionEnv.desk = env.desk.get();
    optionEnv.programFolder = dir.path();
    Form form(optionEnv);
    form.show();
    ClickNamed(form, "btnHelp");
  }

  void programOptions() {
    TOptExtraForm form(nullptr, env.desk.get());
    form.show();
    ClickNamed(form, "btnHelp");
  }

  void packager() {
    TTemplatePackagerForm form(dir.path(), prompt, env.desk.get());
    form.show();
    ClickNamed(form, "btnHelp");
  }

  void backupDialog() {
    BackupDialogEnv backupEnv;
    backupEnv.desk = env.desk.get();
    TBackupBlogForm form(backupEnv);
    form.show();
    ClickNamed(form, "btnHelp");
  }

  // The main window hands the export window the program's help.
  void exportWindow() {
    ExportWindowEnv exportEnv;
    exportEnv.programFolder = dir.path();
    // Goes through the desk, so the topic reaches the same viewer as the other windows' help.
    exportEnv.openHelpTopic = [this](const QString& topic) { env.desk->openHelpTopic(topic); };
    TExportBlogForm1 form(dir / "blog.zdb", exportEnv);
    form.show();
    ClickNamed(form, "btnHelp");
  }

  QWidget owner;
};

TEST_F(HelpButtonsTest, EveryHelpButtonOpensItsTopic) {
  Open();
  struct Row {
    const char* window;
    // The fixture is passed in as an argument, so the table's lambdas need no captures.
    std::function<void(HelpButtonsTest&)> clickHelp;
    const char* topic;
  };
  const Row rows[] = {
      {"entry editor", [](HelpButtonsTest& t) { t.entryEditor(kEntryMode); }, "Entries"},
      {"entry editor in category mode", [](HelpButtonsTest& t) { t.entryEditor(kCategoryMode); },
       "EntriesCategoryList"},
      {"font tag dialog", [](HelpButtonsTest& t) { t.tagDialog("btn11_font"); }, "EntriesHTMLBar"},
      {"link tag dialog", [](HelpButtonsTest& t) { t.tagDialog("btn12_href"); }, "EntriesHTMLBar"},
      {"picture tag dialog", [](HelpButtonsTest& t) { t.tagDialog("btn13_image"); }, "EntriesHTMLBar"},
      {"table tag dialog", [](HelpButtonsTest& t) { t.tagDialog("btn14_table"); }, "EntriesHTMLBar"},
      {"picture picker", [](HelpButtonsTest& t) { t.picker<TSelectBlogPicture>(); }, "Pictures"},
      {"file picker", [](HelpButtonsTest& t) { t.picker<TSelectBlogFile>(); }, "ExtraFiles"},
      {"category picker", [](HelpButtonsTest& t) { t.picker<TSelectBlogCategory>(); }, "EntriesAddCategory"},
      {"category list", [](HelpButtonsTest& t) { t.picker<TcatListForm>(); }, "EntriesCategoryList"},
      {"basic options", [](HelpButtonsTest& t) { t.optionDialog<TOptBasicForm>(); }, "OptionsBasic"},
      {"advanced options", [](HelpButtonsTest& t) { t.optionDialog<TOptAdvancedForm>(); }, "OptionsAdvanced"},
      {"template choice", [](HelpButtonsTest& t) { t.optionDialog<TOptTemplateForm>(); }, "OptionsTemplate"},
      {"RSS options", [](HelpButtonsTest& t) { t.optionDialog<TOptRSSForm>(); }, "OptionsRSS"},
      {"FTP options", [](HelpButtonsTest& t) { t.optionDialog<TOptFTPForm>(); }, "OptionsFTP"},
      {"custom variables", [](HelpButtonsTest& t) { t.optionDialog<TOptCustomVariables>(); },
       "OptionsCustomVariables"},
      {"program options",
       [](HelpButtonsTest& t) {
         t.programOptions();
       },
       "BlogsProgramOptions"},
      {"template packager", [](HelpButtonsTest& t) { t.packager(); }, "PackageTemplates"},
      {"backup dialog", [](HelpButtonsTest& t) { t.backupDialog(); }, "BlogsBackup"},
      {"export window", [](HelpButtonsTest& t) { t.exportWindow(); }, "BlogsExport"},
  };
  // The rows share one fixture, so each Help click after the first finds the previous row's viewer
  // still open and must replace it, leaving exactly one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.window);
    row.clickHelp(*this);
    EXPECT_EQ(ShownTopic(*env.desk), row.topic);
    ASSERT_NE(OpenHelpViewer(*env.desk), nullptr);
    EXPECT_TRUE(OpenHelpViewer(*env.desk)->isVisible());
    EXPECT_EQ(OpenHelpViewer(*env.desk)->windowTitle(), "Help Topics");
    // The window that asked has gone; the viewer it opened stays, and it is the only one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LiveViewers(), 1);
    // A topic can be listed in the index and still have no document; the right row would then be
    // selected over this text.
    EXPECT_NE(OpenHelpViewer(*env.desk)->shownText(), "Topic Unavailable");
  }
}

TEST(HelpViewer, MainWindowHelpShowsTheWelcomeTopic) {
  test::DesktopFixture f;
  TtheMainForm& w = f.make();
  InstallHelpViewer(w.desk(), &w);
  QTest::mouseClick(f.button("btnHelp"), Qt::LeftButton);
  // "Welcome" names no entry, so the first one shows.
  EXPECT_EQ(ShownTopic(w.desk()), "WelcomeFull");
  EXPECT_EQ(OpenHelpViewer(w.desk())->selectedEntry(), 0);
  // Help pressed in the main window, with no dialog in between, leaves the viewer owned by that
  // window.
  EXPECT_EQ(OpenHelpViewer(w.desk())->parentWidget(), &w);
}

TEST(HelpViewer, TheProgramInstallsTheViewer) {
  lark::test::TempDir dir;
  // The process id keeps the guard name apart from those of other test processes running at the
  // same time.
  const QString guard = QString("wrenpost-help-test-%1").arg(QCoreApplication::applicationPid());
  StartedProgram program = StartProgram(dir.path(), guard, false);
  ASSERT_TRUE(program.window);
  // Without the viewer, "Help" would show a box that waits for an answer.
  ASSERT_TRUE(HelpViewerInstalled(program.window->desk()));
  auto* help = program.window->findChild<QPushButton*>("btnHelp");
  ASSERT_NE(help, nullptr);
  QTest::mouseClick(help, Qt::LeftButton);
  EXPECT_EQ(ShownTopic(program.window->desk()), "WelcomeFull");
  program.window->close();
}

// A small help of the test's own, with the cases the program's own help has not.
HelpReader FakeHelp(std::map<QString, QByteArray> files) {
  // The reader owns the map through the moved capture, so it can outlive the call. A missing name
  // gives nullopt, while a present but empty document gives an empty array; the viewer shows these
  // two differently.
  return [files = std::move(files)](const QString& name) -> std::optional<QByteArray> {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
}

// Entries read as [level title|topic], numbered from 0: Start, Folder, Page without topic,
// Missing, Empty, Again, Linked. Second is listed twice, in rows 1 and 5, and Gone has no
// document. The index writes First where the key is FIRST, so documents must be asked for in upper
// case.
const std::map<QString, QByteArray> kFakeFiles = {
    {"CONTENTS",
     "[0 Start|First] //remark\n[1 Folder|Second][2 Page without topic][3 Missing|Gone]"
     "[2 Empty|Blank][2 Again|Second][2 Linked|Third]"},
    {"FIRST", "<h1>Start</h1><p>The first topic. See <a href=\"topic:Third\">the third</a>.</p>"},
    {"SECOND", "<p>About the FTP server and uploads.</p>"},
    {"BLANK", ""},
    {"THIRD", "<p>Third topic, also about servers.</p>"},
};

// Viewers from make() have no parent and belong to the returned pointer. The finders go by object
// name and give null if a control is renamed.
class HelpViewerTest : public ::testing::Test {
 protected:
  DeskContext desk;
  std::unique_ptr<TTheHelpForm> make() { return std::make_unique<TTheHelpForm>(desk, nullptr, FakeHelp(kFakeFiles)); }
  static QListWidget* List(TTheHelpForm& v) { return v.findChild<QListWidget*>("lbContents"); }
  static QTextBrowser* Text(TTheHelpForm& v) { return v.findChild<QTextBrowser*>("memTopic"); }
  static QLineEdit* Search(TTheHelpForm& v) { return v.findChild<QLineEdit*>("edSearch"); }
};

TEST_F(HelpViewerTest, ListsTheIndexWithoutRemarksAndShowsTheFirstTopic) {
  auto v = make();
  QListWidget* list = List(*v);
  ASSERT_EQ(list->count(), 7);
  EXPECT_EQ(list->item(0)->text(), "Start");
  EXPECT_EQ(list->item(2)->text(), "Page without topic");
  EXPECT_EQ(v->selectedEntry(), 0);
  EXPECT_TRUE(v->shownText().startsWith("Start")) << v->shownText().toStdString();
}

TEST_F(HelpViewerTest, ShowTopicPicksTheEntry) {
  struct Case {
    const char* topic;
    int row;
    const char* shows;  // the beginning of the text shown
  };
  const Case cases[] = {
      {"First", 0, "Start"},
      {"Second", 5, "About the FTP"},  // the last of two entries
      {"second", 0, "Start"},          // letter case counts: the first topic
      {"Nowhere", 0, "Start"},
      {"Gone", 3, "Topic Unavailable"},  // in the index, no document
      {"Blank", 4, ""},                  // an empty document empties the box
  };
  // A new viewer for each case, so no selection or text carries over from the one before.
  for (const Case& c : cases) {
    auto v = make();
    v->showTopic(c.topic);
    EXPECT_EQ(v->selectedEntry(), c.row) << c.topic;
    // An empty expectation needs an exact comparison, since startsWith is true of any text when
    // given an empty string.
    if (*c.shows)
      EXPECT_TRUE(v->shownText().startsWith(c.shows)) << c.topic << ": " << v->shownText().toStdString();
    else
      EXPECT_EQ(v->shownText(), "") << c.topic;
    // The text cursor must be at the top, whichever topic was shown.
    EXPECT_EQ(Text(*v)->textCursor().position(), 0);
  }
}

TEST_F(HelpViewerTest, ClickingAnEntryWithoutTopicShowsTopicUnavailable) {
  auto v = make();
  v->show();
  QListWidget* list = List(*v);
  // Item views take mouse input on their viewport, and visualItemRect is in viewport coordinates,
  // so both have to be used together.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
  EXPECT_EQ(v->selectedEntry(), 2);
  EXPECT_EQ(v->shownText(), "Topic Unavailable");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_TRUE(v->shownText().startsWith("About the FTP"));
}

TEST_F(HelpViewerTest, DrawsTheIndexAsDesigned) {
  auto v = make();
  v->show();
  // The rows are measured and grabbed below, so the window must be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
  QListWidget* list = List(*v);
  // At least as designed, wider only for a title that would not fit.
  EXPECT_GE(list->width(), 145);
  EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 20);
  QImage image = list->viewport()->grab().toImage();
  // Row 0 is selected when the viewer opens; row 3 serves as the unselected one.
  const QRect selected = list->visualItemRect(list->item(0));
  const QRect other = list->visualItemRect(list->item(3));
  // Far right of each row holds neither text nor icon: only the row's colour.
  EXPECT_EQ(image.pixelColor(selected.right() - 2, selected.center().y()), QColor(255, 255, 0));
  EXPECT_EQ(image.pixelColor(other.right() - 2, other.center().y()), QColor(255, 255, 208));
  for (int level = 1; level <= 3; ++level) EXPECT_FALSE(v->levelIcon(level).isNull()) << level;
}

TEST_F(HelpViewerTest, EscClosesFromEveryControlAndClearsTheSearchFirst) {
  for (const char* control : {"lbContents", "memTopic", "edSearch", "window"}) {
    SCOPED_TRACE(control);
    // A plain pointer, because Esc makes the viewer delete itself and a unique_ptr would delete it
    // a second time. The QPointer turns null once that has happened.
    auto* v = new TTheHelpForm(desk, nullptr, FakeHelp(kFakeFiles));
    QPointer<TTheHelpForm> alive(v);
    v->show();
    QWidget* target = std::string(control) == "window" ? static_cast<QWidget*>(v)
                                                        : v->findChild<QWidget*>(control);
    ASSERT_NE(target, nullptr);
    // A text browser receives its keys through the viewport, so Esc is sent there.
    if (auto* text = qobject_cast<QTextBrowser*>(target)) target = text->viewport();
    QTest::keyClick(target, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // Does nothing after a successful close; otherwise it removes the viewer before the next
    // control is tried.
    delete alive.data();
  }
  auto* v = new TTheHelpForm(desk, nullptr, FakeHelp(kFakeFiles));
  QPointer<TTheHelpForm> alive(v);
  v->show();
  // With text in the box the first Esc only clears it and the second closes. In the loop above the
  // box was empty, so one Esc was enough.
  QTest::keyClicks(Search(*v), "ftp");
  QTest::keyClick(Search(*v), Qt::Key_Escape);
  EXPECT_EQ(Search(*v)->text(), "");
  EXPECT_FALSE(alive.isNull());
  QTest::keyClick(Search(*v), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST_F(HelpViewerTest, CloseHelpClosesAndOpeningAgainReplacesTheViewer) {
  QWidget owner;
  InstallHelpViewer(desk, &owner);
  desk.openHelpTopic("OptionsFTP");
  QPointer<TTheHelpForm> first(OpenHelpViewer(desk));
  ASSERT_FALSE(first.isNull());
  // A second topic builds a new viewer instead of reusing the first, so the first pointer must
  // turn null.
  desk.openHelpTopic("OptionsRSS");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(LiveViewers(), 1);
  EXPECT_EQ(ShownTopic(desk), "OptionsRSS");
  QPointer<TTheHelpForm> second(OpenHelpViewer(desk));
  ClickNamed(*second, "btnCloseHelp");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(OpenHelpViewer(desk), nullptr);
}

TEST_F(HelpViewerTest, AViewerOpenedFromAModalDialogIsHeldByItAndOutlivesIt) {
  QWidget owner;
  InstallHelpViewer(desk, &owner);
  // Declared after its parent, so it is destroyed before it; in the other order owner would delete
  // an object on the stack.
  QDialog dialog(&owner);
  QPointer<TTheHelpForm> viewer;
  // Must be set up before exec(), which returns only when this handler rejects the dialog.
  lark::test::WhenModalShows([&](QWidget* modal) {
    desk.openHelpTopic("OptionsRSS", modal);
    viewer = OpenHelpViewer(desk);
    ASSERT_FALSE(viewer.isNull());
    // Qt leaves the windows a modal dialog holds free for input while it waits.
    EXPECT_EQ(viewer->parentWidget(), modal);
    static_cast<QDialog*>(modal)->reject();
  });
  dialog.exec();
  ASSERT_FALSE(viewer.isNull());
  // The viewer has moved back to owner as soon as exec() returns, while the dialog object still
  // exists. Had it stayed a child of the dialog, it would be destroyed along with it.
  EXPECT_EQ(viewer->parentWidget(), &owner);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(ShownTopic(desk), "OptionsRSS");
  delete viewer.data();
}

TEST_F(HelpViewerTest, SearchFiltersByTitleAndTextAndEnterOpensTheFirstHit) {
  auto v = make();
  v->show();
  struct Case {
    const char* words;
    std::vector<int> rows;
  };
  // The expected rows follow from kFakeFiles. "server" is found in Second's text, rows 1 and 5,
  // and inside "servers" in Third, row 6. For "third servers", First has only "third" and Second
  // neither word, which leaves row 6.
  const Case cases[] = {
      {"ftp", {1, 5}},            // in Second's text, under both of its entries
      {"SERVER", {1, 5, 6}},      // letter case does not count
      {"third servers", {6}},     // every word must be found
      {"folder", {1}},            // a title
      {"nothing like it", {}},
      {"", {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    // Filtering follows the text itself; no Enter is needed until a hit is to be opened.
    Search(*v)->setText(c.words);
    EXPECT_EQ(v->visibleEntries(), c.rows) << c.words;
  }
  // The hits are rows 1, 5 and 6, so Enter must select row 1.
  Search(*v)->setText("server");
  QTest::keyClick(Search(*v), Qt::Key_Return);
  EXPECT_EQ(v->selectedEntry(), 1);
}

TEST_F(HelpViewerTest, TopicLinksOpenInTheViewerWithBackAndForward) {
  auto v = make();
  // A fixed size lays the link out inside the visible text, where it can be clicked.
  v->resize(620, 420);
  v->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
  QTextBrowser* text = Text(*v);
  QTextCursor link = text->document()->find("the third");
  ASSERT_FALSE(link.isNull());
  QTextCursor inside(text->document());
  // Two characters into the link, so the click lands within it and not on its edge.
  inside.setPosition(link.selectionStart() + 2);
  // cursorRect is in viewport coordinates, the same as the click that follows.
  const QPoint at = text->cursorRect(inside).center();
  QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(v->selectedEntry(), 6);
  EXPECT_TRUE(v->shownText().startsWith("Third topic"));

  // Back is pressed in the text and forward in the list, so the keys must work from both controls.
  QTest::keyClick(text->viewport(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(v->selectedEntry(), 0);
  QTest::keyClick(List(*v), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(v->selectedEntry(), 6);
  // Nothing further forward: the key changes nothing.
  QTest::keyClick(List(*v), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(v->selectedEntry(), 6);
}

TEST_F(HelpViewerTest, PrintsTheTopicWhereThePrintDialogSays) {
  lark::test::TempDir dir;
  const QString pdf = PathToQ(dir.path() / "topic.pdf");
  auto v = make();
  // Takes the place of the print dialog: it sets up the printer, and its result says whether the
  // user accepted.
  v->choosePrinter = [&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  v->show();
  ClickNamed(*v, "btnPrint");
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("%PDF"));

  // A cancelled dialog prints nothing.
  const QString none = PathToQ(dir.path() / "none.pdf");
  // The file name is set even here, so only the false result can keep the file from being written.
  v->choosePrinter = [&](QPrinter& printer, QWidget*) {
    printer.setOutputFileName(none);
    return false;
  };
  ClickNamed(*v, "btnPrint");
  EXPECT_FALSE(QFile::exists(none));
}

TEST(HelpViewerWindow, HasTheDesignedSizesAndRoomForEveryTitle) {
  DeskContext desk;
  // 0 keeps the default font; 20 makes the titles wider, so the list and window may have to grow.
  for (int points : {0, 20}) {
    SCOPED_TRACE(points);
    TTheHelpForm v(desk);
    if (points) {
      QFont f = v.font();
      f.setPointSize(points);
      v.setFont(f);
    }
    auto* list = v.findChild<QListWidget*>("lbContents");
    ASSERT_TRUE(list);
    EXPECT_EQ(v.height(), 420);
    // At the designed list width of 145 this gives 145 + 475 = 620, the lower bound. A list of 300
    // gives 775, and from 725 upwards the window stays at 1200.
    EXPECT_EQ(v.width(), std::clamp(list->width() + 475, 620, 1200));
    EXPECT_EQ(v.minimumSize(), QSize(480, 360));
    EXPECT_EQ(v.maximumSize(), QSize(1200, 800));
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    // The program's longest index title shows whole, in bold as when selected.
    QFont bold = list->font();
    bold.setBold(true);
    // Where the title starts, in pixels, for levels 0 to 3; the clamp below keeps other levels
    // inside the array.
    const int indent[] = {4, 24, 32, 40};
    for (const help::ContentsEntry& e : v.entries())
      EXPECT_LE(indent[std::clamp(e.level, 0, 3)] + QFontMetrics(bold).horizontalAdvance(ToQ(e.title)),
                list->viewport()->width())
          << e.title;
    auto* back = v.findChild<QPushButton*>("btnBack");
    auto* print = v.findChild<QPushButton*>("btnPrint");
    auto* close = v.findChild<QPushButton*>("btnCloseHelp");
    // One check covers all three pointers before they are used.
    ASSERT_TRUE(back && print && close);
    EXPECT_EQ(WithoutMnemonic(close->text()), "Close Help");
    if (points) continue;  // the designed places are for the designed font
    const int right = close->parentWidget()->width();
    // QRect::right() is x + width - 1, hence the extra 1. A button 80 wide at x 500 in a parent
    // 584 wide has right() 579, and 584 - 579 - 1 leaves a margin of 4.
    EXPECT_EQ(right - close->geometry().right() - 1, 4);
    // Measured from left edge to left edge, so button width and gap together make 86.
    EXPECT_EQ(close->x() - print->x(), 86);
    EXPECT_EQ(print->x() - back->x(), 86);
  }
}

TEST_F(HelpViewerTest, BackReturnsToTheTopicShownBefore) {
  auto v = make();
  v->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
  auto* back = v->findChild<QPushButton*>("btnBack");
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->isEnabled());  // nothing before the first topic
  QListWidget* list = List(*v);
  // The history becomes rows 0, 1, 3. Row 3 has no document, yet it still counts as a step, so
  // Back leads to 1, then to 0, and is then disabled.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
  // Asserted because a click on a disabled button does nothing, and the checks below would then
  // fail for a less obvious reason.
  ASSERT_TRUE(back->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(v->selectedEntry(), 1);
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(v->selectedEntry(), 0);
  EXPECT_FALSE(back->isEnabled());
}

}  // namespace
}  // namespace lark::desk
