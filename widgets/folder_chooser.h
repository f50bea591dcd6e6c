// The program's folder chooser. A folder can be picked from the list or its path typed
// in the name field; Enter on a typed path picks that folder itself.
#pragma once
#include <QFileDialog>
#include <QString>

class QWidget;

namespace lark::desk {

// Not the system's own dialog: that one, on some desktops, answers a typed path and
// Enter with the folder that holds it.
class FolderChooser : public QFileDialog {
  Q_OBJECT
 public:
  FolderChooser(QWidget* parent, const QString& caption, const QString& start);

  // The folder picked, or an empty text after Cancel.
  QString chosenFolder() const;

 public slots:
  void accept() override;

 private:
  // The existing folder the name field names (absolute, or inside the folder shown),
  // or an empty text.
  QString typedFolder() const;
  QString chosen_;
};

// Shows a FolderChooser and returns the folder picked, or an empty text.
QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start);

}  // namespace lark::desk
