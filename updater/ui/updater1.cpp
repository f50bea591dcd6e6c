#include "updater/ui/updater1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "base/safe_name.h"
#include "update/update_names.h"
#include "updater/install_update.h"
#include "updater/zip_file.h"

namespace lark::updater {

namespace fs = std::filesystem;

namespace {

const QString kMissing = "Error. Data file for update is missing or incorrect. ";
constexpr int kPollMilliseconds = 100;

fs::path PathOf(const QString& text) { return fs::path(text.toStdString()); }

// The main program passes the bare name of the archive it saved in the program folder;
// anything else (a path, "..", a name with control characters) is not taken, so the
// updater never reads or deletes a file elsewhere.
bool IsPlainArchiveName(const QString& name) {
  const std::string text = name.toStdString();
  return lark::IsSafeLeafName(text) && text.find(':') == std::string::npos;
}

}  // namespace

TUpdaterForm1::TUpdaterForm1(const QStringList& arguments, fs::path folder, Hooks hooks, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), hooks_(std::move(hooks)) {
  setWindowTitle("Larkpage Updater");
  lblInfo_ = new QLabel;
  lblInfo_->setAutoFillBackground(true);
  QPalette cream = lblInfo_->palette();
  cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
  lblInfo_->setPalette(cream);
  lblInfo_->setMargin(4);
  progress_ = new QProgressBar;
  progress_->setRange(0, 100);
  progress_->setValue(0);
  btnClose_ = new QPushButton("Close");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblInfo_);
  layout->addWidget(progress_);
  layout->addWidget(btnClose_, 0, Qt::AlignRight);
  setFixedSize(457, 129);
  if (QScreen* screen = QApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);

  btnClose_->setEnabled(false);
  archiveName_ = arguments.value(0);
  const QString shown = QString::fromStdString(lark::PrintableName(archiveName_.toStdString()));
  lblInfo_->setText(shown);
  std::error_code error;
  if (!IsPlainArchiveName(archiveName_)) {
    archiveName_.clear();
    btnClose_->setEnabled(true);
    lblInfo_->setText(kMissing + shown);
  } else if (!fs::is_regular_file(folder_ / PathOf(archiveName_), error)) {
    btnClose_->setEnabled(true);
    lblInfo_->setText(kMissing + shown);
  }
  if (arguments.value(1).compare(QString(lark::kUpdaterWord), Qt::CaseInsensitive) != 0) {
    archiveName_.clear();
    btnClose_->setEnabled(true);
    lblInfo_->setText(kMissing);
  }
}

bool TUpdaterForm1::event(QEvent* e) {
  const bool handled = QDialog::event(e);
  // An empty name would make the path below mean the folder itself.
  if (e->type() == QEvent::WindowActivate && pending_ && archiveName_.size() > 1) {
    std::error_code error;
    if (fs::is_regular_file(folder_ / PathOf(archiveName_), error)) {
      // Cleared before the timer is queued, so another activation in the meantime cannot queue a
      // second run.
      pending_ = false;
      // After the activation has been handled, so the window is drawn while it works.
      QTimer::singleShot(0, this, &TUpdaterForm1::runUpdate);
    }
  }
  return handled;
}

void TUpdaterForm1::setProgress(int value) {
  progress_->setValue(value);
  progress_->repaint();
  // Pending paint and system events are handled here, but clicks and keys are held back so the
  // user cannot interfere halfway through.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TUpdaterForm1::waitForMainProgram() {
  // The main program's files can be replaced only once it has ended; a program that does
  // not end within the wait is not waited for longer.
  QElapsedTimer waited;
  waited.start();
  // An empty hook means no waiting at all. The hook is asked before the clock is read, so a main
  // program that has already ended costs no delay.
  while (hooks_.mainProgramEnded && !hooks_.mainProgramEnded() && waited.elapsed() < hooks_.waitMilliseconds) {
    // The nested loop keeps the window painting between polls; with the default limit of 30000 ms
    // there are at most about 300 of them.
    QEventLoop loop;
    QTimer::singleShot(kPollMilliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
}

void TUpdaterForm1::runUpdate() {
  lblInfo_->setText("Updating Larkpage.");
  setProgress(10);
  waitForMainProgram();
  setProgress(20);
  setProgress(30);
  setProgress(40);
  const fs::path archivePath = folder_ / PathOf(archiveName_);
  try {
    TZipFile archive;
    archive.LoadFromFile(archivePath);
    // Whatever the file is, if it is not an update archive it is left where it is.
    if (archive.Count() == 0)
      throw InstallError("\"" + lark::PrintableName(archiveName_.toStdString()) +
                         "\" is not a Larkpage update archive; it was left as it is.");
    InstallArchive(archive, folder_, [this](int percent) { setProgress(percent); });
  } catch (const std::exception& e) {
    // Nothing was changed and the archive stays for another try; the window's own close
    // box ends the program.
    lblInfo_->setText(QString::fromStdString(e.what()));
    if (hooks_.showError) hooks_.showError(QString::fromStdString(e.what()));
    return;
  }
  setProgress(100);
  std::error_code error;
  fs::remove(archivePath, error);
  btnClose_->setEnabled(true);
  lblInfo_->setText("Update was successful.");
}

}  // namespace lark::updater
