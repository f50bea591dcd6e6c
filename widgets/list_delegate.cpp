/*
 * Paints a cell by hand when the model flags it with CellCustomRole, and leaves the rest to Qt.
 * Fill and text colour are optional roles: without a fill the inner rectangle keeps the base
 * colour, without a text colour the palette's is used.
 */
#include "widgets/list_delegate.h"

#include <QPainter>

#include "widgets/blog_tables.h"

namespace lark::desk {

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  if (!index.data(CellCustomRole).toBool()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  painter->save();
  const QRect cell = option.rect;
  painter->fillRect(cell, option.palette.color(QPalette::Base));
  const QRect inner = cell.adjusted(2, 2, -2, -2);
  const QVariant fill = index.data(CellFillRole);
  if (fill.isValid()) painter->fillRect(inner, fill.value<QColor>());
  const QVariant textColor = index.data(CellTextColorRole);
  painter->setPen(textColor.isValid() ? textColor.value<QColor>()
                                      : option.palette.color(QPalette::Text));
  painter->setFont(option.font);
  // A cell 100 wide leaves 96 for the fill and 92 for the text, which ends in an ellipsis when it
  // is longer.
  const QRect textRect = inner.adjusted(2, 0, -2, 0);
  const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                     Qt::ElideRight, textRect.width());
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter->restore();
}

}  // namespace lark::desk
