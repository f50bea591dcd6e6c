#include "update/ui/updater1.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/program_folder.h"
#include "update/update_names.h"
#include "update/update_settings.h"
#include "widgets/gui_thread.h"
#include "widgets/job_runner.h"
#include "widgets/program_settings.h"
#include "widgets/qt_text.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

// The check's lines, written on the worker thread, reach the box in their order; what
// is still on its way when the window goes is dropped.
class TUpdaterForm1::WindowLog final : public lark::Log {
 public:
  explicit WindowLog(TUpdaterForm1* form) : form_(form) {}
  void line(lark::LogColor, const std::string& text) override {
    PostToGuiThread(form_, [form = form_, text] { form->memLog_->appendPlainText(ToQ(text)); });
  }
  void clear() override {
    PostToGuiThread(form_, [form = form_] { form->memLog_->clear(); });
  }

 private:
  TUpdaterForm1* form_;
};

TUpdaterForm1::TUpdaterForm1(const lark::UpdateSource& source, std::filesystem::path programFolder, JobRunner& jobs,
                             StartUpdater startUpdater, QWidget* parent)
    : QDialog(parent),
      source_(source),
      programFolder_(std::move(programFolder)),
      jobs_(jobs),
      startUpdater_(std::move(startUpdater)),
      log_(std::make_unique<WindowLog>(this)) {
  setWindowTitle("Larkpage Updater");
  auto* text = new QLabel(
      "The Larkpage Updater will check the Internet for an upgrades to this software. You must have an active "
      "Internet connection for this action to function properly.");
  text->setWordWrap(true);
  QFont bold = text->font();
  bold.setBold(true);
  text->setFont(bold);
  btnCheck_ = new QPushButton("Check for Update");
  btnStop_ = new QPushButton("Stop Download");
  btnClose_ = new QPushButton("Close");
  btnStop_->setEnabled(false);
  memLog_ = new QPlainTextEdit;
  memLog_->setReadOnly(true);
  progress_ = new QProgressBar;
  progress_->setRange(0, 100);
  progress_->setValue(0);
  lblBytes_ = new QLabel("0");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnCheck_);
  buttons->addWidget(btnStop_);
  buttons->addStretch();
  buttons->addWidget(btnClose_);
  auto* bar = new QHBoxLayout;
  bar->addWidget(progress_, 1);
  bar->addWidget(lblBytes_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(buttons);
  layout->addWidget(memLog_, 1);
  layout->addLayout(bar);
  setFixedSize(480, 340);

  connect(btnCheck_, &QPushButton::clicked, this, &TUpdaterForm1::checkForUpdate);
  connect(btnStop_, &QPushButton::clicked, this, &TUpdaterForm1::stopDownload);
  connect(btnClose_, &QPushButton::clicked, this, &TUpdaterForm1::reject);
  GiveMnemonics(this);
}

TUpdaterForm1::~TUpdaterForm1() {
  // A check still running writes into this window: end it first.
  if (running_) {
    jobs_.cancel();
    jobs_.waitForIdle();
  }
}

void TUpdaterForm1::checkForUpdate() {
  // One check at a time: the button is disabled while one runs, and a job already on the
  // worker (this one or another window's) refuses a second.
  if (running_ || jobs_.busy()) return;
  auto install = std::make_shared<bool>(false);
  const auto progress = [this](int64_t total, int percent) {
    PostToGuiThread(this, [this, total, percent] {
      lblBytes_->setText(QString::number(total));
      progress_->setValue(percent);
    });
  };
  const bool began = jobs_.start(
      "Check for Updates",
      [this, install, progress](lark::JobContext& context) {
        *install = lark::CheckForUpdate(source_, programFolder_, *log_, context.prompt, progress, context.cancel) ==
                   lark::UpdateOutcome::Install;
      },
      [this, install](bool) { checkEnded(*install); });
  if (!began) return;
  running_ = true;
  btnCheck_->setEnabled(false);
  btnStop_->setEnabled(true);
  progress_->setValue(0);
  lblBytes_->setText("0");
}

void TUpdaterForm1::stopDownload() {
  if (!running_) return;
  log_->plain("Error: Cancel was requested");
  jobs_.cancel();
}

void TUpdaterForm1::checkEnded(bool installAccepted) {
  running_ = false;
  btnStop_->setEnabled(false);
  btnCheck_->setEnabled(true);
  if (installAccepted && startUpdater_ && startUpdater_()) {
    started_ = true;
    accept();
  }
}

void TUpdaterForm1::reject() {
  // Closing while a check runs stops it; the window goes once it has ended.
  if (running_) {
    stopDownload();
    jobs_.waitForIdle();
  }
  if (!started_) QDialog::reject();
}

bool StartUpdaterProgram(const std::filesystem::path& programFolder) {
  // The updater sits beside this program; it works in the program folder, where the
  // archive was saved (the same folder unless the program's own is read-only).
  const QString program = QCoreApplication::applicationDirPath() + "/" + lark::kUpdaterProgramName;
  return QProcess::startDetached(program,
                                 {QString(lark::kUpdateArchiveName), QString(lark::kUpdaterWord)},
                                 PathToQ(programFolder));
}

bool ShowUpdateWindow(QWidget* parent, JobRunner& jobs, const std::filesystem::path& programFolder) {
  lark::UpdateSource source = lark::ReadUpdateSource(SettingsFilePath(programFolder));
  source.installedByPackage = lark::RunsFromPackage(lark::ExecutableFolder());
  TUpdaterForm1 form(source, programFolder, jobs, [&] { return StartUpdaterProgram(programFolder); }, parent);
  form.exec();
  return form.updaterStarted();
}

}  // namespace lark::desk
