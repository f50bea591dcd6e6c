/*
 * Supplies the decoration of column 0 and leaves the painting to the base delegate. Building an
 * item's style looks its picture up in the cache without waiting; a miss shows the dashed frame,
 * and the cache's later signal repaints the viewport, which runs the lookup again. The cache is
 * held by reference, so it must outlive the delegate.
 */
#include "widgets/thumbnail_delegate.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include "widgets/blog_tables.h"
#include "widgets/thumbnail_cache.h"

namespace lark::desk {

QPixmap ThumbnailPlaceholder(int edge, bool unreadable) {
  QPixmap p(edge, edge);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
  // The half-pixel inset keeps the 1-pixel pen inside the pixmap: for edge 48 the lines run from
  // 0.5 to 47.5, covering pixels 0 to 47.
  painter.drawRect(QRectF(0.5, 0.5, edge - 1, edge - 1));
  if (unreadable) {
    painter.setPen(QPen(QColor(200, 60, 60), 2));
    painter.drawLine(QPointF(edge * 0.25, edge * 0.25), QPointF(edge * 0.75, edge * 0.75));
    painter.drawLine(QPointF(edge * 0.75, edge * 0.25), QPointF(edge * 0.25, edge * 0.75));
  }
  return p;
}

ThumbnailDelegate::ThumbnailDelegate(ThumbnailCache& cache,
                                     std::function<std::filesystem::path()> blogFile, int edge,
                                     QAbstractItemView* view)
    : QStyledItemDelegate(view), cache_(cache), blogFile_(std::move(blogFile)), edge_(edge) {
  view->setIconSize(QSize(edge, edge));
  if (auto* table = qobject_cast<QTableView*>(view)) {
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The taller of picture and text wins: edge 48 with a 16-pixel font gives max(54, 24) = 54.
    table->verticalHeader()->setDefaultSectionSize(std::max(edge + 6, table->fontMetrics().height() + 8));
  }
  // A thumbnail that arrives repaints what is shown; rows out of sight cost nothing.
  connect(&cache, &ThumbnailCache::ready, view, [view, edge](qint64, int madeEdge) {
    // The signal also reports other sizes, which this view does not show.
    if (madeEdge == edge) view->viewport()->update();
  });
}

void ThumbnailDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() != 0) return;
  const QVariant key = index.data(RowKeyRole);
  if (!key.isValid()) return;
  // The path is fetched anew on each call, so a changed blog reaches the cache with the next
  // lookup.
  std::optional<ThumbnailCache::Entry> e = cache_.find(blogFile_(), key.toLongLong(), edge_);
  QPixmap shown = !e ? ThumbnailPlaceholder(edge_, false)
                  : e->image.isNull() ? ThumbnailPlaceholder(edge_, true)
                                      : QPixmap::fromImage(e->image);
  option->features |= QStyleOptionViewItem::HasDecoration;
  option->icon = QIcon(shown);
  option->decorationSize = QSize(edge_, edge_);
}

}  // namespace lark::desk
