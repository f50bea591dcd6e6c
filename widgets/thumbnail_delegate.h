// Draws a thumbnail at the left of the first column of a list of the blog's pictures:
// the picture once it is made, a plain frame while it is being made, a crossed frame
// when no preview can be made of it.
#pragma once
#include <QPixmap>
#include <QStyledItemDelegate>
#include <filesystem>
#include <functional>

class QAbstractItemView;

namespace lark::desk {

class ThumbnailCache;

// The two placeholders, edge x edge.
QPixmap ThumbnailPlaceholder(int edge, bool unreadable);

class ThumbnailDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // blogFile names the open blog's file when the list is painted.
  ThumbnailDelegate(ThumbnailCache& cache, std::function<std::filesystem::path()> blogFile,
                    int edge, QAbstractItemView* view);
  int edge() const { return edge_; }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  ThumbnailCache& cache_;
  std::function<std::filesystem::path()> blogFile_;
  int edge_;
};

}  // namespace lark::desk
