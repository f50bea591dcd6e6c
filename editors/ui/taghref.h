// "Insert HREF Tag": address, caption and target of a link that replaces the selection.
#pragma once
#include <QPointer>

#include "editors/ui/tag_dialog.h"

class QCheckBox;
class QLineEdit;

namespace lark::desk {

class THREFTagForm : public TagDialog {
  Q_OBJECT
 public:
  explicit THREFTagForm(QWidget* parent = nullptr);

  // The editor puts the selected text here before showing the dialog.
  void setCaptionText(const QString& caption);
  // The window the dialog is centred on when shown (the main window).
  void centreOn(QWidget* window) { centreOn_ = window; }

  QString url, caption;
  bool newWindow = true;

 protected:
  void storeValues() override;
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edURL;
  QLineEdit* edCaption;
  QCheckBox* cbNewWindow;
  QPointer<QWidget> centreOn_;
};

}  // namespace lark::desk
