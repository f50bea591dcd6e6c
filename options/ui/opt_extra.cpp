/*
 * Lets the user pick the background scheme, three display fonts and whether the last blog is
 * opened again, and holds the choices until the caller fetches them. Values come in through the
 * setters, which also refresh the controls and samples, and go out through the getters. A FontRow
 * links each description to the label that shows it, so the Change and Reset buttons of all three
 * rows share the same two methods. The getters return the edited values whichever button closed
 * the dialog, so the caller has to look at OptionsResult() before taking them.
 */
#include "options/ui/opt_extra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/desk_context.h"
#include "widgets/font_chooser.h"
#include "widgets/tiled_title_bar.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

TOptExtraForm::TOptExtraForm(QWidget* parent, DeskContext* desk)
    : QDialog(parent), desk_(desk) {
  setObjectName("OptExtraForm");
  setWindowTitle("Larkpage Options");
  // A plain member, so that a caller can put another chooser in its place before a Change button
  // is pressed.
  chooseFont = ChooseDisplayFont;

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 8);
  titleBar_ = new TiledTitleBar("Larkpage Options", this);
  titleBar_->followBackground(*desk_);
  QPushButton* help = titleBar_->addButton("Help", "btnHelp");
  QPushButton* cancel = titleBar_->addButton("Cancel", "btnCancel");
  QPushButton* save = titleBar_->addButton("Save", "btnSave");
  // Enter saves; only a click opens the help.
  for (QPushButton* b : {help, cancel}) b->setAutoDefault(false);
  save->setDefault(true);
  root->addWidget(titleBar_);
  connect(help, &QPushButton::clicked, this, [this] { desk_->openHelpTopic("BlogsProgramOptions", this); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    // Set before reject(), so that whoever is told of the closing already finds the right result;
    // Save does the same before accept().
    result_ = DialogResult::Cancelled;
    reject();
  });
  connect(save, &QPushButton::clicked, this, [this] {
    result_ = DialogResult::Accepted;
    accept();
  });

  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(12, 8, 12, 4);
  grid->addWidget(new QLabel("Background Color Scheme", body), 0, 0);
  cbColorScheme_ = new QComboBox(body);
  cbColorScheme_->setObjectName("cbColorScheme");
  cbColorScheme_->addItems({"Grey", "Green", "Brown"});
  grid->addWidget(cbColorScheme_, 0, 1, 1, 3);

  auto* fonts = new QGroupBox("Display Fonts", body);
  auto* fontGrid = new QGridLayout(fonts);
  // Builds one line of the font grid and fills in its FontRow. The row parameter must refer to a
  // member of the dialog, because the two click handlers keep that reference for as long as the
  // buttons live.
  auto addRow = [&](int r, const QString& label, const QString& change, const QString& reset,
                    const QString& sampleName, const QString& sampleText, FontRow& row,
                    FontDescription* description) {
    fontGrid->addWidget(new QLabel(label, fonts), r, 0);
    auto* bChange = new QPushButton("Change", fonts);
    bChange->setObjectName(change);
    auto* bReset = new QPushButton("Reset", fonts);
    bReset->setObjectName(reset);
    auto* sample = new QLabel(sampleText, fonts);
    sample->setObjectName(sampleName);
    fontGrid->addWidget(bChange, r, 1);
    fontGrid->addWidget(bReset, r, 2);
    fontGrid->addWidget(sample, r, 3);
    // The designed font is read from the new label before any description is applied. Each later
    // change starts from it again, so descriptions don't pile up on one another.
    row = FontRow{description, sample, DisplayFontOf(sample)};
    connect(bChange, &QPushButton::clicked, this, [this, &row] { changeFont(row); });
    connect(bReset, &QPushButton::clicked, this, [this, &row] { resetFont(row); });
  };
  addRow(0, "Captions and Buttons", "btnFontCaptionsButtons", "btnResetFontCaptionsButtons",
         "lblSampleCaptionButtons", "Sample Captions and Buttons - 1234567890 ABC abc", rowForm_,
         &fontForm_);
  addRow(1, "Lists", "btnFontLists", "btnResetFontLists", "lblSampleLists",
         "Sample List - 1234567890 ABC abc", rowLists_, &fontLists_);
  addRow(2, "Entry Text Area", "btnFontEntryTextArea", "btnResetFontEntryTextArea",
         "lblSampleEntryTextArea", "Sample Entry Text Area - 1234567890  ABC abc", rowEntry_,
         &fontEntryText_);
  fontGrid->setColumnStretch(3, 1);
  grid->addWidget(fonts, 1, 0, 1, 4);
  cbReopenLastBlog_ = new QCheckBox("Open the last blog again when Larkpage starts", body);
  cbReopenLastBlog_->setObjectName("cbReopenLastBlog");
  grid->addWidget(cbReopenLastBlog_, 2, 0, 1, 4);
  grid->setRowStretch(3, 1);
  root->addWidget(body, 1);
  resize(620, 300);
  GiveMnemonics(this);
}

void TOptExtraForm::setOptionReopenLastBlog(bool on) { cbReopenLastBlog_->setChecked(on); }
bool TOptExtraForm::OptionReopenLastBlog() const { return cbReopenLastBlog_->isChecked(); }

// An index out of range goes to the nearest end: 7 selects item 2, Brown, and -1 selects item 0,
// Grey.
void TOptExtraForm::setOptionsBack(int index) {
  cbColorScheme_->setCurrentIndex(std::clamp(index, 0, 2));
}

// A combo box without a selection reports -1, which comes back here as 0.
int TOptExtraForm::OptionsBack() const {
  return std::clamp(cbColorScheme_->currentIndex(), 0, 2);
}

void TOptExtraForm::applyToSample(FontRow& row) {
  // The description is laid over the sample's designed font, as for any window.
  DisplayFont f = row.designed;
  row.description->applyTo(f);
  ApplyDisplayFont(row.sample, f);
}

// Stores the description first, because applyToSample() reads it through the pointer in the row.
// The setters for the other two fonts follow the same order.
void TOptExtraForm::setOptionsFontForm(const FontDescription& d) {
  fontForm_ = d;
  applyToSample(rowForm_);
}
void TOptExtraForm::setOptionsFontLists(const FontDescription& d) {
  fontLists_ = d;
  applyToSample(rowLists_);
}
void TOptExtraForm::setOptionFontEntryText(const FontDescription& d) {
  fontEntryText_ = d;
  applyToSample(rowEntry_);
}

// Offers the font the sample shows now as the starting point. If there is no chooser, or it
// returns false, the row stays as it was.
void TOptExtraForm::changeFont(FontRow& row) {
  QFont font = row.sample->font();
  if (!chooseFont || !chooseFont(font, this)) return;
  DisplayFont f = row.designed;
  row.description->applyTo(f);
  // Only the font is replaced; the rest of f still comes from the designed font with the present
  // description over it, and the new description is taken from the whole.
  f.font = font;
  row.sample->setFont(font);
  *row.description = FontDescription::Of(f);
}

// Goes back to the start font of the desk context, not to the description the caller handed in
// when the dialog was opened.
void TOptExtraForm::resetFont(FontRow& row) {
  *row.description = desk_->startFont;
  applyToSample(row);
}

}  // namespace lark::desk
