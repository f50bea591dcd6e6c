// "Insert Image Tag": an IMG tag typed by hand (name, alternative text, alignment and
// spaces), inserted before the selection.
#pragma once
#include "editors/ui/tag_dialog.h"

class QButtonGroup;
class QLineEdit;

namespace lark {
class Prompt;
}

namespace lark::desk {

// The six alignments of the image dialog and the picture picker, in three columns;
// index 0 ("None") checked. Returns the group; the buttons are named rbAlign0..5.
QButtonGroup* MakeAlignGroup(QWidget* parent, class QGridLayout* into, int row, int column);
// The attribute word of an alignment index: "LEFT" to "BOTTOM" for 1 to 5, else empty.
QString AlignWord(int index);

class TImageTagForm : public TagDialog {
  Q_OBJECT
 public:
  explicit TImageTagForm(QWidget* parent = nullptr);

  QString fileName, altText;
  int align = 0;
  int hSpace = 0, vSpace = 0;  // a text that is not an integer counts as 0
  // Asks before a picture goes in without Alt Text; none: nothing is asked.
  lark::Prompt* prompt = nullptr;

 protected:
  void storeValues() override;
  bool readyToStore() override;

 private:
  QLineEdit* edFileName;
  QLineEdit* edAltText;
  QButtonGroup* rgAlign;
  QLineEdit* edHSpace;
  QLineEdit* edVSpace;
};

}  // namespace lark::desk
