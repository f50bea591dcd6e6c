#include "store/table_salvage.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>

namespace lark {

namespace {

// Rows per range read; a failing range is halved from here.
constexpr int64_t kChunk = 256;
// How far past the last key read the search goes when the table's highest key cannot
// be found.
constexpr int64_t kBlindSearch = 100000;
// Look-ups of keys nobody claims stop here: a key counter far above the rows would
// otherwise cost hours, and such keys are almost all rows deleted long ago.
constexpr int64_t kMostUnclaimedProbes = 2000000;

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

std::string Quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// A single number read from the file: absent (NULL, no row) is not the same as
// unreadable, which is what a damaged page gives.
struct Lookup {
  bool readable = false;
  std::optional<int64_t> value;
};

Lookup TryInt(SQLite::Database& db, const std::string& sql, const std::string& arg = {}) {
  Lookup out;
  try {
    SQLite::Statement q(db, sql);
    if (!arg.empty()) q.bind(1, arg);
    if (q.executeStep() && !q.getColumn(0).isNull()) out.value = q.getColumn(0).getInt64();
    out.readable = true;
  } catch (const SQLite::Exception&) {
  }
  return out;
}

std::string KeyRange(int64_t first, int64_t last) {
  return first == last ? "key " + std::to_string(first)
                       : "keys " + std::to_string(first) + " to " + std::to_string(last);
}

// Copies one table's readable rows from the damaged file into the fresh one.
class TableSalvage {
 public:
  TableSalvage(SQLite::Database& src, SQLite::Database& dst, const TableDef& def,
               std::vector<std::string> columns, std::string& log,
               const std::function<void(double)>& progress)
      : src_(src), dst_(dst), def_(def), columns_(std::move(columns)), log_(log), progress_(progress) {
    std::string list = "rowid", marks = "?";
    for (const std::string& c : columns_) {
      list += ", " + c;
      marks += ", ?";
    }
    walkSql_ = "SELECT " + list + " FROM " + def_.name;
    rangeSql_ = walkSql_ + " WHERE rowid >= ? AND rowid < ? ORDER BY rowid";
    insert_ = std::make_unique<SQLite::Statement>(
        dst_, "INSERT INTO " + def_.name + " (" + list + ") VALUES (" + marks + ")");
  }

  // Returns false when something was lost.
  bool run() {
    const Lookup low = TryInt(src_, "SELECT min(rowid) FROM " + def_.name);
    const Lookup high = TryInt(src_, "SELECT max(rowid) FROM " + def_.name);
    const Lookup seq = TryInt(src_, "SELECT seq FROM sqlite_sequence WHERE name = ?", def_.name);
    expected_ = std::max<int64_t>(1, high.value.value_or(0) - low.value.value_or(1) + 1);

    const bool walked = walk();
    progress_(0.4);
    bool blind = false;
    std::optional<int64_t> top = high.value;
    if (seq.value && (!top || *seq.value > *top)) top = seq.value;
    for (int64_t k : claimed_) top = std::max(top.value_or(k), k);
    if (!walked) {
      // The walk stopped on a damaged page: the rows after it are sought by key range.
      int64_t first = low.value.value_or(1);
      if (!claimed_.empty()) first = std::min(first, *claimed_.begin());
      if (!high.readable && !seq.value) {
        blind = true;
        top = std::max(top.value_or(first), first) + kBlindSearch;
      }
      readRanges(first, top.value_or(first - 1), blind);
      if (blind) top = std::max(*top, lastKey() + kBlindSearch);
    }
    progress_(0.6);
    walkIndexes();
    progress_(0.7);
    probeClaimed();
    const bool suspect = !walked || !lost_.empty() || missed_;
    if (suspect && top) probeEveryKey(low.value.value_or(1), *top);
    progress_(1.0);

    writeSequence(seq.value);
    report(blind ? top : std::nullopt);
    return lost_.empty() && !partial_;
  }

 private:
  int64_t lastKey() const { return copied_.empty() ? 0 : *copied_.rbegin(); }

  // Every cell the table's pages hold, in the order of the pages. Returns false when
  // the walk met an error before the end.
  bool walk() {
    try {
      SQLite::Statement q(src_, walkSql_);
      int64_t seen = 0;
      while (q.executeStep()) {
        Row r = rowOf(q);
        claimed_.insert(r.key);
        write(r);
        if (++seen % 16 == 0) progress_(0.4 * std::min(1.0, static_cast<double>(seen) / static_cast<double>(expected_)));
      }
      return true;
    } catch (const SQLite::Exception&) {
      return false;
    }
  }

  Row rowOf(SQLite::Statement& q) const {
    Row r;
    r.key = q.getColumn(0).getInt64();
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) r.values.push_back(ReadValue(q.getColumn(i + 1)));
    return r;
  }

  void readRanges(int64_t first, int64_t last, bool blind) {
    for (int64_t a = first; a <= last; a += kChunk) {
      readRange(a, std::min(a + kChunk, last + 1));
      if (blind && last < lastKey() + kBlindSearch) last = lastKey() + kBlindSearch;
      progress_(0.4 + 0.2 * static_cast<double>(a - first) / static_cast<double>(last - first + 1));
    }
  }

  void readRange(int64_t a, int64_t b) {
    std::vector<Row> rows;
    try {
      SQLite::Statement q(src_, rangeSql_);
      q.bind(1, a);
      q.bind(2, b);
      while (q.executeStep()) rows.push_back(rowOf(q));
    } catch (const SQLite::Exception&) {
      if (b - a == 1) {
        salvageKey(a, false);
      } else {
        const int64_t mid = a + (b - a) / 2;
        readRange(a, mid);
        readRange(mid, b);
      }
      return;
    }
    for (const Row& r : rows) {
      claimed_.insert(r.key);
      write(r);
    }
  }

  // Each index of the table names the keys of the rows it was built from; an index
  // page that cannot be read ends that index's walk but not the repair.
  void walkIndexes() {
    std::vector<std::string> names;
    try {
      SQLite::Statement q(src_, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?");
      q.bind(1, def_.name);
      while (q.executeStep()) names.push_back(q.getColumn(0).getString());
    } catch (const SQLite::Exception&) {
      return;
    }
    for (const std::string& index : names) {
      try {
        SQLite::Statement q(src_, "SELECT rowid FROM " + def_.name + " INDEXED BY " + Quoted(index));
        while (q.executeStep()) claimed_.insert(q.getColumn(0).getInt64());
      } catch (const SQLite::Exception&) {
      }
    }
  }

  void probeClaimed() {
    for (int64_t key : claimed_)
      if (!copied_.count(key)) salvageKey(key, true);
  }

  // Keys nobody claims may still hold rows that a damaged page hid from every walk.
  void probeEveryKey(int64_t first, int64_t last) {
    int64_t probes = 0;
    for (int64_t key = first; key <= last; ++key) {
      if (copied_.count(key) || claimed_.count(key)) continue;
      if (++probes > kMostUnclaimedProbes) {
        log_ += def_.name + ": keys from " + std::to_string(key) + " to " + std::to_string(last) +
                " that neither the table nor its indexes name were not looked up one by one.\n";
        return;
      }
      salvageKey(key, false);
    }
  }

  void markLost(int64_t key) {
    lost_.insert(key);
  }

  // One key looked up by itself: is the row there, and which of its fields can still
  // be read? A key the file claims that cannot be found counts as lost.
  void salvageKey(int64_t key, bool claimed) {
    if (copied_.count(key)) return;
    bool found = false;
    try {
      if (!probe_) probe_ = std::make_unique<SQLite::Statement>(src_, "SELECT rowid FROM " + def_.name + " WHERE rowid = ?");
      probe_->reset();
      probe_->bind(1, key);
      found = probe_->executeStep();
      probe_->reset();
    } catch (const SQLite::Exception&) {
      probe_.reset();
      markLost(key);
      return;
    }
    if (!found) {
      if (claimed) {
        missed_ = true;
        markLost(key);
      }
      return;
    }
    Row r;
    r.key = key;
    for (const std::string& c : columns_) {
      try {
        SQLite::Statement q(src_, "SELECT " + c + " FROM " + def_.name + " WHERE rowid = ?");
        q.bind(1, key);
        r.values.push_back(q.executeStep() ? ReadValue(q.getColumn(0)) : Value{});
      } catch (const SQLite::Exception&) {
        r.values.emplace_back();
        partial_ = true;
        log_ += def_.name + ": the field " + c + " of the row with key " + std::to_string(key) +
                " could not be read; it is left empty.\n";
      }
    }
    write(r);
  }

  void write(const Row& r) {
    // A damaged tree can show one cell twice; the key's first reading stands.
    if (copied_.count(r.key)) return;
    try {
      insert_->reset();
      insert_->clearBindings();
      insert_->bind(1, r.key);
      for (size_t i = 0; i < r.values.size(); ++i) BindValue(*insert_, static_cast<int>(i) + 2, r.values[i]);
      insert_->exec();
      copied_.insert(r.key);
      lost_.erase(r.key);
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
    bool autoInc = false;
    for (const FieldDef& f : def_.fields) autoInc |= f.type == FieldType::AutoInc;
    if (!autoInc) return;
    int64_t top = seq.value_or(0);
    if (!lost_.empty()) top = std::max(top, *lost_.rbegin());
    if (top <= 0) return;
    SQLite::Statement up(dst_, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
    up.bind(1, top);
    up.bind(2, def_.name);
    if (up.exec() == 0) {
      SQLite::Statement ins(dst_, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
      ins.bind(1, def_.name);
      ins.bind(2, top);
      ins.exec();
    }
  }

  void report(std::optional<int64_t> blindEnd) {
    const size_t n = copied_.size();
    log_ += def_.name + ": " + std::to_string(n) + (n == 1 ? " row" : " rows") + " recovered.\n";
    for (auto it = lost_.begin(); it != lost_.end();) {
      const int64_t a = *it;
      int64_t b = a;
      for (++it; it != lost_.end() && *it == b + 1; ++it) b = *it;
      log_ += def_.name + ": the rows with " + KeyRange(a, b) +
              " could not be read; those that existed are lost.\n";
    }
    if (blindEnd)
      log_ += def_.name + ": the highest key could not be read; keys up to " +
              std::to_string(*blindEnd) + " were searched.\n";
  }

  SQLite::Database& src_;
  SQLite::Database& dst_;
  const TableDef& def_;
  std::vector<std::string> columns_;
  std::string& log_;
  const std::function<void(double)>& progress_;
  std::string walkSql_, rangeSql_;
  std::unique_ptr<SQLite::Statement> insert_, probe_;
  std::set<int64_t> claimed_;  // keys some way of reading says exist
  std::set<int64_t> copied_;
  std::set<int64_t> lost_;
  int64_t expected_ = 1;
  bool missed_ = false;  // a claimed key could not be found by itself
  bool partial_ = false;
};

}  // namespace

bool SalvageTable(SQLite::Database& src, SQLite::Database& dst, const TableDef& def,
                  std::vector<std::string> columns, std::string& log,
                  const std::function<void(double)>& progress) {
  TableSalvage salvage(src, dst, def, std::move(columns), log, progress);
  return salvage.run();
}

}  // namespace lark
