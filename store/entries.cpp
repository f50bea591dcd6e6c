#include "store/entries.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "store/blog_schema.h"
#include "store/field_codec.h"
#include "base/text.h"

namespace lark {

const char* const kEntryColumns =
    "BlogKey, BlogDateTime, BlogTitle, BlogText, BlogCategory, BlogCoolURL, BlogPageType, "
    "BlogPageName, BlogKeywords, BlogTeaser, BlogSidebar, BlogExtra1, BlogExtra2, BlogTitle1, "
    "BlogTitle2, BlogMetaDesc, BlogCategory2, BlogCategory3";

namespace {

int32_t ReadCategory(const SQLite::Column& c) {
  if (c.isNull()) return -1;
  int v = c.getInt();
  return v == 0 ? -1 : v;
}

void BindCategory(SQLite::Statement& s, int index, int32_t category) {
  if (category <= 0)
    s.bind(index);  // none is stored empty
  else
    s.bind(index, category);
}

// Binds every column but the key, in table order, from index 1.
void BindEntryFields(SQLite::Statement& s, const BlogRec& e) {
  const TableDef& t = BlogTableDef();
  auto cut = [&](const std::string& field, const std::string& value) {
    return CutToChars(value, static_cast<std::size_t>(StringFieldSize(t, field)));
  };
  s.bind(1, e.BlogDateTime.toStorage());
  BindNullable(s, 2, cut("BlogTitle", e.BlogTitle));
  BindMemo(s, 3, e.BlogText);
  BindCategory(s, 4, e.BlogCategory);
  BindNullable(s, 5, cut("BlogCoolURL", e.BlogCoolURL));
  s.bind(6, e.BlogPageType);
  BindNullable(s, 7, cut("BlogPageName", e.BlogPageName));
  BindNullable(s, 8, cut("BlogKeywords", e.BlogKeywords));
  BindMemo(s, 9, e.BlogTeaser);
  BindMemo(s, 10, e.BlogSidebar);
  BindMemo(s, 11, e.BlogExtra1);
  BindMemo(s, 12, e.BlogExtra2);
  BindNullable(s, 13, cut("BlogTitle1", e.BlogTitle1));
  BindNullable(s, 14, cut("BlogTitle2", e.BlogTitle2));
  BindNullable(s, 15, cut("BlogMetaDesc", e.BlogMetaDesc));
  BindCategory(s, 16, e.BlogCategory2);
  BindCategory(s, 17, e.BlogCategory3);
}

}  // namespace

namespace {

// Reads a row; with packedText given, a compressed BlogText is left in it instead.
BlogRec ReadRow(SQLite::Statement& q, std::string* packedText) {
  BlogRec e;
  e.BlogKey = ReadInt(q.getColumn(0));
  e.BlogDateTime = DateTime::fromStorage(ReadText(q.getColumn(1))).value_or(DateTime{});
  e.BlogTitle = ReadText(q.getColumn(2));
  const SQLite::Column text = q.getColumn(3);
  if (packedText && text.isBlob() && text.getBytes() > 0)
    packedText->assign(static_cast<const char*>(text.getBlob()),
                       static_cast<std::size_t>(text.getBytes()));
  else
    e.BlogText = ReadMemo(text);
  e.BlogCategory = ReadCategory(q.getColumn(4));
  e.BlogCoolURL = ReadText(q.getColumn(5));
  e.BlogPageType = ReadInt(q.getColumn(6));
  e.BlogPageName = ReadText(q.getColumn(7));
  e.BlogKeywords = ReadText(q.getColumn(8));
  e.BlogTeaser = ReadMemo(q.getColumn(9));
  e.BlogSidebar = ReadMemo(q.getColumn(10));
  e.BlogExtra1 = ReadMemo(q.getColumn(11));
  e.BlogExtra2 = ReadMemo(q.getColumn(12));
  e.BlogTitle1 = ReadText(q.getColumn(13));
  e.BlogTitle2 = ReadText(q.getColumn(14));
  e.BlogMetaDesc = ReadText(q.getColumn(15));
  e.BlogCategory2 = ReadCategory(q.getColumn(16));
  e.BlogCategory3 = ReadCategory(q.getColumn(17));
  return e;
}

}  // namespace

BlogRec ReadEntryRow(SQLite::Statement& q) { return ReadRow(q, nullptr); }

std::optional<BlogRec> ReadEntry(StoreHandle db, int32_t key) {
  SQLite::Statement q(db, std::string("SELECT ") + kEntryColumns + " FROM tblBlog WHERE BlogKey = ?");
  q.bind(1, key);
  if (!q.executeStep()) return std::nullopt;
  return ReadEntryRow(q);
}

int32_t InsertEntry(StoreHandle db, const BlogRec& entry) {
  SQLite::Statement s(db,
                      "INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogText, BlogCategory, "
                      "BlogCoolURL, BlogPageType, BlogPageName, BlogKeywords, BlogTeaser, "
                      "BlogSidebar, BlogExtra1, BlogExtra2, BlogTitle1, BlogTitle2, "
                      "BlogMetaDesc, BlogCategory2, BlogCategory3) "
                      "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  BindEntryFields(s, entry);
  s.exec();
  return static_cast<int32_t>(db.sqlite().getLastInsertRowid());
}

void UpdateEntry(StoreHandle db, const BlogRec& entry) {
  SQLite::Statement s(db,
                      "UPDATE tblBlog SET BlogDateTime=?, BlogTitle=?, BlogText=?, "
                      "BlogCategory=?, BlogCoolURL=?, BlogPageType=?, BlogPageName=?, "
                      "BlogKeywords=?, BlogTeaser=?, BlogSidebar=?, BlogExtra1=?, BlogExtra2=?, "
                      "BlogTitle1=?, BlogTitle2=?, BlogMetaDesc=?, BlogCategory2=?, "
                      "BlogCategory3=? WHERE BlogKey=?");
  BindEntryFields(s, entry);
  s.bind(18, entry.BlogKey);
  s.exec();
}

void DeleteEntry(StoreHandle db, int32_t key) {
  SQLite::Statement s(db, "DELETE FROM tblBlog WHERE BlogKey = ?");
  s.bind(1, key);
  s.exec();
}

namespace {

// Where a row goes in the display order, "ORDER BY BlogDateTime DESC, BlogKey DESC" as
// SQLite orders the values: NULL, then numbers, then texts (bytes compared), then blobs.
struct DisplayPlace {
  int storageClass = 0;
  double number = 0;
  std::string bytes;
  int64_t key = 0;
  std::size_t row = 0;
};

DisplayPlace PlaceOf(const SQLite::Column& date, int64_t key, std::size_t row) {
  DisplayPlace p;
  p.key = key;
  p.row = row;
  switch (date.getType()) {
    case SQLITE_NULL: p.storageClass = 0; break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      p.storageClass = 1;
      p.number = date.getDouble();
      break;
    case SQLITE_TEXT:
      p.storageClass = 2;
      p.bytes.assign(date.getText(), static_cast<std::size_t>(date.getBytes()));
      break;
    default:
      p.storageClass = 3;
      p.bytes.assign(static_cast<const char*>(date.getBlob()),
                     static_cast<std::size_t>(date.getBytes()));
      break;
  }
  return p;
}

// Newest first: a before b.
bool ShownBefore(const DisplayPlace& a, const DisplayPlace& b) {
  if (a.storageClass != b.storageClass) return a.storageClass > b.storageClass;
  if (a.storageClass == 1 && a.number != b.number) return a.number > b.number;
  if (a.storageClass >= 2) {
    const int c = a.bytes.compare(b.bytes);
    if (c != 0) return c > 0;
  }
  return a.key > b.key;
}

// The rows with keys from..to, in the table's order, by a connection of their own.
struct RowsRead {
  std::vector<BlogRec> entries;
  std::vector<std::string> packed;
  std::vector<DisplayPlace> places;
  std::exception_ptr error;
};

void ReadKeyRange(const std::string& file, int64_t from, int64_t to, bool withPacked,
                  RowsRead& out) {
  try {
    // The connection is this thread's alone: it needs no lock of its own around every call.
    SQLite::Database db(file, SQLite::OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    SQLite::Statement q(db, std::string("SELECT ") + kEntryColumns +
                                " FROM tblBlog WHERE BlogKey BETWEEN ? AND ? ORDER BY BlogKey");
    q.bind(1, from);
    q.bind(2, to);
    while (q.executeStep()) {
      out.places.push_back(PlaceOf(q.getColumn(1), q.getColumn(0).getInt64(), out.entries.size()));
      out.entries.push_back(ReadRow(q, withPacked ? &out.packed.emplace_back() : nullptr));
    }
  } catch (...) {
    out.error = std::current_exception();
  }
}

// A large blog is read by several connections at once, each through a range of keys in
// the table's own order, and put in the display order afterwards: walking the date index
// on one connection seeks each row apart and reads the rows one after another. Only for
// a blog file on disk that no transaction of this connection holds changes of (the other
// connections would not see them).
constexpr std::size_t kRowsPerReader = 2500;

}  // namespace

struct EntriesReading::State {
  StoreHandle db;
  bool leavePacked = false;
  std::exception_ptr error;  // of the blog's own connection, thrown by finish
  std::size_t rows = 0;
  // The parallel reading, when it applies: readers, then the merge, on one thread.
  std::thread reading;
  bool parallel = false;
  bool parallelOk = false;  // written by reading, read after it is joined
  std::vector<BlogRec> entries;
  std::vector<std::string> packed;

  explicit State(StoreHandle handle) : db(handle) {}
  void readAndMerge(std::string file, int64_t low, int64_t high, std::size_t readers);
};

void EntriesReading::State::readAndMerge(std::string file, int64_t low, int64_t high,
                                         std::size_t readers) {
  const int64_t span = (high - low) / static_cast<int64_t>(readers) + 1;
  std::vector<RowsRead> parts(readers);
  {
    std::vector<std::thread> threads;
    threads.reserve(readers);
    for (std::size_t r = 0; r < readers; ++r) {
      const int64_t from = low + static_cast<int64_t>(r) * span;
      const int64_t to = r + 1 == readers ? high : from + span - 1;
      threads.emplace_back(ReadKeyRange, file, from, to, leavePacked, std::ref(parts[r]));
    }
    for (std::thread& t : threads) t.join();
  }
  std::vector<std::pair<DisplayPlace*, std::size_t>> order;  // place, part
  std::size_t total = 0;
  for (const RowsRead& part : parts) {
    // Whatever kept a connection of its own from reading (a lock, no file handle left):
    // the blog's own connection reads it all, and meets a real error itself.
    if (part.error) return;
    total += part.entries.size();
  }
  order.reserve(total);
  for (std::size_t r = 0; r < parts.size(); ++r)
    for (DisplayPlace& p : parts[r].places) order.emplace_back(&p, r);
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return ShownBefore(*a.first, *b.first); });
  entries.reserve(total);
  if (leavePacked) packed.reserve(total);
  for (const auto& [place, r] : order) {
    entries.push_back(std::move(parts[r].entries[place->row]));
    if (leavePacked) packed.push_back(std::move(parts[r].packed[place->row]));
  }
  parallelOk = true;
}

EntriesReading::EntriesReading(StoreHandle db, bool leavePacked)
    : state_(std::make_unique<State>(db)) {
  State& s = *state_;
  s.leavePacked = leavePacked;
  try {
    // Reserved up front: growing by doubling would touch twice the memory of the list,
    // which on a large blog costs more than counting the rows.
    SQLite::Database& main = db.sqlite();
    s.rows = static_cast<std::size_t>(main.execAndGet("SELECT count(*) FROM tblBlog").getInt64());
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t readers = std::min<std::size_t>({s.rows / kRowsPerReader, cores, 6});
    if (readers < 2 || sqlite3_get_autocommit(main.getHandle()) == 0) return;
    const char* file = sqlite3_db_filename(main.getHandle(), "main");
    if (!file || !*file) return;
    SQLite::Statement bounds(main, "SELECT min(BlogKey), max(BlogKey) FROM tblBlog");
    if (!bounds.executeStep() || bounds.getColumn(0).isNull()) return;
    const int64_t low = bounds.getColumn(0).getInt64(), high = bounds.getColumn(1).getInt64();
    s.reading = std::thread(&State::readAndMerge, &s, std::string(file), low, high, readers);
    s.parallel = true;
  } catch (...) {
    s.error = std::current_exception();
  }
}

EntriesReading::~EntriesReading() { wait(); }

void EntriesReading::wait() {
  if (state_->reading.joinable()) state_->reading.join();
}

std::vector<BlogRec> EntriesReading::finish(std::vector<std::string>* packedTexts) {
  wait();
  State& s = *state_;
  if (s.error) std::rethrow_exception(s.error);
  if (s.parallel && s.parallelOk) {
    if (packedTexts) *packedTexts = std::move(s.packed);
    return std::move(s.entries);
  }
  std::vector<BlogRec> all;
  all.reserve(s.rows);
  if (packedTexts) {
    packedTexts->clear();
    packedTexts->reserve(s.rows);
  }
  SQLite::Statement q(s.db, std::string("SELECT ") + kEntryColumns +
                                " FROM tblBlog ORDER BY BlogDateTime DESC, BlogKey DESC");
  while (q.executeStep())
    all.push_back(ReadRow(q, packedTexts ? &packedTexts->emplace_back() : nullptr));
  return all;
}

std::vector<BlogRec> ReadAllEntries(StoreHandle db, std::vector<std::string>* packedTexts) {
  return EntriesReading(db, packedTexts != nullptr).finish(packedTexts);
}

std::string UnpackText(const std::string& packed) {
  return packed.empty() ? std::string() : ZlibInflate(packed.data(), packed.size());
}

}  // namespace lark
