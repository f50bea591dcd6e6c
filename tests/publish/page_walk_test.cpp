// The walk shared by both ways of publishing, with destinations made of plain functions:
// a run that stops right after the destination changed (the process killed between the
// file and its row) leaves no row claiming the version the destination held before.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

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
