#include "store/entries.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/cpu_count.h"
#include "store/display_order.h"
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

// NULL and 0 both read as -1, so callers see one value for no category.
int32_t ReadCategory(const SQLite::Column& c) {
  if (c.isNull()) return -1;
  int v = c.getInt();
  return v == 0 ? -1 : v;
}

// The counterpart of ReadCategory: a stored 0 reads as -1 and is saved as NULL, while 7 stays 7.
void BindCategory(SQLite::Statement& s, int index, int32_t category) {
  if (category <= 0)
    s.bind(index);  // none is stored empty
  else
    s.bind(index, category);
}

// Binds every column but the key, in table order, from index 1.
void BindEntryFields(SQLite::Statement& s, const BlogRec& e) {
  const TableDef& t = BlogTableDef();
  // Shortens text to the size the layout gives the field, without an error. The memo fields bypass
  // it and are stored at full length.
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
  // A time that does not parse becomes a default DateTime instead of stopping the read.
  e.BlogDateTime = DateTime::fromStorage(ReadText(q.getColumn(1))).value_or(DateTime{});
  e.BlogTitle = ReadText(q.getColumn(2));
  const SQLite::Column text = q.getColumn(3);
  // Only a non-empty blob stays packed; NULL, plain text and an empty blob go through ReadMemo and
  // leave packedText untouched.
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
  // The rowid is that of the connection's latest insert, so it is read before another one can run.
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
  // The fields take 1 to 17, so the key is 18. A key that no row has changes nothing and raises no
  // error.
  s.bind(18, entry.BlogKey);
  s.exec();
}

void DeleteEntry(StoreHandle db, int32_t key) {
  SQLite::Statement s(db, "DELETE FROM tblBlog WHERE BlogKey = ?");
  s.bind(1, key);
  s.exec();
}

namespace {

// Where a row goes in the display order (kEntryDisplayOrder) as SQLite orders the values: NULL, then numbers, then texts (bytes compared), then blobs.
// The bytes of a date are kept in their reader's own buffer (see RowsRead::dates): a
// string of their own would be an allocation per row.
struct DisplayPlace {
  int storageClass = 0;
  double number = 0;
  std::size_t bytesAt = 0, bytesSize = 0;
  int64_t key = 0;
};

// One range of keys: its rows in the table's order, and where each goes.
struct RowsRead {
  std::vector<BlogRec> entries;
  std::vector<std::string> packed;
  std::vector<DisplayPlace> places;
  std::string dates;  // the bytes of the places' dates, one after another
  std::vector<uint32_t> order;  // the rows in the display order

  std::string_view bytesOf(const DisplayPlace& p) const {
    return std::string_view(dates).substr(p.bytesAt, p.bytesSize);
  }
};

// Newest first: a before b.
bool ShownBefore(const DisplayPlace& a, std::string_view aBytes, const DisplayPlace& b,
                 std::string_view bBytes) {
  if (a.storageClass != b.storageClass) return a.storageClass > b.storageClass;
  if (a.storageClass == 1 && a.number != b.number) return a.number > b.number;
  if (a.storageClass >= 2) {
    const int c = aBytes.compare(bBytes);
    if (c != 0) return c > 0;
  }
  return a.key > b.key;
}

// The readers' statements are read through the raw column calls: a Column object and a
// string per call cost more than the reading itself. The calls, and their order, are those
// of field_codec's readers and SQLiteCpp's getters, so the values are the same.
std::string_view RawBytes(sqlite3_stmt* q, int i) {
  const void* data = sqlite3_column_blob(q, i);
  const int size = sqlite3_column_bytes(q, i);
  if (!data || size <= 0) return {};
  return std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string RawText(sqlite3_stmt* q, int i) {
  if (sqlite3_column_type(q, i) == SQLITE_NULL) return {};
  return std::string(RawBytes(q, i));
}

std::string RawMemo(sqlite3_stmt* q, int i) {
  const int type = sqlite3_column_type(q, i);
  if (type == SQLITE_NULL) return {};
  if (type == SQLITE_BLOB) {
    const int size = sqlite3_column_bytes(q, i);
    if (size == 0) return {};
    return ZlibInflate(sqlite3_column_blob(q, i), static_cast<std::size_t>(size));
  }
  return std::string(RawBytes(q, i));
}

int RawInt(sqlite3_stmt* q, int i) {
  return sqlite3_column_type(q, i) == SQLITE_NULL ? 0 : sqlite3_column_int(q, i);
}

int32_t RawCategory(sqlite3_stmt* q, int i) {
  if (sqlite3_column_type(q, i) == SQLITE_NULL) return -1;
  const int v = sqlite3_column_int(q, i);
  return v == 0 ? -1 : v;
}

DisplayPlace RawPlaceOf(sqlite3_stmt* q, std::string& dates) {
  DisplayPlace p;
  p.key = sqlite3_column_int64(q, 0);
  switch (sqlite3_column_type(q, 1)) {
    case SQLITE_NULL: p.storageClass = 0; break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      p.storageClass = 1;
      p.number = sqlite3_column_double(q, 1);
      break;
    case SQLITE_TEXT: {
      p.storageClass = 2;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
      const int size = sqlite3_column_bytes(q, 1);
      p.bytesAt = dates.size();
      if (text && size > 0) {
        p.bytesSize = static_cast<std::size_t>(size);
        dates.append(text, p.bytesSize);
      }
      break;
    }
    default: {
      p.storageClass = 3;
      const std::string_view bytes = RawBytes(q, 1);
      p.bytesAt = dates.size();
      p.bytesSize = bytes.size();
      dates.append(bytes);
      break;
    }
  }
  return p;
}

// ReadRow's values, from a reader's own statement, into a new (empty) record.
void RawReadRow(sqlite3_stmt* q, BlogRec& e, std::string* packedText) {
  e.BlogKey = RawInt(q, 0);
  e.BlogDateTime =
      DateTime::fromStorage(sqlite3_column_type(q, 1) == SQLITE_NULL ? std::string_view()
                                                                     : RawBytes(q, 1))
          .value_or(DateTime{});
  e.BlogTitle = RawText(q, 2);
  if (packedText && sqlite3_column_type(q, 3) == SQLITE_BLOB && sqlite3_column_bytes(q, 3) > 0)
    packedText->assign(static_cast<const char*>(sqlite3_column_blob(q, 3)),
                       static_cast<std::size_t>(sqlite3_column_bytes(q, 3)));
  else
    e.BlogText = RawMemo(q, 3);
  e.BlogCategory = RawCategory(q, 4);
  e.BlogCoolURL = RawText(q, 5);
  e.BlogPageType = RawInt(q, 6);
  e.BlogPageName = RawText(q, 7);
  e.BlogKeywords = RawText(q, 8);
  e.BlogTeaser = RawMemo(q, 9);
  e.BlogSidebar = RawMemo(q, 10);
  e.BlogExtra1 = RawMemo(q, 11);
  e.BlogExtra2 = RawMemo(q, 12);
  e.BlogTitle1 = RawText(q, 13);
  e.BlogTitle2 = RawText(q, 14);
  e.BlogMetaDesc = RawText(q, 15);
  e.BlogCategory2 = RawCategory(q, 16);
  e.BlogCategory3 = RawCategory(q, 17);
}

// Faults in the pages of a block taken and not yet used: one call instead of a fault per
// page as the block is first written. Where the system cannot, the writing does it.
void FaultIn(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (bytes == 0) return;
  constexpr uintptr_t kPage = 4096;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~(kPage - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(data) + bytes;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

struct RawConnection {
  sqlite3* db = nullptr;
  sqlite3_stmt* q = nullptr;
  ~RawConnection() {
    sqlite3_finalize(q);
    sqlite3_close(db);
  }
};

// A large blog is read by several connections at once, each through ranges of keys in
// the table's own order, and put in the display order afterwards: walking the date index
// on one connection seeks each row apart and reads the rows one after another. Only for
// a blog file on disk that no transaction of this connection holds changes of (the other
// connections would not see them). The ranges are cut by the keys' span, which the key
// index gives at once (counting the rows walks the whole table); they are many more than
// the readers, which take the next one as they come free, so that a reader the machine
// starts late, or keys with gaps, make no one wait for a long range.
constexpr std::size_t kRowsPerRange = 500;
constexpr std::size_t kMostRanges = 128;
constexpr std::size_t kMostReaders = 8;
// The rows are moved into the list in slices of this many, by every reader.
constexpr std::size_t kRowsPerSlice = 512;

}  // namespace

struct EntriesReading::State {
  StoreHandle db;
  bool leavePacked = false;
  std::exception_ptr error;  // of the blog's own connection, thrown by finish
  // The parallel reading, when it applies. The readers read the ranges and put each in
  // order, wait for one another, and the last of them merges the ranges' orders; then
  // they all move the rows into the list. The first reader takes the list's memory
  // meanwhile.
  bool parallel = false;
  std::string file;
  int64_t low = 0, high = 0;
  uint64_t span = 0;  // keys per range
  std::vector<RowsRead> ranges;
  std::atomic<std::size_t> nextRange{0};
  std::atomic<bool> failed{false};
  std::mutex m;
  std::condition_variable phaseChanged;
  std::size_t readersStarted = 0;  // set before the first starts
  std::vector<std::pair<uint32_t, uint32_t>> order;  // by place in the list: range, row
  std::atomic<std::size_t> nextSlice{0}, nextFree{0};
  bool givenUp = false;                    // under m
  std::size_t spawned = 0, closed = 0;     // under m: readers gathered, connections closed
  std::size_t arrived = 0, rounds = 0;     // under m
  bool parallelOk = false;  // under m; the list is made
  std::vector<BlogRec> entries;
  std::vector<std::string> packed;
  WorkPool::Crew readers;  // last: its members use everything above

  explicit State(StoreHandle handle) : db(handle) {}
  void read(bool first);
  void readRange(sqlite3_stmt* q, std::size_t range);
  // Waits until every reader has come this far, the last one running last first (under
  // the lock); false once the parallel reading is given up.
  bool together(const std::function<void()>& last);
  static constexpr std::size_t kRounds = 3;  // of together: merged, sized, moved
  void mergeOrders();
  void moveRows();
};

void EntriesReading::State::readRange(sqlite3_stmt* q, std::size_t r) {
  RowsRead& out = ranges[r];
  const auto from = static_cast<int64_t>(static_cast<uint64_t>(low) + r * span);
  const int64_t to =
      r + 1 == ranges.size() ? high : static_cast<int64_t>(static_cast<uint64_t>(from) + span - 1);
  if (sqlite3_reset(q) != SQLITE_OK || sqlite3_bind_int64(q, 1, from) != SQLITE_OK ||
      sqlite3_bind_int64(q, 2, to) != SQLITE_OK)
    throw std::runtime_error("bind");
  // At most span rows (the keys are distinct); the ranges are cut so that is not many.
  const auto expected = static_cast<std::size_t>(std::min<uint64_t>(span, 2 * kRowsPerRange));
  out.entries.reserve(expected);
  out.places.reserve(expected);
  out.dates.reserve(expected * 19);
  if (leavePacked) out.packed.reserve(expected);
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    out.places.push_back(RawPlaceOf(q, out.dates));
    RawReadRow(q, out.entries.emplace_back(), leavePacked ? &out.packed.emplace_back() : nullptr);
  }
  if (rc != SQLITE_DONE) throw std::runtime_error("step");
  out.order.resize(out.places.size());
  for (std::size_t i = 0; i < out.order.size(); ++i) out.order[i] = static_cast<uint32_t>(i);
  std::sort(out.order.begin(), out.order.end(), [&](uint32_t x, uint32_t y) {
    const DisplayPlace& a = out.places[x];
    const DisplayPlace& b = out.places[y];
    return ShownBefore(a, out.bytesOf(a), b, out.bytesOf(b));
  });
}

bool EntriesReading::State::together(const std::function<void()>& last) {
  std::unique_lock lock(m);
  const std::size_t round = rounds;
  if (++arrived == readersStarted) {
    arrived = 0;
    if (!givenUp) {
      try {
        last();
      } catch (...) {
        givenUp = true;  // no memory for the list: as any other failure
      }
    }
    ++rounds;
    phaseChanged.notify_all();
  } else {
    phaseChanged.wait(lock, [&] { return rounds != round || givenUp; });
  }
  return !givenUp;
}

void EntriesReading::State::read(bool first) {
  try {
    // The connection is this thread's alone: it needs no lock of its own around every call.
    // Any failure only sends the reading back to the blog's own connection, which meets a
    // real error itself: what failed need not be said here.
    RawConnection c;
    if (sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
      throw std::runtime_error("open");
    // Each page is read once, in order: a small cache keeps reusing memory already faulted
    // in instead of taking new pages for a copy of every page read.
    sqlite3_exec(c.db, "PRAGMA cache_size = 16", nullptr, nullptr, nullptr);
    const std::string sql = std::string("SELECT ") + kEntryColumns +
                            " FROM tblBlog WHERE BlogKey BETWEEN ? AND ? ORDER BY BlogKey";
    if (sqlite3_prepare_v2(c.db, sql.c_str(), -1, &c.q, nullptr) != SQLITE_OK)
      throw std::runtime_error("prepare");
    if (first) {
      // The list's memory is taken, and its pages faulted in, while the others read: in
      // the merge it would cost as much as the rest of the merge. Counting walks the
      // whole table, but on this connection only, and only for the room: a list that
      // comes out longer is taken again.
      sqlite3_stmt* count = nullptr;
      if (sqlite3_prepare_v2(c.db, "SELECT count(*) FROM tblBlog", -1, &count, nullptr) ==
              SQLITE_OK &&
          sqlite3_step(count) == SQLITE_ROW) {
        const auto rows = static_cast<std::size_t>(sqlite3_column_int64(count, 0));
        entries.reserve(rows);
        if (leavePacked) packed.reserve(rows);
      }
      sqlite3_finalize(count);
      FaultIn(entries.data(), entries.capacity() * sizeof(BlogRec));
      FaultIn(packed.data(), packed.capacity() * sizeof(std::string));
    }
    for (std::size_t r; !failed.load(std::memory_order_relaxed) &&
                        (r = nextRange.fetch_add(1, std::memory_order_relaxed)) < ranges.size();)
      readRange(c.q, r);
  } catch (...) {
    failed = true;
  }
  {
    std::lock_guard lock(m);
    ++closed;
    phaseChanged.notify_all();
  }
  // The last reader of the ranges merges their orders; then the list is sized by one and
  // the rows moved into it by all; then the ranges they came from are let go by all.
  if (!together([&] {
        if (failed) throw std::runtime_error("read");
        mergeOrders();
      }))
    return;
  if (!together([&] {
        entries.resize(order.size());
        if (leavePacked) packed.resize(order.size());
      }))
    return;
  moveRows();
  if (!together([&] {
        parallelOk = true;
      }))
    return;
  // What the rows were moved out of goes now, not at the end of the run.
  for (std::size_t r; (r = nextFree.fetch_add(1, std::memory_order_relaxed)) < ranges.size();)
    ranges[r] = RowsRead();
}

void EntriesReading::State::mergeOrders() {
  std::size_t total = 0;
  for (const RowsRead& range : ranges) total += range.entries.size();
  // A heap of the ranges by the row each has next in line; the first in line on top.
  std::vector<std::size_t> next(ranges.size(), 0);
  auto after = [&](std::size_t x, std::size_t y) {
    const RowsRead& a = ranges[x];
    const RowsRead& b = ranges[y];
    const DisplayPlace& p = a.places[a.order[next[x]]];
    const DisplayPlace& q = b.places[b.order[next[y]]];
    return ShownBefore(q, b.bytesOf(q), p, a.bytesOf(p));
  };
  std::vector<std::size_t> heap;
  for (std::size_t r = 0; r < ranges.size(); ++r)
    if (!ranges[r].order.empty()) heap.push_back(r);
  std::make_heap(heap.begin(), heap.end(), after);
  order.reserve(total);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    const std::size_t r = heap.back();
    order.emplace_back(static_cast<uint32_t>(r), ranges[r].order[next[r]]);
    if (++next[r] < ranges[r].order.size())
      std::push_heap(heap.begin(), heap.end(), after);
    else
      heap.pop_back();
  }
  entries.reserve(total);
  if (leavePacked) packed.reserve(total);
}

void EntriesReading::State::moveRows() {
  const std::size_t slices = (order.size() + kRowsPerSlice - 1) / kRowsPerSlice;
  for (std::size_t s; (s = nextSlice.fetch_add(1, std::memory_order_relaxed)) < slices;) {
    const std::size_t end = std::min(order.size(), (s + 1) * kRowsPerSlice);
    for (std::size_t i = s * kRowsPerSlice; i < end; ++i) {
      const auto [r, row] = order[i];
      entries[i] = std::move(ranges[r].entries[row]);
      if (leavePacked) packed[i] = std::move(ranges[r].packed[row]);
    }
  }
}

EntriesReading::EntriesReading(StoreHandle db, bool leavePacked, WorkPool& pool,
                               unsigned mostReaders)
    : state_(std::make_unique<State>(db)) {
  State& s = *state_;
  s.leavePacked = leavePacked;
  try {
    SQLite::Database& main = db.sqlite();
    if (sqlite3_get_autocommit(main.getHandle()) == 0) return;
    const char* file = sqlite3_db_filename(main.getHandle(), "main");
    if (!file || !*file) return;
    // Each a look at one end of the key index: min and max in one SELECT walk the table.
    SQLite::Statement bounds(main,
                             "SELECT (SELECT min(BlogKey) FROM tblBlog), "
                             "(SELECT max(BlogKey) FROM tblBlog)");
    if (!bounds.executeStep() || bounds.getColumn(0).isNull()) return;
    s.low = bounds.getColumn(0).getInt64();
    s.high = bounds.getColumn(1).getInt64();
    // At most this many rows (the keys are distinct); 0 when every key is used.
    const uint64_t keys = static_cast<uint64_t>(s.high) - static_cast<uint64_t>(s.low) + 1;
    if (keys == 0) return;
    const auto ranges = static_cast<std::size_t>(std::min<uint64_t>(keys / kRowsPerRange, kMostRanges));
    const std::size_t readers =
        std::min<std::size_t>({ranges, pool.size(), std::size_t{mostReaders}, kMostReaders});
    if (readers < 2) return;
    s.span = (keys - 1) / ranges + 1;
    s.ranges.resize(ranges);
    s.file = file;
    s.parallel = true;
    s.readersStarted = readers;  // no reader runs yet
    s.readers = pool.gather(static_cast<unsigned>(readers), WorkPool::Ends::ByItself,
                            [&s](unsigned member, unsigned) { s.read(member == 0); });
    // No threads to be had: the blog's own connection reads in finish().
    if (s.readers.members() == 0) s.parallel = false;
    std::lock_guard lock(s.m);
    s.spawned = s.readers.members();
    if (s.spawned < readers) {
      // Refused a thread on the way: the readers started wait for one that never comes,
      // so they are let go, and the blog's own connection reads.
      s.givenUp = true;
      s.phaseChanged.notify_all();
    }
  } catch (...) {
    s.error = std::current_exception();
  }
}


EntriesReading::~EntriesReading() {
  try {
    state_->readers.join();
  } catch (...) {
    // A reader's failure has already sent the reading to the blog's own connection.
  }
}

void EntriesReading::wait() {
  // Until the connections are closed and the list is made or given up; the readers are
  // joined later, so that their threads end while the run goes on.
  State& s = *state_;
  if (s.readers.members() == 0) return;
  std::unique_lock lock(s.m);
  s.phaseChanged.wait(lock, [&] {
    return s.closed == s.spawned && (s.givenUp || s.rounds >= State::kRounds);
  });
}

std::vector<BlogRec> EntriesReading::finish(std::vector<std::string>* packedTexts) {
  wait();
  State& s = *state_;
  if (s.error) std::rethrow_exception(s.error);
  if (s.parallel && s.parallelOk) {
    if (packedTexts) *packedTexts = std::move(s.packed);
    return std::move(s.entries);
  }
  // Reserved up front: growing by doubling would touch twice the memory of the list,
  // which on a large blog costs more than counting the rows.
  const auto rows =
      static_cast<std::size_t>(s.db.sqlite().execAndGet("SELECT count(*) FROM tblBlog").getInt64());
  std::vector<BlogRec> all;
  all.reserve(rows);
  if (packedTexts) {
    packedTexts->clear();
    packedTexts->reserve(rows);
  }
  SQLite::Statement q(s.db, std::string("SELECT ") + kEntryColumns +
                                " FROM tblBlog ORDER BY " + kEntryDisplayOrder);
  while (q.executeStep())
    all.push_back(ReadRow(q, packedTexts ? &packedTexts->emplace_back() : nullptr));
  return all;
}

std::vector<BlogRec> ReadAllEntries(StoreHandle db, std::vector<std::string>* packedTexts) {
  const unsigned cpus = CpusForThisProcess();
  WorkPool pool(cpus >= 2 ? std::min<unsigned>(cpus, kMostReaders) : 0);
  return EntriesReading(db, packedTexts != nullptr, pool, pool.size()).finish(packedTexts);
}

std::string UnpackText(const std::string& packed) {
  // Empty means that the text is already in BlogText or that there is none. ZlibInflate would
  // throw on it, as the input ends before the stream does.
  return packed.empty() ? std::string() : ZlibInflate(packed.data(), packed.size());
}

}  // namespace lark
