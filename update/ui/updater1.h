// The update window of the main program: checks the update site on the worker thread,
// shows what the check logs, the bytes received and the progress, and, when the person
// wants the verified update installed, hands over to the `updater` program.
#pragma once
#include <QDialog>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "update/update_check.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace lark::desk {

class JobRunner;

class TUpdaterForm1 : public QDialog {
  Q_OBJECT
 public:
  // Starts the `updater` program for the saved archive; false when it could not.
  using StartUpdater = std::function<bool()>;

  TUpdaterForm1(const lark::UpdateSource& source, std::filesystem::path programFolder, JobRunner& jobs,
                StartUpdater startUpdater, QWidget* parent = nullptr);
  ~TUpdaterForm1() override;

  // True once the updater has been started: the main program must now end.
  bool updaterStarted() const { return started_; }

  QPushButton* btnCheck() const { return btnCheck_; }
  QPushButton* btnStop() const { return btnStop_; }
  QPushButton* btnClose() const { return btnClose_; }
  QPlainTextEdit* memLog() const { return memLog_; }
  QProgressBar* progressBar() const { return progress_; }
  QLabel* lblBytes() const { return lblBytes_; }

 protected:
  void reject() override;

 private:
  void checkForUpdate();
  void stopDownload();
  void checkEnded(bool installAccepted);

  class WindowLog;
  lark::UpdateSource source_;
  std::filesystem::path programFolder_;
  JobRunner& jobs_;
  StartUpdater startUpdater_;
  std::unique_ptr<WindowLog> log_;
  bool running_ = false;
  bool started_ = false;
  QPushButton* btnCheck_;
  QPushButton* btnStop_;
  QPushButton* btnClose_;
  QPlainTextEdit* memLog_;
  QProgressBar* progress_;
  QLabel* lblBytes_;
};

// Shows the update window modally over `parent`; true when the updater was started and
// the main program must end. Reads the update site and key from the settings file.
bool ShowUpdateWindow(QWidget* parent, JobRunner& jobs, const std::filesystem::path& programFolder);

// Starts `updater` (beside this program) in the program folder with the archive's name
// and the shared word.
bool StartUpdaterProgram(const std::filesystem::path& programFolder);

}  // namespace lark::desk
