/*
 * Settles which copy of the program is first by taking a lock file in the temporary folder, and
 * lets later copies reach that one over a local socket of the same name. The constructor decides
 * the role; the first copy then calls listen, a later one activateFirst. The lock exists before
 * the socket does, and activateFirst retries to bridge that gap.
 */
#include "widgets/single_instance_guard.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include "base/errors.h"

namespace lark::desk {

namespace {
constexpr char kActivate[] = "activate\n";
}

// The path is normalised as text before hashing, so /opt/x/../lark and /opt/lark give the same
// name, while a symbolic link to the folder gives a different one.
QString InstanceName(const std::filesystem::path& programFolder) {
  const QByteArray folder = QByteArray::fromStdString(programFolder.lexically_normal().string());
  const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12);
  return QString("wrenpost-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

SingleInstanceGuard::SingleInstanceGuard(const QString& name, QObject* parent) : QObject(parent), name_(name) {
  lock_ = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(name + ".lock"));
  // A lock left by a copy that crashed is recognised by its process id, never by age.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    if (lock_->error() == QLockFile::LockFailedError) return;  // another copy runs
    throw LarkError(QString("Error creating shared memory %1 (%2)")
                        .arg(name)
                        .arg(static_cast<int>(lock_->error()))
                        .toStdString());
  }
  first_ = true;
}

bool SingleInstanceGuard::listen() {
  // Only the lock holder may go on: removeServer below would cut a running first copy off from its
  // socket name.
  if (!first_) return false;
  if (server_) return server_->isListening();
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(name_);  // a socket file left by a crashed copy
  if (!server_->listen(name_)) return false;
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().contains("activate")) emit activationRequested();
        peer->disconnectFromServer();
      });
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    }
  });
  return true;
}

SingleInstanceGuard::~SingleInstanceGuard() {
  if (server_) server_->close();
  if (lock_ && first_) lock_->unlock();
}

// Each try uses a new socket. When connecting fails at once, the pauses alone take 20 x 100 ms,
// about 2 seconds; when each try waits its full 250 ms, the total is about 7. True means a
// connection was made, not that the window came forward.
bool SingleInstanceGuard::activateFirst() {
  // The first copy may still be starting; give it a moment to listen.
  for (int attempt = 0; attempt < 20; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (socket.waitForConnected(250)) {
      socket.write(kActivate);
      socket.waitForBytesWritten(1000);
      return true;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace lark::desk
