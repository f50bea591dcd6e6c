// Publishing by FTP saves its rows in small batches. A run killed between a file's
// arrival and the save of its row must leave no row that claims a file the server does
// not hold whole, must leave at most one batch of arrived files unrecorded (those are
// sent again), and the next run must finish the job.
#include <gtest/gtest.h>

#include "store/crc32.h"
#include "tests/faults/fault_site.h"
#include "tests/faults/killed_run.h"
#include "tests/faults/site_checks.h"
#include "tests/publish/ftp_test_server.h"
#include "tests/support/temp_dir.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Rows saved together at most; one more file may have arrived while its confirmation
// was still on the way when the kill came.
constexpr int kBatch = 50;

// Files that arrived whole in the version the blog wants but whose rows do not say so.
int ArrivedButUnrecorded(const PageRows& rows, const fs::path& destination) {
  int count = 0;
  for (const auto& [name, row] : rows) {
    if (row.fresh == 0 || row.existing == row.fresh) continue;
    std::error_code ec;
    if (fs::is_regular_file(destination / name, ec) &&
        CalculateCRC32String(ReadFileBytes(destination / name)) == row.fresh)
      ++count;
  }
  return count;
}

class BatchSaveTest : public ::testing::Test {
 protected:
  RunOutcome run(const char* command, std::optional<Moment> killAt = std::nullopt) {
    const fs::path work = std::string(command) == "generate" ? site_.output() : site_.destination();
    fs::create_directories(work);
    return RunCliProcess({"--home", site_.home().string(), command, site_.blog().string()},
                         {work, site_.blog()}, killAt);
  }

  FaultSite site_{300};
  FtpTestServer server_{fs::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py",
                        site_.destination()};
};

TEST_F(BatchSaveTest, KilledRunsKeepNoFalseRowAndLoseAtMostOneBatch) {
  site_.publishByFtp(server_.port());
  site_.toggleTitle();
  ASSERT_EQ(run("generate").exitCode, 0);

  // Kills as the server begins or finishes a file: inside the first batch, just past a
  // batch boundary and deep into the run. Some runs start from what a killed run left,
  // others after a new title changed every page again.
  struct KillCase {
    Progress by;
    int files;
    bool newTitle;
  };
  const KillCase cases[] = {{Progress::Finished, 7, false},
                            {Progress::Began, kBatch + 3, false},
                            {Progress::Finished, 3 * kBatch + 20, true},
                            {Progress::Began, 1, false},
                            {Progress::Began, 2 * kBatch + 1, true},
                            {Progress::Finished, kBatch * 2, false}};
  int landed = 0;
  for (const KillCase& c : cases) {
    const Moment moment{c.by, c.files};
    SCOPED_TRACE(moment.describe());
    if (c.newTitle) {
      site_.toggleTitle();
      ASSERT_EQ(run("generate").exitCode, 0);
    }
    RunOutcome killed = run("publish", moment);
    landed += killed.killed;
    PageRows rows = ReadRowCrcs(site_.blog());
    std::vector<std::string> problems = CheckPublishedRows(rows, site_.destination());
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems) << "\n"
                                  << killed.outputTail();
    EXPECT_LE(ArrivedButUnrecorded(rows, site_.destination()), kBatch + 1)
        << killed.summary() << "\n" << killed.outputTail();
  }
  EXPECT_GT(landed, 0) << "every run ended before its kill: the site is too small";

  RunOutcome finished = run("publish");
  ASSERT_EQ(finished.exitCode, 0) << finished.outputTail();
  PageRows rows = ReadRowCrcs(site_.blog());
  std::vector<std::string> problems = CheckDestination(rows, site_.output(), site_.destination());
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace lark::test
