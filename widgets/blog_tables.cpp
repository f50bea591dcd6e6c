#include "widgets/blog_tables.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <algorithm>

#include "base/clock.h"
#include "base/errors.h"
#include "generator/held_entries.h"
#include "store/blog_db.h"

namespace lark::desk {

using lark::ListCell;
using lark::ListedTable;
using lark::ListRow;

namespace {

// A cell holding none of the three types becomes an invalid QVariant, for which isNull() is true;
// the callers rely on that to recognise an empty field.
QVariant ToVariant(const ListCell& cell) {
  if (const auto* n = std::get_if<int64_t>(&cell)) return QVariant::fromValue<qint64>(*n);
  if (const auto* d = std::get_if<double>(&cell)) return *d;
  if (const auto* t = std::get_if<std::string>(&cell))
    return QString::fromUtf8(t->data(), static_cast<qsizetype>(t->size()));
  return {};
}

// An integer field as the lists read it: empty is 0, unreadable is the fallback.
qint64 AsInteger(const QVariant& v, qint64 fallback) {
  if (v.isNull()) return 0;
  bool ok = false;
  qint64 n = v.toLongLong(&ok);
  if (ok) return n;
  n = v.toString().trimmed().toLongLong(&ok);
  return ok ? n : fallback;
}

}  // namespace

void TableSelection::setCurrentKey(std::optional<qint64> key) {
  // Stopping on an equal key ends the echo between a view and its selection, each of which reports
  // its changes to the other.
  if (key == key_) return;
  key_ = key;
  emit currentChanged(key_);
}

BlogListModel::BlogListModel(ListLayout columnLayout, QObject* parent)
    : QAbstractTableModel(parent), columnLayout_(std::move(columnLayout)) {}

// Reads only the keys, and does so even while frozen; cells follow later through block(). The
// cached blocks must go, since they are numbered by row position in the old key list. A null or
// closed blog leaves an empty model.
void BlogListModel::reload(lark::BlogDb* blog) {
  beginResetModel();
  blog_ = blog;
  keys_.clear();
  rowByKey_.clear();
  blocks_.clear();
  blockAge_.clear();
  if (blog_ && blog_->isOpen()) {
    for (int64_t key : ReadListKeys(*blog_, columnLayout_.table)) keys_.push_back(key);
    rowByKey_.reserve(keys_.size());
    for (int i = 0; i < static_cast<int>(keys_.size()); ++i) rowByKey_.emplace(keys_[i], i);
  }
  endResetModel();
}

bool BlogListModel::blogIsOpen() const { return blog_ && blog_->isOpen(); }

std::optional<qint64> BlogListModel::keyAt(int row) const {
  if (row < 0 || row >= static_cast<int>(keys_.size())) return std::nullopt;
  return keys_[row];
}

// Gives -1 for a key that is not in the list, for instance after its record was deleted and the
// model reloaded.
int BlogListModel::rowOfKey(qint64 key) const {
  auto it = rowByKey_.find(key);
  return it == rowByKey_.end() ? -1 : it->second;
}

int BlogListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for the children of a cell, and a flat table has none.
  return parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

int BlogListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnLayout_.columns.size();
}

int BlogListModel::columnOf(const QString& field) const {
  for (int i = 0; i < columnLayout_.columns.size(); ++i)
    if (columnLayout_.columns[i].field == field) return i;
  return -1;
}

// Returns the cached rows or reads them now; null means that they are not cached and cannot be
// read, because the model is frozen or no blog is open. The pointer holds until the block is
// evicted or the model reloaded, so use it at once.
const std::vector<BlogListModel::Row>* BlogListModel::block(int blockIndex) const {
  if (auto it = blocks_.find(blockIndex); it != blocks_.end()) return &it->second;
  // Tested after the cache lookup, so blocks already loaded stay visible while the model is
  // frozen.
  if (frozen_ || !blog_ || !blog_->isOpen()) return nullptr;

  const int first = blockIndex * kBlockRows;
  // The last block may be short: if blocks had 100 rows, 250 keys would give block 2 the rows 200
  // to 249.
  const int last = std::min<int>(first + kBlockRows, static_cast<int>(keys_.size()));
  std::vector<std::string> fields;
  for (const ListColumn& c : columnLayout_.columns) fields.push_back(c.field.toStdString());
  std::vector<int64_t> keys(keys_.begin() + first, keys_.begin() + last);
  // All cells start out null, so a record that the query does not return shows as an empty row
  // instead of shifting its neighbours.
  std::vector<Row> rows(last - first, Row(columnLayout_.columns.size()));
  try {
    for (const ListRow& stored : ReadListRows(*blog_, columnLayout_.table, fields, keys)) {
      // Rows are placed by key, so the order in which the query returns them does not matter.
      const int row = rowOfKey(stored.key);
      if (row < first || row >= last) continue;
      for (std::size_t c = 0; c < stored.cells.size(); ++c)
        rows[row - first][c] = ToVariant(stored.cells[c]);
    }
  } catch (const std::exception& e) {
    // The rows show empty and the list stays usable; the window says why.
    emit readFailed(QString::fromUtf8(e.what()));
  }
  // Only a bounded number of blocks is kept, so scrolling a huge list stays small.
  constexpr size_t kKeptBlocks = 64;
  // The block loaded longest ago is dropped, however recently it was used. Both containers list
  // the same block numbers and must change together.
  if (blocks_.size() >= kKeptBlocks && !blockAge_.empty()) {
    blocks_.erase(blockAge_.front());
    blockAge_.erase(blockAge_.begin());
  }
  // A block whose read failed is stored as well, so the failure is reported once and not at each
  // repaint, until the block is evicted or the model reloaded.
  blockAge_.push_back(blockIndex);
  return &(blocks_[blockIndex] = std::move(rows));
}

void BlogListModel::fetchRows(int first, int count) {
  const int rows = static_cast<int>(keys_.size());
  if (rows == 0 || count <= 0) return;
  first = std::clamp(first, 0, rows - 1);
  const int last = std::min(rows - 1, first + count - 1);
  for (int b = first / kBlockRows; b <= last / kBlockRows; ++b) block(b);
}

// An invalid value can mean a position outside the table, a null field or a block that is
// unavailable at the moment.
QVariant BlogListModel::rawValue(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(keys_.size()) || column < 0 ||
      column >= columnLayout_.columns.size())
    return {};
  const auto* rows = block(row / kBlockRows);
  if (!rows) return {};
  // With blocks of 100 rows, row 250 would be entry 50 of block 2.
  return (*rows)[row % kBlockRows][column];
}

QVariant BlogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Answered ahead of cellData, so overrides need not handle this role and each column of a row
  // gives the same key.
  if (role == RowKeyRole) {
    auto k = keyAt(index.row());
    return k ? QVariant::fromValue<qint64>(*k) : QVariant();
  }
  return cellData(index.row(), index.column(), role);
}

QVariant BlogListModel::cellData(int row, int column, int role) const {
  if (role != Qt::DisplayRole) return {};
  QVariant v = rawValue(row, column);
  // A null is turned into an empty string, so the display role has a string value for each cell.
  return v.isNull() ? QVariant(QString()) : QVariant(v.toString());
}

QVariant BlogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnLayout_.columns.size()) return {};
  if (role == Qt::DisplayRole) {
    const ListColumn& c = columnLayout_.columns[section];
    return c.title.isEmpty() ? c.field : c.title;
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
  return {};
}

// ---- drawing values ----

EntryTypeLook EntryTypeLookOf(int pageType) {
  // Callers test fill.isValid() before using the colour, which lets a type number outside the list
  // go without one.
  switch (pageType) {
    case 1: return {"Article", QColor(255, 255, 0)};
    case 2: return {"Static", QColor(192, 220, 192)};
    case 3: return {"Hidden", QColor(166, 202, 240)};
    case 4: return {"Home Page", QColor(221, 160, 221)};
    case 5: return {"Recent Entries", QColor(221, 160, 221)};
    case 6: return {"Redirect", QColor(255, 192, 128)};
    case 7: return {"Free Format", QColor(255, 192, 192)};
    default: return {};
  }
}

CategoryCellLook CategoryCellLookOf(qint64 key, const std::unordered_map<qint64, QString>& titles) {
  // Keys below 1 stand for no category and are not reported as missing.
  if (key < 1) return {" ", false};
  if (auto it = titles.find(key); it != titles.end()) return {it->second, false};
  return {QString("??? %1 ???").arg(key), true};
}

// Between 200 and 299 the bands alternate every ten keys: 205 is Green, 215 Blue, 225 Green. Keys
// in no range, such as 50 or 750, give Window.
OptionBand OptionBandOf(int key) {
  if (key == 999) return OptionBand::Grey;
  auto in = [key](int lo, int hi) { return key >= lo && key <= hi; };
  if (in(100, 189) || in(200, 209) || in(220, 229) || in(240, 249) || in(260, 269) ||
      in(280, 289) || in(300, 399) || in(500, 599) || in(610, 699))
    return OptionBand::Green;
  if (in(190, 199) || in(210, 219) || in(230, 239) || in(250, 259) || in(270, 279) ||
      in(290, 299) || in(400, 499) || in(600, 609))
    return OptionBand::Blue;
  return OptionBand::Window;
}

QColor OptionBandColor(OptionBand band) {
  switch (band) {
    case OptionBand::Green: return {192, 220, 192};
    case OptionBand::Blue: return {166, 202, 240};
    // Grey has no fill of its own and gets an invalid colour like Window; OptionListModel shows it
    // through the text colour instead.
    default: return {};
  }
}

OptionDialog OptionDialogForKey(int key) {
  if (key >= 101 && key <= 189) return OptionDialog::Basic;
  if (key >= 190 && key <= 199) return OptionDialog::Backup;
  if (key >= 201 && key <= 299) return OptionDialog::Advanced;
  if (key >= 301 && key <= 399) return OptionDialog::Template;
  if (key >= 401 && key <= 499) return OptionDialog::Rss;
  if (key >= 501 && key <= 599) return OptionDialog::Publishing;
  if (key >= 601 && key <= 699) return OptionDialog::Custom;
  // The history and scheduling options; 704 is the scheduled runs' record, no choice.
  if (key >= 701 && key <= 703) return OptionDialog::Advanced;
  return OptionDialog::None;
}

// ---- the entry and option lists ----

ListLayout EntryListLayout() {
  return {ListedTable::Entries,
          {{"BlogDateTime", "Date + Time", 150},
           {"BlogTitle", "Title", 250},
           {"BlogPageType", "Entry Type", 100},
           {"BlogCategory", "Category", 150}}};
}

ListLayout PictureListLayout() {
  return {ListedTable::Pictures,
          {{"BlogPictureName", "Picture Name", 250},
           {"BlogPictureDate", "Date Added", 150},
           {"BlogPictureHeight", "Height", 0},
           {"BlogPictureWidth", "Width", 0},
           {"BlogPictureSize", "File Size", 0}}};
}

ListLayout FileListLayout() {
  return {ListedTable::Files,
          {{"BlogFileName", "File Name", 350},
           {"BlogFileDate", "Date Added", 150},
           {"BlogFileSize", "File Size", 100}}};
}

ListLayout OptionListLayout() {
  return {ListedTable::Options,
          {{"OptionName", "Option", 200}, {"OptionValue", "Value", 300}}};
}

ListLayout CategoryListLayout(QList<ListColumn> columns) {
  return {ListedTable::Categories, std::move(columns)};
}

EntryListModel::EntryListModel(QObject* parent) : BlogListModel(EntryListLayout(), parent) {}

// The old titles go first, so without an open blog none remain. No signal is sent from here; a
// caller that changes titles under visible rows must announce it, as BlogTables::refresh does.
void EntryListModel::reloadCategories() {
  categoryTitles_.clear();
  if (!blog() || !blog()->isOpen()) return;
  for (const auto& [key, title] : ReadCategoryTitles(*blog()))
    categoryTitles_[key] = QString::fromUtf8(title.c_str());
}

bool EntryListModel::held(const QVariant& storedDate) const {
  if (!blog() || !blog()->isOpen() || blog()->options().HoldFutureEntries != 1) return false;
  const std::optional<DateTime> when = DateTime::fromStorage(storedDate.toString().toStdString());
  if (!when) return false;
  static const SystemClock systemClock;
  return EntryIsHeld(blog()->options(), *when, (clock_ ? *clock_ : systemClock).now());
}

QVariant EntryListModel::cellData(int row, int column, int role) const {
  const QString& field = columnLayout().columns[column].field;
  if (field == "BlogDateTime") {
    const QVariant v = rawValue(row, column);
    const bool isHeld = held(v);
    switch (role) {
      case Qt::DisplayRole: {
        const QString date = v.isNull() ? QString() : v.toString();
        return isHeld ? date + "  " + kScheduledMark : date;
      }
      case CellTextColorRole: return isHeld ? QVariant(QColor(Qt::gray)) : QVariant();
      case CellCustomRole: return isHeld;
      default: return {};
    }
  }
  if (field == "BlogPageType") {
    const QVariant v = rawValue(row, column);
    if (v.isNull() && frozen()) return {};
    EntryTypeLook look = EntryTypeLookOf(static_cast<int>(AsInteger(v, 1)));
    switch (role) {
      case Qt::DisplayRole: return look.label;
      case CellFillRole: return look.fill.isValid() ? QVariant(look.fill) : QVariant();
      case CellTextColorRole: return look.fill.isValid() ? QVariant(QColor(Qt::black)) : QVariant();
      case CellCustomRole: return true;
      default: return {};
    }
  }
  if (field == "BlogCategory") {
    const QVariant v = rawValue(row, column);
    CategoryCellLook look = CategoryCellLookOf(AsInteger(v, -1), categoryTitles_);
    switch (role) {
      case Qt::DisplayRole: return look.text;
      case CellFillRole: return look.missing ? QVariant(kMissingCategoryFill) : QVariant();
      case CellTextColorRole: return look.missing ? QVariant(QColor(Qt::black)) : QVariant();
      case CellCustomRole: return look.missing;
      default: return {};
    }
  }
  return BlogListModel::cellData(row, column, role);
}

OptionListModel::OptionListModel(QObject* parent) : BlogListModel(OptionListLayout(), parent) {}

QVariant OptionListModel::cellData(int row, int column, int role) const {
  auto key = keyAt(row);
  // A row without a key is treated as key 0, which belongs to the Window band.
  const int k = key ? static_cast<int>(*key) : 0;
  const bool optionColumn = columnLayout().columns[column].field == "OptionName";
  const OptionBand band = OptionBandOf(k);
  switch (role) {
    // The name column always asks for custom drawing, the value column only in rows whose key lies
    // above the grey limit.
    case CellCustomRole: return optionColumn || k > kGreyOptionRowsAbove;
    case CellFillRole: {
      if (!optionColumn) return {};
      QColor c = OptionBandColor(band);
      return c.isValid() ? QVariant(c) : QVariant();
    }
    case CellTextColorRole:
      // Names are black on their band colours and grey only for key 999; values turn grey by the
      // key limit instead, whatever the band.
      if (optionColumn)
        return band == OptionBand::Grey ? QColor(128, 128, 128) : QColor(Qt::black);
      return k > kGreyOptionRowsAbove ? QVariant(QColor(128, 128, 128)) : QVariant();
    default: return BlogListModel::cellData(row, column, role);
  }
}

// ---- the tables ----

BlogTables::BlogTables(QObject* parent) : QObject(parent) {
  for (auto& s : selections_) s = new TableSelection(this);
  entries_ = new EntryListModel(this);
  pictures_ = new BlogListModel(PictureListLayout(), this);
  files_ = new BlogListModel(FileListLayout(), this);
  options_ = new OptionListModel(this);
  for (BlogListModel* m : {static_cast<BlogListModel*>(entries_), pictures_, files_,
                           static_cast<BlogListModel*>(options_)})
    forwardFailures(m);
}

void BlogTables::forwardFailures(BlogListModel* model) {
  connect(model, &BlogListModel::readFailed, this, &BlogTables::readFailed);
}

void BlogTables::reloadModel(BlogTable table, BlogListModel* model) {
  // The flag is set before the reload because the reset can make views ask for cells at once.
  model->setFrozen(frozen_);
  model->reload(blog_);
  // The cast holds because refresh() pairs BlogTable::Blog with entries_ alone.
  if (table == BlogTable::Blog) static_cast<EntryListModel*>(model)->reloadCategories();
}

void BlogTables::attach(lark::BlogDb* blog) {
  blog_ = blog;
  // The keys must be loaded before the first row can be looked up; an empty table gives no key and
  // so clears its selection.
  refreshAll();
  // A freshly opened table stands on its first row.
  for (auto [t, m] : {std::pair{BlogTable::Blog, static_cast<BlogListModel*>(entries_)},
                      std::pair{BlogTable::Pictures, pictures_}, std::pair{BlogTable::Files, files_},
                      std::pair{BlogTable::Options, static_cast<BlogListModel*>(options_)}})
    selection(t).setCurrentKey(m->keyAt(0));
}

void BlogTables::detach() {
  blog_ = nullptr;
  // Reloading with a null pointer makes the models let go of the blog. The reset handlers of bound
  // views leave the keys alone while no blog is open, so the loop below clears them explicitly.
  refreshAll();
  for (auto* s : selections_) s->setCurrentKey(std::nullopt);
}

void BlogTables::refresh(BlogTable table) {
  switch (table) {
    case BlogTable::Blog: reloadModel(table, entries_); break;
    case BlogTable::Pictures: reloadModel(table, pictures_); break;
    case BlogTable::Files: reloadModel(table, files_); break;
    case BlogTable::Options: reloadModel(table, options_); break;
    case BlogTable::Category:
      // Category titles show in the entry list.
      entries_->reloadCategories();
      // An empty model has no last row, and the range would end in an invalid index.
      if (entries_->rowCount() > 0)
        emit entries_->dataChanged(entries_->index(0, 0),
                                   entries_->index(entries_->rowCount() - 1,
                                                   entries_->columnCount() - 1));
      break;
    // There is no standard model for this table, but models from makeModel may show it and are
    // reloaded below.
    case BlogTable::Pages: break;
  }
  // Models deleted by their owners leave null pointers behind; these are dropped before the loop
  // uses the rest.
  extraModels_.removeIf([](const auto& p) { return p.second.isNull(); });
  for (auto& [t, m] : extraModels_)
    if (t == table) m->setFrozen(frozen_), m->reload(blog_);
  // Sent after the standard and the extra models are reloaded, so listeners already find the new
  // rows.
  emit tableReloaded(table);
}

void BlogTables::refreshAll() {
  for (BlogTable t : {BlogTable::Blog, BlogTable::Category, BlogTable::Pictures, BlogTable::Files,
                      BlogTable::Options, BlogTable::Pages})
    refresh(t);
}

void BlogTables::setFrozen(bool frozen) {
  // Remembered as well as passed on, because reloadModel and makeModel apply it to models later.
  frozen_ = frozen;
  for (BlogListModel* m : {static_cast<BlogListModel*>(entries_), pictures_, files_,
                           static_cast<BlogListModel*>(options_)})
    m->setFrozen(frozen);
  // Entries of deleted models stay in the list until the next refresh, hence the null test.
  for (auto& [t, m] : extraModels_)
    if (m) m->setFrozen(frozen);
}

BlogListModel* BlogTables::makeModel(BlogTable table, const ListLayout& columnLayout, QObject* parent) {
  auto* m = new BlogListModel(columnLayout, parent);
  forwardFailures(m);
  m->setFrozen(frozen_);
  m->reload(blog_);
  extraModels_.append({table, m});
  return m;
}

void BindViewToSelection(QAbstractItemView* view, BlogListModel* model, TableSelection* selection) {
  // This has to come first: setting a model gives the view a new selection model, and the
  // connection below needs that one.
  view->setModel(model);
  auto showKey = [view, model](std::optional<qint64> key) {
    const int row = key ? model->rowOfKey(*key) : -1;
    // A key this model does not hold leaves the view where it is.
    if (row < 0) return;
    const QModelIndex current = view->currentIndex();
    // Returning on the same row keeps the current column and avoids a needless scroll.
    if (current.isValid() && current.row() == row) return;
    const int column = current.isValid() ? current.column() : 0;
    view->setCurrentIndex(model->index(row, column));
    view->scrollTo(model->index(row, column));
  };
  QObject::connect(selection, &TableSelection::currentChanged, view, showKey);
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, selection,
                   [model, selection](const QModelIndex& current) {
                     // An invalid index is ignored, so clearing the view's current cell during a
                     // reset does not wipe the remembered key.
                     if (current.isValid()) selection->setCurrentKey(model->keyAt(current.row()));
                   });
  // After a reload the row that was current is found again by its key; when it is gone
  // the row at the same place (or the last one) becomes current.
  QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, view, [view, model] {
    // Stored on the view, since its current index does not outlast the reset. Without a current
    // cell the row is -1, which the clamp later turns into 0.
    view->setProperty("larkRowBeforeReset", view->currentIndex().row());
  });
  QObject::connect(model, &QAbstractItemModel::modelReset, view, [view, model, selection, showKey] {
    auto key = selection->currentKey();
    if (key && model->rowOfKey(*key) >= 0) {
      // Clearing first keeps showKey from returning early when the view already reports this row
      // as current.
      view->setCurrentIndex(QModelIndex());
      showKey(key);
      return;
    }
    if (model->rowCount() == 0) {
      // With no open blog the key is kept here; clearing it is left to detach().
      if (model->blogIsOpen()) selection->setCurrentKey(std::nullopt);
      return;
    }
    int row = view->property("larkRowBeforeReset").toInt();
    // If row 9 was current and only nine rows remain, row 8 becomes current.
    row = std::clamp(row, 0, model->rowCount() - 1);
    selection->setCurrentKey(model->keyAt(row));
    showKey(model->keyAt(row));
  });
  // A view bound late takes up the record already selected elsewhere.
  showKey(selection->currentKey());
}

}  // namespace lark::desk
