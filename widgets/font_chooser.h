// The program's font dialog: family, size, bold, italic and underline, with a sample.
// Its sizes are only those the program applies (6 to 20 points), so a size that would
// push the windows past the screen cannot be picked in the first place.
#pragma once
#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;

namespace lark::desk {

class TFontChooser : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kSmallestSize = 6;
  static constexpr int kLargestSize = 20;

  explicit TFontChooser(const QFont& initial, QWidget* parent = nullptr);
  // What the controls say now, over the initial font (its other properties kept).
  QFont chosenFont() const;

  QFontComboBox* family;
  QComboBox* size;
  QCheckBox* bold;
  QCheckBox* italic;
  QCheckBox* underline;
  QLabel* sample;
  QPushButton* ok;
  QPushButton* cancel;

 private:
  void showSample();
  QFont initial_;
};

// Shows the dialog; on OK `font` becomes the chosen font and true is returned.
bool ChooseDisplayFont(QFont& font, QWidget* parent);

}  // namespace lark::desk
