/*
 * Computes column widths that suit the list's font and, once asked, spreads them over the view's
 * full width. FitListColumns leaves the computed widths in a property of the view, and
 * ShareOutRoom works from those and not from the current widths, so repeated resizes add up no
 * rounding. Fitting and StretchColumnsWithView may come in either order.
 */
#include "widgets/list_columns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QEvent>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "widgets/blog_tables.h"

namespace lark::desk {

namespace {

const char* const kFittedWidths = "larkFittedWidths";

QList<int> FittedWidths(const QTableView* view) { return view->property(kFittedWidths).value<QList<int>>(); }

void ShareOutRoom(QTableView* view) {
  const QList<int> fitted = FittedWidths(view);
  int sum = 0;
  for (int w : fitted) sum += w;
  const int room = view->viewport()->width();
  // Before the first fitting the list is empty, and the columns are left alone.
  if (sum <= 0) return;
  int given = 0;
  // Fitted widths 100, 50, 50 in a room of 301 become 150, 75 and 76; in a room of 200 or less
  // they stay as fitted. The product is taken as long long so that it cannot overflow an int.
  for (int c = 0; c < fitted.size(); ++c) {
    // The last column takes what rounding left, so the columns end at the edge.
    int width = room <= sum ? fitted[c]
                : c + 1 == fitted.size() ? room - given
                                         : static_cast<int>(static_cast<long long>(fitted[c]) * room / sum);
    view->setColumnWidth(c, width);
    given += width;
  }
}

// A child of the view, which therefore deletes it; its object name is how Stretched finds it.
class ColumnStretcher final : public QObject {
 public:
  static constexpr const char* kName = "larkColumnStretcher";
  explicit ColumnStretcher(QTableView* view) : QObject(view), view_(view), viewport_(view->viewport()) {
    setObjectName(kName);
    viewport_->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Asks nothing of the view but on a resize: while it is being destroyed, its
    // viewport still sees events.
    if (event->type() == QEvent::Resize && watched == viewport_) ShareOutRoom(view_);
    // The event is only watched: the viewport must still handle its own resize.
    return false;
  }

 private:
  QTableView* view_;
  QObject* viewport_;
};

bool Stretched(const QTableView* view) {
  return view->findChild<QObject*>(ColumnStretcher::kName, Qt::FindDirectChildrenOnly) != nullptr;
}

}  // namespace

int FittedColumnsWidth(const QTableView* view) {
  int sum = 0;
  for (int w : FittedWidths(view)) sum += w;
  return sum;
}

void StretchColumnsWithView(QTableView* view) {
  // A second filter would share out the room twice on each resize.
  if (Stretched(view)) return;
  new ColumnStretcher(view);
  ShareOutRoom(view);
}

void FitListColumns(QTableView* view, const ListLayout& layout, const QFont& usualFont) {
  QHeaderView* header = view->horizontalHeader();
  const QFontMetrics usual(usualFont);
  const QFontMetrics now(view->font());
  // Never below 1, so a smaller font does not narrow the columns. Average widths of 7 usual and 9
  // now turn a stored 100 into 129.
  const double scale =
      std::max(1.0, static_cast<double>(now.averageCharWidth()) / std::max(1, usual.averageCharWidth()));
  QStyleOptionHeader opt;
  opt.initFrom(header);
  // The style's margins on both sides of a header caption and of its sort arrow.
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header) +
                      header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &opt, header);
  const QFontMetrics headerMetrics(header->font());
  QList<int> fitted;
  for (int c = 0; c < layout.columns.size(); ++c) {
    const ListColumn& column = layout.columns[c];
    const int stored = column.width > 0 ? column.width : header->defaultSectionSize();
    const int scaled = static_cast<int>(std::lround(stored * scale));
    const int caption = headerMetrics.horizontalAdvance(column.title) + margins;
    fitted.push_back(std::max(scaled, caption));
    view->setColumnWidth(c, fitted.back());
  }
  view->setProperty(kFittedWidths, QVariant::fromValue(fitted));
  // The widths just set are the unstretched ones, so a stretched view shares out its room again at
  // once, from the property stored above.
  if (Stretched(view)) ShareOutRoom(view);
}

}  // namespace lark::desk
