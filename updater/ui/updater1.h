// The updater program's one window: checks its arguments, and on its first activation
// waits for the main program to end, installs the update archive over the program
// folder (the current folder) all or nothing, deletes the archive and says so.
#pragma once
#include <QDialog>
#include <QStringList>
#include <filesystem>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lark::updater {

class TUpdaterForm1 : public QDialog {
  Q_OBJECT
 public:
  struct Hooks {
    // True once the main program of the folder has ended (its single-instance guard is
    // free). Asked until it says so or the wait runs out.
    std::function<bool()> mainProgramEnded;
    // Shows an error in a message box; tests record it instead.
    std::function<void(const QString&)> showError;
    // How long to wait for the main program before going on anyway.
    int waitMilliseconds = 30000;
  };

  // `arguments` without the program's own name; at least two (main.cpp ends the
  // program silently otherwise). `folder` is the program folder, the current folder.
  TUpdaterForm1(const QStringList& arguments, std::filesystem::path folder, Hooks hooks, QWidget* parent = nullptr);

  QLabel* lblInfo() const { return lblInfo_; }
  QProgressBar* progressBar() const { return progress_; }
  QPushButton* btnClose() const { return btnClose_; }
  // True from creation until the update starts; an update never runs twice.
  bool updatePending() const { return pending_; }

 protected:
  bool event(QEvent* e) override;

 private:
  void runUpdate();
  void waitForMainProgram();
  void setProgress(int value);

  std::filesystem::path folder_;
  Hooks hooks_;
  QString archiveName_;
  bool pending_ = true;
  QLabel* lblInfo_;
  QProgressBar* progress_;
  QPushButton* btnClose_;
};

}  // namespace lark::updater
