#include "widgets/tiled_title_bar.h"

#include <QPainter>
#include <QPushButton>

#include "widgets/desk_context.h"

namespace lark::desk {

TiledTitleBar::TiledTitleBar(const QString& caption, QWidget* parent)
    : QFrame(parent), caption_(caption) {
  setObjectName("titleBar");
  setMinimumHeight(44);
  picture_ = DeskContext::BackgroundPicture(0);
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setBold(true);
  setFont(f);
}

void TiledTitleBar::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void TiledTitleBar::followBackground(DeskContext& desk) {
  disconnect(following_);
  picture_ = desk.background();
  following_ = connect(&desk, &DeskContext::backgroundChanged, this, [this, &desk] {
    picture_ = desk.background();
    update();
  });
  update();
}

void TiledTitleBar::setBackground(const QPixmap& picture) {
  disconnect(following_);
  picture_ = picture;
  update();
}

QPushButton* TiledTitleBar::addButton(const QString& text, const QString& objectName) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(objectName);
  QFont f = b->font();
  f.setPointSizeF(parentWidget() ? parentWidget()->font().pointSizeF() : f.pointSizeF() / 1.6);
  f.setBold(false);
  b->setFont(f);
  buttons_.append(b);
  placeButtons();
  return b;
}

void TiledTitleBar::setButtonOffsets(const QList<int>& offsets, int buttonWidth) {
  offsets_ = offsets;
  buttonWidth_ = buttonWidth;
  placeButtons();
}

QSize TiledTitleBar::sizeHint() const { return {400, 48}; }

void TiledTitleBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  placeButtons();
}

void TiledTitleBar::placeButtons() {
  const int h = 26;
  const int y = (height() - h) / 2;
  // Packed from the right: the last one added sits at the right edge.
  int x = width() - 8;
  for (int i = buttons_.size() - 1; i >= 0; --i) {
    QPushButton* b = buttons_[i];
    const int w = std::max(buttonWidth_, b->sizeHint().width());
    int left = x - w;
    if (i < offsets_.size()) left = width() - offsets_[i];
    b->setGeometry(left, y, i < offsets_.size() ? buttonWidth_ : w, h);
    x = left - 4;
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
  for (QPushButton* b : buttons_) right = std::min(right, b->x());
  QRect textArea(r.left() + 8, r.top(), right - 16, r.height());
  p.setFont(font());
  p.setPen(QColor(255, 255, 255, 150));
  p.drawText(textArea.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, caption_);
  p.setPen(QColor(30, 30, 30));
  p.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, caption_);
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
