// "Insert Font Tag": face, colour and size for a FONT tag around the selection.
#pragma once
#include "editors/ui/tag_dialog.h"

class QLineEdit;

namespace lark::desk {

class TFontTagForm : public TagDialog {
  Q_OBJECT
 public:
  explicit TFontTagForm(QWidget* parent = nullptr);

  // The texts as typed, stored by "OK".
  QString fontFace, fontColor, fontSize;

 protected:
  void storeValues() override;

 private:
  QLineEdit* edFontFace;
  QLineEdit* edFontColor;
  QLineEdit* edFontSize;
};

}  // namespace lark::desk
