// The "All my Blogs" page: the blogs opened lately, newest first, kept in the settings
// file; a gone file shown grey and removable; a welcome when there is no blog yet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "base/recent_blogs.h"
#include "store/blog_db.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"
#include "widgets/program_settings.h"
#include "widgets/recent_blogs_view.h"
#include "widgets/qt_text.h"

namespace lark::desk {
namespace {

using Paths = std::vector<std::string>;

TEST(RecentBlogs, NewestFirstWithoutTwinsAndAtMostTen) {
  struct Case {
    const char* what;
    Paths before;
    std::string opened;
    Paths after;
  };
  Paths eleven;
  for (int i = 0; i < 10; ++i) eleven.push_back("b" + std::to_string(i));
  Paths elevenAfter = {"new"};
  for (int i = 0; i < 9; ++i) elevenAfter.push_back("b" + std::to_string(i));
  const Case cases[] = {
      {"first", {}, "a", {"a"}},
      {"a new one goes first", {"a", "b"}, "c", {"c", "a", "b"}},
      {"an old one moves up", {"a", "b", "c"}, "c", {"c", "a", "b"}},
      {"the oldest falls off", eleven, "new", elevenAfter},
  };
  for (const Case& c : cases) EXPECT_EQ(RememberBlog(c.before, c.opened), c.after) << c.what;
  EXPECT_EQ(ForgetBlog({"a", "b", "c"}, "b"), (Paths{"a", "c"}));
  EXPECT_EQ(ForgetBlog({"a"}, "x"), (Paths{"a"}));
}

TEST(RecentBlogs, TheSettingsFileKeepsTheListInOrder) {
  lark::test::TempDir dir;
  const auto file = dir / "wrenpost.ini";
  ProgramSettings s;
  s.recentBlogs = {"/home/me/travel.zdb", "/home/me/food blog.zdb"};
  WriteProgramSettings(file, s, false);
  EXPECT_EQ(ReadProgramSettings(file, QSize(1024, 768)).recentBlogs, s.recentBlogs);

  // A list that got shorter leaves no old entry behind.
  s.recentBlogs = {"/home/me/food blog.zdb"};
  WriteProgramSettings(file, s, false);
  EXPECT_EQ(ReadProgramSettings(file, QSize(1024, 768)).recentBlogs, s.recentBlogs);

  // Written by hand: gaps and a twin.
  lark::test::WriteFileBytes(file, "[Recent]\nBlog1=/a.zdb\nBlog3=/b.zdb\nBlog4=/a.zdb\n");
  EXPECT_EQ(ReadProgramSettings(file, QSize(1024, 768)).recentBlogs, (Paths{"/a.zdb", "/b.zdb"}));
}

QStringList Listed(TtheMainForm& w) {
  QStringList out;
  QListWidget* list = w.recentBlogs()->list();
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

bool WelcomeShown(TtheMainForm& w) {
  return w.findChild<QWidget*>("pnlWelcome")->isVisibleTo(w.recentBlogs());
}

TEST(RecentBlogs, TheMainWindowListsOpensAndForgetsBlogs) {
  test::DesktopFixture f;
  std::filesystem::create_directories(f.programFolder());
  const auto first = f.dir / "first.zdb", second = f.dir / "second.zdb";
  lark::test::BlogBuilder(first).build();
  lark::test::BlogBuilder(second).build();

  TtheMainForm& w = f.make();
  EXPECT_TRUE(WelcomeShown(w));  // a new user is greeted, with the two ways to begin
  EXPECT_TRUE(Listed(w).isEmpty());

  ASSERT_TRUE(w.openBlogFile(first));
  EXPECT_FALSE(w.recentBlogs()->isEnabled());  // one blog at a time
  w.findChild<QPushButton*>("btnCloseBlog")->click();
  ASSERT_TRUE(w.openBlogFile(second));
  w.findChild<QPushButton*>("btnCloseBlog")->click();
  EXPECT_FALSE(WelcomeShown(w));
  EXPECT_EQ(Listed(w), (QStringList{PathToQ(second), PathToQ(first)}));

  // A double-click (activation) opens the blog.
  QListWidget* list = w.recentBlogs()->list();
  emit list->itemActivated(list->item(1));
  ASSERT_TRUE(w.blog().isOpen());
  EXPECT_EQ(w.blog().path(), first);
  EXPECT_EQ(Listed(w), (QStringList{PathToQ(first), PathToQ(second)}));
  w.findChild<QPushButton*>("btnCloseBlog")->click();

  // A blog whose file has gone is grey, does not open, and can be taken off the list.
  std::filesystem::remove(second);
  w.close();  // the list is written with the settings
  f.window.reset();
  TtheMainForm& again = f.make();
  ASSERT_EQ(Listed(again), (QStringList{PathToQ(first), PathToQ(second)}));
  QListWidget* kept = again.recentBlogs()->list();
  EXPECT_NE(kept->item(1)->foreground().color(), kept->item(0)->foreground().color());
  emit kept->itemActivated(kept->item(1));
  EXPECT_FALSE(again.blog().isOpen());
  ASSERT_EQ(f.prompt.errors.size(), 1u);
  EXPECT_NE(f.prompt.errors[0].find("is no longer there"), std::string::npos);

  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  QApplication::setActiveWindow(&again);
  kept->setCurrentRow(1);
  kept->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return kept->hasFocus(); }));
  QTest::keyClick(kept, Qt::Key_Delete);
  EXPECT_EQ(Listed(again), (QStringList{PathToQ(first)}));
}

}  // namespace
}  // namespace lark::desk
