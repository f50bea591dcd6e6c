// The walk shared by both ways of publishing, with destinations made of plain functions:
// a run that stops right after the destination changed (the process killed between the
// file and its row) leaves no row claiming the version the destination held before.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "tests/publish/publish_fixture.h"
#include "tests/support/raw_db.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

struct StopCase {
  const char* name;
  bool deletion;  // the page is deleted (an orphan) rather than replaced
};

class WalkStopTest : public PublishFixture, public ::testing::WithParamInterface<StopCase> {
 protected:
  // Sends by copying from the output folder, deletes by removing; with `stop`, the run
  // ends the moment the destination has changed, before the walk can write the row.
  PageActions actions(bool stop) {
    PageActions a;
    a.destinationWords = "the destination folder";
    a.send = [this, stop](const PageRow& row) {
      WriteFileBytes(dest_ / row.key, ReadFileBytes(output() / row.key));
      if (stop) throw std::runtime_error("stopped");
      return true;
    };
    a.remove = [this, stop](const PageRow& row) {
      fs::remove(dest_ / row.key);
      if (stop) throw std::runtime_error("stopped");
      return true;
    };
    a.reportNotDeleted = [](const PageRow&) {};
    return a;
  }
  void walk(bool stop) {
    PublishSummary summary;
    SQLite::Database& db = RawDb(blog());
    const PublishPlan plan = PlanPublish(ReadPageRows(db), {.limit = kPublishToWebLimit});
    WalkPages(db, plan, log, nullptr, actions(stop), summary);
  }

  fs::path dest_ = dir_ / "dest";
};

TEST_P(WalkStopTest, NoRowClaimsTheVersionTheDestinationHeldBefore) {
  const std::string old = "<p>as published</p>", draft = "<p>a draft</p>";
  const int32_t oldCrc = CalculateCRC32String(old);
  if (GetParam().deletion) {
    orphan("p.html", oldCrc);
  } else {
    changedPage("p.html", draft);
  }
  builder_->db().exec("UPDATE tblPages SET PageCRCExisting = " + std::to_string(oldCrc));
  WriteFileBytes(dest_ / "p.html", old);

  EXPECT_THROW(walk(true), std::runtime_error);
  ASSERT_EQ(rows().count("p.html"), 1u);
  EXPECT_NE(rows()["p.html"].existing, oldCrc);

  // The page is generated again as it was published: the edit or the renaming is taken
  // back. The next run must put it back at the destination.
  WriteFileBytes(output() / "p.html", old);
  RawDb(blog()).exec("UPDATE tblPages SET PageCRCNew = " + std::to_string(oldCrc) +
                   ", PageCRCLocal = " + std::to_string(oldCrc));
  walk(false);

  ASSERT_TRUE(fs::exists(dest_ / "p.html"));
  EXPECT_EQ(ReadFileBytes(dest_ / "p.html"), old);
  EXPECT_EQ(rows()["p.html"], published(old));
}

INSTANTIATE_TEST_SUITE_P(ReplacedAndDeleted, WalkStopTest,
                         ::testing::Values(StopCase{"Replaced", false}, StopCase{"Deleted", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lark::test

namespace lark::test {
namespace {

// Uploaders that take files in batches record the same rows as one uploader taking them
// one by one: every file once, each row published only when its file arrived, and a
// batch never larger than asked nor than its uploader's share of what is left.
class WalkBatchTest : public PublishFixture {
 protected:
  WalkBatchTest() {
    for (int i = 0; i < 23; ++i) newPage("p" + std::to_string(100 + i) + ".html", std::string(i + 1, 'x'));
  }
  std::map<std::string, RowState> walk(int uploaders, int batch, std::vector<std::size_t>* sizes) {
    PageActions a;
    a.destinationWords = "the destination folder";
    std::mutex mutex;
    std::map<std::string, int> sent;
    auto arrives = [&](const PageRow& row) {
      std::lock_guard lock(mutex);
      ++sent[row.key];
      return row.key != "p107.html";  // refused every time
    };
    a.send = arrives;
    a.uploaders = uploaders;
    a.sendOn = [&](int, const PageRow& row) { return arrives(row); };
    a.batch = batch;
    a.sendBatchOn = [&](int, const std::vector<const PageRow*>& rows) {
      {
        std::lock_guard lock(mutex);
        if (sizes) sizes->push_back(rows.size());
      }
      std::vector<bool> arrived;
      for (const PageRow* row : rows) arrived.push_back(arrives(*row));
      return arrived;
    };
    a.remove = [](const PageRow&) { return true; };
    a.reportNotDeleted = [](const PageRow&) {};
    PublishSummary summary;
    SQLite::Database& db = RawDb(blog());
    WalkPages(db, PlanPublish(ReadPageRows(db), {.limit = kPublishToWebLimit}), log, nullptr, a,
              summary);
    EXPECT_EQ(summary.sent, 22);
    EXPECT_EQ(summary.errors, 1);
    for (const auto& [key, times] : sent) EXPECT_EQ(times, 1) << key;
    EXPECT_EQ(sent.size(), 23u);
    return rows();
  }
};

TEST_F(WalkBatchTest, BatchesRecordWhatOneUploaderRecords) {
  const std::map<std::string, RowState> reference = walk(1, 1, nullptr);
  RawDb(blog()).exec("UPDATE tblPages SET PageCRCExisting = 0");
  std::vector<std::size_t> sizes;
  const std::map<std::string, RowState> batched = walk(3, 5, &sizes);
  EXPECT_EQ(batched, reference);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.front(), 5u);  // 23 files for 3: a share of 8, a batch of at most 5
  for (std::size_t size : sizes) EXPECT_LE(size, 5u);
  EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}), 23u);
}

}  // namespace
}  // namespace lark::test
