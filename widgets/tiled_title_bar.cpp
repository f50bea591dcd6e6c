/*
 * Places buttons and an optional left widget over a tiled picture and paints the caption in the
 * room the buttons leave. Adding a widget, setting offsets, resizing and a font change all lead to
 * placeButtons, and paintEvent then reads the buttons' positions back to centre the caption. The
 * picture is either fixed or refreshed from a DeskContext through the connection kept in
 * following_.
 */
#include "widgets/tiled_title_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>
#include <QPainter>
#include <QPushButton>

#include "widgets/desk_context.h"

namespace lark::desk {

TiledTitleBar::TiledTitleBar(const QString& caption, QWidget* parent)
    : QFrame(parent), caption_(caption) {
  setObjectName("titleBar");
  setMinimumHeight(44);
  picture_ = DeskContext::BackgroundPicture(0);
}

QFont TiledTitleBar::headingFont() const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setBold(true);
  return f;
}

void TiledTitleBar::setLeftWidget(QWidget* widget) {
  left_ = widget;
  widget->setParent(this);
  placeButtons();
  updateGeometry();
}

void TiledTitleBar::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void TiledTitleBar::followBackground(DeskContext& desk) {
  // The earlier connection goes first, so that only one context at a time can set the picture. On
  // the first call nothing is connected yet, which does no harm.
  disconnect(following_);
  picture_ = desk.background();
  following_ = connect(&desk, &DeskContext::backgroundChanged, this, [this, &desk] {
    picture_ = desk.background();
    update();
  });
  update();
}

void TiledTitleBar::setBackground(const QPixmap& picture) {
  // Without this, a later background change would replace the picture given here.
  disconnect(following_);
  picture_ = picture;
  update();
}

QPushButton* TiledTitleBar::addButton(const QString& text, const QString& objectName) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(objectName);
  buttons_.append(b);
  placeButtons();
  updateGeometry();
  return b;
}

void TiledTitleBar::setButtonOffsets(const QList<int>& offsets, int buttonWidth) {
  offsets_ = offsets;
  buttonWidth_ = buttonWidth;
  placeButtons();
}

int TiledTitleBar::buttonHeight() const {
  int h = 26;
  for (QPushButton* b : buttons_) h = std::max(h, b->sizeHint().height());
  return h;
}

// Offsets pair with buttons in the order they were added. One paired button too wide for
// buttonWidth_ makes all of them packed, since fixed places could then overlap. Buttons beyond the
// offsets are not checked, as they are packed anyway.
bool TiledTitleBar::offsetsFit() const {
  for (int i = 0; i < buttons_.size() && i < offsets_.size(); ++i)
    if (buttons_[i]->sizeHint().width() > buttonWidth_) return false;
  return true;
}

QSize TiledTitleBar::minimumSizeHint() const {
  // Room for the caption (or the left widget) and every button whole, at any font.
  const QFontMetrics heading(headingFont());
  // A caption 200 wide with two buttons of 80 needs 16 + 216 + 2 x 84 = 400.
  int w = 16 + (left_ ? left_->sizeHint().width() + 12 : heading.horizontalAdvance(caption_) + 16);
  for (QPushButton* b : buttons_) w += std::max(buttonWidth_, b->sizeHint().width()) + 4;
  int h = std::max({44, buttonHeight() + 12, heading.height() + 12});
  if (left_) h = std::max(h, left_->sizeHint().height() + 8);
  return {w, h};
}

QSize TiledTitleBar::sizeHint() const {
  const QSize least = minimumSizeHint();
  return {std::max(400, least.width()), std::max(48, least.height())};
}

void TiledTitleBar::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    placeButtons();
    updateGeometry();
  }
}

void TiledTitleBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  placeButtons();
}

void TiledTitleBar::placeButtons() {
  const int h = buttonHeight();
  const int y = (height() - h) / 2;
  // Fixed places hold while the buttons' texts fit them; a larger font packs them.
  const bool fixed = offsetsFit();
  // Packed from the right: the last one added sits at the right edge.
  int x = width() - 8;
  // In a bar 400 wide, two packed buttons of 80 start from x = 392: the last one lands at 312 and
  // the one before it at 308 - 80 = 228.
  for (int i = buttons_.size() - 1; i >= 0; --i) {
    QPushButton* b = buttons_[i];
    const int w = std::max(buttonWidth_, b->sizeHint().width());
    int left = x - w;
    if (fixed && i < offsets_.size()) left = width() - offsets_[i];
    b->setGeometry(left, y, fixed && i < offsets_.size() ? buttonWidth_ : w, h);
    x = left - 4;
  }
  if (left_) {
    const QSize hint = left_->sizeHint();
    left_->setGeometry(12, (height() - hint.height()) / 2, hint.width(), hint.height());
  }
}

void TiledTitleBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  if (!picture_.isNull())
    p.drawTiledPixmap(r, picture_);
  else
    p.fillRect(r, palette().color(QPalette::Window));
  // The caption sits centred in the space left of the buttons.
  int right = width();
  // The leftmost button sets the limit, wherever it was placed. With it at 228, the caption is
  // centred between 8 and 220.
  for (QPushButton* b : buttons_) right = std::min(right, b->x());
  QRect textArea(r.left() + 8, r.top(), right - 16, r.height());
  p.setFont(headingFont());
  p.setPen(QColor(255, 255, 255, 150));
  // The pale copy, one pixel down and right, is painted first so that the dark text lies over it.
  p.drawText(textArea.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, caption_);
  p.setPen(QColor(30, 30, 30));
  p.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, caption_);
  // Each pass draws a ring one pixel further in, light at the top and left, dark at the bottom and
  // right, which looks raised. A width of 0 draws none.
  for (int i = 0; i < bevel_; ++i) {
    QRect b = r.adjusted(i, i, -1 - i, -1 - i);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(b.topLeft(), b.topRight());
    p.drawLine(b.topLeft(), b.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(b.bottomLeft(), b.bottomRight());
    p.drawLine(b.topRight(), b.bottomRight());
  }
}

}  // namespace lark::desk
