/*
 * Reads and updates the checksum rows of the generated site's files. Generation loads the table
 * through a thin wrapper over the SQLite calls and saves its results in one batch, while
 * publishing walks the rows in key order and records what it sent or deleted. PublishedRows opens
 * a transaction at the first change and keeps it open until save, so several changes share a
 * commit. The mark commands instead take a full list of rows first and then change them all in a
 * single transaction.
 */
#include "store/page_table.h"

#include <sqlite3.h>

#include "store/field_codec.h"
#include "store/step_transaction.h"

namespace lark {

namespace {

// A statement read through the raw column calls: the whole table is read at the start of
// every generation run, and a Column object per value costs something on every row.
// Fails as SQLite::Statement does.
class RawQuery {
 public:
  // When preparing fails, SQLite leaves the statement pointer null, so throwing here leaks nothing
  // even though the destructor will not run.
  RawQuery(SQLite::Database& db, const char* sql) : db_(db.getHandle()) {
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &q_, nullptr);
    if (rc != SQLITE_OK) throw SQLite::Exception(db_, rc);
  }
  ~RawQuery() { sqlite3_finalize(q_); }
  RawQuery(const RawQuery&) = delete;
  RawQuery& operator=(const RawQuery&) = delete;

  bool step() {
    const int rc = sqlite3_step(q_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Matching codes mean the connection holds the message for this failure, so the exception is
    // built from it; otherwise a fixed text is used.
    if (rc == sqlite3_errcode(db_)) throw SQLite::Exception(db_, rc);
    throw SQLite::Exception("Statement needs to be reseted", rc);
  }
  // As ReadText and ReadInt read a column.
  std::string text(int i) const {
    if (sqlite3_column_type(q_, i) == SQLITE_NULL) return {};
    // Read as bytes with an explicit size, so a zero byte inside a key does not cut it short. The
    // size is asked for after the data, the order SQLite recommends, since fetching the data may
    // convert the value.
    const void* data = sqlite3_column_blob(q_, i);
    const int size = sqlite3_column_bytes(q_, i);
    if (!data || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
  }
  int32_t integer(int i) const {
    return sqlite3_column_type(q_, i) == SQLITE_NULL ? 0 : sqlite3_column_int(q_, i);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* q_ = nullptr;
};

}  // namespace

void ReadWholePageTable(StoreHandle db, const std::function<void(PageTableRow& row)>& each) {
  RawQuery q(db.sqlite(),
             "SELECT PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal FROM tblPages");
  // One row object serves the whole loop. The callback may move the key out of it, because all
  // four fields are assigned again before the next call.
  PageTableRow row;
  while (q.step()) {
    row.key = q.text(0);
    row.existing = q.integer(1);
    row.fresh = q.integer(2);
    row.local = q.integer(3);
    each(row);
  }
}

// The transaction member is declared before the statements, so it is destroyed after them and they
// are finalized before it ends.
PageRowBatch::PageRowBatch(StoreHandle db)
    : step_(db),
      update_(db, "UPDATE tblPages SET PageCRCNew = ?, PageCRCLocal = ? WHERE PageKey = ?"),
      insert_(db,
              "INSERT INTO tblPages (PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal) "
              "VALUES (?, ?, ?, ?)") {}

void PageRowBatch::save(const std::string& key, int32_t existing, int32_t fresh, int32_t local) {
  update_.bind(1, fresh);
  update_.bind(2, local);
  update_.bind(3, key);
  // The count covers rows matched, not values altered, so an existing row whose checksums are
  // already right still gives 1 and no insert follows. The existing parameter is used only for a
  // new row; a stored PageCRCExisting is left alone.
  int changed = update_.exec();
  // A statement that has run must be reset before it can be bound again for the next row.
  update_.reset();
  if (changed != 0) return;
  insert_.bind(1, key);
  insert_.bind(2, existing);
  insert_.bind(3, fresh);
  insert_.bind(4, local);
  insert_.exec();
  insert_.reset();
}

std::vector<PageRow> ReadPageRows(StoreHandle db) {
  std::vector<PageRow> rows;
  SQLite::Statement q(db,
                      "SELECT PageKey, PageCRCNew, PageCRCExisting FROM tblPages "
                      "ORDER BY PageKey");
  while (q.executeStep()) {
    PageRow row;
    row.key = q.getColumn(0).getString();
    row.fresh = q.getColumn(1).getInt();
    row.existing = q.getColumn(2).getInt();
    rows.push_back(std::move(row));
  }
  return rows;
}

void MarkPagePublished(StoreHandle db, const PageRow& row) {
  SQLite::Statement s(db, "UPDATE tblPages SET PageCRCExisting = ? WHERE PageKey = ?");
  // Records the checksum the caller read earlier, not whatever the table holds now, so the mark
  // matches the version that was sent.
  s.bind(1, row.fresh);
  s.bind(2, row.key);
  s.exec();
}

void ForgetPublishedVersions(StoreHandle db, const std::vector<PageRow>& rows) {
  // Returns before a transaction is opened when there is nothing to forget.
  if (rows.empty()) return;
  StepTransaction step(db);
  SQLite::Statement forget(db, "UPDATE tblPages SET PageCRCExisting = 0 WHERE PageKey = ?");
  for (const PageRow& row : rows) {
    forget.bind(1, row.key);
    forget.exec();
    forget.reset();
  }
  step.commit();
}

void SetPublishedVersion(StoreHandle db, const std::string& key, int32_t version) {
  SQLite::Statement s(db, "UPDATE tblPages SET PageCRCExisting = ? WHERE PageKey = ?");
  s.bind(1, version);
  s.bind(2, key);
  s.exec();
}

void DropPageRow(StoreHandle db, const PageRow& row) {
  SQLite::Statement s(db, "DELETE FROM tblPages WHERE PageKey = ?");
  s.bind(1, row.key);
  s.exec();
}

PublishedRows::PublishedRows(StoreHandle db)
    : db_(db),
      setExisting_(db, "UPDATE tblPages SET PageCRCExisting = ? WHERE PageKey = ?"),
      drop_(db, "DELETE FROM tblPages WHERE PageKey = ?") {}

PublishedRows::~PublishedRows() {
  // A destructor that lets an exception out ends the program, so a failed save is swallowed here.
  // Callers that need to know about a failure must call save themselves.
  try {
    save();
  } catch (...) {
    // The transaction rolls back as it goes: those files are sent again next time.
  }
}

void PublishedRows::begin() {
  // Only the first change after a save opens a transaction and starts the clock; later ones join
  // it, which is why pendingAge measures the oldest change.
  if (step_) return;
  step_.emplace(db_);
  firstPending_ = std::chrono::steady_clock::now();
}

void PublishedRows::markPublished(const PageRow& row) { setVersion(row.key, row.fresh); }

void PublishedRows::setVersion(const std::string& key, int32_t version) {
  begin();
  setExisting_.bind(1, version);
  setExisting_.bind(2, key);
  setExisting_.exec();
  setExisting_.reset();
  // Counted after the statement has succeeded, so a change that threw is not included. The count
  // is of calls, even when the key matches no row.
  ++pending_;
}

void PublishedRows::drop(const PageRow& row) {
  begin();
  drop_.bind(1, row.key);
  drop_.exec();
  drop_.reset();
  ++pending_;
}

std::chrono::steady_clock::duration PublishedRows::pendingAge() const {
  if (!step_) return {};
  return std::chrono::steady_clock::now() - firstPending_;
}

void PublishedRows::save() {
  if (!step_) return;
  step_->commit();
  // Destroying the finished transaction empties step_, so the next change begins a new one with a
  // new start time.
  step_.reset();
  pending_ = 0;
}

namespace {

struct MarkRow {
  int64_t rowid;
  std::string key;
  int32_t fresh;
};

// Collects every row before any is changed, so MarkEveryPage does not update or delete under a
// running SELECT.
std::vector<MarkRow> PageRowsInKeyOrder(StoreHandle db) {
  std::vector<MarkRow> rows;
  SQLite::Statement q(db, "SELECT rowid, PageKey, PageCRCNew FROM tblPages ORDER BY PageKey");
  while (q.executeStep())
    rows.push_back({q.getColumn(0).getInt64(), ReadText(q.getColumn(1)), ReadInt(q.getColumn(2))});
  return rows;
}

}  // namespace

void MarkEveryPage(StoreHandle db, PageMark mark,
                   const std::function<void(const std::string& key)>& beforeRow) {
  SQLite::Statement clear(db, "UPDATE tblPages SET PageCRCExisting = 0 WHERE rowid = ?");
  SQLite::Statement publish(db,
                            "UPDATE tblPages SET PageCRCExisting = PageCRCNew WHERE rowid = ?");
  SQLite::Statement forget(db, "DELETE FROM tblPages WHERE rowid = ?");
  StepTransaction step(db);
  for (const MarkRow& row : PageRowsInKeyOrder(db)) {
    // An exception from the callback skips the commit below, which undoes the rows already
    // changed.
    beforeRow(row.key);
    // With PageCRCNew 7 and PageCRCExisting 3, Published stores 7 and NotPublished stores 0. With
    // PageCRCNew 0, Published deletes the row, while NotPublished keeps it so the orphan can still
    // be handled by publishing.
    SQLite::Statement& st =
        mark == PageMark::NotPublished ? clear : (row.fresh != 0 ? publish : forget);
    st.bind(1, row.rowid);
    st.exec();
    st.reset();
  }
  step.commit();
}

}  // namespace lark
