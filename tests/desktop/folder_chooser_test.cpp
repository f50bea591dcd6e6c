// The folder chooser: a path typed in its name field and Enter pick that very folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "tests/desktop/modal_driver.h"
#include "tests/support/temp_dir.h"
#include "widgets/folder_chooser.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;

TEST(FolderChooserTest, TypedPathAndEnterPickThatFolder) {
  test::TempDir dir;
  const fs::path root = fs::canonical(dir.path());
  fs::create_directories(root / "www" / "site" / "inner");
  const QString start = QString::fromStdString(root.string());
  const QString site = QString::fromStdString((root / "www" / "site").string());
  struct Case {
    QString typed;
    QString chosen;
  };
  const Case cases[] = {
      {site, site},                                    // a whole path
      {site + "/", site},                              // with a trailing separator
      {"www/site", site},                              // inside the folder shown
      {"", start},                                     // nothing typed: the folder shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    test::WhenModalShows([&](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      // Typed as a person types: into the active dialog's name field.
      w->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(w));
      edit->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
      edit->clear();
      QTest::keyClicks(edit, c.typed);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(ChooseFolder(nullptr, "Choose", start), c.chosen);
  }
}

TEST(FolderChooserTest, CancelPicksNothing) {
  test::TempDir dir;
  test::WhenModalShows([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(ChooseFolder(nullptr, "Choose", QString::fromStdString(dir.path().string())),
            QString());
}

}  // namespace
}  // namespace lark::desk
