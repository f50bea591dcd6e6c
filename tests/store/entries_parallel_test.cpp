// A large blog's entries are read by connections of their own, through ranges of keys,
// with their own reading of the columns; whatever the keys and the values, the list is
// the one the blog's own connection reads, field for field, and where the parallel
// reading does not apply (keys it cannot cut, changes not yet committed, a damaged field)
// the blog's own reading gives the list or the error.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/work_pool.h"
#include "store/blog_db.h"
#include "store/entries.h"
#include "store/field_codec.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/raw_db.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

// Every column in every stored form: NULL, empty, plain and compressed memos, categories
// stored as 0 or NULL, dates that read and dates that do not.
void InsertVariedRows(SQLite::Database& raw, const std::vector<int64_t>& keys) {
  SQLite::Transaction t(raw);
  SQLite::Statement insert(raw, std::string("INSERT INTO tblBlog (") + kEntryColumns +
                                    ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  std::mt19937 rng(424242);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  const std::vector<std::string> dates = {
      "2009-03-04 05:06:07", "2009-03-04", "2009-02-30 00:00:00", " 2009-03-04 05:06",
      "2009-03-04 05:06:07 trailing", "junk", "", "2009-03-04 25:00:00"};
  auto memo = [&](int index, int64_t key) {
    switch (pick(4)) {
      case 0: insert.bind(index); break;
      case 1: insert.bind(index, std::string()); break;
      case 2: insert.bind(index, "plain " + std::to_string(key)); break;
      default: {
        const std::string packed =
            ZlibCompress(std::string(100 + pick(200), 'm') + std::to_string(key));
        insert.bind(index, packed.data(), static_cast<int>(packed.size()));
      }
    }
  };
  auto text = [&](int index, const std::string& value) {
    if (pick(3) == 0)
      insert.bind(index);
    else
      insert.bind(index, value);
  };
  auto category = [&](int index) {
    switch (pick(3)) {
      case 0: insert.bind(index); break;
      case 1: insert.bind(index, 0); break;
      default: insert.bind(index, static_cast<int>(1 + pick(9))); break;
    }
  };
  for (int64_t key : keys) {
    insert.bind(1, key);
    if (pick(20) == 0)
      insert.bind(2);
    else if (pick(20) == 0)
      insert.bind(2, static_cast<int64_t>(pick(3)));
    else
      insert.bind(2, dates[pick(static_cast<unsigned>(dates.size()))]);
    text(3, "title " + std::to_string(key));
    memo(4, key);
    category(5);
    text(6, "cool-" + std::to_string(key));
    insert.bind(7, static_cast<int>(pick(8)));
    text(8, "page-" + std::to_string(key));
    text(9, "keywords that are longer than the small string");
    for (int i = 10; i <= 13; ++i) memo(i, key);
    text(14, "t1");
    text(15, "t2 " + std::to_string(key));
    text(16, "meta");
    category(17);
    category(18);
    insert.exec();
    insert.reset();
  }
  t.commit();
}

// The list as the blog's own connection reads it, one row after another.
std::vector<BlogRec> ReadOneByOne(SQLite::Database& db) {
  std::vector<BlogRec> all;
  SQLite::Statement q(db, std::string("SELECT ") + kEntryColumns +
                              " FROM tblBlog ORDER BY BlogDateTime DESC, BlogKey DESC");
  while (q.executeStep()) all.push_back(ReadEntryRow(q));
  return all;
}

// The pools a reading is given: its readers are a crew of one, or cannot be had (none
// there, or all but one held by a crew that waits to be stopped), and the blog's own
// connection reads instead.
struct PoolCase {
  const char* what;
  unsigned threads, held, mostReaders;
};
constexpr PoolCase kPools[] = {
    {"the machine's own", 0, 0, 0},  // ReadAllEntries
    {"no thread", 0, 0, 8},
    {"two readers", 2, 0, 2},
    {"eight threads, three readers", 8, 0, 3},
    {"the threads held by another crew", 4, 3, 4},
};

std::vector<BlogRec> ReadThrough(const PoolCase& pool, StoreHandle db,
                                 std::vector<std::string>* packed) {
  if (pool.mostReaders == 0) return ReadAllEntries(db, packed);
  WorkPool threads(pool.threads);
  std::atomic<bool> stop{false};
  WorkPool::Crew held = threads.gather(pool.held, WorkPool::Ends::WhenStopped, [&](unsigned, unsigned) {
    while (!stop.load()) std::this_thread::yield();
  });
  std::vector<BlogRec> all;
  {
    EntriesReading reading(db, packed != nullptr, threads, pool.mostReaders);
    all = reading.finish(packed);
  }
  stop = true;
  held.join();
  return all;
}

void ExpectSameLists(StoreHandle db, const std::vector<BlogRec>& expected) {
  for (const PoolCase& pool : kPools)
  for (bool leavePacked : {false, true}) {
    SCOPED_TRACE(std::string(pool.what) + (leavePacked ? ", texts left packed" : ", texts unpacked"));
    std::vector<std::string> packed;
    std::vector<BlogRec> all = ReadThrough(pool, db, leavePacked ? &packed : nullptr);
    ASSERT_EQ(all.size(), expected.size());
    if (leavePacked) {
      ASSERT_EQ(packed.size(), all.size());
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (leavePacked && !packed[i].empty()) {
        EXPECT_TRUE(all[i].BlogText.empty());
        all[i].BlogText = UnpackText(packed[i]);
      }
      ASSERT_EQ(all[i], expected[i]) << "at " << i << ", key " << expected[i].BlogKey;
    }
  }
}

std::vector<int64_t> KeysFrom(int64_t first, int count, int64_t step) {
  std::vector<int64_t> keys;
  for (int i = 0; i < count; ++i) keys.push_back(first + i * step);
  return keys;
}

struct Case {
  const char* what;
  std::vector<int64_t> keys;
};

TEST(EntriesParallel, EveryFieldComesAsTheBlogsOwnConnectionReadsIt) {
  std::vector<int64_t> sparse = KeysFrom(1, 3000, 1);
  for (int64_t k : {int64_t{1} << 20, int64_t{1} << 31, int64_t{1} << 40}) sparse.push_back(k);
  const std::vector<Case> cases = {
      {"keys one after another", KeysFrom(1, 6000, 1)},
      {"keys far apart (most ranges empty)", KeysFrom(7, 2500, 104729)},
      {"a dense run and a few keys far beyond it", sparse},
      {"negative keys", KeysFrom(-5000, 4000, 3)},
      // The span of the keys does not fit: the blog's own connection reads them.
      {"keys at both ends of the range", {INT64_MIN, -1, 0, 1, INT64_MAX}},
      {"keys nearly at both ends", {INT64_MIN + 1, -2, 3, INT64_MAX - 1}},
      {"too few keys to share", KeysFrom(1, 900, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto file = dir.path() / "blog.zdb";
    test::BlogBuilder(file).build();
    {
      SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
      InsertVariedRows(raw, c.keys);
    }
    BlogDb blog(dir.path());
    test::ScriptedPrompt prompt;
    blog.OpenBlogFile(file, prompt);
    ExpectSameLists(RawDb(blog), ReadOneByOne(RawDb(blog)));
  }
}

TEST(EntriesParallel, ChangesNotYetCommittedAreInTheList) {
  test::TempDir dir;
  const auto file = dir.path() / "blog.zdb";
  test::BlogBuilder(file).build();
  {
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    InsertVariedRows(raw, KeysFrom(1, 6000, 1));
  }
  BlogDb blog(dir.path());
  test::ScriptedPrompt prompt;
  blog.OpenBlogFile(file, prompt);
  SQLite::Transaction open(RawDb(blog));
  RawDb(blog).exec("UPDATE tblBlog SET BlogTitle = 'changed' WHERE BlogKey % 7 = 0");
  RawDb(blog).exec("DELETE FROM tblBlog WHERE BlogKey % 11 = 0");
  const std::vector<BlogRec> expected = ReadOneByOne(RawDb(blog));
  ASSERT_EQ(expected.size(), 6000u - 6000u / 11);
  ExpectSameLists(RawDb(blog), expected);
}

TEST(EntriesParallel, ADamagedFieldIsTheErrorOfTheBlogsOwnReading) {
  test::TempDir dir;
  const auto file = dir.path() / "blog.zdb";
  test::BlogBuilder(file).build();
  {
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    InsertVariedRows(raw, KeysFrom(1, 6000, 1));
    // A blob that is no zlib stream, in a field that is always unpacked as it is read.
    SQLite::Statement damage(raw, "UPDATE tblBlog SET BlogTeaser = ? WHERE BlogKey = 4321");
    const std::string junk = "not a zlib stream";
    damage.bind(1, junk.data(), static_cast<int>(junk.size()));
    damage.exec();
  }
  BlogDb blog(dir.path());
  test::ScriptedPrompt prompt;
  blog.OpenBlogFile(file, prompt);
  std::vector<std::string> packed;
  try {
    ReadAllEntries(RawDb(blog), &packed);
    ADD_FAILURE() << "the damaged field was read";
  } catch (const LarkError& e) {
    EXPECT_STREQ(e.what(), "A compressed field of the blog file is damaged");
  }
}

}  // namespace
}  // namespace lark
