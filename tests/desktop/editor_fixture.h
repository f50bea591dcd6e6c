// A blog opened as the main window holds it (tables with shared current rows), and an
// editor environment whose modal dialogs, file dialogs and shell are answered by the
// test: each dialog shown takes the next queued step, which works the controls and
// clicks a button.
#pragma once
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <functional>
#include <vector>

#include "widgets/blog_tables.h"
#include "editors/ui/editor_env.h"
#include "store/blog_db.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark::desk::test {

using DialogStep = std::function<void(QDialog&)>;

// A runDialog that notes each dialog's title and answers it with the next queued step;
// a dialog that finds no step is a test failure (and is rejected).
inline std::function<int(QDialog&)> AnswerFrom(std::deque<DialogStep>& steps,
                                               std::vector<QString>& titles) {
  return [&steps, &titles](QDialog& d) {
    titles.push_back(d.windowTitle());
    if (steps.empty()) {
      ADD_FAILURE() << "nobody answers " << d.windowTitle().toStdString();
      return int(QDialog::Rejected);
    }
    DialogStep step = std::move(steps.front());
    steps.pop_front();
    step(d);
    return d.result();
  };
}

class EditorFixture : public ::testing::Test {
 protected:
  EditorFixture() {
    env.runDialog = AnswerFrom(steps, shown);
    env.openFileName = [this](QWidget*, const QString& title, const QString& folder,
                              const QString& filter) {
      fileDialogs.push_back({title, folder, filter});
      QString name = chosenFiles.empty() ? QString() : chosenFiles.front();
      if (!chosenFiles.empty()) chosenFiles.pop_front();
      return name;
    };
    env.saveFileName = [this](QWidget*, const QString& suggested, const QString&) {
      saveSuggestions.push_back(suggested);
      return saveTarget;
    };
    env.openUrl = [this](const QString& url) { openedUrls.push_back(url); };
  }
  ~EditorFixture() override { tables.detach(); }

  // Writes the blog the builder describes, opens it and attaches the tables.
  void Open() {
    builder.build();
    blog.OpenBlogFile(dir / "blog.zdb", prompt);
    tables.attach(&blog);
  }
  // Queues what the next dialog does.
  void Then(std::function<void(QDialog&)> step) { steps.push_back(std::move(step)); }

  static void Click(QDialog& d, const char* button) {
    auto* b = d.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  lark::test::TempDir dir;
  lark::test::BlogBuilder builder{dir / "blog.zdb"};
  lark::test::FixedClock clock{{2008, 1, 31, 17, 5, 9}};
  lark::test::ScriptedPrompt prompt;
  lark::test::RecordingStatus status;
  BlogDb blog{dir.path()};
  RecordContext records{blog, prompt, status, clock};
  BlogTables tables;
  EditorEnv env{tables, records};

  std::deque<std::function<void(QDialog&)>> steps;
  std::vector<QString> shown;  // window titles of the dialogs shown, in order
  struct FileDialog {
    QString title, folder, filter;
  };
  std::vector<FileDialog> fileDialogs;
  std::deque<QString> chosenFiles;
  std::vector<QString> saveSuggestions;
  QString saveTarget;
  std::vector<QString> openedUrls;
};

}  // namespace lark::desk::test
