/*
 * Keeps two stacked pages, a greeting for an empty list and the list of blogs, and shows one of
 * them. setBlogs rebuilds the rows from the paths it is given and picks the page. Activating a row
 * or asking for its removal only emits a signal carrying the row's path, so a removed blog stays
 * visible until setBlogs is called with a new list.
 */
#include "widgets/recent_blogs_view.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <filesystem>

#include "widgets/qt_text.h"

namespace lark::desk {

namespace {

constexpr int kPathRole = Qt::UserRole;

}  // namespace

RecentBlogsView::RecentBlogsView(QWidget* parent) : QWidget(parent) {
  setObjectName("pnlRecentBlogs");
  pages_ = new QStackedLayout(this);

  auto* welcome = new QWidget(this);
  welcome->setObjectName("pnlWelcome");
  auto* column = new QVBoxLayout(welcome);
  auto* text = new QLabel(
      tr("<h2>Welcome to Larkpage</h2><p>Your blog lives in one blog file on this computer.</p>"
         "<p>Click <b>Start a New Blog</b> to begin one, or <b>Open Blog</b> to open a blog file "
         "you already have. The blogs you open are listed here afterwards, newest first.</p>"),
      welcome);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addStretch(1);
  // Pages are chosen by the order they are added here: setBlogs shows this one as index 0 and the
  // list as index 1.
  pages_->addWidget(welcome);

  auto* recent = new QWidget(this);
  auto* recentColumn = new QVBoxLayout(recent);
  recentColumn->setContentsMargins(0, 0, 0, 0);
  recentColumn->addWidget(new QLabel(tr("Recent Blogs (double-click to open)"), recent));
  list_ = new QListWidget(recent);
  list_->setObjectName("lbRecentBlogs");
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* remove = new QAction(tr("Remove from List"), list_);
  remove->setShortcut(QKeySequence::Delete);
  // The Delete key works only while the list itself has the focus, so other controls in the window
  // keep it.
  remove->setShortcutContext(Qt::WidgetShortcut);
  list_->addAction(remove);
  connect(remove, &QAction::triggered, this, &RecentBlogsView::removeCurrent);
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    emit openRequested(item->data(kPathRole).toString());
  });
  recentColumn->addWidget(list_, 1);
  pages_->addWidget(recent);
}

void RecentBlogsView::setBlogs(const std::vector<std::string>& paths) {
  list_->clear();
  for (const std::string& path : paths) {
    auto* item = new QListWidgetItem(ToQ(path), list_);
    item->setData(kPathRole, ToQ(path));
    std::error_code ec;
    // This form reports failure through ec instead of throwing, so a path that cannot be examined
    // counts as missing. The row turns grey but can still be activated or removed.
    if (!std::filesystem::is_regular_file(path, ec)) {
      item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
      item->setToolTip(tr("This blog file is no longer there. Press Delete to remove it from the list."));
    }
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
  pages_->setCurrentIndex(paths.empty() ? 0 : 1);
}

void RecentBlogsView::removeCurrent() {
  if (QListWidgetItem* item = list_->currentItem()) emit removeRequested(item->data(kPathRole).toString());
}

}  // namespace lark::desk
