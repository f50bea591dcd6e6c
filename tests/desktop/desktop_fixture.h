// A main window over a temporary program folder, whose questions are answered by a
// scripted prompt and whose file dialogs and shell are replaced by recorded answers.
#pragma once
#include <chrono>
#include <QCoreApplication>
#include <QTest>
#include <QPushButton>
#include <QUrl>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/ini_text.h"
#include "app/ui/mainform.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark::desk::test {

// One value of the settings file, read as the program reads it; empty when missing.
inline std::string SettingsValue(const std::filesystem::path& file, const std::string& key) {
  for (const auto& [k, v] : ParseIniText(lark::test::ReadFileBytes(file)))
    if (k == key) return v;
  return {};
}

struct DesktopFixture {
  lark::test::TempDir dir;
  lark::test::ScriptedPrompt prompt;
  std::deque<QString> fileAnswers;  // answers of the file dialogs, in order
  std::vector<QString> fileDialogTitles;
  std::vector<QUrl> opened;         // what was handed to the shell
  bool browserStarts = true;        // what the shell answers
  std::unique_ptr<TtheMainForm> window;

  std::filesystem::path programFolder() const { return dir.path() / "program"; }

  TtheMainForm& make() {
    std::filesystem::create_directories(programFolder());
    window = std::make_unique<TtheMainForm>(TtheMainForm::Setup{programFolder(), &prompt, false});
    window->chooseOpenFile = [this](const QString& title, const QString&) { return next(title); };
    window->chooseSaveFile = [this](const QString& title, const QString&, const QString&) {
      return next(title);
    };
    window->chooseFont = [](QFont&, QWidget*) { return false; };
    window->openUrl = [this](const QUrl& url) {
      opened.push_back(url);
      return browserStarts;
    };
    return *window;
  }

  QString next(const QString& title) {
    fileDialogTitles.push_back(title);
    if (fileAnswers.empty()) return {};
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
  }

  QPushButton* button(const char* name) const {
    auto* b = window->findChild<QPushButton*>(name);
    if (!b) ADD_FAILURE() << "no button " << name;
    return b;
  }
  bool enabled(const char* name) const {
    QPushButton* b = button(name);
    return b && b->isEnabled();
  }
};

// Processes window events until the condition holds; the minute is only a bound for a
// fault, long enough for a job on a machine that is busy with other work.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition() && std::chrono::steady_clock::now() < end) QTest::qWait(10);
  return condition();
}

}  // namespace lark::desk::test
