// The option dialogs as the main window and a new blog's questions open them.
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QPushButton>

#include "widgets/blog_tables.h"
#include "widgets/desktop_prompt.h"
#include "app/ui/mainform.h"
#include "options/ui/option_dialogs.h"
#include "store/blog_db.h"
#include "store/blog_options.h"
#include "tests/desktop/modal_driver.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::Click;
using test::WhenModalShows;

// Runs a real main window over a freshly built blog file, triggers its option controls and watches
// which dialog answers. Each test hands WhenModalShows a callback before it triggers anything; the
// callback acts inside the open dialog and closes it, and only then are the results checked. The
// window is declared last, so it is destroyed first, while the prompt it points to and the
// temporary folder still exist.
class OptionWiringTest : public ::testing::Test {
 protected:
  // Builds the blog before opening it in the window; if opening fails, the fatal assertion keeps
  // the test body from running.
  void SetUp() override {
    fs::create_directories(program);
    test::BlogBuilder(dir / "blog.zdb", program).build();
    window = std::make_unique<desk::TtheMainForm>(
        desk::TtheMainForm::Setup{program, &prompt, false});
    ASSERT_TRUE(window->openBlogFile(dir / "blog.zdb"));
  }
  // Reads the row through the window's own database, so a saved value is seen in the table and not
  // only in the loaded options. A missing row gives "<no row>", which cannot be mistaken for an
  // empty value.
  std::string optionValue(int key) {
    SQLite::Statement q(RawDb(window->blog()),
                        "SELECT OptionValue FROM tblOptions WHERE OptionKey = ?");
    q.bind(1, key);
    return q.executeStep() ? q.getColumn(0).getString() : "<no row>";
  }

  test::TempDir dir;
  fs::path program = dir / "program";
  test::ScriptedPrompt prompt;
  std::unique_ptr<desk::TtheMainForm> window;
};

TEST_F(OptionWiringTest, EachOptionsPageButtonOpensItsDialog) {
  struct Case {
    const char* button;
    const char* form;
  } cases[] = {{"btnBasicOptions", "TOptBasicForm"},
               {"btnAdvancedOptions", "TOptAdvancedForm"},
               {"btnCustomVariables", "TOptCustomVariables"},
               {"btnChooseTemplate", "TOptTemplateForm"},
               {"btnRSSOptions", "TOptRSSForm"},
               {"btnPublishingOptions", "TOptFTPForm"}};
  window->showPage(desk::TtheMainForm::kPageOptions);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Starts empty on each pass, so a button that opens nothing fails the comparison instead of
    // passing on a name left by the previous case.
    QString shown;
    WhenModalShows([&shown](QWidget* w) {
      shown = w->objectName();
      Click(w->findChild<QPushButton*>("btnCancel"));
    });
    auto* button = window->findChild<QPushButton*>(c.button);
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(shown, c.form);
  }
  EXPECT_TRUE(prompt.informations.empty());
}

TEST_F(OptionWiringTest, DoubleClickOpensTheDialogThatOwnsTheRow) {
  struct Case {
    int key;
    const char* form;
  } cases[] = {{101, "TOptBasicForm"},        {114, "TOptBasicForm"},
               {201, "TOptAdvancedForm"},     {291, "TOptAdvancedForm"},
               {301, "TOptTemplateForm"},     {411, "TOptRSSForm"},
               {510, "TOptFTPForm"},          {512, "TOptFTPForm"},
               {620, "TOptCustomVariables"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The activation call takes no key; it works on the current row of the shared selection, so
    // that has to be set first.
    window->tables().selection(desk::BlogTable::Options).setCurrentKey(c.key);
    QString shown;
    WhenModalShows([&shown](QWidget* w) {
      shown = w->objectName();
      Click(w->findChild<QPushButton*>("btnCancel"));
    });
    window->optionRowActivated();
    EXPECT_EQ(shown, c.form);
  }
}

TEST_F(OptionWiringTest, SavingFromTheWindowRewritesTheOptionRows) {
  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptRSSForm*>(w);
    ASSERT_NE(form, nullptr);
    form->cbBlogRSSNumberOfItems->setCurrentText("50");
    Click(form->btnSave);
  });
  window->findChild<QPushButton*>("btnRSSOptions")->click();
  // The save must reach two places: the options the window holds in memory, as the number 50, and
  // row 411, as the text "50".
  EXPECT_EQ(window->blog().options().RssItemEntries, 50);
  EXPECT_EQ(optionValue(411), "50");
}

TEST(NewBlogQuestions, TheDesktopPromptOpensTheRealDialogs) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "Green.tem", std::string("0\x01green\r\n1\x01\r\n2\x01\r\n3\x01\r\n"
                                                      "4\x01\r\n5\x01\r\n6\x01\r\n7\x01\r\n"
                                                      "8\x01\r\n9\x01\r\n"));
  desk::DesktopPrompt prompt;
  desk::InstallNewBlogDialogs(prompt, [&] {
    desk::OptionDialogEnv env;
    env.programFolder = dir.path();
    return env;
  });
  BlogOptionsRec options;
  SetDefaultOptions(options, dir.path());

  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptBasicForm*>(w);
    ASSERT_NE(form, nullptr);
    // Selecting the text already there makes the typed keys replace it; otherwise they would be
    // added to it.
    form->edBlogTitle->selectAll();
    QTest::keyClicks(form->edBlogTitle, "Question four");
    Click(form->btnSave);
  });
  EXPECT_TRUE(prompt.editBasicOptions(options));
  EXPECT_EQ(options.BlogTitle, "Question four");

  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptTemplateForm*>(w);
    ASSERT_NE(form, nullptr);
    form->cbTemplateList->setCurrentText("Green.tem");
    Click(form->btnSave);
  });
  EXPECT_TRUE(prompt.chooseTemplate(options));
  EXPECT_EQ(options.TemplateFile, "Green.tem");

  // A copy of the whole record, so the cancelled dialog can be held to changing nothing, with
  // Green.tem still chosen.
  BlogOptionsRec before = options;
  WhenModalShows([](QWidget* w) { Click(w->findChild<QPushButton*>("btnCancel")); });
  EXPECT_FALSE(prompt.chooseTemplate(options));
  EXPECT_EQ(options, before);
}

}  // namespace
}  // namespace lark
