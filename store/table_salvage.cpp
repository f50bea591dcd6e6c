/*
 * Copies the rows of one table that can still be read from a damaged SQLite file into a fresh one,
 * keeping each row's key. It walks the range of keys in chunks; a chunk that fails is halved down
 * to single keys, and a failing key is then read field by field. Keys are visited in ascending
 * order, which the merging of lost ranges relies on. At the end the key counter is carried over
 * and the losses are logged.
 */
#include "store/table_salvage.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace lark {

namespace {

// Rows per read; a failing range is halved from here.
constexpr int64_t kChunk = 256;
// How far past the last key read the search goes when the table's highest key cannot
// be found.
constexpr int64_t kBlindSearch = 100000;

struct Bytes {
  std::string data;
};
using Value = std::variant<std::monostate, int64_t, double, std::string, Bytes>;

struct Row {
  int64_t key = 0;
  std::vector<Value> values;
};

Value ReadValue(const SQLite::Column& c) {
  switch (c.getType()) {
    case SQLITE_INTEGER: return c.getInt64();
    case SQLITE_FLOAT: return c.getDouble();
    case SQLITE_TEXT: return c.getString();
    case SQLITE_BLOB:
      return Bytes{std::string(static_cast<const char*>(c.getBlob()), static_cast<size_t>(c.getBytes()))};
    default: return std::monostate{};
  }
}

void BindValue(SQLite::Statement& s, int index, const Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) s.bind(index, *i);
  else if (const auto* d = std::get_if<double>(&v)) s.bind(index, *d);
  else if (const auto* t = std::get_if<std::string>(&v)) s.bind(index, *t);
  else if (const auto* b = std::get_if<Bytes>(&v)) s.bind(index, b->data.data(), static_cast<int>(b->data.size()));
  else s.bind(index);
}

// Nothing comes back for an SQLite error, for no row and for NULL, which is what min and max give
// on an empty table.
std::optional<int64_t> TryInt(SQLite::Database& db, const std::string& sql,
                              const std::string& arg = {}) {
  try {
    SQLite::Statement q(db, sql);
    if (!arg.empty()) q.bind(1, arg);
    if (q.executeStep() && !q.getColumn(0).isNull()) return q.getColumn(0).getInt64();
  } catch (const SQLite::Exception&) {
  }
  return std::nullopt;
}

std::string KeyRange(int64_t first, int64_t last) {
  return first == last ? "key " + std::to_string(first)
                       : "keys " + std::to_string(first) + " to " + std::to_string(last);
}

// Copies one table's readable rows from the damaged file into the fresh one.
class TableSalvage {
 public:
  TableSalvage(SQLite::Database& src, SQLite::Database& dst, const TableDef& def,
               std::vector<std::string> columns, std::string& log)
      : src_(src), dst_(dst), def_(def), columns_(std::move(columns)), log_(log) {
    // With columns a and b this builds "rowid, a, b" and "?, ?, ?". Writing the rowid explicitly
    // is what keeps the keys.
    std::string list = "rowid", marks = "?";
    for (const std::string& c : columns_) {
      list += ", " + c;
      marks += ", ?";
    }
    selectSql_ = "SELECT " + list + " FROM " + def_.name +
                 " WHERE rowid >= ? AND rowid < ? ORDER BY rowid";
    insert_ = std::make_unique<SQLite::Statement>(
        dst_, "INSERT INTO " + def_.name + " (" + list + ") VALUES (" + marks + ")");
  }

  // Returns false when something was lost; progress gets the share done (0 to 1).
  bool run(const std::function<void(double)>& progress) {
    const std::optional<int64_t> low = TryInt(src_, "SELECT min(rowid) FROM " + def_.name);
    std::optional<int64_t> high = TryInt(src_, "SELECT max(rowid) FROM " + def_.name);
    const std::optional<int64_t> seq =
        TryInt(src_, "SELECT seq FROM sqlite_sequence WHERE name = ?", def_.name);
    // The counter can lie above the highest key that could be found, and rows may still exist up
    // to it: with 40 found and a counter of 55, keys to 55 are tried.
    if (seq && (!high || *seq > *high)) high = seq;
    const int64_t first = low.value_or(1);
    bool blind = false;
    if (!high) {
      // Neither the highest key nor the key counter can be read: search blindly.
      blind = true;
      high = first + kBlindSearch;
    }
    // Ranges leave out their end, hence the + 1: keys 1 to 300 are read as 1 up to 257 and 257 up
    // to 301.
    for (int64_t a = first; a <= *high; a += kChunk) {
      readRange(a, std::min(a + kChunk, *high + 1));
      // Each row copied moves the end: after key 700 the search runs to at least 100700, so it
      // stops only once 100000 keys in a row gave nothing.
      if (blind && lastRead_ && *high < *lastRead_ + kBlindSearch) high = *lastRead_ + kBlindSearch;
      progress(static_cast<double>(a - first) / static_cast<double>(*high - first + 1));
    }
    writeSequence(seq);
    report(blind ? std::optional<int64_t>(*high) : std::nullopt);
    return lost_.empty() && !partial_;
  }

 private:
  // Rows are gathered before any is written. When a step throws midway the gathered ones are
  // dropped, so the halves can be read again without writing a row twice.
  std::vector<Row> query(int64_t a, int64_t b) {
    std::vector<Row> rows;
    SQLite::Statement q(src_, selectSql_);
    q.bind(1, a);
    q.bind(2, b);
    while (q.executeStep()) {
      Row r;
      r.key = q.getColumn(0).getInt64();
      for (int i = 0; i < static_cast<int>(columns_.size()); ++i) r.values.push_back(ReadValue(q.getColumn(i + 1)));
      rows.push_back(std::move(r));
    }
    return rows;
  }

  void readRange(int64_t a, int64_t b) {
    std::vector<Row> rows;
    try {
      rows = query(a, b);
    } catch (const SQLite::Exception&) {
      if (b - a == 1) {
        salvageKey(a);
      } else {
        // A chunk of 256 reaches single keys after eight halvings. The lower half goes first to
        // keep the keys ascending.
        const int64_t mid = a + (b - a) / 2;
        readRange(a, mid);
        readRange(mid, b);
      }
      return;
    }
    for (const Row& r : rows) write(r);
  }

  // A single key whose range could not be read: is the row there at all, and which of
  // its fields can still be read?
  void salvageKey(int64_t key) {
    bool found = false;
    try {
      // Only the key is asked for, as it can often be read even where a field's content cannot.
      SQLite::Statement q(src_, "SELECT rowid FROM " + def_.name + " WHERE rowid = ?");
      q.bind(1, key);
      found = q.executeStep();
    } catch (const SQLite::Exception&) {
      // Neighbouring lost keys are merged: after 5 to 7, key 8 makes it 5 to 8. An unreadable key
      // is listed here even though it may never have held a row.
      if (!lost_.empty() && lost_.back().second == key - 1) lost_.back().second = key;
      else lost_.emplace_back(key, key);
      return;
    }
    if (!found) return;
    Row r;
    r.key = key;
    // One statement per field, so that an unreadable one does not take the others with it.
    for (const std::string& c : columns_) {
      try {
        SQLite::Statement q(src_, "SELECT " + c + " FROM " + def_.name + " WHERE rowid = ?");
        q.bind(1, key);
        r.values.push_back(q.executeStep() ? ReadValue(q.getColumn(0)) : Value{});
      } catch (const SQLite::Exception&) {
        // The NULL keeps later values lined up with columns_, because write binds them by
        // position.
        r.values.emplace_back();
        partial_ = true;
        log_ += def_.name + ": the field " + c + " of the row with key " + std::to_string(key) +
                " could not be read; it is left empty.\n";
      }
    }
    write(r);
  }

  void write(const Row& r) {
    try {
      insert_->reset();
      insert_->clearBindings();
      insert_->bind(1, r.key);
      for (size_t i = 0; i < r.values.size(); ++i) BindValue(*insert_, static_cast<int>(i) + 2, r.values[i]);
      insert_->exec();
      ++copied_;
      lastRead_ = r.key;
    } catch (const SQLite::Exception& e) {
      // A damaged index may have let a repeated unique value in; the fresh index refuses it.
      partial_ = true;
      log_ += def_.name + ": the row with key " + std::to_string(r.key) +
              " could not be written (" + e.what() + ") and is left out.\n";
    }
  }

  // Keys handed out before stay used, so that nothing that remembers a key of a lost
  // row mistakes a new row for it.
  void writeSequence(const std::optional<int64_t>& seq) {
    if (!seq) return;
    bool autoInc = false;
    for (const FieldDef& f : def_.fields) autoInc |= f.type == FieldType::AutoInc;
    if (!autoInc) return;
    // Inserting the rows has already raised the fresh counter to the highest key copied; max keeps
    // the larger, so 40 copied and an old counter of 55 give 55.
    SQLite::Statement up(dst_, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
    up.bind(1, *seq);
    up.bind(2, def_.name);
    // SQLite makes the counter row at the first insert, so there is none when no row was copied.
    if (up.exec() == 0) {
      SQLite::Statement ins(dst_, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
      ins.bind(1, def_.name);
      ins.bind(2, *seq);
      ins.exec();
    }
  }

  void report(std::optional<int64_t> blindEnd) {
    log_ += def_.name + ": " + std::to_string(copied_) + (copied_ == 1 ? " row" : " rows") +
            " recovered.\n";
    for (const auto& [a, b] : lost_)
      log_ += def_.name + ": the rows with " + KeyRange(a, b) +
              " could not be read; those that existed are lost.\n";
    if (blindEnd)
      log_ += def_.name + ": the highest key could not be read; keys up to " +
              std::to_string(*blindEnd) + " were searched.\n";
  }

  SQLite::Database& src_;
  SQLite::Database& dst_;
  const TableDef& def_;
  std::vector<std::string> columns_;
  std::string& log_;
  std::string selectSql_;
  std::unique_ptr<SQLite::Statement> insert_;
  std::vector<std::pair<int64_t, int64_t>> lost_;
  std::optional<int64_t> lastRead_;
  int64_t copied_ = 0;
  // Set when a field was emptied or a row refused; keys that could not be read are in lost_
  // instead.
  bool partial_ = false;
};

}  // namespace

bool SalvageTable(SQLite::Database& src, SQLite::Database& dst, const TableDef& def,
                  std::vector<std::string> columns, std::string& log,
                  const std::function<void(double)>& progress) {
  TableSalvage salvage(src, dst, def, std::move(columns), log);
  return salvage.run(progress);
}

}  // namespace lark
