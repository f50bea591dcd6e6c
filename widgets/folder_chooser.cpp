#include "widgets/folder_chooser.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace lark::desk {

FolderChooser::FolderChooser(QWidget* parent, const QString& caption, const QString& start)
    : QFileDialog(parent, caption, start) {
  setObjectName("FolderChooser");
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::ShowDirsOnly);
  setFileMode(QFileDialog::Directory);
  setAcceptMode(QFileDialog::AcceptOpen);
}

QString FolderChooser::typedFolder() const {
  auto* edit = findChild<QLineEdit*>("fileNameEdit");
  if (!edit) return {};
  const QString typed = edit->text().trimmed();
  if (typed.isEmpty()) return {};
  QString path = typed;
  if (path.startsWith("~/") || path == "~") path = QDir::homePath() + path.mid(1);
  QFileInfo info(QDir(directory()).absoluteFilePath(path));
  return info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : QString();
}

void FolderChooser::accept() {
  // What the name field holds wins over the list's selection: when the field lost the
  // focus, Qt's dialog rewrites it from the selection (quoted names), and would then
  // answer with the first of those, the typed folder's parent or the root.
  const QString typed = typedFolder();
  if (!typed.isEmpty()) {
    chosen_ = typed;
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
  if (result() == QDialog::Accepted && !selectedFiles().isEmpty())
    chosen_ = QDir::cleanPath(selectedFiles().first());
}

QString FolderChooser::chosenFolder() const {
  return result() == QDialog::Accepted ? chosen_ : QString();
}

QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start) {
  FolderChooser dialog(parent, caption, start);
  dialog.exec();
  return dialog.chosenFolder();
}

}  // namespace lark::desk
