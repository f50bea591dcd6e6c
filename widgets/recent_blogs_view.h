// The "All my Blogs" page's content: the blogs opened lately, newest first, opened with
// a double-click; a blog whose file is gone is shown grey and can be taken off the list.
// With no blog in the list it greets a new user and points to the two ways to begin,
// the buttons beside it.
#pragma once
#include <QWidget>
#include <string>
#include <vector>

class QListWidget;
class QStackedLayout;

namespace lark::desk {

class RecentBlogsView : public QWidget {
  Q_OBJECT
 public:
  explicit RecentBlogsView(QWidget* parent = nullptr);

  void setBlogs(const std::vector<std::string>& paths);
  QListWidget* list() const { return list_; }

 signals:
  void openRequested(const QString& path);
  void removeRequested(const QString& path);

 private:
  void removeCurrent();

  QStackedLayout* pages_ = nullptr;
  QListWidget* list_ = nullptr;
};

}  // namespace lark::desk
