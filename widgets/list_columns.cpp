#include "widgets/list_columns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "widgets/blog_tables.h"

namespace lark::desk {

void FitListColumns(QTableView* view, const ListLayout& layout, const QFont& usualFont) {
  QHeaderView* header = view->horizontalHeader();
  const QFontMetrics usual(usualFont);
  const QFontMetrics now(view->font());
  const double scale =
      std::max(1.0, static_cast<double>(now.averageCharWidth()) / std::max(1, usual.averageCharWidth()));
  QStyleOptionHeader opt;
  opt.initFrom(header);
  // The style's margins on both sides of a header caption and of its sort arrow.
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header) +
                      header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &opt, header);
  const QFontMetrics headerMetrics(header->font());
  for (int c = 0; c < layout.columns.size(); ++c) {
    const ListColumn& column = layout.columns[c];
    const int stored = column.width > 0 ? column.width : header->defaultSectionSize();
    const int scaled = static_cast<int>(std::lround(stored * scale));
    const int caption = headerMetrics.horizontalAdvance(column.title) + margins;
    view->setColumnWidth(c, std::max(scaled, caption));
  }
}

}  // namespace lark::desk
