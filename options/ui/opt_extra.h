// "Larkpage Options": the program's own display settings, the background of the title
// bars and the three display fonts. The main window hands the values in, shows the
// dialog and takes them back after "Save".
#pragma once
#include <QDialog>
#include <QFont>
#include <functional>

#include "widgets/font_description.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace lark::desk {
class TTiledTitleBar;
}

namespace lark::desk {

class TOptExtraForm : public QDialog {
  Q_OBJECT
 public:
  explicit TOptExtraForm(QWidget* parent = nullptr);

  // Limited to 0..2 when set and when read.
  void setOptionsBack(int index);
  int OptionsBack() const;
  void setOptionsFontForm(const QString& description);
  void setOptionsFontLists(const QString& description);
  void setOptionFontEntryText(const QString& description);
  QString OptionsFontForm() const { return fontForm_; }
  QString OptionsFontLists() const { return fontLists_; }
  QString OptionFontEntryText() const { return fontEntryText_; }
  int OptionsResult() const { return result_; }

  // The font dialog; replaced by the tests. Returns false when the person cancels.
  std::function<bool(QFont& font, QWidget* parent)> chooseFont;

 private:
  struct FontRow {
    QString* description;
    QLabel* sample;
    DisplayFont designed;
  };
  void applyToSample(FontRow& row);
  void changeFont(FontRow& row);
  void resetFont(FontRow& row);

  TTiledTitleBar* titleBar_;
  QComboBox* cbColorScheme_;
  QString fontForm_ = ",,,,";
  QString fontLists_ = ",,,,";
  QString fontEntryText_ = ",,,,";
  FontRow rowForm_{}, rowLists_{}, rowEntry_{};
  int result_ = 0;
};

}  // namespace lark::desk
