#include "widgets/shell_open.h"

#include <QProcess>

namespace lark::desk {

bool OpenWithDesktop(const QUrl& url, std::function<void(const QString& reason)> failed, const QString& opener) {
  // Not owned by a window: a browser the opener runs in its place must outlive the
  // window that asked (QProcess kills what it still holds when it is destroyed).
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->start();
  if (!process->waitForStarted()) {
    delete process;
    return false;
  }
  QObject::connect(process, &QProcess::finished, process,
                   [process, opener, failed = std::move(failed)](int code, QProcess::ExitStatus status) {
                     process->deleteLater();
                     if (status == QProcess::NormalExit && code == 0) return;
                     QString reason = status == QProcess::NormalExit
                                          ? QString("%1 ended with exit status %2").arg(opener).arg(code)
                                          : QString("%1 stopped unexpectedly").arg(opener);
                     const QString said = QString::fromLocal8Bit(process->readAll()).trimmed();
                     if (!said.isEmpty()) reason += ": " + said;
                     if (failed) failed(reason);
                   });
  return true;
}

}  // namespace lark::desk
