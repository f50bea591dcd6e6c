// Draws the cells of the blog lists that have rules of their own (entry types,
// unknown categories, option bands, grey rows): the cell cleared to the window colour,
// an inner rectangle 2 pixels in filled with the cell's colour, and the text 2 pixels
// in from that rectangle. Other cells are drawn the ordinary way.
#pragma once
#include <QStyledItemDelegate>

namespace lark::desk {

class ListCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace lark::desk
