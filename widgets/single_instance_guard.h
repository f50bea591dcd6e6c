// The single-instance guard: the first running copy of the program holds a lock and,
// once its window is up, listens on a local socket; a later copy finds the lock, asks
// the first copy to come to the front and ends without touching anything else.
#pragma once
#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>

class QLocalServer;
class QLockFile;

namespace lark::desk {

// The guard's name: the program's name, the user and the program folder, so that two
// installations in different folders (each with its own settings file) do not meet.
QString InstanceName(const std::filesystem::path& programFolder);

class SingleInstanceGuard : public QObject {
  Q_OBJECT
 public:
  // Throws LarkError "Error creating shared memory <name> (<code>)" when the lock
  // cannot be made at all.
  explicit SingleInstanceGuard(const QString& name, QObject* parent = nullptr);
  ~SingleInstanceGuard() override;

  bool isFirst() const { return first_; }
  // In the first copy, once it can act on a request: from now on later copies reach
  // it. False when the socket could not be made (still the only copy, just not
  // reachable).
  bool listen();
  // From a later copy: asks the first copy to come to the front. False when it could
  // not be reached.
  bool activateFirst();

 signals:
  // In the first copy: a later copy asked for the window to come to the front.
  void activationRequested();

 private:
  QString name_;
  bool first_ = false;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace lark::desk
