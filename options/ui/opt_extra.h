// "Larkpage Options": the program's own display settings, the background of the title
// bars and the three display fonts. The main window hands the values in, shows the
// dialog and takes them back after "Save".
#pragma once
#include <QDialog>
#include <QFont>
#include <functional>

#include "widgets/desk_context.h"
#include "widgets/dialog_result.h"
#include "widgets/font_description.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lark::desk {
class TiledTitleBar;
}

namespace lark::desk {

class TOptExtraForm : public QDialog {
  Q_OBJECT
 public:
  // Without a context the dialog works with one of its own.
  explicit TOptExtraForm(QWidget* parent = nullptr, DeskContext* desk = nullptr);

  // Limited to 0..2 when set and when read.
  void setOptionsBack(int index);
  int OptionsBack() const;
  void setOptionsFontForm(const FontDescription& description);
  void setOptionsFontLists(const FontDescription& description);
  void setOptionFontEntryText(const FontDescription& description);
  FontDescription OptionsFontForm() const { return fontForm_; }
  FontDescription OptionsFontLists() const { return fontLists_; }
  FontDescription OptionFontEntryText() const { return fontEntryText_; }
  DialogResult OptionsResult() const { return result_; }
  void setOptionReopenLastBlog(bool on);
  bool OptionReopenLastBlog() const;

  // The font dialog; replaced by the tests. Returns false when the person cancels.
  std::function<bool(QFont& font, QWidget* parent)> chooseFont;

 private:
  struct FontRow {
    FontDescription* description;
    QLabel* sample;
    DisplayFont designed;
  };
  void applyToSample(FontRow& row);
  void changeFont(FontRow& row);
  void resetFont(FontRow& row);

  DeskLink desk_;
  TiledTitleBar* titleBar_;
  QComboBox* cbColorScheme_;
  QCheckBox* cbReopenLastBlog_;
  FontDescription fontForm_;
  FontDescription fontLists_;
  FontDescription fontEntryText_;
  FontRow rowForm_{}, rowLists_{}, rowEntry_{};
  DialogResult result_ = DialogResult::Cancelled;
};

}  // namespace lark::desk
