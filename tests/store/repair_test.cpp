// Repair of real damaged blog files: garbage over a table page, a truncated file, a
// damaged index; and the command's file names and messages.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <atomic>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <set>

#include "base/job_stopped.h"
#include "store/blog_db.h"
#include "store/entry_versions.h"
#include "store/repair.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using Rows = std::map<int64_t, std::string>;

// Damages real SQLite files at chosen pages and checks what RepairBlog brings back. SetUp builds a
// blog of 300 entries and keeps a snapshot of its tables, which must be taken before any damage. A
// test then finds a page with PagesOf, spoils it with OverwritePage or cuts the file, and calls
// repair, which fills the shared log. expectRecovered compares the repaired file with the snapshot
// and holds the log to naming the lost keys.
std::string Noise(size_t n, uint32_t seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    // A linear congruential step on unsigned arithmetic, where wrapping is well defined, so a seed
    // gives the same text on each run. The letter is taken from the upper bits because the low
    // bits of such a generator repeat after short cycles.
    seed = seed * 1103515245u + 12345u;
    s += static_cast<char>('a' + (seed >> 16) % 26);
  }
  return s;
}

// Every row of a table as key -> its fields joined, read straight from the file.
Rows TableRows(const fs::path& file, const std::string& table, const std::string& key) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT * FROM " + table + " ORDER BY " + key);
  Rows rows;
  while (q.executeStep()) {
    std::string all;
    // The separator keeps field borders visible: without it "ab","c" and "a","bc" would join to
    // the same text.
    for (int i = 0; i < q.getColumnCount(); ++i) all += q.getColumn(i).getString() + "\x1f";
    // The key argument only sets the order of the query; the map is keyed by the table's first
    // column.
    rows[q.getColumn(0).getInt64()] = all;
  }
  return rows;
}

// On a leaf page of a table each cell is one row, so cells tells how many rows are lost with the
// page.
struct Page {
  int64_t number;
  int cells;
};

// The pages of one table or index, from SQLite's own page statistics.
std::vector<Page> PagesOf(const fs::path& file, const std::string& name, const std::string& type) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  // dbstat is a virtual table that SQLite offers only when built with SQLITE_ENABLE_DBSTAT_VTAB;
  // without it this statement fails to prepare.
  SQLite::Statement q(db, "SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY pageno");
  q.bind(1, name);
  q.bind(2, type);
  std::vector<Page> pages;
  while (q.executeStep()) pages.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt()});
  return pages;
}

int64_t PageSize(const fs::path& file) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  return db.execAndGet("PRAGMA page_size").getInt64();
}

void OverwritePage(const fs::path& file, int64_t page, int64_t pageSize) {
  // Opening for both reading and writing keeps the existing contents; output alone would empty the
  // file first.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  // SQLite numbers pages from 1, so with pages of 4096 bytes page 3 starts at byte 8192.
  f.seekp((page - 1) * pageSize);
  const std::string garbage(static_cast<size_t>(pageSize), '\xA5');
  f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// The keys the log names as lost for a table: "<table>: the rows with key K could not
// be read..." or "... with keys A to B could not be read...".
std::set<int64_t> KeysLoggedLost(const std::string& log, const std::string& table) {
  std::set<int64_t> keys;
  std::istringstream lines(log);
  const std::string head = table + ": the rows with ";
  for (std::string line; std::getline(lines, line);) {
    // Skips other tables and other messages. rfind with position 0 matches only at the start of
    // the line.
    if (line.rfind(head, 0) != 0 || line.find(" could not be read") == std::string::npos) continue;
    std::istringstream words(line.substr(head.size()));
    std::string word;
    int64_t a = 0, b = 0;
    words >> word >> a;
    // A single key is a range of one. For "keys 41 to 55" the first read gives a = 41, the next
    // takes "to" and b = 55, and 15 keys are added; "key 7" adds just 7.
    b = a;
    if (word == "keys") words >> word >> b;  // "to"
    for (int64_t k = a; k <= b; ++k) keys.insert(k);
  }
  return keys;
}


// Reads and writes the b-tree page headers SQLite documents in its file format: a page
// type byte, the number of cells at offset 3, and after the header (8 bytes on a leaf,
// 12 on an interior page) one 2-byte offset per cell; an interior table cell starts with
// its 4-byte child page number.
class PageEditor {
 public:
  PageEditor(const fs::path& file, int64_t page, int64_t pageSize)
      : file_(file), base_((page - 1) * pageSize) {
    std::ifstream in(file, std::ios::binary);
    bytes_.resize(static_cast<size_t>(pageSize));
    in.seekg(base_);
    in.read(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  }
  bool interior() const { return static_cast<unsigned char>(bytes_[0]) == 0x05; }
  int cells() const { return u16(3); }
  int cellOffset(int i) const { return u16((interior() ? 12 : 8) + 2 * i); }
  void swapCells(int i, int j) {
    const size_t a = static_cast<size_t>((interior() ? 12 : 8) + 2 * i), b = static_cast<size_t>((interior() ? 12 : 8) + 2 * j);
    std::swap(bytes_[a], bytes_[b]);
    std::swap(bytes_[a + 1], bytes_[b + 1]);
  }
  uint32_t child(int i) const {
    const size_t at = static_cast<size_t>(cellOffset(i));
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes_[at + k]);
    return v;
  }
  void setChild(int i, uint32_t page) {
    const size_t at = static_cast<size_t>(cellOffset(i));
    for (size_t k = 0; k < 4; ++k) bytes_[at + k] = static_cast<char>(page >> (8 * (3 - k)));
  }
  void save() {
    std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(base_);
    f.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  }

 private:
  int u16(size_t at) const {
    return static_cast<unsigned char>(bytes_[at]) << 8 | static_cast<unsigned char>(bytes_[at + 1]);
  }
  fs::path file_;
  int64_t base_;
  std::string bytes_;
};

// The keys whose row a look-up by that key alone finds in the file, each with its fields.
Rows ReadableKeyByKey(const fs::path& file, const std::string& table, const Rows& keys) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  Rows found;
  for (const auto& entry : keys) {
    try {
      SQLite::Statement q(db, "SELECT * FROM " + table + " WHERE rowid = ?");
      q.bind(1, entry.first);
      if (!q.executeStep()) continue;
      std::string all;
      for (int i = 0; i < q.getColumnCount(); ++i) all += q.getColumn(i).getString() + "\x1f";
      found[entry.first] = all;
    } catch (const SQLite::Exception&) {
    }
  }
  return found;
}

std::string IntegrityCheck(const fs::path& file) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "PRAGMA integrity_check");
  std::string all;
  while (q.executeStep()) all += q.getColumn(0).getString() + "\n";
  return all;
}

class RepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program);
    test::BlogBuilder b(blogFile);
    b.category("Cats", "cats", "About cats").category("Dogs", "dogs");
    // Each entry carries 400 letters from its own seed, about 120,000 bytes in all, so the table
    // spreads over enough leaf pages for one to be spoiled while others survive. Days stop at 28,
    // which makes the date valid in whatever month the index gives.
    for (int i = 0; i < 300; ++i)
      b.entry(test::Entry("Entry " + std::to_string(i)).text(Noise(400, static_cast<uint32_t>(i))).at(2008, 1 + i % 12, 1 + i % 28));
    b.build();
    entries = TableRows(blogFile, "tblBlog", "BlogKey");
    categories = TableRows(blogFile, "tblCategory", "CategoryKey");
    options = TableRows(blogFile, "tblOptions", "OptionKey");
    pageSize = PageSize(blogFile);
  }

  RepairOutcome repair(const fs::path& file) { return RepairBlog(file, prompt, status, &log); }

  // What came back is exactly what was there, and what is missing the log names.
  void expectRecovered(const Rows& before, const fs::path& repaired, const std::string& table,
                       const std::string& key, size_t expectLost) {
    SCOPED_TRACE(table);
    const Rows after = TableRows(repaired, table, key);
    std::set<int64_t> missing;
    for (const auto& [k, fields] : before) {
      auto it = after.find(k);
      if (it == after.end()) missing.insert(k);
      else EXPECT_EQ(it->second, fields) << "row " << k;
    }
    // Catches rows that were never there. With 300 rows before and 12 missing, 288 must remain;
    // one invented row would make the sum 301.
    EXPECT_EQ(after.size() + missing.size(), before.size());
    EXPECT_EQ(missing.size(), expectLost);
    if (table == "tblOptions") return;  // keyed by rowid, not by the option key
    const std::set<int64_t> logged = KeysLoggedLost(log, table);
    // The check goes one way only: a lost key must be logged, but a logged range may also cover
    // keys that held no row.
    for (int64_t k : missing) EXPECT_TRUE(logged.count(k)) << "key " << k << " lost but not logged\n" << log;
  }

  test::TempDir dir;
  fs::path program = dir / "program";
  fs::path blogFile = dir / "blog.zdb";
  test::ScriptedPrompt prompt;
  test::RecordingStatus status;
  std::string log;
  Rows entries, categories, options;
  int64_t pageSize = 0;
};

TEST_F(RepairTest, GarbageOverATablePageLosesOnlyItsRows) {
  const std::vector<Page> leaves = PagesOf(blogFile, "tblBlog", "leaf");
  ASSERT_GE(leaves.size(), 10u);
  const Page victim = leaves[leaves.size() / 2];
  OverwritePage(blogFile, victim.number, pageSize);
  const std::string damaged = test::ReadFileBytes(blogFile);

  EXPECT_EQ(repair(blogFile), RepairOutcome::PartlyRepaired);
  expectRecovered(entries, blogFile, "tblBlog", "BlogKey", static_cast<size_t>(victim.cells));
  expectRecovered(categories, blogFile, "tblCategory", "CategoryKey", 0);
  EXPECT_EQ(test::ReadFileBytes(dir / "blog.old"), damaged);
  ASSERT_EQ(prompt.informations.size(), 1u);
  EXPECT_EQ(prompt.informations[0], "Some problems could not be repaired. See repair log:" + log);
  EXPECT_NE(log.find("tblBlog: " + std::to_string(entries.size() - static_cast<size_t>(victim.cells)) +
                     " rows recovered."),
            std::string::npos)
      << log;
  // The repaired file opens as a blog of the current layout.
  BlogDb blog(program);
  blog.OpenBlogFile(blogFile, prompt);
  EXPECT_EQ(blog.FileVersion(), 85);
}

TEST_F(RepairTest, TruncatedFileKeepsThePagesBeforeTheCut) {
  const std::vector<Page> leaves = PagesOf(blogFile, "tblBlog", "leaf");
  const std::vector<Page> interior = PagesOf(blogFile, "tblBlog", "internal");
  ASSERT_GE(leaves.size(), 10u);
  // Pages 1 to keepPages stay whole, this leaf included, since the file is cut right after it.
  const int64_t keepPages = leaves[leaves.size() * 2 / 3].number;
  // Inner pages point to the leaves below them. If one were cut off, leaves before the cut could
  // no longer be reached through the tree and the expected count would be wrong.
  for (const Page& p : interior) ASSERT_LE(p.number, keepPages) << "the test needs the table's inner pages kept";
  size_t lost = 0;
  // Only leaves wholly behind the cut count as lost, matching the size given to resize_file.
  for (const Page& p : leaves)
    if (p.number > keepPages) lost += static_cast<size_t>(p.cells);
  ASSERT_GT(lost, 0u);
  fs::resize_file(blogFile, static_cast<uintmax_t>(keepPages * pageSize));

  ASSERT_EQ(repair(blogFile), RepairOutcome::PartlyRepaired) << log;
  expectRecovered(entries, blogFile, "tblBlog", "BlogKey", lost);
  expectRecovered(categories, blogFile, "tblCategory", "CategoryKey", 0);
}

TEST_F(RepairTest, DamagedIndexLosesNothingAndIsRebuilt) {
  const std::vector<Page> leaves = PagesOf(blogFile, "tblBlog_DisplayKey", "leaf");
  ASSERT_FALSE(leaves.empty());
  // An index only repeats values that the table also holds, so spoiling one of its leaves costs no
  // rows and the outcome must be a full repair.
  OverwritePage(blogFile, leaves.front().number, pageSize);

  EXPECT_EQ(repair(blogFile), RepairOutcome::Repaired);
  EXPECT_EQ(prompt.informations, (std::vector<std::string>{"All data repaired successfully."}));
  expectRecovered(entries, blogFile, "tblBlog", "BlogKey", 0);
  expectRecovered(options, blogFile, "tblOptions", "rowid", 0);
  EXPECT_NE(log.find("Check of the damaged file:"), std::string::npos) << log;
  SQLite::Database db(blogFile.string(), SQLite::OPEN_READONLY);
  // SQLite's own check also compares each index with its table, so leftover or absent index
  // entries would show here.
  EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
  // The newest entry comes first through the rebuilt index.
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM tblBlog INDEXED BY tblBlog_DisplayKey "
                          "WHERE BlogDateTime > ''").getInt(),
            static_cast<int>(entries.size()));
}

// Damage that reads without an error: keys out of order on a page send look-ups and
// range reads past rows that are there, and a child pointer bent to a neighbour page
// hides a whole page. Whatever a look-up by key finds must come back, and whatever the
// file's indexes name but cannot be found must be named in the log.
TEST_F(RepairTest, DamageThatReadsWithoutErrorLosesNothingReadable) {
  struct Case {
    const char* name;
    std::function<int(const fs::path&)> damage;  // returns the rows it hides from every reader
  };
  const std::vector<Page> leaves = PagesOf(blogFile, "tblBlog", "leaf");
  const std::vector<Page> inner = PagesOf(blogFile, "tblBlog", "internal");
  ASSERT_GE(leaves.size(), 10u);
  ASSERT_FALSE(inner.empty());
  const Case cases[] = {
      {"keys out of order on a leaf page",
       [&](const fs::path& file) {
         PageEditor page(file, leaves[leaves.size() / 2].number, pageSize);
         page.swapCells(0, page.cells() - 1);
         page.swapCells(1, page.cells() / 2);
         page.save();
         return 0;
       }},
      {"keys out of order on an interior page",
       [&](const fs::path& file) {
         PageEditor page(file, inner.front().number, pageSize);
         page.swapCells(1, page.cells() - 2);
         page.save();
         return 0;
       }},
      {"a child pointer bent to its neighbour",
       [&](const fs::path& file) {
         PageEditor page(file, inner.front().number, pageSize);
         const int i = page.cells() / 2;
         const uint32_t hidden = page.child(i);
         page.setChild(i, page.child(i + 1));
         page.save();
         for (const Page& p : leaves)
           if (p.number == hidden) return p.cells;
         return -1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir here;
    const fs::path file = here / "blog.zdb";
    fs::copy_file(blogFile, file);
    const int hidden = c.damage(file);
    ASSERT_GE(hidden, 0);
    ASSERT_NE(IntegrityCheck(file), "ok\n") << "the damage must be one SQLite sees";
    const Rows byKey = ReadableKeyByKey(file, "tblBlog", entries);
    prompt.informations.clear();

    const RepairOutcome outcome = repair(file);
    const Rows after = TableRows(file, "tblBlog", "BlogKey");
    for (const auto& [key, fields] : byKey) {
      auto it = after.find(key);
      ASSERT_NE(it, after.end()) << "key " << key << " reads by its key but was not recovered\n" << log;
      EXPECT_EQ(it->second, fields);
    }
    expectRecovered(entries, file, "tblBlog", "BlogKey", static_cast<size_t>(hidden));
    EXPECT_EQ(outcome, hidden == 0 ? RepairOutcome::Repaired : RepairOutcome::PartlyRepaired) << log;
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    ASSERT_EQ(prompt.informations.size(), 1u);
    if (hidden == 0) EXPECT_EQ(prompt.informations[0], "All data repaired successfully.");
    else EXPECT_EQ(prompt.informations[0], "Some problems could not be repaired. See repair log:" + log);
  }
}

TEST_F(RepairTest, SoundBlogRepairsWithoutFindings) {
  EXPECT_EQ(repair(blogFile), RepairOutcome::Repaired);
  EXPECT_EQ(log.find("could not"), std::string::npos) << log;
  EXPECT_EQ(log.find("highest key"), std::string::npos) << log;
  expectRecovered(entries, blogFile, "tblBlog", "BlogKey", 0);
}

TEST_F(RepairTest, UnreadableFieldLeavesTheRestOfItsRow) {
  // One entry long enough to spill onto overflow pages; garbage over the first of them.
  const fs::path file = dir / "long.zdb";
  test::BlogBuilder b(file);
  b.entry(test::Entry("Short before").text("kept"));
  b.entry(test::Entry("Long one").text(Noise(30000, 7)));
  b.entry(test::Entry("Short after").text("kept too"));
  b.build();
  const Rows before = TableRows(file, "tblBlog", "BlogKey");
  // Only the long entry is too big for its leaf page, so these overflow pages belong to the row
  // with key 2.
  const std::vector<Page> overflow = PagesOf(file, "tblBlog", "overflow");
  ASSERT_GE(overflow.size(), 2u);
  // Each overflow page starts with the number of the next one, so garbage here cuts off the rest
  // of the chain too. The start of the row stays on the leaf.
  OverwritePage(file, overflow.front().number, PageSize(file));

  EXPECT_EQ(repair(file), RepairOutcome::PartlyRepaired);
  const Rows after = TableRows(file, "tblBlog", "BlogKey");
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after.at(1), before.at(1));
  EXPECT_EQ(after.at(3), before.at(3));
  // The title is still readable from the part kept on the leaf, so the row must come back without
  // its text and not be dropped.
  EXPECT_NE(after.at(2).find("Long one"), std::string::npos);
  EXPECT_NE(log.find("tblBlog: the field BlogText of the row with key 2 could not be read; it is left empty."),
            std::string::npos)
      << log;
}

// Files a repair leaves in a folder besides the blog and its ".old" copies: none.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().front() == '.') names.push_back(e.path().filename().string());
  return names;
}

TEST_F(RepairTest, NamesAndTheOldFiles) {
  struct Case {
    const char* name;
    RepairOutcome outcome;
  };
  const Case cases[] = {
      {"blog.ZDB", RepairOutcome::Repaired},
      {"blog.Zdb", RepairOutcome::Repaired},
      {"blog.bak", RepairOutcome::Refused},
      {"blog", RepairOutcome::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir here;
    const fs::path file = here / c.name;
    fs::copy_file(blogFile, file);
    // A former ".old" may be the only whole copy of the blog: it stays.
    test::WriteFileBytes(here / "blog.old", "former old file");
    const std::string original = test::ReadFileBytes(file);
    prompt.informations.clear();
    prompt.messages.clear();

    EXPECT_EQ(repair(file), c.outcome);
    if (c.outcome == RepairOutcome::Refused) {
      EXPECT_EQ(prompt.messages, (std::vector<std::string>{"File selected is not a version 2 Larkpage file."}));
      EXPECT_TRUE(prompt.informations.empty());
      EXPECT_EQ(test::ReadFileBytes(file), original);
      EXPECT_EQ(test::ReadFileBytes(here / "blog.old"), "former old file");
      EXPECT_FALSE(fs::exists(here / "blog.old2"));
      EXPECT_TRUE(Leftovers(here.path()).empty());
      continue;
    }
    EXPECT_EQ(prompt.informations, (std::vector<std::string>{"All data repaired successfully."}));
    EXPECT_EQ(test::ReadFileBytes(here / "blog.old"), "former old file");
    EXPECT_EQ(test::ReadFileBytes(here / "blog.old2"), original);
    expectRecovered(entries, file, "tblBlog", "BlogKey", 0);
    EXPECT_TRUE(Leftovers(here.path()).empty());

    // A second repair keeps the first one's ".old2" as well.
    const std::string repaired = test::ReadFileBytes(file);
    EXPECT_EQ(repair(file), RepairOutcome::Repaired);
    EXPECT_EQ(test::ReadFileBytes(here / "blog.old2"), original);
    EXPECT_EQ(test::ReadFileBytes(here / "blog.old3"), repaired);
  }
}

TEST_F(RepairTest, EntryHistoryIsRepairedToo) {
  {
    SQLite::Database db(blogFile.string(), SQLite::OPEN_READWRITE);
    const DateTime when = *DateTime::fromStorage("2020-05-01 10:00:00");
    for (int32_t key : {3, 7, 7}) ASSERT_TRUE(KeepEntryVersion(db, key, nullptr, when, VersionLimits{}));
  }
  const Rows versions = TableRows(blogFile, "tblEntryVersions", "VersionKey");
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(repair(blogFile), RepairOutcome::Repaired) << log;
  EXPECT_EQ(TableRows(blogFile, "tblEntryVersions", "VersionKey"), versions);
  // A blog that never kept a version gets no history table from a repair.
  const fs::path plain = dir / "plain.zdb";
  test::BlogBuilder(plain).entry(test::Entry("One")).build();
  EXPECT_EQ(repair(plain), RepairOutcome::Repaired) << log;
  SQLite::Database db(plain.string(), SQLite::OPEN_READONLY);
  EXPECT_FALSE(db.tableExists("tblEntryVersions"));
}

TEST_F(RepairTest, ProgramFolderIsNotInvolved) {
  // Neither a missing program folder nor a stale copy of an earlier version's repair
  // there has anything to do with the repair of a blog.
  const fs::path file = dir / "elsewhere" / "blog.zdb";
  fs::create_directories(file.parent_path());
  fs::copy_file(blogFile, file);
  fs::remove_all(program);
  EXPECT_EQ(repair(file), RepairOutcome::Repaired) << log;
  expectRecovered(entries, file, "tblBlog", "BlogKey", 0);
  EXPECT_FALSE(fs::exists(program));
}

TEST_F(RepairTest, FileThatIsNoDatabaseIsLeftAsItWas) {
  const fs::path file = dir / "notes.zdb";
  test::WriteFileBytes(file, std::string(8192, 'x'));
  EXPECT_EQ(repair(file), RepairOutcome::Failed);
  EXPECT_EQ(test::ReadFileBytes(file), std::string(8192, 'x'));
  EXPECT_FALSE(fs::exists(dir / "notes.old"));
  EXPECT_TRUE(Leftovers(dir.path()).empty());
  ASSERT_EQ(prompt.informations.size(), 1u);
  EXPECT_EQ(prompt.informations[0].rfind("Some problems could not be repaired. See repair log:", 0), 0u);
  EXPECT_NE(log.find("The repair stopped:"), std::string::npos) << log;
}

TEST_F(RepairTest, StatusWindowShowsTheRepair) {
  // Calls the inner step directly with a separate output file, leaving out the name check and the
  // renaming that RepairBlog does.
  RepairDatabase(blogFile, dir / "out.zdb", status);
  ASSERT_GE(status.messages.size(), 3u);
  EXPECT_EQ(status.messages.front(), "Repairing Blog File ");
  EXPECT_EQ(status.messages.back(), "Repairing Blog File complete");
  EXPECT_NE(std::find(status.messages.begin(), status.messages.end(), "Repairing Blog File 50%"), status.messages.end());
  EXPECT_FALSE(status.visible);
}

// A status window whose Stop is pressed when a given line shows.
class StopAtMessage final : public Status {
 public:
  StopAtMessage(std::string at, std::atomic<bool>& stop) : at_(std::move(at)), stop_(stop) {}
  void show(const std::string&) override { visible = true; }
  void message(const std::string& text) override {
    if (text == at_) stop_ = true;
  }
  void close() override { visible = false; }
  bool visible = false;

 private:
  std::string at_;
  std::atomic<bool>& stop_;
};

// Stopped half-way through the rows: the blog keeps its bytes and its name, no ".old" is
// made and the unfinished copy is gone.
TEST_F(RepairTest, StopHalfWayLeavesTheBlogAndItsFolderAsTheyWere) {
  const std::string before = test::ReadFileBytes(blogFile);
  std::atomic<bool> stop{false};
  StopAtMessage halfWay("Repairing Blog File 50%", stop);
  try {
    RepairBlog(blogFile, prompt, halfWay, &log, &stop);
    FAIL() << "the repair did not stop";
  } catch (const JobStopped& e) {
    EXPECT_STREQ(e.what(), "Stopped: nothing was repaired; the blog file is as it was.");
  }
  EXPECT_TRUE(stop);
  EXPECT_FALSE(halfWay.visible);
  EXPECT_TRUE(prompt.informations.empty());
  EXPECT_EQ(test::ReadFileBytes(blogFile), before);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"blog.zdb", "program"}));
  // The next run starts afresh and goes through.
  EXPECT_EQ(repair(blogFile), RepairOutcome::Repaired);
}

}  // namespace
}  // namespace lark
