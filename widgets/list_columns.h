// Column widths of the blog lists that grow with the list font: the stored widths are
// for the usual font, and a larger one would cut the headers and the cells.
#pragma once
#include <QFont>

class QTableView;

namespace lark::desk {

struct ListLayout;

// Sets every column of `view` to its stored width, scaled by how much wider the view's
// font writes than `usualFont`, and at least as wide as its header's caption. A column
// of stored width 0 starts from the header's default width.
void FitListColumns(QTableView* view, const ListLayout& layout, const QFont& usualFont);

// The widths FitListColumns gave, before any stretching; their sum is what the view
// needs to show every column whole.
int FittedColumnsWidth(const QTableView* view);

// From now on the columns keep their fitted widths as the least and share any room the
// view has beyond them in proportion to those widths, so that they follow the window.
void StretchColumnsWithView(QTableView* view);

}  // namespace lark::desk
