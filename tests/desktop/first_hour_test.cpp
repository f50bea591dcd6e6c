// What a new user meets first in the main window: the keys that reach the commands,
// the Alt+letters of the buttons, the first size of the window and its stretching
// entry list, and the blog opened again at start when "Larkpage Options" says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTableView>
#include <map>

#include "base/ini_text.h"
#include "editors/ui/entry_form.h"
#include "options/ui/opt_extra.h"
#include "store/blog_db.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/modal_driver.h"
#include "tests/support/blog_builder.h"
#include "widgets/desktop_prompt.h"
#include "widgets/list_columns.h"
#include "widgets/mnemonics.h"
#include "widgets/qt_text.h"
#include "widgets/recent_blogs_view.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;
using lark::test::BlogBuilder;
using test::DesktopFixture;
using test::WaitFor;

struct ShownWindow : DesktopFixture {
  std::vector<QString> helpTopics;
  fs::path blogFile;

  TtheMainForm& show() {
    TtheMainForm& w = make();
    w.desk().setHelpViewer([this](const QString& topic, QWidget*) { helpTopics.push_back(topic); });
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
  }
  void buildBlog(int entries = 2) {
    blogFile = dir / "travel.zdb";
    BlogBuilder b(blogFile);
    for (int i = 0; i < entries; ++i) b.entry(lark::test::Entry("Entry " + std::to_string(i)));
    b.build();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(target, k, m);
  }
};

TEST(MainWindowKeys, OpenNewAndHelpForThePageShown) {
  ShownWindow f;
  f.buildBlog();
  TtheMainForm& w = f.show();
  f.key(Qt::Key_F1, Qt::NoModifier);
  EXPECT_EQ(f.helpTopics, std::vector<QString>{"BlogsAllMy"});

  // Ctrl+N without a blog starts a new one: its file dialog asks.
  f.key(Qt::Key_N);
  EXPECT_EQ(f.fileDialogTitles, std::vector<QString>{"Start a New Blog..."});

  f.fileAnswers.push_back(PathToQ(f.blogFile));
  f.key(Qt::Key_O);
  ASSERT_TRUE(w.blogOpen());
  EXPECT_EQ(f.fileDialogTitles.back(), "Please choose a Blog to Open");
  f.key(Qt::Key_F1, Qt::NoModifier);
  EXPECT_EQ(f.helpTopics.back(), "Entries");
  // Ctrl+O with a blog open does nothing: one blog at a time.
  f.key(Qt::Key_O);
  EXPECT_EQ(f.fileDialogTitles.size(), 2u);

  // Ctrl+N with a blog open writes a new entry.
  QString shown;
  lark::test::WhenModalShows([&](QWidget* modal) {
    shown = modal->objectName();
    static_cast<QDialog*>(modal)->reject();
  });
  f.key(Qt::Key_N);
  EXPECT_EQ(shown, "BlogEntryForm");
  w.showPage(TtheMainForm::kPagePublish);
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  f.key(Qt::Key_F1, Qt::NoModifier);
  EXPECT_EQ(f.helpTopics.back(), "Publish");
}

TEST(MainWindowKeys, ReturnOnARecentBlogOpensIt) {
  ShownWindow f;
  f.buildBlog();
  fs::create_directories(f.programFolder());
  lark::test::WriteFileBytes(f.programFolder() / "wrenpost.ini",
                             FormatIniText({{"Recent/Blog1", f.blogFile.string()}}));
  TtheMainForm& w = f.show();
  // The list has the focus as the window opens, on the newest blog.
  ASSERT_EQ(QApplication::focusWidget(), w.recentBlogs()->list());
  f.key(Qt::Key_Return, Qt::NoModifier);
  EXPECT_TRUE(w.blogOpen());
  // And on the entry list, Return edits the entry under the cursor.
  auto* entries = w.findChild<QTableView*>("lbEntries");
  ASSERT_EQ(QApplication::focusWidget(), entries);
  const QString first = entries->model()->index(0, 1).data().toString();
  QString shown;
  lark::test::WhenModalShows([&](QWidget* modal) {
    shown = static_cast<TBlogEntryForm*>(modal)->edTitle->text();
    static_cast<QDialog*>(modal)->reject();
  });
  f.key(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(shown, first);
}

TEST(MainWindowKeys, EveryButtonShownTogetherHasItsOwnAltLetter) {
  ShownWindow f;
  TtheMainForm& w = f.show();
  for (int page = TtheMainForm::kPageBlogs; page <= TtheMainForm::kPagePublish; ++page) {
    SCOPED_TRACE(page);
    std::map<QChar, QString> letters;
    for (const TtheMainForm::Command& c : TtheMainForm::commands()) {
      if (c.place == TtheMainForm::Place::Page && c.page != page) continue;
      const QString text = f.button(c.name)->text();
      const qsizetype at = text.indexOf('&');
      ASSERT_GE(at, 0) << c.name;
      const QChar letter = text[at + 1].toLower();
      EXPECT_TRUE(letters.emplace(letter, c.name).second) << c.name << " and " << letters[letter].toStdString();
    }
  }
  // Alt+letter on the first page presses its button: Open Blog asks for a file.
  const QString open = f.button("btnOpenBlog")->text();
  const QChar letter = open[open.indexOf('&') + 1];
  f.key(Qt::Key(letter.toUpper().unicode()), Qt::AltModifier);
  // A button pressed by its letter shows itself pressed a moment before it acts.
  EXPECT_TRUE(WaitFor([&] { return !f.fileDialogTitles.empty(); }));
  EXPECT_EQ(f.fileDialogTitles, std::vector<QString>{"Please choose a Blog to Open"});
  EXPECT_FALSE(w.blogOpen());
}

// The message box itself: Enter takes the box's default answer.
TEST(DesktopPromptBoxes, EnterAnswersNoWhereYesWouldThrowWorkAway) {
  DesktopPrompt prompt;
  for (bool noFirst : {true, false}) {
    SCOPED_TRACE(noFirst);
    lark::test::WhenModalShows([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    const bool yes = noFirst ? prompt.confirmYesNoDefaultNo("Discard the changes to this entry?")
                             : prompt.confirmYesNo("Close Blog?");
    EXPECT_EQ(yes, !noFirst);
  }
}

TEST(Mnemonics, FirstLettersOfWordsThenAnyFreeLetter) {
  struct Case {
    const char* caption;
    const char* usedBefore;
    const char* marked;
  };
  const Case cases[] = {
      {"Open Blog", "", "&Open Blog"},    {"Open Blog", "o", "Open &Blog"},
      {"Open Blog", "ob", "O&pen Blog"},  {"Save &As", "", "Save &As"},
      {"OK", "ok", "OK"},                 {"...", "", "..."},
  };
  for (const Case& c : cases) {
    QString used = c.usedBefore;
    EXPECT_EQ(WithMnemonic(c.caption, used), c.marked) << c.caption << " " << c.usedBefore;
  }
}

TEST(MainWindowFirstView, TheEntryColumnsStretchWithTheWindow) {
  ShownWindow f;
  f.buildBlog();
  TtheMainForm& w = f.show();
  ASSERT_TRUE(w.openBlogFile(f.blogFile));
  auto* list = w.findChild<QTableView*>("lbEntries");
  ASSERT_TRUE(WaitFor([&] { return list->isVisible(); }));
  auto columnsWidth = [&] {
    int sum = 0;
    for (int c = 0; c < list->model()->columnCount(); ++c) sum += list->columnWidth(c);
    return sum;
  };
  // At the width the window asks for at its first start, every column shows whole.
  w.resize(w.widthForEntryColumns(), w.height());
  ASSERT_TRUE(WaitFor([&] { return list->viewport()->width() >= FittedColumnsWidth(list); }))
      << list->viewport()->width() << " " << FittedColumnsWidth(list);
  const int titleBefore = list->columnWidth(1);
  w.resize(w.width() + 300, w.height());
  ASSERT_TRUE(WaitFor([&] { return columnsWidth() == list->viewport()->width(); }));
  EXPECT_GT(list->columnWidth(1), titleBefore);
  // Narrower than the columns need: they keep their widths and the list scrolls.
  w.resize(600, w.height());
  ASSERT_TRUE(WaitFor([&] { return list->viewport()->width() < FittedColumnsWidth(list); }));
  EXPECT_EQ(columnsWidth(), FittedColumnsWidth(list));
}

TEST(MainWindowFirstView, TheLastBlogOpensAgainWhenChosen) {
  for (bool chosen : {true, false}) {
    SCOPED_TRACE(chosen);
    DesktopFixture f;
    const fs::path blog = f.dir / "travel.zdb";
    BlogBuilder(blog).build();
    fs::create_directories(f.programFolder());
    const fs::path ini = f.programFolder() / "wrenpost.ini";
    lark::test::WriteFileBytes(ini, FormatIniText({{"Options/ReopenLastBlog", chosen ? "1" : "0"},
                                                   {"Recent/Blog1", blog.string()}}));
    TtheMainForm& w = f.make();
    EXPECT_EQ(w.reopenLastBlog(), chosen);
    EXPECT_EQ(w.blogOpen(), chosen);
    w.close();
    EXPECT_EQ(test::SettingsValue(ini, "Options/ReopenLastBlog"), chosen ? "1" : "0");
  }
  // A blog file that is gone is left in the list, and no box interrupts the start.
  DesktopFixture f;
  fs::create_directories(f.programFolder());
  lark::test::WriteFileBytes(f.programFolder() / "wrenpost.ini",
                             FormatIniText({{"Options/ReopenLastBlog", "1"}, {"Recent/Blog1", (f.dir / "gone.zdb").string()}}));
  TtheMainForm& w = f.make();
  EXPECT_FALSE(w.reopenLastBlog());
  EXPECT_TRUE(f.prompt.errors.empty());
  EXPECT_EQ(w.recentBlogs()->list()->count(), 1);
}

TEST(MainWindowFirstView, LarkpageOptionsHoldsTheReopenChoice) {
  DesktopFixture f;
  TtheMainForm& w = f.make();
  EXPECT_FALSE(w.settings().reopenLastBlog);
  lark::test::WhenModalShows([](QWidget* modal) {
    auto* box = modal->findChild<QCheckBox*>("cbReopenLastBlog");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QTest::mouseClick(modal->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
  });
  f.button("btnExtraOptions")->click();
  EXPECT_TRUE(w.settings().reopenLastBlog);
}

}  // namespace
}  // namespace lark::desk
