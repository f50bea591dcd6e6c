// The open blog's tables as the windows see them: one list model per view and one
// shared current row per table. A list on the main window and a picker over the same
// table share the table's TableSelection, so moving in one moves the other, and the
// record operations act on that row.
//
// Models read only their list columns, never the long texts or the bytes, and read
// them in blocks as rows come into view: a blog of 100,000 entries loads its keys in
// display order (one index walk) and nothing else until it is scrolled. While a job
// owns the connection on its worker thread the tables are frozen: models answer from
// what they hold and reload when the job ends.
#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "store/list_queries.h"

class QAbstractItemView;

namespace lark {
class BlogDb;
class Clock;
}

namespace lark::desk {

enum class BlogTable { Blog, Category, Pictures, Files, Options, Pages };

// The current row of one table, by its key. Empty when the table has no rows.
class TableSelection : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  std::optional<qint64> currentKey() const { return key_; }
  void setCurrentKey(std::optional<qint64> key);

 signals:
  void currentChanged(std::optional<qint64> key);

 private:
  std::optional<qint64> key_;
};

struct ListColumn {
  QString field;
  QString title;
  int width = 0;  // 0: the view's default
};

struct ListLayout {
  lark::ListedTable table;  // which table, with its key and display order
  QList<ListColumn> columns;
};

// Roles beyond Qt's: what the list's drawing needs besides the text.
enum ListRole {
  // The colour of the inner rectangle of a cell (invalid: the cell is drawn plainly).
  CellFillRole = Qt::UserRole + 1,
  // The colour of the cell's text (invalid: the view's own).
  CellTextColorRole,
  // True when the cell is drawn by the list's own rules rather than the default way.
  CellCustomRole,
  // The row's key, for double-click dispatch and selection.
  RowKeyRole,
};

class BlogListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  BlogListModel(ListLayout columnLayout, QObject* parent = nullptr);

  const ListLayout& columnLayout() const { return columnLayout_; }
  // Reads the keys again and forgets the fetched rows. A null blog empties the model.
  void reload(lark::BlogDb* blog);
  // While frozen the model never touches the connection.
  void setFrozen(bool frozen) { frozen_ = frozen; }
  // Reads the rows from `first` on (at least `count` of them) now, so that a list shown
  // while the model is frozen still has them.
  void fetchRows(int first, int count);
  bool blogIsOpen() const;

  std::optional<qint64> keyAt(int row) const;
  int rowOfKey(qint64 key) const;  // -1 when absent

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The stored value of a list column of a row, read on demand.
  QVariant rawValue(int row, int column) const;

 signals:
  // A block of rows could not be read: its cells show empty and the list stays usable.
  // Said once per block read.
  void readFailed(const QString& message) const;

 protected:
  virtual QVariant cellData(int row, int column, int role) const;
  int columnOf(const QString& field) const;
  lark::BlogDb* blog() const { return blog_; }
  bool frozen() const { return frozen_; }

 private:
  static constexpr int kBlockRows = 256;
  using Row = std::vector<QVariant>;
  const std::vector<Row>* block(int blockIndex) const;

  ListLayout columnLayout_;
  lark::BlogDb* blog_ = nullptr;
  bool frozen_ = false;
  std::vector<qint64> keys_;
  std::unordered_map<qint64, int> rowByKey_;
  mutable std::map<int, std::vector<Row>> blocks_;
  mutable std::vector<int> blockAge_;  // fetch order, to drop the oldest blocks
};

// tblBlog: type colours and labels, category titles, unknown categories in green.
class EntryListModel : public BlogListModel {
  Q_OBJECT
 public:
  explicit EntryListModel(QObject* parent = nullptr);
  // Titles of the categories by key; read again with every reload.
  void reloadCategories();
  // The clock that says which entries are still held (dated in the future while the
  // blog holds them); the system's unless set. Held entries show their date in grey
  // with "Scheduled" after it.
  void setClock(const lark::Clock* clock) { clock_ = clock; }
  static constexpr char kScheduledMark[] = "Scheduled";

 protected:
  QVariant cellData(int row, int column, int role) const override;

 private:
  bool held(const QVariant& storedDate) const;

  std::unordered_map<qint64, QString> categoryTitles_;
  const lark::Clock* clock_ = nullptr;
};

// tblOptions: band colours of the Option column, grey rows above 990.
class OptionListModel : public BlogListModel {
  Q_OBJECT
 public:
  explicit OptionListModel(QObject* parent = nullptr);

 protected:
  QVariant cellData(int row, int column, int role) const override;
};

// Drawing values of the entry list, by stored value.
struct EntryTypeLook {
  QString label;  // empty: nothing drawn
  QColor fill;    // invalid: the cell stays in the window colour
};
EntryTypeLook EntryTypeLookOf(int pageType);
// The category cell: a title, a blank for no category, "??? k ???" on green when the
// category is gone.
struct CategoryCellLook {
  QString text;
  bool missing = false;
};
CategoryCellLook CategoryCellLookOf(qint64 categoryKey,
                                    const std::unordered_map<qint64, QString>& titles);
inline const QColor kMissingCategoryFill{0, 255, 0};

// The option list's band of a key.
enum class OptionBand { Window, Green, Blue, Grey };
OptionBand OptionBandOf(int key);
QColor OptionBandColor(OptionBand band);  // invalid for Window and Grey
// Rows above this key are drawn in grey in every column.
constexpr int kGreyOptionRowsAbove = 990;

// Which option dialog a double click on an option row opens.
enum class OptionDialog { None, Basic, Backup, Advanced, Template, Rss, Publishing, Custom };
OptionDialog OptionDialogForKey(int key);

// The column layouts of the main window's four lists and the pickers' lists.
ListLayout EntryListLayout();
ListLayout PictureListLayout();
ListLayout FileListLayout();
ListLayout OptionListLayout();
ListLayout CategoryListLayout(QList<ListColumn> columns);

// The six tables of the open blog, their shared current rows and the main window's
// models. Pickers make their own model with makeModel() and bind it to selection().
class BlogTables : public QObject {
  Q_OBJECT
 public:
  explicit BlogTables(QObject* parent = nullptr);

  void attach(lark::BlogDb* blog);  // after open or create: first rows current
  void detach();                    // before close
  lark::BlogDb* blog() const { return blog_; }
  // Reads a table again after it changed; the current row stays when it still exists.
  void refresh(BlogTable table);
  void refreshAll();
  void setFrozen(bool frozen);
  bool frozen() const { return frozen_; }

  TableSelection& selection(BlogTable table) { return *selections_[static_cast<int>(table)]; }
  EntryListModel* entries() const { return entries_; }
  BlogListModel* pictures() const { return pictures_; }
  BlogListModel* files() const { return files_; }
  OptionListModel* options() const { return options_; }

  // A model of its own columns over a table, kept up to date with the table.
  BlogListModel* makeModel(BlogTable table, const ListLayout& columnLayout, QObject* parent);

 signals:
  void tableReloaded(lark::desk::BlogTable table);
  // A list of one of the tables' models could not read its rows (see BlogListModel).
  void readFailed(const QString& message);

 private:
  void reloadModel(BlogTable table, BlogListModel* model);
  void forwardFailures(BlogListModel* model);

  lark::BlogDb* blog_ = nullptr;
  bool frozen_ = false;
  std::array<TableSelection*, 6> selections_{};
  EntryListModel* entries_;
  BlogListModel* pictures_;
  BlogListModel* files_;
  OptionListModel* options_;
  QList<std::pair<BlogTable, QPointer<BlogListModel>>> extraModels_;
};

// Keeps a view's current row and a table's current row the same, both ways, also
// across reloads of the model.
void BindViewToSelection(QAbstractItemView* view, BlogListModel* model, TableSelection* selection);

}  // namespace lark::desk
