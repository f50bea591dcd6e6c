/*
 * Draws one icon per picture of the entry and reports the text position of the one clicked. Item i
 * of the list widget stands for pictures_[i], and both the click handler and showThumbnails go by
 * that shared index, so setPictures replaces the two together. A thumbnail the cache does not yet
 * hold is drawn as a placeholder; when the cache signals ready, showThumbnails goes over the row
 * again and puts the image in.
 */
#include "editors/ui/entry_pictures.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

#include "widgets/thumbnail_cache.h"
#include "widgets/thumbnail_delegate.h"

namespace lark::desk {

EntryPictureStrip::EntryPictureStrip(ThumbnailCache& cache,
                                     std::function<std::filesystem::path()> blogFile, QWidget* parent)
    : QWidget(parent), cache_(cache), blogFile_(std::move(blogFile)) {
  setObjectName("pnlEntryPictures");
  auto* row = new QVBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  caption_ = new QLabel(this);
  caption_->setObjectName("lblEntryPictures");
  caption_->setWordWrap(true);
  row->addWidget(caption_);
  list_ = new QListWidget(this);
  list_->setObjectName("lstEntryPictures");
  list_->setViewMode(QListView::IconMode);
  list_->setFlow(QListView::LeftToRight);
  list_->setWrapping(false);
  list_->setMovement(QListView::Static);
  list_->setIconSize(QSize(kEdge, kEdge));
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setUniformItemSizes(true);
  fitToFont();
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(list_);
  // The item carries no data of its own: its row is the index into pictures_, checked against the
  // size before use.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int i = list_->row(item);
    if (i >= 0 && i < int(pictures_.size())) emit pictureChosen(pictures_[i].offset, pictures_[i].length);
  });
  // The cache reports other sizes too, so only kEdge matters here. The key is ignored and the
  // whole row redone, since one picture may stand in the text more than once.
  connect(&cache_, &ThumbnailCache::ready, this, [this](qint64, int edge) {
    if (edge == kEdge) showThumbnails();
  });
  // Starts in the empty state, with the hint as caption and the list hidden.
  setPictures({});
}

void EntryPictureStrip::setPictures(std::vector<StripPicture> pictures) {
  pictures_ = std::move(pictures);
  list_->clear();
  for (const StripPicture& p : pictures_) {
    auto* item = new QListWidgetItem(p.name, list_);
    item->setToolTip(p.key ? p.name : tr("%1: not among this blog's pictures").arg(p.name));
  }
  caption_->setText(pictures_.empty() ? tr("No pictures in this entry yet: drop picture files onto the text to add them.")
                                      : tr("Pictures in this entry:"));
  // Without pictures the hint alone keeps the text its room.
  list_->setVisible(!pictures_.empty());
  showThumbnails();
}

namespace {

// Every picture in a square of the same size, so that the names below line up.
QPixmap Centred(const QImage& image, int edge) {
  // Smaller images keep their size and get transparent margins: 56 x 30 in a 56 square is drawn at
  // (0, 13).
  QPixmap square(edge, edge);
  square.fill(Qt::transparent);
  QPainter painter(&square);
  painter.drawImage(QPoint((edge - image.width()) / 2, (edge - image.height()) / 2), image);
  return square;
}

}  // namespace

void EntryPictureStrip::fitToFont() {
  // One cell per picture, whatever its shape, with a line for the name at this font.
  const int line = list_->fontMetrics().height();
  // With a line height of 16 a cell is 120 wide and 84 high.
  list_->setGridSize(QSize(kEdge + 4 * line, kEdge + line + 12));
  // Room for the horizontal scroll bar is always counted in, so its coming and going does not
  // cover the names.
  list_->setFixedHeight(list_->gridSize().height() + 2 * list_->frameWidth() +
                        list_->horizontalScrollBar()->sizeHint().height());
}

void EntryPictureStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) fitToFont();
}

void EntryPictureStrip::showThumbnails() {
  const std::filesystem::path blog = blogFile_();
  for (int i = 0; i < list_->count() && i < int(pictures_.size()); ++i) {
    const StripPicture& p = pictures_[i];
    // This placeholder stays when the name has no key or no blog file is open.
    QPixmap shown = ThumbnailPlaceholder(kEdge, true);
    if (p.key && !blog.empty()) {
      // No entry means the thumbnail is still to come; an entry with a null image means there is
      // none to show.
      std::optional<ThumbnailCache::Entry> e = cache_.find(blog, *p.key, kEdge);
      shown = !e ? ThumbnailPlaceholder(kEdge, false)
              : e->image.isNull() ? ThumbnailPlaceholder(kEdge, true)
                                  : Centred(e->image, kEdge);
    }
    list_->item(i)->setIcon(QIcon(shown));
  }
}

}  // namespace lark::desk
