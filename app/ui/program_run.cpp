#include "app/ui/program_run.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>

#include "base/program_folder.h"
#include "app/ui/mainform.h"
#include "widgets/qt_text.h"
#include "widgets/single_instance_guard.h"
#include "help/ui/helpform.h"
#include "update/interrupted_update.h"

namespace lark::desk {

namespace {

int gSignalPipe[2] = {-1, -1};

void OnTerminationSignal(int signo) {
  // Only async-signal-safe work here: one byte into the pipe wakes the window thread.
  const char byte = static_cast<char>(signo);
  [[maybe_unused]] ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

// Without a window there is nothing to close cleanly: the signals act as they would
// have without the program's handler, including one that came already.
void StopCatchingTerminationSignals() {
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  char signo = 0;
  if (gSignalPipe[0] >= 0 && ::recv(gSignalPipe[0], &signo, 1, MSG_DONTWAIT) == 1)
    std::raise(signo);
}

}  // namespace

StartedProgram StartProgram(const std::filesystem::path& programFolder, const QString& guardName,
                            bool showSplash) {
  StartedProgram started;
  started.guard = std::make_unique<SingleInstanceGuard>(guardName);
  if (!started.guard->isFirst()) {
    started.guard->activateFirst();
    return started;
  }
  started.window = std::make_unique<TtheMainForm>(TtheMainForm::Setup{programFolder, nullptr, showSplash});
  TtheMainForm* window = started.window.get();
  InstallHelpViewer(window->desk(), window);
  QObject::connect(started.guard.get(), &SingleInstanceGuard::activationRequested, window,
                   [window] { window->bringToFront(); });
  started.guard->listen();
  // Only the first copy looks: a folder left half one release and half the next by an
  // updater that was killed is made whole before the person works in it.
  lark::ReportInterruptedUpdate(programFolder, window->prompt());
  return started;
}

void CatchTerminationSignals() {
  if (gSignalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void CloseOnTerminationSignals(TtheMainForm* window) {
  CatchTerminationSignals();
  if (gSignalPipe[0] < 0) return;
  // A byte already waiting (a signal during start-up) wakes the notifier as soon as the
  // event loop runs.
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char buffer[16];
    [[maybe_unused]] ssize_t n = ::read(gSignalPipe[0], buffer, sizeof buffer);
    // Boxes that wait for an answer are dismissed first (as if cancelled), then the
    // window closes the way "Exit" does once the stack has unwound.
    for (int i = 0; i < 10; ++i) {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) break;
      modal->close();
    }
    QTimer::singleShot(0, window, [window] { window->close(); });
  });
}

int RunProgram(QApplication& app) {
  const std::filesystem::path folder = DefaultProgramFolder();
  StartedProgram started;
  try {
    started = StartProgram(folder, InstanceName(folder));
  } catch (const std::exception& e) {
    StopCatchingTerminationSignals();
    QMessageBox::critical(nullptr, "Larkpage", e.what());
    return 1;
  }
  if (!started.window) return 0;
  CloseOnTerminationSignals(started.window.get());
  started.window->showAsSettled();
  // A file given to the program (a double-click in the file manager) opens once the
  // window is shown: a template package in the packager, anything else as "Open Blog"
  // would open it; without one, the last blog opens again when "Larkpage Options" says so.
  if (const QStringList arguments = app.arguments(); arguments.size() > 1) {
    TtheMainForm* window = started.window.get();
    const std::filesystem::path file = QToPath(arguments.at(1));
    const bool package = arguments.at(1).endsWith(".tem", Qt::CaseInsensitive);
    QTimer::singleShot(0, window, [window, file, package] {
      if (package)
        window->openPackageFile(file);
      else
        window->openBlogFile(file);
    });
  } else {
    started.window->reopenLastBlog();
  }
  const int status = app.exec();
  started.window.reset();
  return status;
}

}  // namespace lark::desk
