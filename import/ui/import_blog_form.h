// The import window: which kind of source, where it is, where the uploads folder's copy
// is (WordPress only) and whether drafts come along. It only gathers the request; the
// main window runs the import as a job and shows its report.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>

#include "import/import_blog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lark::desk {

class TImportBlogForm : public QDialog {
  Q_OBJECT
 public:
  // The file and folder choosers; an empty answer is Cancel.
  struct Choosers {
    std::function<QString(const QString& title, const QString& filter)> file;
    std::function<QString(const QString& title, const QString& start)> folder;
  };
  TImportBlogForm(Choosers choosers, QWidget* parent = nullptr);

  // The import the window's values describe now.
  lark::ImportRequest request() const;

  QComboBox* sourceKind() const { return cbKind_; }
  QLineEdit* source() const { return edSource_; }
  QLineEdit* media() const { return edMedia_; }
  QCheckBox* drafts() const { return chkDrafts_; }
  QPushButton* importButton() const { return btnImport_; }

 private:
  void kindChanged();
  void chooseSource();
  void chooseMedia();
  void updateImportButton();

  Choosers choosers_;
  QComboBox* cbKind_ = nullptr;
  QLineEdit* edSource_ = nullptr;
  QPushButton* btnSource_ = nullptr;
  QLineEdit* edMedia_ = nullptr;
  QPushButton* btnMedia_ = nullptr;
  QCheckBox* chkDrafts_ = nullptr;
  QPushButton* btnImport_ = nullptr;
};

}  // namespace lark::desk
