/*
 * Works out widths from the font and the current style and hands them to the layouts through the
 * size hints. FittedLineEdit raises both of its hints to its text's width and asks for a new
 * layout when the text or the sample changes, while CompactButton lowers the width the style would
 * give.
 */
#include "widgets/text_fit.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <algorithm>

namespace lark::desk {

namespace {

// The horizontal room a line edit keeps around its text besides the frame: Qt's line
// edit leaves two pixels on each side and one for the caret.
constexpr int kLineEditTextMargin = 2;

}  // namespace

// The content width comes first, then the style adds its frame. A text 100 pixels wide with no
// text margins gives 100 + 4 + 1 = 105 before the frame.
int LineEditWidthFor(const QLineEdit* edit, const QString& text) {
  const QFontMetrics fm = edit->fontMetrics();
  const QMargins tm = edit->textMargins();
  const int inner = fm.horizontalAdvance(text) + 2 * kLineEditTextMargin + 1 + tm.left() + tm.right();
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  return edit->style()
      ->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, fm.height()), edit)
      .width();
}

FittedLineEdit::FittedLineEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
}

void FittedLineEdit::setSample(const QString& sample) {
  sample_ = sample;
  updateGeometry();
}

int FittedLineEdit::fittedWidth() const {
  return std::max(LineEditWidthFor(this, sample_), LineEditWidthFor(this, text()));
}

QSize FittedLineEdit::sizeHint() const {
  QSize hint = QLineEdit::sizeHint();
  hint.setWidth(std::max(hint.width(), fittedWidth()));
  return hint;
}

// The minimum needs the same floor as the preferred size, or a crowded layout could squeeze the
// edit below its text.
QSize FittedLineEdit::minimumSizeHint() const {
  QSize least = QLineEdit::minimumSizeHint();
  least.setWidth(std::max(least.width(), fittedWidth()));
  return least;
}

CompactButton::CompactButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CompactButton::sizeHint() const {
  const QSize usual = QPushButton::sizeHint();
  const QFontMetrics fm = fontMetrics();
  QStyleOptionButton opt;
  initStyleOption(&opt);
  const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, this);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
  // Square at the least, so that a one-character button still looks like a button.
  const int width = std::max(fm.horizontalAdvance(text()) + 2 * (margin + frame) + 4, usual.height());
  // With text 8 wide, margin 4, frame 2 and a usual size of 80 x 26, the text asks for 8 + 12 + 4
  // = 24 and the square rule lifts that to 26. The usual width is the upper limit.
  return {std::min(width, usual.width()), usual.height()};
}

QSize CompactButton::minimumSizeHint() const { return sizeHint(); }

}  // namespace lark::desk
