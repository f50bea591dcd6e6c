// Files dropped from the desktop's file manager: the local files a drop carries, and a
// filter that lets a widget take such drops and hand the files on.
#pragma once
#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;

namespace lark::desk {

// The local files a drop carries; empty when it carries none (text, web addresses).
QStringList LocalFilesOf(const QMimeData* source);

// Installed on a widget (a list's viewport): drags that carry local files are taken
// while `accepting` says so, and their files go to `dropped`.
class FileDropFilter : public QObject {
  Q_OBJECT
 public:
  FileDropFilter(QWidget* target, std::function<bool()> accepting,
                 std::function<void(const QStringList&)> dropped);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<bool()> accepting_;
  std::function<void(const QStringList&)> dropped_;
};

}  // namespace lark::desk
