/*
 * Builds a modal font dialog whose controls alone hold the person's choice. The constructor fills
 * them from the initial font; after that each change runs showSample, which draws the sample in
 * whatever chosenFont reads back from the controls. ChooseDisplayFont wraps one showing and writes
 * to the caller's font only after OK.
 */
#include "widgets/font_chooser.h"
#include "widgets/mnemonics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lark::desk {

TFontChooser::TFontChooser(const QFont& initial, QWidget* parent) : QDialog(parent), initial_(initial) {
  setObjectName("FontChooser");
  setWindowTitle(tr("Font"));
  family = new QFontComboBox(this);
  family->setObjectName("cbFontFamily");
  family->setCurrentFont(initial);
  size = new QComboBox(this);
  size->setObjectName("cbFontSize");
  for (int points = kSmallestSize; points <= kLargestSize; ++points) size->addItem(QString::number(points), points);
  // A font sized in pixels has no positive point size, so 10 stands in. Rounding and clamping then
  // fit the size to the list: 10.5 gives 11, 24 gives 20.
  const double asked = initial.pointSizeF() > 0 ? initial.pointSizeF() : 10.0;
  const int shown = std::clamp(static_cast<int>(std::lround(asked)), kSmallestSize, kLargestSize);
  // The list has one entry per point, so 11 points sits at index 11 - 6 = 5.
  size->setCurrentIndex(shown - kSmallestSize);
  bold = new QCheckBox(tr("&Bold"), this);
  bold->setObjectName("cbBold");
  bold->setChecked(initial.bold());
  italic = new QCheckBox(tr("&Italic"), this);
  italic->setObjectName("cbItalic");
  italic->setChecked(initial.italic());
  underline = new QCheckBox(tr("&Underline"), this);
  underline->setObjectName("cbUnderline");
  underline->setChecked(initial.underline());
  sample = new QLabel(tr("AaBbYyZz 1234567890"), this);
  sample->setObjectName("lblSample");
  sample->setAlignment(Qt::AlignCenter);
  sample->setFrameShape(QFrame::StyledPanel);
  // Room for the largest size, so that the dialog keeps its size as sizes are tried.
  QFont largest = initial;
  largest.setPointSize(kLargestSize);
  sample->setMinimumHeight(QFontMetrics(largest).height() * 2);

  ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("btnCancel");
  // Otherwise Cancel would become the default button on taking the focus, and Enter would press
  // it.
  cancel->setAutoDefault(false);

  auto* form = new QFormLayout;
  form->addRow(tr("&Font:"), family);
  form->addRow(tr("&Size:"), size);
  auto* styles = new QHBoxLayout;
  for (QCheckBox* c : {bold, italic, underline}) styles->addWidget(c);
  styles->addStretch(1);
  form->addRow(QString(), styles);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addWidget(sample, 1);
  root->addLayout(buttons);

  // Connected after the controls are filled, so filling them draws nothing; the showSample call
  // below draws the first sample.
  connect(family, &QFontComboBox::currentFontChanged, this, &TFontChooser::showSample);
  connect(size, qOverload<int>(&QComboBox::currentIndexChanged), this, &TFontChooser::showSample);
  for (QCheckBox* c : {bold, italic, underline}) connect(c, &QCheckBox::toggled, this, &TFontChooser::showSample);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  showSample();
  // Must follow the layouts, which it searches to pair labels with fields. OK and Cancel get their
  // letters here.
  GiveMnemonics(this);
}

QFont TFontChooser::chosenFont() const {
  QFont f = initial_;
  f.setFamilies(family->currentFont().families());
  // Sets whole points, so an initial 10.5 comes back as 11 even when no control was touched.
  f.setPointSize(size->currentData().toInt());
  f.setBold(bold->isChecked());
  f.setItalic(italic->isChecked());
  f.setUnderline(underline->isChecked());
  return f;
}

void TFontChooser::showSample() { sample->setFont(chosenFont()); }

bool ChooseDisplayFont(QFont& font, QWidget* parent) {
  TFontChooser dialog(font, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  font = dialog.chosenFont();
  return true;
}

}  // namespace lark::desk
